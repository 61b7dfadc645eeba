#pragma once
// MD5 message digest (RFC 1321): checksums of files, lumps, images and levels.

#include <cstdint>

struct MD5Context
{
	uint32_t state[4];
	// 64-bit byte count, low word first.
	uint32_t bytes[2];
	// Input waiting for a full 64-byte block.
	uint8_t block[64];

	void Init();
	void Update(const uint8_t* data, uint32_t length);
	// Writes the 16-byte digest and wipes the context.
	void Final(uint8_t digest[16]);
};

// The compression function over one block of 16 little-endian words.
void MD5Transform(uint32_t state[4], const uint32_t block[16]);
