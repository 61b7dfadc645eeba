#include "utility/fstring.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <stb/stb_sprintf.h>

FString::FNullStringData FString::NullString = { { 0, 2, 2 }, { 0, 0 } };

// ---------------------------------------------------------------------------
// Blocks

FStringData* FStringData::Alloc(size_t n)
{
	auto block = static_cast<FStringData*>(malloc(BlockSize(n)));
	if (block == nullptr)
	{
		throw std::bad_alloc();
	}
	block->Len = 0;
	block->AllocLen = uint32_t(CapacityFor(n));
	block->RefCount = 1;
	block->Chars()[0] = '\0';
	return block;
}

FStringData* FStringData::Realloc(size_t n)
{
	auto block = static_cast<FStringData*>(realloc(this, BlockSize(n)));
	if (block == nullptr)
	{
		throw std::bad_alloc();
	}
	block->AllocLen = uint32_t(CapacityFor(n));
	return block;
}

// Kept out of line: inlined, the compiler follows paths on which the shared
// empty block would be released, which its share count never allows.
__attribute__((noinline)) void FStringData::Dealloc()
{
	free(this);
}

FStringData* FStringData::MakeCopy()
{
	FStringData* copy = Alloc(Len);
	copy->Len = Len;
	FString::StrCopy(copy->Chars(), Chars(), Len);
	return copy;
}

void FString::StrCopy(char* to, const char* from, size_t length)
{
	// A zero-length part may come with a null pointer.
	if (length != 0)
	{
		memcpy(to, from, length);
	}
	to[length] = '\0';
}

void FString::StrCopy(char* to, const FString& from)
{
	StrCopy(to, from.GetChars(), from.Len());
}

void FString::AllocBuffer(size_t length)
{
	FStringData* block = FStringData::Alloc(length);
	block->Len = uint32_t(length);
	Chars = block->Chars();
}

void FString::ReallocBuffer(size_t length)
{
	FStringData* old = Data();
	if (old->RefCount < 2)
	{
		// Sole owner or locked: grow in place, keep surplus capacity.
		if (old->AllocLen < length)
		{
			Chars = old->Realloc(length)->Chars();
		}
		Data()->Len = uint32_t(length);
		return;
	}
	FStringData* block = FStringData::Alloc(length);
	block->Len = uint32_t(length);
	StrCopy(block->Chars(), old->Chars(), old->Len < length ? old->Len : length);
	Chars = block->Chars();
	old->Release();
}

// ---------------------------------------------------------------------------
// Construction and assignment

FString::FString(const char* text)
{
	if (text == nullptr || *text == '\0')
	{
		ResetToNull();
		return;
	}
	size_t length = strlen(text);
	AllocBuffer(length);
	StrCopy(Chars, text, length);
}

FString::FString(const char* text, size_t length)
{
	AllocBuffer(length);
	StrCopy(Chars, text, length);
}

FString::FString(char character)
{
	if (character == '\0')
	{
		ResetToNull();
		return;
	}
	AllocBuffer(1);
	Chars[0] = character;
	Chars[1] = '\0';
}

FString::FString(const FString& head, const FString& tail)
{
	size_t headLength = head.Len();
	size_t tailLength = tail.Len();
	AllocBuffer(headLength + tailLength);
	StrCopy(Chars, head.Chars, headLength);
	StrCopy(Chars + headLength, tail.Chars, tailLength);
}

FString::FString(const FString& head, const char* tail)
{
	size_t headLength = head.Len();
	size_t tailLength = strlen(tail);
	AllocBuffer(headLength + tailLength);
	StrCopy(Chars, head.Chars, headLength);
	StrCopy(Chars + headLength, tail, tailLength);
}

FString::FString(const FString& head, char tail)
{
	size_t headLength = head.Len();
	AllocBuffer(headLength + 1);
	StrCopy(Chars, head.Chars, headLength);
	Chars[headLength] = tail;
	Chars[headLength + 1] = '\0';
}

FString::FString(const char* head, const FString& tail)
{
	size_t headLength = strlen(head);
	size_t tailLength = tail.Len();
	AllocBuffer(headLength + tailLength);
	StrCopy(Chars, head, headLength);
	StrCopy(Chars + headLength, tail.Chars, tailLength);
}

