// The natives of the script string type and of the string table. Each is a
// thin binding over FString; the VM entries read the string a method is
// called on from param[0] and write only the results the caller asked for.

#include <cstdint>
#include <cstdlib>

#include "utility/cmdlib.h"
#include "utility/fstring.h"
#include "scripting/vm/string_format.h"
#include "utility/string_table.h"
#include "utility/tarray.h"
#include "utility/utf8.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

namespace
{
// Script integers a method takes as unsigned sizes: the 32-bit value is
// zero-extended, so a negative one acts as a very large one.
size_t UnsignedSize(int value)
{
	return size_t(uint32_t(value));
}

// ---------------------------------------------------------------------------
// Direct entries

FString LocalizeDirect(const FString& text, int prefixed)
{
	if (!prefixed)
	{
		return LocalStrings.GetString(text.GetChars());
	}
	if (text[0] == '$')
	{
		return LocalStrings.GetString(text.GetChars() + 1);
	}
	return text;
}

// What a replacement would make is measured first when it could pass the
// string limit: a short pattern replaced by a long text multiplies the
// length in one call.
void StringSubstitute(FString* self, const FString& pattern, const FString& replacement)
{
	const size_t length = self->Len();
	if (!pattern.IsEmpty() && replacement.Len() > pattern.Len() &&
		length + length / pattern.Len() * (replacement.Len() - pattern.Len()) > VMMaxStringLength)
	{
		size_t matches = 0;
		for (long found = self->IndexOf(pattern); found >= 0; found = self->IndexOf(pattern, found + long(pattern.Len())))
		{
			matches++;
		}
		VMCheckStringLength(length + matches * (replacement.Len() - pattern.Len()));
	}
	self->Substitute(pattern, replacement);
}

FString StringMid(FString* self, int position, int length)
{
	return self->Mid(UnsignedSize(position), UnsignedSize(length));
}

FString StringLeft(FString* self, int length)
{
	return self->Left(UnsignedSize(length));
}

void StringTruncate(FString* self, int length)
{
	self->Truncate(UnsignedSize(length));
}

void StringRemove(FString* self, int index, int amount)
{
	self->Remove(UnsignedSize(index), UnsignedSize(amount));
}

bool InString(const FString* self, int position)
{
	return position >= 0 && size_t(position) < self->Len();
}

FString StringCharAt(FString* self, int position)
{
	return InString(self, position) ? FString((*self)[size_t(position)]) : FString();
}

int StringCharCodeAt(FString* self, int position)
{
	return InString(self, position) ? int(int8_t((*self)[size_t(position)])) : 0;
}

int StringByteAt(FString* self, int position)
{
	return InString(self, position) ? int(uint8_t((*self)[size_t(position)])) : 0;
}

FString StringFilter(FString* self)
{
	return strbin1(self->GetChars());
}

int StringIndexOf(FString* self, const FString& text, int start)
{
	// FString counts a negative start as 0.
	return int(self->IndexOf(text, long(start)));
}

int StringLastIndexOf(FString* self, const FString& text, int end)
{
	return int(self->LastIndexOfBroken(text, long(end)));
}

int StringRightIndexOf(FString* self, const FString& text, int end)
{
	// A negative end is refused by FString; scripts get the search from 0.
	return int(self->LastIndexOf(text, end < 0 ? 0L : long(end)));
}

void StringToUpper(FString* self)
{
	self->ToUpper();
}

void StringToLower(FString* self)
{
	self->ToLower();
}

FString StringMakeUpper(FString* self)
{
	return self->MakeUpper();
}

FString StringMakeLower(FString* self)
{
	return self->MakeLower();
}

// Compared unsigned, so a negative code point passes unchanged.
int StringCharUpper(int codepoint)
{
	return uint32_t(codepoint) < 0x10000 ? int(ToUpperTable[codepoint]) : codepoint;
}

int StringCharLower(int codepoint)
{
	return uint32_t(codepoint) < 0x10000 ? int(ToLowerTable[codepoint]) : codepoint;
}

int StringToInt(FString* self, int base)
{
	// Truncated to the script's 32 bits.
	return int(int32_t(uint32_t(uint64_t(self->ToLong(base)))));
}

double StringToDouble(FString* self)
{
	return self->ToDouble();
}

void StringStripRight(FString* self, const FString& junk)
{
	junk.IsEmpty() ? self->StripRight() : self->StripRight(junk);
}

void StringStripLeft(FString* self, const FString& junk)
{
	junk.IsEmpty() ? self->StripLeft() : self->StripLeft(junk);
}

void StringStripLeftRight(FString* self, const FString& junk)
{
	junk.IsEmpty() ? self->StripLeftRight() : self->StripLeftRight(junk);
}

// Each token after the first takes at least the delimiter's length of the
// string, so only a string longer than an array may be could make more
// tokens than one holds: those are counted before any is made.
void StringSplit(FString* self, TArray<FString>* tokens, const FString& delimiter, int mode)
{
	const FString::EmptyTokenType empty = mode == FString::KeepEmpty ? FString::KeepEmpty : FString::SkipEmpty;
	// Split makes nothing of an empty string and the whole string of an
	// empty delimiter, where the count below would never move on.
	if (self->IsEmpty())
	{
		return;
	}
	if (delimiter.IsEmpty())
	{
		VMCheckArraySize(size_t(tokens->Size()) + 1);
		self->Split(*tokens, delimiter, empty);
		return;
	}
	if (size_t(tokens->Size()) + self->Len() / delimiter.Len() + 1 > VMMaxArraySize)
	{
		size_t count = 0;
		for (size_t position = 0; position <= self->Len();)
		{
			const long found = self->IndexOf(delimiter, long(position));
			const size_t end = found < 0 ? self->Len() : size_t(found);
			count += end > position || empty == FString::KeepEmpty ? 1 : 0;
			position = end + delimiter.Len();
		}
		VMCheckArraySize(size_t(tokens->Size()) + count);
	}
	self->Split(*tokens, delimiter, empty);
}

int StringCodePointCount(FString* self)
{
	return self->CharacterCount();
}

int StringGetNextCodePoint(FString* self, int position, int* next)
{
	// At the terminator, and anywhere outside the string, there is nothing to
	// decode: 0 and one step, so a script loop that walks on always ends.
	if (position < 0 || size_t(position) >= self->Len())
	{
		*next = int(uint32_t(position) + 1);
		return 0;
	}
	int index = position;
	const int codepoint = self->GetNextCharacter(index);
	*next = index;
	return codepoint;
}
}

