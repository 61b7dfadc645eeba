// FScanner: opening texts, the steps common to every read, numbers and
// values, named constants, brace blocks and error reporting. The byte-level
// rules live in scanner_rules.cpp.

#include "utility/scanner.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/lump_source.h"
#include "utility/printf.h"

namespace
{

int32_t SaturateToInt32(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	if (value >= 2147483647.0)
	{
		return INT32_MAX;
	}
	if (value <= -2147483648.0)
	{
		return INT32_MIN;
	}
	return int32_t(value);
}

int64_t SaturateToInt64(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	// 2^63 is exactly representable; anything at or above it saturates.
	if (value >= 9223372036854775808.0)
	{
		return INT64_MAX;
	}
	if (value <= -9223372036854775808.0)
	{
		return INT64_MIN;
	}
	return int64_t(value);
}

}

//==========================================================================
// Construction and opening
//==========================================================================

FScanner::FScanner(SymbolTable* sharedTable)
	: ActiveSymbols(sharedTable != nullptr ? sharedTable : &OwnSymbols), TokenText(ShortBuffer)
{
	ShortBuffer[0] = '\0';
}

FScanner::FScanner(int lump, SymbolTable* sharedTable) : FScanner(sharedTable)
{
	OpenLumpNum(lump);
}

FScanner::~FScanner()
{
	// A locked block is freed by its lock holder, which the string's own
	// destructor is; nothing else to undo.
}

void FScanner::Open(const char* name)
{
	const int lump = LumpSourceHooks.FindByFullName != nullptr ? LumpSourceHooks.FindByFullName(name) : -1;
	if (lump == -1)
	{
		I_Error("Could not find script lump '%s'\n", name);
	}
	OpenLumpNum(lump);
}

void FScanner::OpenLumpNum(int lump)
{
	Close();
	if (LumpSourceHooks.ReadLump == nullptr || LumpSourceHooks.FullPath == nullptr)
	{
		I_Error("Could not find script lump %d: no lump directory\n", lump);
	}
	ScriptText = LumpSourceHooks.ReadLump(lump);
	SourceName = LumpSourceHooks.FullPath(lump);
	ScriptLump = lump;
	PrepareScript();
}

bool FScanner::OpenFile(const char* path)
{
	Close();
	std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "rb"), fclose);
	if (file == nullptr)
	{
		return false;
	}
	fseeko(file.get(), 0, SEEK_END);
	const int64_t length = ftello(file.get());
	fseeko(file.get(), 0, SEEK_SET);
	FString text;
	if (length > 0)
	{
		char* buffer = text.LockNewBuffer(size_t(length));
		const int64_t got = int64_t(fread(buffer, 1, size_t(length), file.get()));
		if (got <= 0)
		{
			text.UnlockBuffer();
			return false;
		}
		buffer[got] = '\0';
		text.UnlockBuffer();
		if (got < length)
		{
			text.Truncate(size_t(got));
		}
	}
	ScriptText = text;
	SourceName = path;
	ScriptLump = -1;
	PrepareScript();
	return true;
}

void FScanner::OpenMem(const char* name, const char* buffer, int size)
{
	FString copy;
	if (buffer != nullptr && size > 0)
	{
		copy = FString(buffer, size_t(size));
	}
	Close();
	ScriptText = copy;
	SourceName = name;
	ScriptLump = -1;
	PrepareScript();
}

void FScanner::OpenString(const char* name, FString text)
{
	Close();
	ScriptText = text;
	SourceName = name;
	ScriptLump = -1;
	PrepareScript();
}

void FScanner::ReleaseLongBuffer()
{
	if (LongBufferLocked)
	{
		LongBuffer.UnlockBuffer();
		LongBufferLocked = false;
	}
}

void FScanner::Close()
{
	IsOpen = false;
	ScriptText = "";
	ReleaseLongBuffer();
	LongBuffer = "";
	ShortBuffer[0] = '\0';
	TokenText = ShortBuffer;
	TokenLength = 0;
	Cursor = TextEnd = nullptr;
}