FString::FString(const char* head, const char* tail)
{
	size_t headLength = strlen(head);
	size_t tailLength = strlen(tail);
	AllocBuffer(headLength + tailLength);
	StrCopy(Chars, head, headLength);
	StrCopy(Chars + headLength, tail, tailLength);
}

FString::FString(char head, const FString& tail)
{
	size_t tailLength = tail.Len();
	AllocBuffer(1 + tailLength);
	Chars[0] = head;
	StrCopy(Chars + 1, tail.Chars, tailLength);
}

FString& FString::operator=(const FString& other)
{
	if (&other != this)
	{
		Data()->Release();
		AttachToOther(other);
	}
	return *this;
}

FString& FString::operator=(FString&& other) noexcept
{
	if (&other != this)
	{
		Data()->Release();
		Chars = other.Chars;
		other.ResetToNull();
	}
	return *this;
}

FString& FString::operator=(const char* text)
{
	if (text == Chars)
	{
		return *this;
	}
	FStringData* old = Data();
	if (text == nullptr || *text == '\0')
	{
		old->Release();
		ResetToNull();
		return *this;
	}
	// The text may lie inside the old block: copy first, release after.
	size_t length = strlen(text);
	AllocBuffer(length);
	StrCopy(Chars, text, length);
	old->Release();
	return *this;
}

// ---------------------------------------------------------------------------
// Appending

FString& FString::operator+=(const FString& tail)
{
	// Lengths and the source are taken before the block may move or grow; for
	// s += s the tail is this string, so it is read from the new block.
	size_t headLength = Len();
	size_t tailLength = tail.Len();
	bool self = &tail == this;
	ReallocBuffer(headLength + tailLength);
	StrCopy(Chars + headLength, self ? Chars : tail.Chars, tailLength);
	return *this;
}

FString& FString::operator+=(const char* tail)
{
	return AppendCStrPart(tail, strlen(tail));
}

FString& FString::operator+=(char tail)
{
	size_t length = Len();
	ReallocBuffer(length + 1);
	Chars[length] = tail;
	Chars[length + 1] = '\0';
	return *this;
}

FString& FString::AppendCStrPart(const char* tail, size_t length)
{
	if (length == 0)
	{
		return *this;
	}
	size_t headLength = Len();
	if (PointsIntoBlock(tail))
	{
		// Growing may move the block; keep the text by its offset.
		size_t offset = size_t(tail - Chars);
		ReallocBuffer(headLength + length);
		memmove(Chars + headLength, Chars + offset, length);
		Chars[headLength + length] = '\0';
		return *this;
	}
	ReallocBuffer(headLength + length);
	StrCopy(Chars + headLength, tail, length);
	return *this;
}

FString& FString::CopyCStrPart(const char* text, size_t length)
{
	if (length == 0)
	{
		Data()->Release();
		ResetToNull();
		return *this;
	}
	if (PointsIntoBlock(text))
	{
		FString copy(text, length);
		*this = static_cast<FString&&>(copy);
		return *this;
	}
	ReallocBuffer(length);
	StrCopy(Chars, text, length);
	return *this;
}

// ---------------------------------------------------------------------------
// Formatting

char* FString::FormatHelper(const char* chunk, void* string, int length)
{
	auto self = static_cast<FString*>(string);
	size_t oldLength = self->Len();
	FStringData* data = self->Data();
	if (oldLength + length > data->AllocLen || data->RefCount > 1)
	{
		// The shared empty block and every shared block have a count of 2 or
		// more. The formatter hands over a long text in chunks of a few
		// hundred bytes: growing by a half at least keeps a long %s one
		// copy, where growing by the chunk copied the string for each one.
		const size_t needed = (oldLength + length + 127) & ~size_t(127);
		self->ReallocBuffer(data->RefCount > 1 ? needed : std::max(needed, size_t(data->AllocLen) + data->AllocLen / 2));
	}
	memcpy(self->Chars + oldLength, chunk, size_t(length));
	self->Chars[oldLength + length] = '\0';
	self->Data()->Len = uint32_t(oldLength + length);
	// The formatter goes on with the same staging buffer.
	return const_cast<char*>(chunk);
}

void FString::Format(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	VFormat(format, arguments);
	va_end(arguments);
}

void FString::VFormat(const char* format, va_list arguments)
{
	Data()->Release();
	// A 144-byte block holds most formatted lines without a reallocation.
	Chars = FStringData::Alloc(131)->Chars();
	char staging[STB_SPRINTF_MIN];
	stbsp_vsprintfcb(FormatHelper, this, staging, format, arguments);
}

