#pragma once
// Base64 (standard alphabet, "=" padding): raw memory blocks stored as text
// inside the savegame's JSON documents.

#include <cstddef>
#include <cstdint>

#include "utility/tarray.h"

// The encoded text followed by one zero byte, which is counted as an element,
// so the array doubles as a zero-terminated text. It also converts to an
// FString (the text without the zero byte) for callers that want one.
class FBase64Text : public TArray<uint8_t>
{
public:
	operator FString() const;
	const char* GetChars() const { return reinterpret_cast<const char*>(Array); }
};

FBase64Text base64_encode(const uint8_t* data, size_t length);

// Decodes into a buffer of fixed size. Decoding stops at "=", at a character
// outside the alphabet or when the buffer is full; the rest of the buffer is
// zero-filled. Never fails.
void base64_decode(void* buffer, size_t size, const char* text);