void FScanner::PrepareScript()
{
	size_t length = ScriptText.Len();
	const char* chars = ScriptText.GetChars();
	if (length >= 4 && uint8_t(chars[0]) == 0xEF && uint8_t(chars[1]) == 0xBB && uint8_t(chars[2]) == 0xBF)
	{
		ScriptText.Remove(0, 3);
		length -= 3;
	}
	// The final line feed lets every rule but the quoted strings run without
	// testing for the end of the text.
	if (length == 0 || ScriptText.Back() != '\n')
	{
		if (length > 0 && ScriptText.Back() == '\0')
		{
			char* buffer = ScriptText.LockBuffer();
			buffer[length - 1] = '\n';
			ScriptText.UnlockBuffer();
		}
		else
		{
			ScriptText += '\n';
		}
	}
	Cursor = ScriptText.GetChars();
	TextEnd = Cursor + ScriptText.Len();
	Line = 1;
	End = false;
	IsOpen = true;
	ReleaseLongBuffer();
	ShortBuffer[0] = '\0';
	TokenText = ShortBuffer;
	TokenLength = 0;
	UngetPending = false;
	LastWasToken = false;
	LastStart = nullptr;
	LastLine = 1;
	CMode = false;
	Escape = true;
	StateMode = 0;
	StateOptionWords = false;
	LongBuffer = "";
	ParseError = false;
}

bool FScanner::isText() const
{
	const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ScriptText.GetChars());
	for (size_t i = 0, length = ScriptText.Len(); i < length; i++)
	{
		uint8_t c = bytes[i];
		if (c >= 128 || (c < 32 && c != '\t' && c != '\n' && c != '\r'))
		{
			return false;
		}
	}
	return true;
}

void FScanner::CheckOpen()
{
	if (!IsOpen)
	{
		I_Error("SC_ call before SC_Open().");
	}
}

//==========================================================================
// Positions and the read protocol
//==========================================================================

FScanner::SavedPos FScanner::SavePos()
{
	CheckOpen();
	return SavedPos{End ? nullptr : Cursor, Line};
}

void FScanner::RestorePos(const SavedPos& pos)
{
	if (pos.TextPos == nullptr)
	{
		// An end position stays the end even after reading went back, so the
		// cursor goes there too.
		Cursor = TextEnd;
		Line = pos.SavedLine;
		End = true;
	}
	else
	{
		Cursor = pos.TextPos;
		Line = pos.SavedLine;
		End = false;
	}
	UngetPending = false;
	LastWasToken = false;
	Crossed = false;
}

void FScanner::UnGet()
{
	// Before the first read there is no token to return again, and a token
	// read would have no start to go back to.
	if (LastStart == nullptr)
	{
		return;
	}
	UngetPending = true;
	UngetLine = LastLine;
}

bool FScanner::ScanString(bool tokenRead)
{
	ParseError = false;
	CheckOpen();
	if (UngetPending)
	{
		UngetPending = false;
		if (!tokenRead || LastWasToken)
		{
			return true;
		}
		// The pending token was read as a string: read the same stretch
		// again under the token rules.
		Cursor = LastStart;
		Line = LastLine;
	}
	Crossed = false;
	if (Cursor >= TextEnd)
	{
		End = true;
		return false;
	}
	VELMOR_CHECK_INDEX(size_t(Cursor - ScriptText.GetChars()), ScriptText.Len() + 1);
	LastStart = Cursor;
	LastLine = Line;

	bool found;
	if (tokenRead)
	{
		found = StateMode != 0 ? ScanStateToken() : ScanCToken();
	}
	else
	{
		found = CMode ? ScanCString() : ScanClassicString();
	}
	LastWasToken = tokenRead;
	if (found && tokenRead && StateMode != 0)
	{
		// Two non-whitespace tokens in a row (sprite and frames) end it.
		StateMode = TokenKind == TK_NonWhitespace ? uint8_t(StateMode - 1) : uint8_t(2);
	}
	return found;
}

//==========================================================================
// String reads
//==========================================================================

void FScanner::MustGetString()
{
	if (!GetString())
	{
		ScriptError("Missing string (unexpected end of file).");
	}
}

void FScanner::MustGetStringName(const char* name)
{
	MustGetString();
	if (!Compare(name))
	{
		ScriptError("Expected '%s', got '%s'.", name, TokenText);
	}
}

bool FScanner::CheckString(const char* name)
{
	if (GetString())
	{
		if (Compare(name))
		{
			return true;
		}
		UnGet();
	}
	return false;
}

