#pragma once
// P-code numbers of ACS modules, which numbers are defined, and the matrix of
// the variable p-codes (fourteen operations on each of eight scopes).

#include <array>
#include <cstdint>

constexpr int ACS_PCODE_COUNT = 385;

enum EACSPCode : int
{
	PCD_NOP = 0,
	PCD_TERMINATE = 1,
	PCD_SUSPEND = 2,
	PCD_PUSHNUMBER = 3,
	PCD_LSPEC1 = 4,
	PCD_LSPEC2 = 5,
	PCD_LSPEC3 = 6,
	PCD_LSPEC4 = 7,
	PCD_LSPEC5 = 8,
	PCD_LSPEC1DIRECT = 9,
	PCD_LSPEC2DIRECT = 10,
	PCD_LSPEC3DIRECT = 11,
	PCD_LSPEC4DIRECT = 12,
	PCD_LSPEC5DIRECT = 13,
	PCD_ADD = 14,
	PCD_SUBTRACT = 15,
	PCD_MULTIPLY = 16,
	PCD_DIVIDE = 17,
	PCD_MODULUS = 18,
	PCD_EQ = 19,
	PCD_NE = 20,
	PCD_LT = 21,
	PCD_GT = 22,
	PCD_LE = 23,
	PCD_GE = 24,
	PCD_GOTO = 52,
	PCD_IFGOTO = 53,
	PCD_DROP = 54,
	PCD_DELAY = 55,
	PCD_DELAYDIRECT = 56,
	PCD_RANDOM = 57,
	PCD_RANDOMDIRECT = 58,
	PCD_TAGWAIT = 61,
	PCD_TAGWAITDIRECT = 62,
	PCD_POLYWAIT = 63,
	PCD_POLYWAITDIRECT = 64,
	PCD_THINGCOUNT = 59,
	PCD_THINGCOUNTDIRECT = 60,
	PCD_RESTART = 69,
	PCD_ANDLOGICAL = 70,
	PCD_ORLOGICAL = 71,
	PCD_ANDBITWISE = 72,
	PCD_ORBITWISE = 73,
	PCD_EORBITWISE = 74,
	PCD_NEGATELOGICAL = 75,
	PCD_LSHIFT = 76,
	PCD_RSHIFT = 77,
	PCD_UNARYMINUS = 78,
	PCD_IFNOTGOTO = 79,
	PCD_LINESIDE = 80,
	PCD_SCRIPTWAIT = 81,
	PCD_SCRIPTWAITDIRECT = 82,
	PCD_CASEGOTO = 84,
	PCD_CHANGEFLOOR = 65,
	PCD_CHANGEFLOORDIRECT = 66,
	PCD_CHANGECEILING = 67,
	PCD_CHANGECEILINGDIRECT = 68,
	PCD_CLEARLINESPECIAL = 83,
	PCD_SECTORSOUND = 94,
	PCD_SOUNDSEQUENCE = 96,
	PCD_SETLINETEXTURE = 97,
	PCD_SETLINEBLOCKING = 98,
	PCD_SETLINESPECIAL = 99,
	PCD_SETLINEMONSTERBLOCKING = 104,
	PCD_FIXEDMUL = 136,
	PCD_FIXEDDIV = 137,
	PCD_PUSHBYTE = 167,
	PCD_SETTHINGSPECIAL = 180,
	PCD_LSPEC1DIRECTB = 168,
	PCD_LSPEC2DIRECTB = 169,
	PCD_LSPEC3DIRECTB = 170,
	PCD_LSPEC4DIRECTB = 171,
	PCD_LSPEC5DIRECTB = 172,
	PCD_DELAYDIRECTB = 173,
	PCD_RANDOMDIRECTB = 174,
	PCD_PUSHBYTES = 175,
	PCD_PUSH2BYTES = 176,
	PCD_PUSH3BYTES = 177,
	PCD_PUSH4BYTES = 178,
	PCD_PUSH5BYTES = 179,
	PCD_SETFLOORTRIGGER = 194,
	PCD_SETCEILINGTRIGGER = 195,
	PCD_GETACTORX = 196,
	PCD_GETACTORY = 197,
	PCD_GETACTORZ = 198,
	PCD_CALL = 203,
	PCD_CALLDISCARD = 204,
	PCD_RETURNVOID = 205,
	PCD_RETURNVAL = 206,
	PCD_DUP = 216,
	PCD_SWAP = 217,
	PCD_SIN = 220,
	PCD_COS = 221,
	PCD_VECTORANGLE = 222,
	PCD_CASEGOTOSORTED = 256,
	PCD_SETRESULTVALUE = 257,
	PCD_ACTIVATORTID = 248,
	PCD_GETLINEROWOFFSET = 258,
	PCD_GETACTORFLOORZ = 259,
	PCD_GETACTORANGLE = 260,
	PCD_GETSECTORFLOORZ = 261,
	PCD_GETSECTORCEILINGZ = 262,
	PCD_LSPEC5RESULT = 263,
	PCD_CHANGESKY = 266,
	PCD_SETACTORANGLE = 276,
	PCD_GETSECTORLIGHTLEVEL = 281,
	PCD_GETACTORCEILINGZ = 282,
	PCD_THINGCOUNTNAME = 288,
	PCD_SECTORDAMAGE = 328,
	PCD_REPLACETEXTURES = 329,
	PCD_NEGATEBINARY = 330,
	PCD_GETACTORPITCH = 331,
	PCD_SETACTORPITCH = 332,
	PCD_THINGCOUNTSECTOR = 342,
	PCD_THINGCOUNTNAMESECTOR = 343,
	PCD_CALLFUNC = 351,
	PCD_PUSHFUNCTION = 359,
	PCD_CALLSTACK = 360,
	PCD_SCRIPTWAITNAMED = 361,
	PCD_GOTOSTACK = 363,
	PCD_LSPEC5EX = 381,
	PCD_LSPEC5EXRESULT = 382,
};