void FString::AppendFormat(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	VAppendFormat(format, arguments);
	va_end(arguments);
}

void FString::VAppendFormat(const char* format, va_list arguments)
{
	char staging[STB_SPRINTF_MIN];
	stbsp_vsprintfcb(FormatHelper, this, staging, format, arguments);
}

FStringf::FStringf(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	VFormat(format, arguments);
	va_end(arguments);
}

// ---------------------------------------------------------------------------
// Buffer access

char* FString::LockBuffer()
{
	FStringData* data = Data();
	if (data->RefCount == 1)
	{
		data->RefCount = -1;
	}
	else if (data->RefCount < 0)
	{
		// Nested lock: no copy, so every lock holder's pointer stays valid.
		data->RefCount--;
	}
	else
	{
		FStringData* copy = data->MakeCopy();
		data->Release();
		copy->RefCount = -1;
		Chars = copy->Chars();
	}
	return Chars;
}

void FString::UnlockBuffer()
{
	FStringData* data = Data();
	if (++data->RefCount == 0)
	{
		data->RefCount = 1;
	}
}

char* FString::LockNewBuffer(size_t length)
{
	Data()->Release();
	AllocBuffer(length);
	Data()->RefCount = -1;
	return Chars;
}

// ---------------------------------------------------------------------------
// Length changes and parts

void FString::Truncate(size_t length)
{
	if (length == 0)
	{
		Data()->Release();
		ResetToNull();
		return;
	}
	if (length < Len())
	{
		ReallocBuffer(length);
		Chars[length] = '\0';
	}
}

void FString::Remove(size_t index, size_t count)
{
	size_t length = Len();
	if (index >= length)
	{
		return;
	}
	if (count >= length - index)
	{
		Truncate(index);
		return;
	}
	FStringData* old = Data();
	if (old->RefCount == 1)
	{
		memmove(Chars + index, Chars + index + count, length - index - count);
		memset(Chars + length - count, 0, count);
		old->Len = uint32_t(length - count);
		return;
	}
	AllocBuffer(length - count);
	memcpy(Chars, old->Chars(), index);
	StrCopy(Chars + index, old->Chars() + index + count, length - index - count);
	old->Release();
}

void FString::DeleteLastCharacter()
{
	size_t length = Len();
	if (length == 0)
	{
		return;
	}
	size_t position = length - 1;
	while (position > 0 && uint8_t(Chars[position]) >= 0x80 && uint8_t(Chars[position]) < 0xC0)
	{
		position--;
	}
	Truncate(position);
}

FString FString::Left(size_t count) const
{
	size_t length = Len();
	return FString(Chars, count < length ? count : length);
}

FString FString::Right(size_t count) const
{
	size_t length = Len();
	if (count > length)
	{
		count = length;
	}
	return FString(Chars + length - count, count);
}

FString FString::Mid(size_t position, size_t count) const
{
	size_t length = Len();
	if (position >= length)
	{
		return FString();
	}
	if (count > length - position)
	{
		count = length - position;
	}
	return FString(Chars + position, count);
}

void FString::Insert(size_t position, const FString& text)
{
	if (&text == this)
	{
		FString copy(text);
		Insert(position, copy.Chars, copy.Len());
		return;
	}
	Insert(position, text.Chars, text.Len());
}

void FString::Insert(size_t position, const char* text)
{
	Insert(position, text, strlen(text));
}

void FString::Insert(size_t position, const char* text, size_t length)
{
	if (length == 0)
	{
		return;
	}
	size_t oldLength = Len();
	if (position >= oldLength)
	{
		AppendCStrPart(text, length);
		return;
	}
	if (PointsIntoBlock(text))
	{
		FString copy(text, length);
		Insert(position, copy.Chars, length);
		return;
	}
	FStringData* old = Data();
	if (old->RefCount < 2)
	{
		ReallocBuffer(oldLength + length);
		memmove(Chars + position + length, Chars + position, oldLength - position + 1);
		memcpy(Chars + position, text, length);
		return;
	}
	AllocBuffer(oldLength + length);
	memcpy(Chars, old->Chars(), position);
	memcpy(Chars + position, text, length);
	StrCopy(Chars + position + length, old->Chars() + position, oldLength - position);
	old->Release();
}