bool FScanner::Compare(const char* text) const
{
	return strcasecmp(text, TokenText) == 0;
}

int FScanner::MatchString(const char* const* strings, size_t stride) const
{
	stride -= stride % sizeof(char*);
	if (strings == nullptr || stride < sizeof(char*))
	{
		return -1;
	}
	const char* entry = reinterpret_cast<const char*>(strings);
	for (int index = 0;; index++, entry += stride)
	{
		const char* text = *reinterpret_cast<const char* const*>(entry);
		if (text == nullptr)
		{
			return -1;
		}
		if (Compare(text))
		{
			return index;
		}
	}
}

int FScanner::MustMatchString(const char* const* strings, size_t stride)
{
	int index = MatchString(strings, stride);
	if (index == -1)
	{
		ScriptError("Unknown keyword '%s'", TokenText);
	}
	return index;
}

//==========================================================================
// Token reads
//==========================================================================

const FScanner::Symbol* FScanner::LookupSymbol(const char* text) const
{
	if (ActiveSymbols->CountUsed() == 0)
	{
		return nullptr;
	}
	// A text that is not in the name table cannot be a key; looking it up
	// without creating keeps arbitrary words out of the table.
	FName name(text, true);
	if (name == NAME_None && strcasecmp(text, "None") != 0)
	{
		return nullptr;
	}
	return ActiveSymbols->CheckKey(name);
}

int64_t FScanner::mystrtoll(const char* text, char** end, int base) const
{
	if (base == 0 && NoOctals && text[0] == '0' && text[1] != 'x' && text[1] != 'X')
	{
		base = 10;
	}
	return strtoll(text, end, base);
}

bool FScanner::GetToken(bool useSymbols)
{
	if (!ScanString(true))
	{
		return false;
	}
	switch (TokenKind)
	{
	case TK_Identifier:
		if (useSymbols)
		{
			if (const Symbol* symbol = LookupSymbol(TokenText))
			{
				TokenKind = symbol->Kind;
				Number64 = symbol->IntValue;
				Number = int32_t(Number64);
				Float = symbol->FloatValue;
			}
		}
		break;

	case TK_StringConst:
		TokenLength = strbin(TokenText);
		break;

	case TK_IntConst:
	{
		char last = TokenText[TokenLength - 1];
		char beforeLast = TokenLength >= 2 ? TokenText[TokenLength - 2] : 0;
		if (last == 'u' || last == 'U' || beforeLast == 'u' || beforeLast == 'U')
		{
			TokenKind = TK_UIntConst;
			Number64 = int64_t(strtoull(TokenText, nullptr, 0));
			Number = int32_t(Number64);
			Float = double(uint32_t(Number));
		}
		else
		{
			Number64 = mystrtoll(TokenText, nullptr, 0);
			Number = int32_t(Number64);
			Float = Number;
		}
		break;
	}

	case TK_FloatConst:
		Float = strtod(TokenText, nullptr);
		break;

	default:
		break;
	}
	return true;
}

void FScanner::MustGetAnyToken(bool useSymbols)
{
	if (!GetToken(useSymbols))
	{
		ScriptError("Missing token (unexpected end of file).");
	}
}

void FScanner::TokenMustBe(int token)
{
	if (TokenKind != token)
	{
		FString expected = TokenName(token);
		FString got = TokenName(TokenKind, TokenText);
		ScriptError("Expected %s but got %s instead.", expected.GetChars(), got.GetChars());
	}
}

void FScanner::MustGetToken(int token, bool useSymbols)
{
	MustGetAnyToken(useSymbols);
	TokenMustBe(token);
}

bool FScanner::CheckToken(int token, bool useSymbols)
{
	if (GetToken(useSymbols))
	{
		if (TokenKind == token)
		{
			return true;
		}
		UnGet();
	}
	return false;
}

//==========================================================================
// Numbers and values
//==========================================================================

// Where the number reads allow symbols, an integer named constant stands for a number.
bool FScanner::IntegerSymbol(const char* text)
{
	const Symbol* symbol = LookupSymbol(text);
	if (symbol == nullptr || symbol->Kind != TK_IntConst)
	{
		return false;
	}
	Number64 = symbol->IntValue;
	Number = int32_t(Number64);
	Float = symbol->FloatValue;
	return true;
}

