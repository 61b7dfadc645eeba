#pragma once
// The tables of one line translation lump: how the flag bits, line types and
// sector types of old-style maps become the engine's line flags, activation,
// specials with five arguments and sector types.

#include <cstdint>

#include "utility/tarray.h"

struct FXlatLineEntry
{
	int Special = 0;
	// Bits 0-5 behaviour, bits 20-29 argument kinds (two bits each).
	int Bits = 0;
	int Args[5] = {};
};

struct FXlatArgRule
{
	bool OrValue = false;
	uint8_t ListCount = 0;
	uint8_t Target = 0;
	uint8_t Constant = 0;
	uint16_t Mask = 0;
	uint16_t Keys[15] = {};
	uint8_t Values[15] = {};
};

struct FXlatRange
{
	uint16_t First = 0;
	uint16_t Last = 0;
	uint16_t Special = 0;
	TArray<FXlatArgRule> Rules;
};

struct FXlatSectorEntry
{
	int Type = 0;
	bool KeepBits = false;
};

struct FXlatSectorRule
{
	int Mask = 0;
	int Op = 0;
	int Amount = 0;
};

struct FXlatFlagEntry
{
	int Value = 0;
	bool IsMask = false;
};

// Special flag-entry values.
enum
{
	XLAT_FLAG_PASSTHROUGH = -1,
	XLAT_FLAG_ALPHA75 = -2,
	XLAT_FLAG_ALPHA25 = -3,
};

// Argument kinds of FXlatLineEntry::Bits.
enum
{
	XLAT_ARG_CONSTANT = 0,
	XLAT_ARG_TAG = 1,
	XLAT_ARG_EXPRESSION = 2,
	XLAT_ARG_ZERO = 3,
};

// Opcodes of the argument expressions kept in FXlatTranslator::ExprNodes: a
// postfix run of int32 nodes, each operator after its operands, a constant's
// value in the element just before its opcode.
enum
{
	XEXP_Const = 0,
	XEXP_Tag = 1,
	XEXP_Add = 2,
	XEXP_Sub = 3,
	XEXP_Mul = 4,
	XEXP_Div = 5,
	XEXP_Mod = 6,
	XEXP_And = 7,
	XEXP_Or = 8,
	XEXP_Xor = 9,
	XEXP_Neg = 10,
	XEXP_Count
};

struct FXlatEvalContext
{
	int LineType = 0;
	int Tag = 0;
	// Set by the caller, cleared by a tag node.
	bool IsConstant = true;
	const TArray<int>* Nodes = nullptr;
};

// One routine per opcode: writes the value of the node whose opcode is at
// index pos and returns the index just before the node's first element.
using XlatExprEvalFunc = int (*)(int* dest, int pos, FXlatEvalContext* context);
extern const XlatExprEvalFunc XlatExprEval[XEXP_Count];

// The value of the expression whose root opcode is at index root of the
// context's nodes; returns the index just before its first element, or -1
// for a node store that does not hold a whole expression there.
int XlatEvalExpression(int* dest, int root, FXlatEvalContext* context);

struct FXlatTranslator
{
	bool Parsed = false;
	TArray<FXlatLineEntry> LineEntries;
	TArray<int> ExprNodes;
	FXlatRange Ranges[16];
	int RangeCount = 0;
	TArray<FXlatSectorEntry> SectorEntries;
	TArray<FXlatSectorRule> SectorRules;
	FXlatFlagEntry FlagEntries[16];
};