// The numbers below 385 without an operation.
constexpr std::array<bool, ACS_PCODE_COUNT> MakeDefinedPCodes()
{
	std::array<bool, ACS_PCODE_COUNT> defined{};
	for (bool& entry : defined) entry = true;
	for (int i = 105; i <= 117; i++) defined[i] = false;
	for (int i = 123; i <= 130; i++) defined[i] = false;
	for (int i : { 163, 164, 218, 219, 277, 278, 279 }) defined[i] = false;
	return defined;
}
inline constexpr std::array<bool, ACS_PCODE_COUNT> ACSPCodeDefined = MakeDefinedPCodes();

enum class ACSScope : uint8_t
{
	None,
	Local,
	Map,
	World,
	Global,
	// The array scopes come last: they take an element index from the stack.
	MapArray,
	WorldArray,
	GlobalArray,
	LocalArray,
};

enum class ACSVarOp : uint8_t
{
	Assign,
	Push,
	Add,
	Sub,
	Mul,
	Div,
	Mod,
	Inc,
	Dec,
	And,
	Xor,
	Or,
	Lsh,
	Rsh,
};

struct ACSVariableCode
{
	ACSScope scope = ACSScope::None;
	ACSVarOp op = ACSVarOp::Assign;
};

constexpr std::array<ACSVariableCode, ACS_PCODE_COUNT> MakeVariableCodes()
{
	// Rows: the operations in ACSVarOp order; columns: local, map, world,
	// global, map array, world array, global array, local array.
	constexpr int matrix[14][8] = {
		{ 25, 26, 27, 181, 208, 227, 236, 364 },
		{ 28, 29, 30, 182, 207, 226, 235, 365 },
		{ 31, 32, 33, 183, 209, 228, 237, 366 },
		{ 34, 35, 36, 184, 210, 229, 238, 367 },
		{ 37, 38, 39, 185, 211, 230, 239, 368 },
		{ 40, 41, 42, 186, 212, 231, 240, 369 },
		{ 43, 44, 45, 187, 213, 232, 241, 370 },
		{ 46, 47, 48, 188, 214, 233, 242, 371 },
		{ 49, 50, 51, 189, 215, 234, 243, 372 },
		{ 291, 292, 293, 294, 295, 296, 297, 373 },
		{ 298, 299, 300, 301, 302, 303, 304, 374 },
		{ 305, 306, 307, 308, 309, 310, 311, 375 },
		{ 312, 313, 314, 315, 316, 317, 318, 376 },
		{ 319, 320, 321, 322, 323, 324, 325, 377 },
	};
	constexpr ACSScope scopes[8] = { ACSScope::Local, ACSScope::Map, ACSScope::World, ACSScope::Global,
		ACSScope::MapArray, ACSScope::WorldArray, ACSScope::GlobalArray, ACSScope::LocalArray };
	std::array<ACSVariableCode, ACS_PCODE_COUNT> codes{};
	for (int op = 0; op < 14; op++)
	{
		for (int scope = 0; scope < 8; scope++) codes[matrix[op][scope]] = { scopes[scope], ACSVarOp(op) };
	}
	return codes;
}
inline constexpr std::array<ACSVariableCode, ACS_PCODE_COUNT> ACSVariableCodes = MakeVariableCodes();