// The integer reads agree on what a token means; they differ only in how
// they answer a token that is no integer.
bool FScanner::IntegerToken(bool useSymbols)
{
	if (strcmp(TokenText, "MAXINT") == 0)
	{
		Number64 = INT64_MAX;
		Number = INT32_MAX;
		Float = INT32_MAX;
		return true;
	}
	char* stopper;
	Number64 = mystrtoll(TokenText, &stopper, 0);
	Number = int32_t(Number64);
	if (*stopper == '\0')
	{
		Float = Number;
		return true;
	}
	return useSymbols && IntegerSymbol(TokenText);
}

bool FScanner::GetNumber(bool useSymbols)
{
	CheckOpen();
	if (!GetString())
	{
		return false;
	}
	if (IntegerToken(useSymbols))
	{
		return true;
	}
	ScriptError("SC_GetNumber: Bad numeric constant \"%s\".", TokenText);
	return false;
}

void FScanner::MustGetNumber(bool useSymbols)
{
	if (!GetNumber(useSymbols))
	{
		ScriptError("Missing integer (unexpected end of file).");
	}
}

bool FScanner::CheckNumber(bool useSymbols)
{
	CheckOpen();
	if (!GetString())
	{
		return false;
	}
	if (TokenText[0] == '\0' || !IntegerToken(useSymbols))
	{
		UnGet();
		return false;
	}
	return true;
}

bool FScanner::GetFloat(bool useSymbols)
{
	CheckOpen();
	if (!GetString())
	{
		return false;
	}
	char* stopper;
	Float = strtod(TokenText, &stopper);
	if (*stopper == '\0')
	{
		Number = SaturateToInt32(Float);
		return true;
	}
	if (useSymbols && IntegerSymbol(TokenText))
	{
		return true;
	}
	ScriptError("SC_GetFloat: Bad numeric constant \"%s\".", TokenText);
	return false;
}

void FScanner::MustGetFloat(bool useSymbols)
{
	if (!GetFloat(useSymbols))
	{
		ScriptError("Missing floating-point number (unexpected end of file).");
	}
}

bool FScanner::CheckFloat(bool useSymbols)
{
	CheckOpen();
	if (!GetString())
	{
		return false;
	}
	if (TokenText[0] == '\0')
	{
		UnGet();
		return false;
	}
	char* stopper;
	Float = strtod(TokenText, &stopper);
	if (*stopper == '\0')
	{
		return true;
	}
	if (useSymbols && IntegerSymbol(TokenText))
	{
		return true;
	}
	UnGet();
	return false;
}

bool FScanner::ScanValue(bool floatsAllowed, bool useSymbols)
{
	if (!GetToken(useSymbols))
	{
		return false;
	}
	bool negate = false;
	if (TokenKind == '-' || TokenKind == '+')
	{
		negate = TokenKind == '-';
		if (!GetToken(useSymbols))
		{
			return false;
		}
	}
	if (TokenKind == TK_FloatConst && !floatsAllowed)
	{
		return false;
	}
	if (TokenKind != TK_IntConst && TokenKind != TK_FloatConst)
	{
		const double* value = NamedValues.CheckKey(FName(TokenText));
		if (value == nullptr)
		{
			return false;
		}
		double d = *value;
		if (!floatsAllowed && d != std::trunc(d))
		{
			return false;
		}
		Number64 = SaturateToInt64(d);
		Number = SaturateToInt32(d);
		Float = d;
	}
	if (negate)
	{
		// Unsigned arithmetic: negating the most negative value wraps
		// instead of overflowing.
		Number64 = int64_t(0 - uint64_t(Number64));
		Number = int32_t(0 - uint32_t(Number));
		Float = -Float;
	}
	return true;
}

bool FScanner::CheckValue(bool floatsAllowed, bool useSymbols)
{
	SavedPos pos = SavePos();
	if (ScanValue(floatsAllowed, useSymbols))
	{
		return true;
	}
	RestorePos(pos);
	return false;
}

void FScanner::MustGetValue(bool floatsAllowed, bool useSymbols)
{
	if (!ScanValue(floatsAllowed, useSymbols))
	{
		ScriptError(floatsAllowed ? "Numeric constant expected" : "Integer constant expected");
	}
}

