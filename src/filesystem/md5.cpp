#include "filesystem/md5.h"

#include <cstring>

namespace FileSys::md5
{

namespace
{

constexpr uint32_t SineTable[64] = {
	0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
	0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
	0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
	0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
	0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
	0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
	0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
	0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int Shifts[64] = {
	7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
	5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
	4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
	6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

uint32_t RotateLeft(uint32_t value, int count)
{
	return (value << count) | (value >> (32 - count));
}

void ProcessBlock(md5_state_s* state, const uint8_t* block)
{
	uint32_t words[16];
	for (int i = 0; i < 16; i++)
	{
		words[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) | (uint32_t(block[i * 4 + 2]) << 16) |
			(uint32_t(block[i * 4 + 3]) << 24);
	}
	uint32_t a = state->abcd[0], b = state->abcd[1], c = state->abcd[2], d = state->abcd[3];
	for (int i = 0; i < 64; i++)
	{
		uint32_t mixed;
		int wordIndex;
		if (i < 16)
		{
			mixed = (b & c) | (~b & d);
			wordIndex = i;
		}
		else if (i < 32)
		{
			mixed = (b & d) | (c & ~d);
			wordIndex = (5 * i + 1) & 15;
		}
		else if (i < 48)
		{
			mixed = b ^ c ^ d;
			wordIndex = (3 * i + 5) & 15;
		}
		else
		{
			mixed = c ^ (b | ~d);
			wordIndex = (7 * i) & 15;
		}
		uint32_t next = d;
		d = c;
		c = b;
		b = b + RotateLeft(a + mixed + SineTable[i] + words[wordIndex], Shifts[i]);
		a = next;
	}
	state->abcd[0] += a;
	state->abcd[1] += b;
	state->abcd[2] += c;
	state->abcd[3] += d;
}

}

void md5_init(md5_state_s* state)
{
	state->count[0] = state->count[1] = 0;
	state->abcd[0] = 0x67452301;
	state->abcd[1] = 0xefcdab89;
	state->abcd[2] = 0x98badcfe;
	state->abcd[3] = 0x10325476;
}

void md5_append(md5_state_s* state, const uint8_t* data, size_t size)
{
	if (size == 0) return;
	size_t used = (state->count[0] >> 3) & 63;
	uint64_t bits = (uint64_t(state->count[1]) << 32 | state->count[0]) + uint64_t(size) * 8;
	state->count[0] = uint32_t(bits);
	state->count[1] = uint32_t(bits >> 32);

	if (used > 0)
	{
		size_t take = 64 - used < size ? 64 - used : size;
		memcpy(state->buf + used, data, take);
		data += take;
		size -= take;
		if (used + take < 64) return;
		ProcessBlock(state, state->buf);
	}
	for (; size >= 64; data += 64, size -= 64) ProcessBlock(state, data);
	if (size > 0) memcpy(state->buf, data, size);
}

void md5_finish(md5_state_s* state, uint8_t digest[16])
{
	uint8_t lengthBytes[8];
	for (int i = 0; i < 8; i++) lengthBytes[i] = uint8_t(state->count[i >> 2] >> ((i & 3) * 8));
	static const uint8_t padding[64] = { 0x80 };
	size_t used = (state->count[0] >> 3) & 63;
	md5_append(state, padding, used < 56 ? 56 - used : 120 - used);
	md5_append(state, lengthBytes, 8);
	for (int i = 0; i < 16; i++) digest[i] = uint8_t(state->abcd[i >> 2] >> ((i & 3) * 8));
}

}
