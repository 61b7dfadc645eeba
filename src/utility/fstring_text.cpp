// The text operations of FString: searching, case mapping, stripping,
// character replacement, substitution, number tests and splitting.
//
// Edits in place go through LockBuffer, which gives the string a block of its
// own first when the block is shared, so no other string ever sees a change.

#include "utility/fstring.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "utility/tarray.h"
#include "utility/utf8.h"

namespace
{

// The "C" locale's white space; bytes of 0x80 and above never count.
bool IsWhiteSpace(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDecimalDigit(char c)
{
	return c >= '0' && c <= '9';
}

bool InSet(const char* set, char c)
{
	return c != 0 && strchr(set, c) != nullptr;
}

// The first position a forward search examines; len when there is none.
size_t SearchStart(long start, size_t length, bool& none)
{
	none = start >= 1 && size_t(start) >= length;
	return start < 0 ? 0 : size_t(start);
}

// The number of positions below min(end, length); a negative end leaves none.
size_t SearchLimit(long end, size_t length)
{
	if (end < 0)
	{
		return 0;
	}
	return size_t(end) < length ? size_t(end) : length;
}

}

// ---------------------------------------------------------------------------
// Editing helpers

void FString::KeepPart(size_t start, size_t length)
{
	if (start == 0 && length == Len())
	{
		return;
	}
	FStringData* data = Data();
	if (data->RefCount == 1 || data->RefCount < 0)
	{
		// Sole owner or lock holder: the block stays where it is.
		memmove(Chars, Chars + start, length);
		FinishLength(length);
		return;
	}
	if (length == 0)
	{
		ResetToNull();
	}
	else
	{
		AllocBuffer(length);
		StrCopy(Chars, data->Chars() + start, length);
	}
	data->Release();
}

void FString::FinishLength(size_t length)
{
	Data()->Len = uint32_t(length);
	Chars[length] = '\0';
	// An unlocked empty string goes back to the shared empty block.
	if (length == 0 && Data()->RefCount == 1)
	{
		Data()->Release();
		ResetToNull();
	}
}

// ---------------------------------------------------------------------------
// Searching

long FString::IndexOf(const FString& text, long start) const
{
	return IndexOf(text.GetChars(), start);
}

long FString::IndexOf(const char* text, long start) const
{
	bool none;
	const size_t first = SearchStart(start, Len(), none);
	if (none || first > Len())
	{
		return -1;
	}
	const char* found = strstr(Chars + first, text);
	return found == nullptr ? -1 : long(found - Chars);
}

long FString::IndexOf(char character, long start) const
{
	bool none;
	const size_t first = SearchStart(start, Len(), none);
	if (none)
	{
		return -1;
	}
	for (size_t i = first; i < Len(); i++)
	{
		if (Chars[i] == character)
		{
			return long(i);
		}
	}
	return -1;
}

long FString::IndexOfAny(const FString& set, long start) const
{
	return IndexOfAny(set.GetChars(), start);
}

long FString::IndexOfAny(const char* set, long start) const
{
	bool none;
	const size_t first = SearchStart(start, Len(), none);
	if (none || first > Len())
	{
		return -1;
	}
	const char* found = strpbrk(Chars + first, set);
	return found == nullptr ? -1 : long(found - Chars);
}

long FString::LastIndexOf(char character) const
{
	return LastIndexOf(character, long(Len()));
}

long FString::LastIndexOf(char character, long end) const
{
	for (size_t i = SearchLimit(end, Len()); i-- > 0;)
	{
		if (Chars[i] == character)
		{
			return long(i);
		}
	}
	return -1;
}

long FString::LastIndexOfAny(const FString& set) const
{
	return LastIndexOfAny(set.GetChars(), long(Len()));
}

long FString::LastIndexOfAny(const char* set) const
{
	return LastIndexOfAny(set, long(Len()));
}

long FString::LastIndexOfAny(const FString& set, long end) const
{
	return LastIndexOfAny(set.GetChars(), end);
}

long FString::LastIndexOfAny(const char* set, long end) const
{
	for (size_t i = SearchLimit(end, Len()); i-- > 0;)
	{
		if (InSet(set, Chars[i]))
		{
			return long(i);
		}
	}
	return -1;
}

long FString::LastIndexOf(const FString& text) const
{
	return LastIndexOf(text.GetChars(), long(Len()), long(text.Len()));
}

long FString::LastIndexOf(const char* text) const
{
	return LastIndexOf(text, long(Len()), long(strlen(text)));
}

long FString::LastIndexOf(const FString& text, long end) const
{
	return LastIndexOf(text.GetChars(), end, long(text.Len()));
}

long FString::LastIndexOf(const char* text, long end) const
{
	return LastIndexOf(text, end, long(strlen(text)));
}

long FString::LastIndexOf(const char* text, long end, long textLength) const
{
	const long length = long(Len());
	if (textLength < 0 || textLength > length || end < 0)
	{
		return -1;
	}
	// Only starts from which the text still fits are tried.
	for (long i = end > length - textLength ? length - textLength : end; i >= 0; i--)
	{
		if (memcmp(Chars + i, text, size_t(textLength)) == 0)
		{
			return i;
		}
	}
	return -1;
}

long FString::LastIndexOfBroken(const FString& text, long end) const
{
	const size_t textLength = text.Len();
	for (size_t i = end < 0 ? Len() : SearchLimit(end, Len()); i >= textLength; i--)
	{
		if (memcmp(Chars + i - textLength, text.GetChars(), textLength) == 0)
		{
			return long(i) - 1;
		}
		if (i == 0)
		{
			break;
		}
	}
	return -1;
}

// ---------------------------------------------------------------------------
// UTF-8 characters

void FString::AppendCharacter(int codepoint)
{
	uint8_t encoded[4];
	int length;
	if (codepoint != 0 && utf8_encode(codepoint, encoded, &length) == 0)
	{
		AppendCStrPart(reinterpret_cast<const char*>(encoded), size_t(length));
	}
}

int FString::CharacterCount() const
{
	int count = 0;
	auto p = reinterpret_cast<const uint8_t*>(Chars);
	while (GetCharFromString(p) != 0)
	{
		count++;
	}
	return count;
}

int FString::GetNextCharacter(int& index) const
{
	// Past the end there is nothing to decode, and stepping over the
	// terminator would let the next call read outside the block.
	if (index < 0 || size_t(index) >= Len())
	{
		return 0;
	}
	auto p = reinterpret_cast<const uint8_t*>(Chars + index);
	const int codepoint = GetCharFromString(p);
	index = int(reinterpret_cast<const char*>(p) - Chars);
	return codepoint;
}

// ---------------------------------------------------------------------------
// Case

void FString::ToUpper()
{
	if (IsEmpty())
	{
		return;
	}
	char* chars = LockBuffer();
	for (size_t i = 0; i < Len(); i++)
	{
		if (chars[i] >= 'a' && chars[i] <= 'z')
		{
			chars[i] = char(chars[i] - 'a' + 'A');
		}
	}
	UnlockBuffer();
}

void FString::ToLower()
{
	if (IsEmpty())
	{
		return;
	}
	char* chars = LockBuffer();
	for (size_t i = 0; i < Len(); i++)
	{
		if (chars[i] >= 'A' && chars[i] <= 'Z')
		{
			chars[i] = char(chars[i] - 'A' + 'a');
		}
	}
	UnlockBuffer();
}

namespace
{

FString MapCase(const char* text, size_t length, const uint16_t* table)
{
	TArray<char> buffer;
	buffer.Grow(length);
	auto p = reinterpret_cast<const uint8_t*>(text);
	for (int codepoint = GetCharFromString(p); codepoint != 0; codepoint = GetCharFromString(p))
	{
		if (codepoint < 0x10000)
		{
			codepoint = table[codepoint];
		}
		uint8_t encoded[4];
		int encodedLength;
		utf8_encode(codepoint, encoded, &encodedLength);
		for (int i = 0; i < encodedLength; i++)
		{
			buffer.Push(char(encoded[i]));
		}
	}
	return FString(buffer.Data(), buffer.Size());
}

}

FString FString::MakeUpper() const
{
	return MapCase(Chars, Len(), ToUpperTable);
}

FString FString::MakeLower() const
{
	return MapCase(Chars, Len(), ToLowerTable);
}

// ---------------------------------------------------------------------------
// Stripping

void FString::StripLeft()
{
	size_t count = 0;
	while (count < Len() && IsWhiteSpace(Chars[count]))
	{
		count++;
	}
	KeepPart(count, Len() - count);
}

void FString::StripLeft(const FString& set)
{
	StripLeft(set.GetChars());
}

void FString::StripLeft(const char* set)
{
	size_t count = 0;
	while (count < Len() && InSet(set, Chars[count]))
	{
		count++;
	}
	KeepPart(count, Len() - count);
}

// Down to and including the first byte: a string made only of white space
// (or of set bytes) becomes empty.
void FString::StripRight()
{
	size_t length = Len();
	while (length > 0 && IsWhiteSpace(Chars[length - 1]))
	{
		length--;
	}
	KeepPart(0, length);
}

void FString::StripRight(const FString& set)
{
	StripRight(set.GetChars());
}

void FString::StripRight(const char* set)
{
	size_t length = Len();
	while (length > 0 && InSet(set, Chars[length - 1]))
	{
		length--;
	}
	KeepPart(0, length);
}

void FString::StripLeftRight()
{
	size_t first = 0;
	while (first < Len() && IsWhiteSpace(Chars[first]))
	{
		first++;
	}
	size_t last = Len();
	while (last > first && IsWhiteSpace(Chars[last - 1]))
	{
		last--;
	}
	KeepPart(first, last - first);
}

void FString::StripLeftRight(const FString& set)
{
	StripLeftRight(set.GetChars());
}

void FString::StripLeftRight(const char* set)
{
	size_t first = 0;
	while (first < Len() && InSet(set, Chars[first]))
	{
		first++;
	}
	size_t last = Len();
	while (last > first && InSet(set, Chars[last - 1]))
	{
		last--;
	}
	KeepPart(first, last - first);
}

// ---------------------------------------------------------------------------
// Character replacement

void FString::ReplaceChars(char oldChar, char newChar)
{
	if (oldChar == 0 || IndexOf(oldChar) < 0)
	{
		return;
	}
	char* chars = LockBuffer();
	for (size_t i = 0; i < Len(); i++)
	{
		if (chars[i] == oldChar)
		{
			chars[i] = newChar;
		}
	}
	UnlockBuffer();
}

void FString::ReplaceChars(const char* oldChars, char newChar)
{
	if (oldChars == nullptr || *oldChars == 0 || IndexOfAny(oldChars) < 0)
	{
		return;
	}
	char* chars = LockBuffer();
	for (size_t i = 0; i < Len(); i++)
	{
		if (InSet(oldChars, chars[i]))
		{
			chars[i] = newChar;
		}
	}
	UnlockBuffer();
}

void FString::StripChars(char killChar)
{
	const char set[2] = { killChar, 0 };
	StripChars(set);
}

void FString::StripChars(const char* killChars)
{
	if (killChars == nullptr || *killChars == 0 || IndexOfAny(killChars) < 0)
	{
		return;
	}
	char* chars = LockBuffer();
	size_t kept = 0;
	for (size_t i = 0; i < Len(); i++)
	{
		if (!InSet(killChars, chars[i]))
		{
			chars[kept++] = chars[i];
		}
	}
	UnlockBuffer();
	FinishLength(kept);
}

void FString::MergeChars(char merger)
{
	MergeChars(merger, merger);
}

void FString::MergeChars(char merger, char newChar)
{
	const char set[2] = { merger, 0 };
	MergeChars(set, newChar);
}

void FString::MergeChars(const char* charset, char newChar)
{
	if (charset == nullptr || *charset == 0 || IndexOfAny(charset) < 0)
	{
		return;
	}
	char* chars = LockBuffer();
	size_t kept = 0;
	for (size_t i = 0; i < Len();)
	{
		if (InSet(charset, chars[i]))
		{
			// Skip the run before writing: the output may catch up with it.
			while (i < Len() && InSet(charset, chars[i]))
			{
				i++;
			}
			chars[kept++] = newChar;
		}
		else
		{
			chars[kept++] = chars[i++];
		}
	}
	UnlockBuffer();
	FinishLength(kept);
}

// ---------------------------------------------------------------------------
// Substitution

void FString::Substitute(const FString& oldText, const FString& newText)
{
	Substitute(oldText.GetChars(), newText.GetChars(), oldText.Len(), newText.Len());
}

void FString::Substitute(const char* oldText, const FString& newText)
{
	if (oldText != nullptr)
	{
		Substitute(oldText, newText.GetChars(), strlen(oldText), newText.Len());
	}
}

void FString::Substitute(const FString& oldText, const char* newText)
{
	if (newText != nullptr)
	{
		Substitute(oldText.GetChars(), newText, oldText.Len(), strlen(newText));
	}
}

void FString::Substitute(const char* oldText, const char* newText)
{
	if (oldText != nullptr && newText != nullptr)
	{
		Substitute(oldText, newText, strlen(oldText), strlen(newText));
	}
}

void FString::Substitute(const char* oldText, const char* newText, size_t oldLength, size_t newLength)
{
	if (oldText == nullptr || oldLength == 0 || newText == nullptr || IsEmpty())
	{
		return;
	}
	// Either text may lie inside this string, whose block is about to change.
	const FString oldCopy(oldText, oldLength);
	const FString newCopy(newText, newLength);

	// The result is built in one block, measured first: replacing in place
	// moved the rest of the string at every match, which made a long string
	// of short matches take hours. The search goes on after the matched
	// text, never in the inserted one, and ends at the first zero byte of
	// the string, as a search of C strings does; measured once, so that no
	// search reads the rest of the string again.
	const size_t length = Len();
	const size_t searched = strlen(Chars);
	const size_t patternLength = strlen(oldCopy.GetChars());
	auto nextMatch = [&](size_t position) -> size_t {
		if (position > searched || (position == searched && patternLength != 0))
		{
			return length;
		}
		const void* found = memmem(Chars + position, searched - position, oldCopy.GetChars(), patternLength);
		return found == nullptr ? length : size_t(static_cast<const char*>(found) - Chars);
	};
	size_t matches = 0;
	size_t kept = 0;
	size_t position = 0;
	for (size_t index; (index = nextMatch(position)) < length; position = std::min(index + oldLength, length))
	{
		matches++;
		kept += index - position;
	}
	if (matches == 0)
	{
		return;
	}
	kept += length - position;

	FString result;
	char* out = result.LockNewBuffer(kept + matches * newLength);
	position = 0;
	for (size_t index; (index = nextMatch(position)) < length;)
	{
		memcpy(out, Chars + position, index - position);
		out += index - position;
		memcpy(out, newCopy.GetChars(), newLength);
		out += newLength;
		position = std::min(index + oldLength, length);
	}
	memcpy(out, Chars + position, length - position);
	out[length - position] = '\0';
	result.UnlockBuffer();
	*this = std::move(result);
}

// ---------------------------------------------------------------------------
// Numbers

bool FString::IsInt() const
{
	const char* p = Chars;
	if (p[0] == '0' && p[1] == '\0')
	{
		return true;
	}
	while (IsWhiteSpace(*p))
	{
		p++;
	}
	if (*p == '+' || *p == '-')
	{
		p++;
	}
	if (*p == '0')
	{
		// A leading zero is octal or hexadecimal notation; a lone zero with
		// anything around it is not a number in either.
		p++;
		if (*p == 'x' || *p == 'X')
		{
			p++;
			if (!isxdigit(uint8_t(*p)))
			{
				return false;
			}
			while (isxdigit(uint8_t(*p)))
			{
				p++;
			}
		}
		else if (*p >= '0' && *p <= '7')
		{
			while (*p >= '0' && *p <= '7')
			{
				p++;
			}
		}
		else
		{
			return false;
		}
	}
	else if (*p >= '1' && *p <= '9')
	{
		while (IsDecimalDigit(*p))
		{
			p++;
		}
	}
	else
	{
		return false;
	}
	while (IsWhiteSpace(*p))
	{
		p++;
	}
	return *p == '\0';
}

bool FString::IsFloat() const
{
	const char* p = Chars;
	while (IsWhiteSpace(*p))
	{
		p++;
	}
	if (*p == '+' || *p == '-')
	{
		p++;
	}
	bool digits = false;
	while (IsDecimalDigit(*p))
	{
		p++;
		digits = true;
	}
	if (*p == '.')
	{
		p++;
		if (!IsDecimalDigit(*p))
		{
			return false;
		}
		while (IsDecimalDigit(*p))
		{
			p++;
		}
		digits = true;
	}
	// Blank text or a lone sign holds no number at all.
	if (!digits)
	{
		return false;
	}
	if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')
	{
		p++;
		if (*p == '+' || *p == '-')
		{
			p++;
		}
		while (IsDecimalDigit(*p))
		{
			p++;
		}
	}
	while (IsWhiteSpace(*p))
	{
		p++;
	}
	return *p == '\0';
}

int64_t FString::ToLong(int base) const
{
	return strtoll(Chars, nullptr, base);
}

uint64_t FString::ToULong(int base) const
{
	return strtoull(Chars, nullptr, base);
}

double FString::ToDouble() const
{
	return strtod(Chars, nullptr);
}

// ---------------------------------------------------------------------------
// Splitting

TArray<FString, FString> FString::Split(const char* delimiter, EmptyTokenType mode) const
{
	TArray<FString, FString> tokens;
	Split(tokens, delimiter, mode);
	return tokens;
}

TArray<FString, FString> FString::Split(const FString& delimiter, EmptyTokenType mode) const
{
	TArray<FString, FString> tokens;
	Split(tokens, delimiter.GetChars(), mode);
	return tokens;
}

void FString::Split(TArray<FString, FString>& tokens, const FString& delimiter, EmptyTokenType mode) const
{
	Split(tokens, delimiter.GetChars(), mode);
}

void FString::Split(TArray<FString, FString>& tokens, const char* delimiter, EmptyTokenType mode) const
{
	const size_t length = Len();
	if (length == 0)
	{
		return;
	}
	const size_t delimiterLength = delimiter == nullptr ? 0 : strlen(delimiter);
	if (delimiterLength == 0)
	{
		// Nothing to split at; looping on an empty match would never end.
		tokens.Push(*this);
		return;
	}
	for (size_t position = 0; position <= length;)
	{
		const long found = IndexOf(delimiter, long(position));
		const size_t end = found < 0 ? length : size_t(found);
		if (end > position || mode == KeepEmpty)
		{
			tokens.Push(end > position ? FString(Chars + position, end - position) : FString());
		}
		position = end + delimiterLength;
	}
}