bool FScanner::CheckBoolToken()
{
	if (CheckToken(TK_True))
	{
		Number = 1;
		Float = 1;
		return true;
	}
	if (CheckToken(TK_False))
	{
		Number = 0;
		Float = 0;
		return true;
	}
	return false;
}

void FScanner::MustGetBoolToken()
{
	if (!CheckBoolToken())
	{
		ScriptError("Expected true or false");
	}
}

//==========================================================================
// Named constants
//==========================================================================

void FScanner::AddSymbol(const char* name, int64_t value)
{
	Symbol symbol{TK_IntConst, value, double(value)};
	ActiveSymbols->Insert(FName(name), symbol);
}

void FScanner::AddSymbol(const char* name, uint64_t value)
{
	Symbol symbol{TK_UIntConst, int64_t(value), double(value)};
	ActiveSymbols->Insert(FName(name), symbol);
}

void FScanner::AddSymbol(const char* name, double value)
{
	Symbol symbol{TK_FloatConst, SaturateToInt64(value), value};
	ActiveSymbols->Insert(FName(name), symbol);
}

//==========================================================================
// Brace blocks
//==========================================================================

void FScanner::SkipToEndOfBlock()
{
	int depth = 0;
	for (;;)
	{
		if (!GetString())
		{
			ScriptError("Missing string (unexpected end of file).");
			return;
		}
		if (TokenLength == 1 && TokenText[0] == '{')
		{
			depth++;
		}
		else if (TokenLength == 1 && TokenText[0] == '}')
		{
			if (depth == 0)
			{
				return;
			}
			depth--;
		}
	}
}

int FScanner::StartBraces(SavedPos* blockEnd)
{
	if (GetString())
	{
		if (TokenLength == 1 && TokenText[0] == '{')
		{
			SavedPos start = SavePos();
			SkipToEndOfBlock();
			*blockEnd = SavePos();
			RestorePos(start);
			return 0;
		}
		UnGet();
	}
	ScriptError("'{' expected");
	return -1;
}

bool FScanner::FoundEndBrace(SavedPos& blockEnd)
{
	CheckOpen();
	const char* here = End ? nullptr : Cursor;
	// Null stands for the end of the text, which is past every position.
	if (blockEnd.TextPos == nullptr)
	{
		return here == nullptr;
	}
	return here == nullptr || blockEnd.TextPos <= here;
}

//==========================================================================
// Messages
//==========================================================================

void FScanner::VScriptError(bool mayThrow, const char* fmt, va_list arguments)
{
	FString message;
	if (fmt != nullptr)
	{
		message.VFormat(fmt, arguments);
	}
	else
	{
		message = "Bad syntax.";
	}
	ParseError = true;
	int line = GetMessageLine();
	if (!mayThrow || NoFatalErrors)
	{
		Printf("\x1cG%sScript error, \"%s\"\x1cG line %d:\n\x1cG%s\n", PrependMessage.GetChars(),
			SourceName.GetChars(), line, message.GetChars());
		return;
	}
	I_Error("%sScript error, \"%s\" line %d:\n%s\n", PrependMessage.GetChars(), SourceName.GetChars(), line,
		message.GetChars());
}

void FScanner::ScriptError(const char* fmt, ...)
{
	va_list arguments;
	va_start(arguments, fmt);
	try
	{
		VScriptError(true, fmt, arguments);
	}
	catch (...)
	{
		va_end(arguments);
		throw;
	}
	va_end(arguments);
}

void FScanner::ScriptMessage(const char* fmt, ...)
{
	va_list arguments;
	va_start(arguments, fmt);
	VScriptError(false, fmt, arguments);
	va_end(arguments);
}

int32_t FScriptPosition::ErrorCount = 0;
int32_t FScriptPosition::WarningCount = 0;
bool FScriptPosition::OptionalErrorsAreErrors = false;
bool FScriptPosition::ErrorsAreFatal = false;

FScriptPosition::FScriptPosition(FString name, int line) : SourceFile(name), SourceLine(line)
{
}

FScriptPosition::FScriptPosition(FScanner& scanner)
	: SourceFile(scanner.SourceName), SourceLine(scanner.GetMessageLine())
{
}

