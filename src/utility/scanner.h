#pragma once
// FScanner: the tokenizer through which every text definition lump is read.
//
// A scanner holds one text (from a lump, a file, memory or a string) and hands
// it out token by token, either as whitespace-separated strings (GetString and
// friends, classic or C-like string rules) or as typed tokens (GetToken and
// friends, C-like token rules or, while state mode is on, the state rules).
// Script errors name the text and the line and throw CRecoverableError
// through I_Error, or are only printed when NoFatalErrors is set.

#include <cstddef>
#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

// A three-part script-language version; compares major, minor, revision.
struct VersionInfo
{
	uint16_t major = 0;
	uint16_t minor = 0;
	uint32_t revision = 0;

	constexpr VersionInfo() = default;
	constexpr VersionInfo(uint16_t majorNumber, uint16_t minorNumber, uint32_t revisionNumber)
		: major{majorNumber}, minor{minorNumber}, revision{revisionNumber}
	{
	}

	// "4.10", "4.14.2", "3": decimal parts, each clamped to 65535; anything
	// that does not fit the form sets major to 65535.
	VersionInfo& operator=(const char* text);

	constexpr uint64_t Packed() const { return (uint64_t(major) << 48) | (uint64_t(minor) << 32) | revision; }
	constexpr bool operator==(const VersionInfo& other) const { return Packed() == other.Packed(); }
	constexpr bool operator!=(const VersionInfo& other) const { return Packed() != other.Packed(); }
	constexpr bool operator<(const VersionInfo& other) const { return Packed() < other.Packed(); }
	constexpr bool operator<=(const VersionInfo& other) const { return Packed() <= other.Packed(); }
	constexpr bool operator>(const VersionInfo& other) const { return Packed() > other.Packed(); }
	constexpr bool operator>=(const VersionInfo& other) const { return Packed() >= other.Packed(); }
};

constexpr VersionInfo MakeVersion(unsigned majorNumber, unsigned minorNumber, unsigned revisionNumber = 0)
{
	return VersionInfo(uint16_t(majorNumber), uint16_t(minorNumber), uint32_t(revisionNumber));
}

// Token types. A one-byte token has its byte value as its type.
enum EScannerToken
{
	TK_Identifier = 257,
	TK_StringConst,
	TK_NameConst,
	TK_IntConst,
	TK_UIntConst,
	TK_FloatConst,
	TK_NonWhitespace,

	TK_ColonColon, // 264
	TK_DotDot,
	TK_Ellipsis,
	TK_RShiftEq,
	TK_URShiftEq,
	TK_LShiftEq,
	TK_AddEq,
	TK_SubEq,
	TK_MulEq,
	TK_DivEq,
	TK_ModEq,
	TK_AndEq,
	TK_XorEq,
	TK_OrEq,
	TK_RShift,
	TK_URShift,
	TK_LShift,
	TK_Incr,
	TK_Decr,
	TK_AndAnd,
	TK_OrOr,
	TK_Leq,
	TK_Geq,
	TK_Eq,
	TK_Neq,
	TK_ApproxEq,
	TK_LtGtEq,
	TK_MulMul,
	TK_Arrow, // 292