// ---------------------------------------------------------------------------
// Formatting and characters

VELMOR_NATIVE(FStringStruct, Format)
{
	const FString text = FStringFormat(param, paramCount, 0);
	return NativeReturnString(ret, returnCount, text);
}

VELMOR_NATIVE(FStringStruct, AppendFormat)
{
	VELMOR_NATIVE_SELF(FString);
	// Formatted apart first: self may be one of the arguments.
	const FString text = FStringFormat(param, paramCount, 1);
	VMCheckStringLength(self->Len() + text.Len());
	*self += text;
	return 0;
}

VELMOR_NATIVE(FStringStruct, AppendCharacter)
{
	VELMOR_NATIVE_SELF(FString);
	// A character is at most four bytes of UTF-8.
	VMCheckStringLength(self->Len() + 4);
	self->AppendCharacter(param[1].i);
	return 0;
}

VELMOR_NATIVE(FStringStruct, DeleteLastCharacter)
{
	VELMOR_NATIVE_SELF(FString);
	self->DeleteLastCharacter();
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringTable, Localize, LocalizeDirect)
{
	return NativeReturnString(ret, returnCount, LocalizeDirect(NativeStringParam(param, 0), param[1].i));
}

// ---------------------------------------------------------------------------
// Editing

VELMOR_NATIVE_DIRECT(FStringStruct, Replace, StringSubstitute)
{
	VELMOR_NATIVE_SELF(FString);
	StringSubstitute(self, NativeStringParam(param, 1), NativeStringParam(param, 2));
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, Substitute, StringSubstitute)
{
	VELMOR_NATIVE_SELF(FString);
	StringSubstitute(self, NativeStringParam(param, 1), NativeStringParam(param, 2));
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, Mid, StringMid)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnString(ret, returnCount, StringMid(self, param[1].i, param[2].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, Left, StringLeft)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnString(ret, returnCount, StringLeft(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, Truncate, StringTruncate)
{
	VELMOR_NATIVE_SELF(FString);
	StringTruncate(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, Remove, StringRemove)
{
	VELMOR_NATIVE_SELF(FString);
	StringRemove(self, param[1].i, param[2].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, CharAt, StringCharAt)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnString(ret, returnCount, StringCharAt(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, CharCodeAt, StringCharCodeAt)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnInt(ret, returnCount, StringCharCodeAt(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, ByteAt, StringByteAt)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnInt(ret, returnCount, StringByteAt(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, Filter, StringFilter)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnString(ret, returnCount, StringFilter(self));
}

// ---------------------------------------------------------------------------
// Searching

VELMOR_NATIVE_DIRECT(FStringStruct, IndexOf, StringIndexOf)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnInt(ret, returnCount, StringIndexOf(self, NativeStringParam(param, 1), param[2].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, LastIndexOf, StringLastIndexOf)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnInt(ret, returnCount, StringLastIndexOf(self, NativeStringParam(param, 1), param[2].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, RightIndexOf, StringRightIndexOf)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnInt(ret, returnCount, StringRightIndexOf(self, NativeStringParam(param, 1), param[2].i));
}

// ---------------------------------------------------------------------------
// Case

VELMOR_NATIVE_DIRECT(FStringStruct, ToUpper, StringToUpper)
{
	VELMOR_NATIVE_SELF(FString);
	StringToUpper(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, ToLower, StringToLower)
{
	VELMOR_NATIVE_SELF(FString);
	StringToLower(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, MakeUpper, StringMakeUpper)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnString(ret, returnCount, StringMakeUpper(self));
}

VELMOR_NATIVE_DIRECT(FStringStruct, MakeLower, StringMakeLower)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnString(ret, returnCount, StringMakeLower(self));
}

VELMOR_NATIVE_DIRECT(FStringStruct, CharUpper, StringCharUpper)
{
	return NativeReturnInt(ret, returnCount, StringCharUpper(param[0].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, CharLower, StringCharLower)
{
	return NativeReturnInt(ret, returnCount, StringCharLower(param[0].i));
}

// ---------------------------------------------------------------------------
// Numbers

VELMOR_NATIVE_DIRECT(FStringStruct, ToInt, StringToInt)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnInt(ret, returnCount, StringToInt(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FStringStruct, ToDouble, StringToDouble)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnFloat(ret, returnCount, StringToDouble(self));
}

// ---------------------------------------------------------------------------
// Stripping and splitting

VELMOR_NATIVE_DIRECT(FStringStruct, StripRight, StringStripRight)
{
	VELMOR_NATIVE_SELF(FString);
	StringStripRight(self, NativeStringParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, StripLeft, StringStripLeft)
{
	VELMOR_NATIVE_SELF(FString);
	StringStripLeft(self, NativeStringParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, StripLeftRight, StringStripLeftRight)
{
	VELMOR_NATIVE_SELF(FString);
	StringStripLeftRight(self, NativeStringParam(param, 1));
	return 0;
}

VELMOR_NATIVE_DIRECT(FStringStruct, Split, StringSplit)
{
	VELMOR_NATIVE_SELF(FString);
	auto* tokens = static_cast<TArray<FString>*>(param[1].a);
	if (tokens == nullptr)
	{
		NullParam("tokens");
	}
	StringSplit(self, tokens, NativeStringParam(param, 2), param[3].i);
	return 0;
}

// ---------------------------------------------------------------------------
// Code points

VELMOR_NATIVE_DIRECT(FStringStruct, CodePointCount, StringCodePointCount)
{
	VELMOR_NATIVE_SELF(FString);
	return NativeReturnInt(ret, returnCount, StringCodePointCount(self));
}

VELMOR_NATIVE_DIRECT(FStringStruct, GetNextCodePoint, StringGetNextCodePoint)
{
	VELMOR_NATIVE_SELF(FString);
	int next;
	const int codepoint = StringGetNextCodePoint(self, param[1].i, &next);
	if (returnCount >= 1)
	{
		ret[0].SetInt(codepoint);
	}
	if (returnCount >= 2)
	{
		ret[1].SetInt(next);
	}
	return returnCount < 2 ? returnCount : 2;
}
