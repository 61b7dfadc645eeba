#pragma once
// FString: the engine's reference-counted, copy-on-write string.
//
// One pointer to the characters of a block from the system heap; a 12-byte
// header (FStringData) in front of the characters holds the length, the
// capacity and the share count. Copies share the block; the first change to a
// shared block gives the changed string a block of its own. Every empty string
// points at the shared empty block FString::NullString, whose share count
// never drops low enough for it to be written or freed.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "utility/checks.h"

// Split returns the engine's array; callers include tarray.h to use it.
template<class T, class TT> class TArray;

struct FStringData
{
	uint32_t Len;      // bytes in the string, without the terminating zero
	uint32_t AllocLen; // bytes the block can hold, without the terminating zero
	int32_t RefCount;  // 1 or more: sharers; negative: locked (-1 once, each nested lock one lower)

	char* Chars() { return reinterpret_cast<char*>(this + 1); }
	const char* Chars() const { return reinterpret_cast<const char*>(this + 1); }

	// Bytes of the block for n characters: header + n + terminator, rounded up to 8.
	static constexpr size_t BlockSize(size_t n) { return (n + 20) & ~size_t(7); }
	// Characters such a block holds, without the terminator: what AllocLen records.
	static constexpr size_t CapacityFor(size_t n) { return BlockSize(n) - sizeof(FStringData) - 1; }

	// New block for n characters: length 0, share count 1. Throws std::bad_alloc.
	static FStringData* Alloc(size_t n);
	// Resizes this block for n characters (it may move); the length stays.
	FStringData* Realloc(size_t n);
	void Dealloc();
	// New block with the same characters, share count 1, terminated.
	FStringData* MakeCopy();

	void AddRef() { RefCount++; }
	void Release()
	{
		// The sole owner frees the block, and so does the holder of a lock.
		if (RefCount-- <= 1)
		{
			Dealloc();
		}
	}
};
static_assert(sizeof(FStringData) == 12, "the string header is three 32-bit fields");

class FString
{
public:
	struct FNullStringData
	{
		FStringData Header;
		char Nothing[2];
	};
	// Constant-initialised, so strings made by static initialisers can use it.
	static FNullStringData NullString;

	FString() : Chars(NullString.Nothing) { NullString.Header.RefCount++; }
	FString(const FString& other) { AttachToOther(other); }
	FString(FString&& other) noexcept : Chars(other.Chars) { other.ResetToNull(); }
	FString(const char* text);
	FString(const char* text, size_t length);
	explicit FString(char character);
	~FString() { Data()->Release(); }

	// Two-part constructors: one block sized for the sum.
	FString(const FString& head, const FString& tail);
	FString(const FString& head, const char* tail);
	FString(const FString& head, char tail);
	FString(const char* head, const FString& tail);
	FString(const char* head, const char* tail);
	FString(char head, const FString& tail);

	FString& operator=(const FString& other);
	FString& operator=(FString&& other) noexcept;
	FString& operator=(const char* text);

	// Read-only access.
	const char* GetChars() const { return Chars; }
	size_t Len() const { return Data()->Len; }
	size_t Capacity() const { return Data()->AllocLen; }
	bool IsEmpty() const { return Len() == 0; }
	bool IsNotEmpty() const { return Len() != 0; }
	// The terminating NUL may be read.
	char operator[](size_t index) const
	{
		VELMOR_CHECK_INDEX(index, Len() + 1);
		return Chars[index];
	}
	char Back() const { return Len() == 0 ? '\0' : Chars[Len() - 1]; }
	const FStringData* GetData() const { return Data(); }

	int Compare(const FString& other) const { return strcmp(Chars, other.Chars); }
	int Compare(const char* other) const { return strcmp(Chars, other); }
	int CompareNoCase(const FString& other) const { return strcasecmp(Chars, other.Chars); }
	int CompareNoCase(const char* other) const { return strcasecmp(Chars, other); }

	// Concatenation and appending.
	FString operator+(const FString& tail) const { return FString(*this, tail); }
	FString operator+(const char* tail) const { return FString(*this, tail); }
	FString operator+(char tail) const { return FString(*this, tail); }
	friend FString operator+(const char* head, const FString& tail) { return FString(head, tail); }
	friend FString operator+(char head, const FString& tail) { return FString(head, tail); }

	FString& operator+=(const FString& tail);
	FString& operator+=(const char* tail);
	FString& operator+=(char tail);
	FString& AppendCStrPart(const char* tail, size_t length);
	FString& CopyCStrPart(const char* text, size_t length);

	// Formatting through stb_sprintf. No argument may point into this string.
	void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
	void VFormat(const char* format, va_list arguments);
	void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
	void VAppendFormat(const char* format, va_list arguments);

	// Buffer access.
	char* LockBuffer();
	void UnlockBuffer();
	char* LockNewBuffer(size_t length);

	// Length changes and parts; positions and counts are bytes.
	void Truncate(size_t length);
	void Remove(size_t index, size_t count);
	void DeleteLastCharacter();
	FString Left(size_t count) const;
	FString Right(size_t count) const;
	FString Mid(size_t position, size_t count = SIZE_MAX) const;
	void Insert(size_t position, const FString& text);
	void Insert(size_t position, const char* text);
	void Insert(size_t position, const char* text, size_t length);

	// Text operations (fstring_text.cpp). Positions are byte indices; the
	// searches return -1 when nothing is found. White space is the ASCII set
	// of isspace in the "C" locale; bytes of 0x80 and above never are.
	enum EmptyTokenType
	{
		SkipEmpty = 0,
		KeepEmpty = 1,
	};