	TK_Action, // 293
	TK_Break,
	TK_Case,
	TK_Const,
	TK_Continue,
	TK_Default,
	TK_Do,
	TK_Else,
	TK_For,
	TK_If,
	TK_Return,
	TK_Switch,
	TK_Until,
	TK_While,
	TK_Bool,
	TK_Float,
	TK_Float32,
	TK_Double,
	TK_Char,
	TK_Byte,
	TK_SByte,
	TK_Short,
	TK_UShort,
	TK_Int8,
	TK_UInt8,
	TK_Int16,
	TK_UInt16,
	TK_Int,
	TK_UInt,
	TK_Long,
	TK_ULong,
	TK_Void,
	TK_Struct,
	TK_FlagDef,
	TK_Property,
	TK_Class,
	TK_Mixin,
	TK_Enum,
	TK_Name,
	TK_String,
	TK_Sound,
	TK_State,
	TK_Color,
	TK_Goto,
	TK_Abstract,
	TK_ForEach,
	TK_Unsafe,
	TK_True,
	TK_False,
	TK_None,
	TK_InstanceOf,
	TK_Auto,
	TK_Exec,
	TK_DefaultProperties,
	TK_Native,
	TK_Var,
	TK_Out,
	TK_Ref,
	TK_Event,
	TK_Static,
	TK_Transient,
	TK_Volatile,
	TK_Final,
	TK_Throws,
	TK_Extend,
	TK_Public,
	TK_Protected,
	TK_Private,
	TK_Dot,
	TK_Cross,
	TK_Ignores,
	TK_Localized,
	TK_Latent,
	TK_Singular,
	TK_Config,
	TK_Coerce,
	TK_Iterator,
	TK_Virtual,
	TK_VarArg,
	TK_UI,
	TK_Play,
	TK_ClearScope,
	TK_VirtualScope,
	TK_Override,
	TK_Super,
	TK_Null,
	TK_Global,
	TK_Stop,
	TK_Include,
	TK_Sealed,
	TK_Is,
	TK_Replaces,
	TK_Vector2,
	TK_Vector3,
	TK_Map,
	TK_MapIterator,
	TK_Array,
	TK_Function,
	TK_In,
	TK_SizeOf,
	TK_AlignOf,
	TK_States,
	TK_Loop,
	TK_Fail,
	TK_Wait,
	TK_Meta,
	TK_Deprecated,
	TK_Version,
	TK_ReadOnly,
	TK_Internal,
	TK_CanRaise,
	TK_Fast,
	TK_Light,
	TK_NoDelay,
	TK_Offset,
	TK_Slow,
	TK_Bright,
	TK_Let,
	TK_StaticConst, // 411

	TK_LastToken = TK_StaticConst,
};

class FScanner
{
public:
	struct Symbol
	{
		int32_t Kind; // TK_IntConst, TK_UIntConst or TK_FloatConst
		int64_t IntValue;
		double FloatValue;
	};

	struct SavedPos
	{
		const char* TextPos; // null: at the end of the text
		int32_t SavedLine;
	};

	using SymbolTable = TMap<FName, Symbol>;

	static constexpr size_t ShortBufferSize = 128;

	explicit FScanner(SymbolTable* sharedTable = nullptr);
	explicit FScanner(int lump, SymbolTable* sharedTable = nullptr);
	~FScanner();
	// TokenText, Cursor and TextEnd point into the scanner's own buffers.
	FScanner(const FScanner&) = delete;
	FScanner& operator=(const FScanner&) = delete;

	// Opening. Every open closes first and resets the mode flags.
	void Open(const char* name);
	void OpenLumpNum(int lump);
	bool OpenFile(const char* path);
	void OpenMem(const char* name, const char* buffer, int size);
	void OpenString(const char* name, FString text);
	void Close();
	bool isText() const;

	void SetCMode(bool on) { CMode = on; }
	void SetEscape(bool on) { Escape = on; }
	void SetStateMode(bool on)
	{
		StateMode = on ? 2 : 0;
		StateOptionWords = on;
	}
	void SetNoOctals(bool on) { NoOctals = on; }
	void SetNoFatalErrors(bool on) { NoFatalErrors = on; }
	void SetPrependMessage(const FString& text) { PrependMessage = text; }

	// Positions.
	SavedPos SavePos();
	void RestorePos(const SavedPos& pos);
	void UnGet();
	int GetMessageLine() const { return UngetPending ? UngetLine : Line; }

	// String reads.
	bool GetString() { return ScanString(false); }
	void MustGetString();
	void MustGetStringName(const char* name);
	bool CheckString(const char* name);
	bool Compare(const char* text) const;
	int MatchString(const char* const* strings, size_t stride = sizeof(char*)) const;
	int MustMatchString(const char* const* strings, size_t stride = sizeof(char*));

	// Token reads.
	bool GetToken(bool useSymbols = false);
	void MustGetAnyToken(bool useSymbols = false);
	void TokenMustBe(int token);
	void MustGetToken(int token, bool useSymbols = false);
	bool CheckToken(int token, bool useSymbols = false);
	static FString TokenName(int token, const char* string = nullptr);

	// Numbers and values.
	bool GetNumber(bool useSymbols = false);
	void MustGetNumber(bool useSymbols = false);
	bool CheckNumber(bool useSymbols = false);
	bool GetFloat(bool useSymbols = false);
	void MustGetFloat(bool useSymbols = false);
	bool CheckFloat(bool useSymbols = false);
	bool CheckValue(bool floatsAllowed, bool useSymbols = false);
	void MustGetValue(bool floatsAllowed, bool useSymbols = false);
	bool CheckBoolToken();
	void MustGetBoolToken();

