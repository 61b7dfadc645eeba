// The natives of the script scanner. Each forwards to the FScanner operation
// of the same name; what scripts hand in (lump numbers, saved positions) is
// checked here first, since the scanner trusts its engine callers.

#include <cstddef>
#include <cstdint>

#include "filesystem/filesystem.h"
#include "utility/fstring.h"
#include "scripting/natives/script_scanner.h"
#include "scripting/vm/string_format.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

IMPLEMENT_CLASS(DScriptScanner, false, false)

// The scanner's fields that scripts read and write, at their place inside
// the object.
#define VELMOR_SCANNER_FIELD(field) \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
	static NativeFieldRecord ScriptScanner_##field##_FieldRecord = { "AScriptScanner", #field, \
		offsetof(DScriptScanner, wrapped) + offsetof(FScanner, field), uint32_t(sizeof(FScanner::field)), 0 }; \
	_Pragma("GCC diagnostic pop") \
	static NativeFieldRecord* ScriptScanner_##field##_FieldSlot VELMOR_REGISTRATION(freg) = \
		&ScriptScanner_##field##_FieldRecord;

VELMOR_SCANNER_FIELD(Number)
VELMOR_SCANNER_FIELD(Float)
VELMOR_SCANNER_FIELD(Line)
VELMOR_SCANNER_FIELD(End)
VELMOR_SCANNER_FIELD(ParseError)
VELMOR_SCANNER_FIELD(Crossed)

namespace
{
FScanner::SavedPos* PositionParam(VMValue* param, int index)
{
	auto* position = static_cast<FScanner::SavedPos*>(param[index].a);
	if (position == nullptr)
	{
		NullParam("\"pos\"");
	}
	return position;
}

// A saved position holds a pointer into the text it was taken from. One
// kept across an OpenString or Close, or made up by a script, would send the
// scanner into freed or foreign memory, so only positions inside the text
// open now (or the end, which is null) are accepted.
void CheckPosition(const FScanner& scanner, const FScanner::SavedPos& position)
{
	if (position.TextPos == nullptr)
	{
		return;
	}
	const uintptr_t start = reinterpret_cast<uintptr_t>(scanner.ScriptText.GetChars());
	const uintptr_t end = reinterpret_cast<uintptr_t>(scanner.TextEnd);
	const uintptr_t at = reinterpret_cast<uintptr_t>(position.TextPos);
	if (!scanner.IsOpen || scanner.TextEnd == nullptr || at < start || at > end)
	{
		ThrowAbortException(X_OTHER, "Saved position does not belong to the text the scanner has open");
	}
}

// The direct entries: the same operations with typed arguments.
void Scanner_OpenLumpNum(DScriptScanner* self, int lump)
{
	if (lump < 0 || lump >= fileSystem.GetNumEntries())
	{
		ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Lump number %d is not in the lump directory (%d lumps)", lump,
			fileSystem.GetNumEntries());
	}
	self->wrapped.OpenLumpNum(lump);
}

void Scanner_OpenString(DScriptScanner* self, const FString& name, const FString& text)
{
	self->wrapped.OpenString(name.GetChars(), text);
}

void Scanner_Close(DScriptScanner* self)
{
	self->wrapped.Close();
}

void Scanner_SavePos(DScriptScanner* self, FScanner::SavedPos* position)
{
	*position = self->wrapped.SavePos();
}

void Scanner_RestorePos(DScriptScanner* self, FScanner::SavedPos* position)
{
	CheckPosition(self->wrapped, *position);
	self->wrapped.RestorePos(*position);
}

void Scanner_StartBraces(DScriptScanner* self, FScanner::SavedPos* position)
{
	self->wrapped.StartBraces(position);
}

int Scanner_FoundEndBrace(DScriptScanner* self, FScanner::SavedPos* position)
{
	CheckPosition(self->wrapped, *position);
	return self->wrapped.FoundEndBrace(*position);
}

void Scanner_SkipToEndOfBlock(DScriptScanner* self)
{
	self->wrapped.SkipToEndOfBlock();
}

int Scanner_GetString(DScriptScanner* self)
{
	return self->wrapped.GetString();
}

void Scanner_MustGetString(DScriptScanner* self)
{
	self->wrapped.MustGetString();
}

void Scanner_MustGetStringName(DScriptScanner* self, const FString& name)
{
	self->wrapped.MustGetStringName(name.GetChars());
}

