#include "utility/md5.h"

#include <cstring>

namespace
{

inline uint32_t RotateLeft(uint32_t value, int shift)
{
	return (value << shift) | (value >> (32 - shift));
}

// The input words are little-endian whatever the host's byte order.
inline void LoadWords(uint32_t words[16], const uint8_t* bytes)
{
	for (int i = 0; i < 16; ++i, bytes += 4)
	{
		words[i] = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) |
		           (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
	}
}

inline void StoreWord(uint8_t* bytes, uint32_t word)
{
	bytes[0] = uint8_t(word);
	bytes[1] = uint8_t(word >> 8);
	bytes[2] = uint8_t(word >> 16);
	bytes[3] = uint8_t(word >> 24);
}

}

#define MD5_F1(x, y, z) (z ^ (x & (y ^ z)))
#define MD5_F2(x, y, z) MD5_F1(z, x, y)
#define MD5_F3(x, y, z) (x ^ y ^ z)
#define MD5_F4(x, y, z) (y ^ (x | ~z))
#define MD5_STEP(f, w, x, y, z, data, shift) \
	w += f(x, y, z) + data; \
	w = RotateLeft(w, shift) + x

void MD5Transform(uint32_t state[4], const uint32_t in[16])
{
	uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

	MD5_STEP(MD5_F1, a, b, c, d, in[0] + 0xd76aa478, 7);
	MD5_STEP(MD5_F1, d, a, b, c, in[1] + 0xe8c7b756, 12);
	MD5_STEP(MD5_F1, c, d, a, b, in[2] + 0x242070db, 17);
	MD5_STEP(MD5_F1, b, c, d, a, in[3] + 0xc1bdceee, 22);
	MD5_STEP(MD5_F1, a, b, c, d, in[4] + 0xf57c0faf, 7);
	MD5_STEP(MD5_F1, d, a, b, c, in[5] + 0x4787c62a, 12);
	MD5_STEP(MD5_F1, c, d, a, b, in[6] + 0xa8304613, 17);
	MD5_STEP(MD5_F1, b, c, d, a, in[7] + 0xfd469501, 22);
	MD5_STEP(MD5_F1, a, b, c, d, in[8] + 0x698098d8, 7);
	MD5_STEP(MD5_F1, d, a, b, c, in[9] + 0x8b44f7af, 12);
	MD5_STEP(MD5_F1, c, d, a, b, in[10] + 0xffff5bb1, 17);
	MD5_STEP(MD5_F1, b, c, d, a, in[11] + 0x895cd7be, 22);
	MD5_STEP(MD5_F1, a, b, c, d, in[12] + 0x6b901122, 7);
	MD5_STEP(MD5_F1, d, a, b, c, in[13] + 0xfd987193, 12);
	MD5_STEP(MD5_F1, c, d, a, b, in[14] + 0xa679438e, 17);
	MD5_STEP(MD5_F1, b, c, d, a, in[15] + 0x49b40821, 22);

	MD5_STEP(MD5_F2, a, b, c, d, in[1] + 0xf61e2562, 5);
	MD5_STEP(MD5_F2, d, a, b, c, in[6] + 0xc040b340, 9);
	MD5_STEP(MD5_F2, c, d, a, b, in[11] + 0x265e5a51, 14);
	MD5_STEP(MD5_F2, b, c, d, a, in[0] + 0xe9b6c7aa, 20);
	MD5_STEP(MD5_F2, a, b, c, d, in[5] + 0xd62f105d, 5);
	MD5_STEP(MD5_F2, d, a, b, c, in[10] + 0x02441453, 9);
	MD5_STEP(MD5_F2, c, d, a, b, in[15] + 0xd8a1e681, 14);
	MD5_STEP(MD5_F2, b, c, d, a, in[4] + 0xe7d3fbc8, 20);
	MD5_STEP(MD5_F2, a, b, c, d, in[9] + 0x21e1cde6, 5);
	MD5_STEP(MD5_F2, d, a, b, c, in[14] + 0xc33707d6, 9);
	MD5_STEP(MD5_F2, c, d, a, b, in[3] + 0xf4d50d87, 14);
	MD5_STEP(MD5_F2, b, c, d, a, in[8] + 0x455a14ed, 20);
	MD5_STEP(MD5_F2, a, b, c, d, in[13] + 0xa9e3e905, 5);
	MD5_STEP(MD5_F2, d, a, b, c, in[2] + 0xfcefa3f8, 9);
	MD5_STEP(MD5_F2, c, d, a, b, in[7] + 0x676f02d9, 14);
	MD5_STEP(MD5_F2, b, c, d, a, in[12] + 0x8d2a4c8a, 20);

	MD5_STEP(MD5_F3, a, b, c, d, in[5] + 0xfffa3942, 4);
	MD5_STEP(MD5_F3, d, a, b, c, in[8] + 0x8771f681, 11);
	MD5_STEP(MD5_F3, c, d, a, b, in[11] + 0x6d9d6122, 16);
	MD5_STEP(MD5_F3, b, c, d, a, in[14] + 0xfde5380c, 23);
	MD5_STEP(MD5_F3, a, b, c, d, in[1] + 0xa4beea44, 4);
	MD5_STEP(MD5_F3, d, a, b, c, in[4] + 0x4bdecfa9, 11);
	MD5_STEP(MD5_F3, c, d, a, b, in[7] + 0xf6bb4b60, 16);
	MD5_STEP(MD5_F3, b, c, d, a, in[10] + 0xbebfbc70, 23);
	MD5_STEP(MD5_F3, a, b, c, d, in[13] + 0x289b7ec6, 4);
	MD5_STEP(MD5_F3, d, a, b, c, in[0] + 0xeaa127fa, 11);
	MD5_STEP(MD5_F3, c, d, a, b, in[3] + 0xd4ef3085, 16);
	MD5_STEP(MD5_F3, b, c, d, a, in[6] + 0x04881d05, 23);
	MD5_STEP(MD5_F3, a, b, c, d, in[9] + 0xd9d4d039, 4);
	MD5_STEP(MD5_F3, d, a, b, c, in[12] + 0xe6db99e5, 11);
	MD5_STEP(MD5_F3, c, d, a, b, in[15] + 0x1fa27cf8, 16);
	MD5_STEP(MD5_F3, b, c, d, a, in[2] + 0xc4ac5665, 23);

	MD5_STEP(MD5_F4, a, b, c, d, in[0] + 0xf4292244, 6);
	MD5_STEP(MD5_F4, d, a, b, c, in[7] + 0x432aff97, 10);
	MD5_STEP(MD5_F4, c, d, a, b, in[14] + 0xab9423a7, 15);
	MD5_STEP(MD5_F4, b, c, d, a, in[5] + 0xfc93a039, 21);
	MD5_STEP(MD5_F4, a, b, c, d, in[12] + 0x655b59c3, 6);
	MD5_STEP(MD5_F4, d, a, b, c, in[3] + 0x8f0ccc92, 10);
	MD5_STEP(MD5_F4, c, d, a, b, in[10] + 0xffeff47d, 15);
	MD5_STEP(MD5_F4, b, c, d, a, in[1] + 0x85845dd1, 21);
	MD5_STEP(MD5_F4, a, b, c, d, in[8] + 0x6fa87e4f, 6);
	MD5_STEP(MD5_F4, d, a, b, c, in[15] + 0xfe2ce6e0, 10);
	MD5_STEP(MD5_F4, c, d, a, b, in[6] + 0xa3014314, 15);
	MD5_STEP(MD5_F4, b, c, d, a, in[13] + 0x4e0811a1, 21);
	MD5_STEP(MD5_F4, a, b, c, d, in[4] + 0xf7537e82, 6);
	MD5_STEP(MD5_F4, d, a, b, c, in[11] + 0xbd3af235, 10);
	MD5_STEP(MD5_F4, c, d, a, b, in[2] + 0x2ad7d2bb, 15);
	MD5_STEP(MD5_F4, b, c, d, a, in[9] + 0xeb86d391, 21);

	state[0] += a;
	state[1] += b;
	state[2] += c;
	state[3] += d;
}