	// Named constants, in the active symbol table.
	void AddSymbol(const char* name, int64_t value);
	void AddSymbol(const char* name, uint64_t value);
	void AddSymbol(const char* name, double value);
	// Overloads for plain literals, which would otherwise be ambiguous.
	void AddSymbol(const char* name, int value) { AddSymbol(name, int64_t(value)); }
	void AddSymbol(const char* name, unsigned value) { AddSymbol(name, uint64_t(value)); }

	// Brace blocks.
	void SkipToEndOfBlock();
	int StartBraces(SavedPos* blockEnd);
	bool FoundEndBrace(SavedPos& blockEnd);

	// Messages.
	void ScriptError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
	void ScriptMessage(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

	// Fields, in the order the scanner was designed with; the six that
	// scripts see (Number, Float, Line, End, ParseError, Crossed) keep their
	// names.
	SymbolTable OwnSymbols;
	SymbolTable* ActiveSymbols;
	char* TokenText;
	int32_t TokenLength = 0;
	int32_t TokenKind = 0;
	int32_t Number = 0;
	int64_t Number64 = 0;
	double Float = 0;
	int32_t Line = 1;
	bool End = false;
	bool ParseError = false;
	bool Crossed = false;
	int32_t ScriptLump = -1;
	FString SourceName;
	TMap<FName, double> NamedValues;
	bool IsOpen = false;
	FString ScriptText;
	const char* Cursor = nullptr;
	const char* TextEnd = nullptr;
	char ShortBuffer[ShortBufferSize];
	FString LongBuffer;
	bool UngetPending = false;
	int32_t UngetLine = 1;
	bool LastWasToken = false;
	const char* LastStart = nullptr;
	int32_t LastLine = 1;
	bool CMode = false;
	bool NoOctals = false;
	bool NoFatalErrors = false;
	uint8_t StateMode = 0;
	bool StateOptionWords = false;
	bool Escape = true;
	VersionInfo LanguageVersion;
	FString PrependMessage;

private:
	void PrepareScript();
	void CheckOpen();
	bool ScanString(bool tokenRead);
	bool ScanValue(bool floatsAllowed, bool useSymbols);
	const Symbol* LookupSymbol(const char* text) const;
	int64_t mystrtoll(const char* text, char** end, int base) const;
	bool IntegerSymbol(const char* text);
	bool IntegerToken(bool useSymbols);
	void VScriptError(bool mayThrow, const char* fmt, va_list arguments);

	// The four rule sets (scanner_rules.cpp). Each starts at Cursor and
	// either stores a token or reaches the end of the text.
	template<int Rules> bool SkipSpace(const char*& position);
	bool ScanClassicString();
	bool ScanCString();
	bool ScanCToken();
	bool ScanStateToken();
	bool ScanQuotedString(const char* position);
	bool ScanStringConstant(const char* position, int kind);
	void SetToken(const char* text, size_t length);
	void ReleaseLongBuffer();

	bool LongBufferLocked = false;
	// Collects quoted strings of string reads, which may differ from the text.
	TArray<char> QuotedScratch;
};

enum ScriptSeverity
{
	SevWarning = 0,
	SevFatal = 1,
	SevError = 2,
	SevOptionalError = 3,
	SevDebugError = 4,
	SevDebugWarning = 5,
	SevDebugMessage = 6,
	SevLog = 7,
	SevDebugLog = 8,
	SevMessage = 9,
};

// A (script name, line) pair that parse trees and compiler nodes carry, and
// through which they report with a severity.
struct FScriptPosition
{
	static int32_t ErrorCount;
	static int32_t WarningCount;
	static bool OptionalErrorsAreErrors;
	static bool ErrorsAreFatal;

	FName SourceFile;
	int32_t SourceLine = 0;

	FScriptPosition() = default;
	FScriptPosition(FString name, int line);
	explicit FScriptPosition(FScanner& scanner);
	FScriptPosition& operator=(FScanner& scanner);

	void Message(int severity, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
};

// Hexadecimal digits without a prefix; anything else warns and gives 0.
int ParseHex(const char* text, FScriptPosition* position = nullptr);

// A number read from a lump, scaled and made a whole number within low and
// high: clamped before it becomes an int, since a value outside int (1e10)
// has no int to become, and a NaN reads as low.
int ScaledWithin(double value, double scale, int low, int high);