int Scanner_CheckString(DScriptScanner* self, const FString& name)
{
	return self->wrapped.CheckString(name.GetChars());
}

FString Scanner_GetStringContents(DScriptScanner* self)
{
	return FString(self->wrapped.TokenText, size_t(self->wrapped.TokenLength));
}

void Scanner_UnGet(DScriptScanner* self)
{
	self->wrapped.UnGet();
}

int Scanner_isText(DScriptScanner* self)
{
	return self->wrapped.isText();
}

int Scanner_GetMessageLine(DScriptScanner* self)
{
	return self->wrapped.GetMessageLine();
}

int Scanner_GetNumber(DScriptScanner* self)
{
	return self->wrapped.GetNumber(false);
}

void Scanner_MustGetNumber(DScriptScanner* self, int evaluate)
{
	self->wrapped.MustGetNumber(evaluate != 0);
}

int Scanner_CheckNumber(DScriptScanner* self, int evaluate)
{
	return self->wrapped.CheckNumber(evaluate != 0);
}

int Scanner_GetFloat(DScriptScanner* self, int evaluate)
{
	return self->wrapped.GetFloat(evaluate != 0);
}

void Scanner_MustGetFloat(DScriptScanner* self, int evaluate)
{
	self->wrapped.MustGetFloat(evaluate != 0);
}

int Scanner_CheckFloat(DScriptScanner* self, int evaluate)
{
	return self->wrapped.CheckFloat(evaluate != 0);
}

int Scanner_CheckValue(DScriptScanner* self, int allowFloat, int evaluate)
{
	return self->wrapped.CheckValue(allowFloat != 0, evaluate != 0);
}

void Scanner_MustGetValue(DScriptScanner* self, int allowFloat, int evaluate)
{
	self->wrapped.MustGetValue(allowFloat != 0, evaluate != 0);
}

int Scanner_CheckBoolToken(DScriptScanner* self)
{
	return self->wrapped.CheckBoolToken();
}

void Scanner_MustGetBoolToken(DScriptScanner* self)
{
	self->wrapped.MustGetBoolToken();
}

void Scanner_AddSymbol(DScriptScanner* self, const FString& name, int value)
{
	self->wrapped.AddSymbol(name.GetChars(), value);
}

void Scanner_AddSymbolUnsigned(DScriptScanner* self, const FString& name, unsigned value)
{
	self->wrapped.AddSymbol(name.GetChars(), value);
}

void Scanner_AddSymbolFloat(DScriptScanner* self, const FString& name, double value)
{
	self->wrapped.AddSymbol(name.GetChars(), value);
}

void Scanner_SetCMode(DScriptScanner* self, int on)
{
	self->wrapped.SetCMode(on != 0);
}

void Scanner_SetNoOctals(DScriptScanner* self, int on)
{
	self->wrapped.SetNoOctals(on != 0);
}

void Scanner_SetNoFatalErrors(DScriptScanner* self, int on)
{
	self->wrapped.SetNoFatalErrors(on != 0);
}

void Scanner_SetPrependMessage(DScriptScanner* self, const FString& text)
{
	self->wrapped.SetPrependMessage(text);
}
}

#define SCANNER_SELF VELMOR_NATIVE_SELF(DScriptScanner)