#undef MD5_F1
#undef MD5_F2
#undef MD5_F3
#undef MD5_F4
#undef MD5_STEP

void MD5Context::Init()
{
	state[0] = 0x67452301;
	state[1] = 0xefcdab89;
	state[2] = 0x98badcfe;
	state[3] = 0x10325476;
	bytes[0] = 0;
	bytes[1] = 0;
}

void MD5Context::Update(const uint8_t* data, uint32_t length)
{
	uint32_t words[16];

	// Room left in the pending block (1..64).
	uint32_t room = 64 - (bytes[0] & 0x3f);
	uint32_t low = bytes[0];
	bytes[0] = low + length;
	if (bytes[0] < low)
	{
		bytes[1]++;
	}

	if (room > length)
	{
		memcpy(block + 64 - room, data, length);
		return;
	}
	memcpy(block + 64 - room, data, room);
	LoadWords(words, block);
	MD5Transform(state, words);
	data += room;
	length -= room;

	while (length >= 64)
	{
		LoadWords(words, data);
		MD5Transform(state, words);
		data += 64;
		length -= 64;
	}
	memcpy(block, data, length);
}

void MD5Context::Final(uint8_t digest[16])
{
	uint32_t words[16];
	int pending = bytes[0] & 0x3f;
	uint8_t* padding = block + pending;

	*padding++ = 0x80;
	// Bytes of padding still fitting in this block, before the 8-byte length.
	int room = 56 - (pending + 1);
	if (room < 0)
	{
		memset(padding, 0, room + 8);
		LoadWords(words, block);
		MD5Transform(state, words);
		padding = block;
		room = 56;
	}
	memset(padding, 0, room);

	// The message length in bits, 64-bit little-endian.
	StoreWord(block + 56, bytes[0] << 3);
	StoreWord(block + 60, (bytes[1] << 3) | (bytes[0] >> 29));
	LoadWords(words, block);
	MD5Transform(state, words);

	for (int i = 0; i < 4; ++i)
	{
		StoreWord(digest + 4 * i, state[i]);
	}
	memset(static_cast<void*>(this), 0, sizeof(*this));
}