FScriptPosition& FScriptPosition::operator=(FScanner& scanner)
{
	SourceFile = FName(scanner.SourceName);
	SourceLine = scanner.GetMessageLine();
	return *this;
}

void FScriptPosition::Message(int severity, const char* fmt, ...) const
{
	if ((severity == SevDebugError && DeveloperLevel < 1) || (severity == SevDebugWarning && DeveloperLevel < 2) ||
		((severity == SevDebugMessage || severity == SevDebugLog) && DeveloperLevel < 3))
	{
		return;
	}
	if (severity == SevOptionalError)
	{
		severity = OptionalErrorsAreErrors ? SevError : SevWarning;
	}
	if (severity == SevError && ErrorsAreFatal)
	{
		severity = SevFatal;
	}
	if (severity < SevWarning || severity > SevMessage)
	{
		return;
	}

	FString message;
	if (fmt != nullptr)
	{
		va_list arguments;
		va_start(arguments, fmt);
		message.VFormat(fmt, arguments);
		va_end(arguments);
	}
	else
	{
		message = "Bad syntax.";
	}

	const char* name = SourceFile.GetChars();
	if (severity == SevFatal)
	{
		I_Error("Script error, \"%s\" line %d:\n%s\n", name, SourceLine, message.GetChars());
	}

	const char* colour;
	const char* kindWord;
	int level = PRINT_HIGH;
	switch (severity)
	{
	case SevWarning:
	case SevDebugError:
	case SevDebugWarning:
		WarningCount++;
		colour = "\x1cI";
		kindWord = "warning";
		break;
	case SevError:
		ErrorCount++;
		colour = "\x1cG";
		kindWord = "error";
		break;
	case SevDebugMessage:
	case SevMessage:
		colour = "\x1c" "D";
		kindWord = "message";
		break;
	default: // SevLog, SevDebugLog
		colour = "";
		kindWord = "message";
		level = PRINT_LOG;
		break;
	}
	Printf(level, "%sScript %s, \"%s\" line %d:\n%s%s\n", colour, kindWord, name, SourceLine, colour,
		message.GetChars());
}

//==========================================================================
// ParseHex and VersionInfo
//==========================================================================

int ScaledWithin(double value, double scale, int low, int high)
{
	const double scaled = value * scale;
	if (!(scaled >= low)) return low;
	if (!(scaled <= high)) return high;
	return int(scaled);
}

int ParseHex(const char* text, FScriptPosition* position)
{
	uint32_t value = 0;
	for (const char* p = text; *p != '\0'; p++)
	{
		int digit;
		char c = *p;
		if (c >= '0' && c <= '9')
		{
			digit = c - '0';
		}
		else if (c >= 'a' && c <= 'f')
		{
			digit = c - 'a' + 10;
		}
		else if (c >= 'A' && c <= 'F')
		{
			digit = c - 'A' + 10;
		}
		else
		{
			if (position != nullptr)
			{
				position->Message(SevWarning, "Bad hex number: %s", text);
			}
			else
			{
				Printf("Bad hex number: %s\n", text);
			}
			return 0;
		}
		value = value * 16 + uint32_t(digit);
	}
	return int(value);
}

namespace
{

// A decimal part of a version: digits read with strtoull, clamped.
unsigned ReadVersionPart(const char* text, const char** end)
{
	char* stop;
	errno = 0;
	unsigned long long value = strtoull(text, &stop, 10);
	*end = stop;
	return value > 65535 ? 65535u : unsigned(value);
}

}

VersionInfo& VersionInfo::operator=(const char* text)
{
	const char* p;
	major = uint16_t(ReadVersionPart(text, &p));
	if (*p == '\0')
	{
		minor = 0;
		revision = 0;
		return *this;
	}
	if (*p != '.')
	{
		major = 65535;
		return *this;
	}
	minor = uint16_t(ReadVersionPart(p + 1, &p));
	if (*p == '\0')
	{
		revision = 0;
		return *this;
	}
	if (*p != '.')
	{
		major = 65535;
		return *this;
	}
	revision = ReadVersionPart(p + 1, &p);
	if (*p != '\0')
	{
		major = 65535;
	}
	return *this;
}