	// A negative start searches from the first byte.
	long IndexOf(const FString& text, long start = 0) const;
	long IndexOf(const char* text, long start = 0) const;
	long IndexOf(char character, long start = 0) const;
	long IndexOfAny(const FString& set, long start = 0) const;
	long IndexOfAny(const char* set, long start = 0) const;
	long LastIndexOf(char character) const;
	long LastIndexOf(char character, long end) const;
	long LastIndexOfAny(const FString& set) const;
	long LastIndexOfAny(const char* set) const;
	long LastIndexOfAny(const FString& set, long end) const;
	long LastIndexOfAny(const char* set, long end) const;
	long LastIndexOf(const FString& text) const;
	long LastIndexOf(const char* text) const;
	long LastIndexOf(const FString& text, long end) const;
	long LastIndexOf(const char* text, long end) const;
	long LastIndexOf(const char* text, long end, long textLength) const;
	// The index of the last byte (not the first) of the last match ending at
	// or before end; scripts depend on exactly this value.
	long LastIndexOfBroken(const FString& text, long end) const;

	// UTF-8 characters; undecodable bytes read as Windows-1252 or Latin-1.
	void AppendCharacter(int codepoint);
	int CharacterCount() const;
	int GetNextCharacter(int& index) const;

	// ASCII letters only, in place.
	void ToUpper();
	void ToLower();
	// Copies mapped through the engine's Unicode case tables.
	FString MakeUpper() const;
	FString MakeLower() const;

	void StripLeft();
	void StripLeft(const FString& set);
	void StripLeft(const char* set);
	void StripRight();
	void StripRight(const FString& set);
	void StripRight(const char* set);
	void StripLeftRight();
	void StripLeftRight(const FString& set);
	void StripLeftRight(const char* set);

	void ReplaceChars(char oldChar, char newChar);
	void ReplaceChars(const char* oldChars, char newChar);
	void StripChars(char killChar);
	void StripChars(const char* killChars);
	// Runs of the character (or of any bytes of the set) become one character.
	void MergeChars(char merger);
	void MergeChars(char merger, char newChar);
	void MergeChars(const char* charset, char newChar);

	// Replaces every occurrence, left to right; inserted text is not rescanned.
	void Substitute(const FString& oldText, const FString& newText);
	void Substitute(const char* oldText, const FString& newText);
	void Substitute(const FString& oldText, const char* newText);
	void Substitute(const char* oldText, const char* newText);
	void Substitute(const char* oldText, const char* newText, size_t oldLength, size_t newLength);

	bool IsInt() const;
	bool IsFloat() const;
	int64_t ToLong(int base = 10) const;
	uint64_t ToULong(int base = 10) const;
	double ToDouble() const;

	// An empty delimiter gives the whole string as one token.
	TArray<FString, FString> Split(const char* delimiter, EmptyTokenType mode = KeepEmpty) const;
	TArray<FString, FString> Split(const FString& delimiter, EmptyTokenType mode = KeepEmpty) const;
	void Split(TArray<FString, FString>& tokens, const char* delimiter, EmptyTokenType mode = KeepEmpty) const;
	void Split(TArray<FString, FString>& tokens, const FString& delimiter, EmptyTokenType mode = KeepEmpty) const;

	static void StrCopy(char* to, const char* from, size_t length);
	static void StrCopy(char* to, const FString& from);

protected:
	FStringData* Data() const { return reinterpret_cast<FStringData*>(Chars) - 1; }
	void ResetToNull()
	{
		NullString.Header.RefCount++;
		Chars = NullString.Nothing;
	}
	void AttachToOther(const FString& other)
	{
		if (other.Data()->RefCount < 0)
		{
			// A locked block belongs to its lock holder alone.
			AllocBuffer(other.Len());
			StrCopy(Chars, other);
		}
		else
		{
			Chars = other.Chars;
			Data()->AddRef();
		}
	}
	// Points the string at a new block of the given length without releasing the old one.
	void AllocBuffer(size_t length);
	// Sets the length, copying a shared block first; writes no terminator.
	void ReallocBuffer(size_t length);
	bool PointsIntoBlock(const char* text) const { return text >= Chars && text <= Chars + Len(); }

	// The formatter's output callback: appends a chunk and hands the staging buffer back.
	static char* FormatHelper(const char* chunk, void* string, int length);

	// Text-operation helpers (fstring_text.cpp). KeepPart makes the string
	// the given part of itself, in place for a sole owner or lock holder;
	// FinishLength sets the length of an own block after an in-place edit.
	void KeepPart(size_t start, size_t length);
	void FinishLength(size_t length);

	char* Chars;
};

inline bool operator==(const FString& a, const FString& b) { return a.Compare(b) == 0; }
inline bool operator!=(const FString& a, const FString& b) { return a.Compare(b) != 0; }
inline bool operator<(const FString& a, const FString& b) { return a.Compare(b) < 0; }
inline bool operator<=(const FString& a, const FString& b) { return a.Compare(b) <= 0; }
inline bool operator>(const FString& a, const FString& b) { return a.Compare(b) > 0; }
inline bool operator>=(const FString& a, const FString& b) { return a.Compare(b) >= 0; }
inline bool operator==(const FString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator!=(const FString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator==(const char* a, const FString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const char* a, const FString& b) { return b.Compare(a) != 0; }

// A string built by formatting.
class FStringf : public FString
{
public:
	FStringf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