VELMOR_NATIVE_DIRECT(DScriptScanner, OpenLumpNum, Scanner_OpenLumpNum)
{
	SCANNER_SELF;
	Scanner_OpenLumpNum(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, OpenString, Scanner_OpenString)
{
	SCANNER_SELF;
	Scanner_OpenString(self, NativeStringParam(param, 1), NativeStringParam(param, 2));
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, Close, Scanner_Close)
{
	SCANNER_SELF;
	Scanner_Close(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, SavePos, Scanner_SavePos)
{
	SCANNER_SELF;
	Scanner_SavePos(self, PositionParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, RestorePos, Scanner_RestorePos)
{
	SCANNER_SELF;
	Scanner_RestorePos(self, PositionParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, StartBraces, Scanner_StartBraces)
{
	SCANNER_SELF;
	Scanner_StartBraces(self, PositionParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, FoundEndBrace, Scanner_FoundEndBrace)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_FoundEndBrace(self, PositionParam(param, 1)));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, SkipToEndOfBlock, Scanner_SkipToEndOfBlock)
{
	SCANNER_SELF;
	Scanner_SkipToEndOfBlock(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, GetString, Scanner_GetString)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_GetString(self));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, MustGetString, Scanner_MustGetString)
{
	SCANNER_SELF;
	Scanner_MustGetString(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, MustGetStringName, Scanner_MustGetStringName)
{
	SCANNER_SELF;
	Scanner_MustGetStringName(self, NativeStringParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, CheckString, Scanner_CheckString)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_CheckString(self, NativeStringParam(param, 1)));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, GetStringContents, Scanner_GetStringContents)
{
	SCANNER_SELF;
	return NativeReturnString(ret, returnCount, Scanner_GetStringContents(self));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, UnGet, Scanner_UnGet)
{
	SCANNER_SELF;
	Scanner_UnGet(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, isText, Scanner_isText)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_isText(self));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, GetMessageLine, Scanner_GetMessageLine)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_GetMessageLine(self));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, GetNumber, Scanner_GetNumber)
{
	SCANNER_SELF;
	// Reads no evaluate flag: a plain number read never evaluates symbols.
	return NativeReturnInt(ret, returnCount, Scanner_GetNumber(self));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, MustGetNumber, Scanner_MustGetNumber)
{
	SCANNER_SELF;
	Scanner_MustGetNumber(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, CheckNumber, Scanner_CheckNumber)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_CheckNumber(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, GetFloat, Scanner_GetFloat)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_GetFloat(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, MustGetFloat, Scanner_MustGetFloat)
{
	SCANNER_SELF;
	Scanner_MustGetFloat(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, CheckFloat, Scanner_CheckFloat)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_CheckFloat(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, CheckValue, Scanner_CheckValue)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_CheckValue(self, param[1].i, param[2].i));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, MustGetValue, Scanner_MustGetValue)
{
	SCANNER_SELF;
	Scanner_MustGetValue(self, param[1].i, param[2].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, CheckBoolToken, Scanner_CheckBoolToken)
{
	SCANNER_SELF;
	return NativeReturnInt(ret, returnCount, Scanner_CheckBoolToken(self));
}

VELMOR_NATIVE_DIRECT(DScriptScanner, MustGetBoolToken, Scanner_MustGetBoolToken)
{
	SCANNER_SELF;
	Scanner_MustGetBoolToken(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, AddSymbol, Scanner_AddSymbol)
{
	SCANNER_SELF;
	Scanner_AddSymbol(self, NativeStringParam(param, 1), param[2].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, AddSymbolUnsigned, Scanner_AddSymbolUnsigned)
{
	SCANNER_SELF;
	Scanner_AddSymbolUnsigned(self, NativeStringParam(param, 1), unsigned(param[2].i));
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, AddSymbolFloat, Scanner_AddSymbolFloat)
{
	SCANNER_SELF;
	Scanner_AddSymbolFloat(self, NativeStringParam(param, 1), param[2].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, SetCMode, Scanner_SetCMode)
{
	SCANNER_SELF;
	Scanner_SetCMode(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, SetNoOctals, Scanner_SetNoOctals)
{
	SCANNER_SELF;
	Scanner_SetNoOctals(self, param[1].i);
	return 0;
}

// Scripts written for the scanner call the no-octals switch by this name.
VELMOR_NATIVE_DIRECT(DScriptScanner, SetEscape, Scanner_SetNoOctals)
{
	SCANNER_SELF;
	Scanner_SetNoOctals(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, SetNoFatalErrors, Scanner_SetNoFatalErrors)
{
	SCANNER_SELF;
	Scanner_SetNoFatalErrors(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DScriptScanner, SetPrependMessage, Scanner_SetPrependMessage)
{
	SCANNER_SELF;
	Scanner_SetPrependMessage(self, NativeStringParam(param, 1));
	return 0;
}

VELMOR_NATIVE(DScriptScanner, ScriptError)
{
	SCANNER_SELF;
	const FString message = FStringFormat(param, paramCount, 1);
	self->wrapped.ScriptError("%s", message.GetChars());
	return 0;
}

VELMOR_NATIVE(DScriptScanner, ScriptMessage)
{
	SCANNER_SELF;
	const FString message = FStringFormat(param, paramCount, 1);
	self->wrapped.ScriptMessage("%s", message.GetChars());
	return 0;
}
