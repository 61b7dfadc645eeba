#include "utility/superfasthash.h"


namespace
{

struct PlainBytes
{
	static uint32_t At(const char* p) { return uint8_t(*p); }
	static uint32_t Signed(const char* p) { return uint32_t(int32_t(int8_t(*p))); }
};

// tolower of the "C" locale, without a call per byte: hashing names is on
// the hot path of every name lookup.
inline uint8_t LowerAscii(uint8_t c)
{
	return uint8_t(c + ((unsigned(c) - 'A' < 26u) << 5));
}

struct LowerBytes
{
	static uint32_t At(const char* p) { return LowerAscii(uint8_t(*p)); }
	static uint32_t Signed(const char* p) { return uint32_t(int32_t(int8_t(LowerAscii(uint8_t(*p))))); }
};

template<class Bytes>
inline uint32_t Get16(const char* p)
{
	return Bytes::At(p) | (Bytes::At(p + 1) << 8);
}

template<class Bytes>
uint32_t Hash(const char* data, size_t length)
{
	if (data == nullptr || length == 0)
	{
		return 0;
	}

	uint32_t hash = 0;
	size_t groups = length >> 2;
	size_t rest = length & 3;

	for (; groups > 0; --groups, data += 4)
	{
		hash += Get16<Bytes>(data);
		uint32_t mixed = (Get16<Bytes>(data + 2) << 11) ^ hash;
		hash = (hash << 16) ^ mixed;
		hash += hash >> 11;
	}

	// The tail bytes are added sign-extended, as the published hash does on
	// a platform whose char is signed; stored tables depend on it.
	switch (rest)
	{
	case 3:
		hash += Get16<Bytes>(data);
		hash ^= hash << 16;
		hash ^= Bytes::Signed(data + 2) << 18;
		hash += hash >> 11;
		break;
	case 2:
		hash += Get16<Bytes>(data);
		hash ^= hash << 11;
		hash += hash >> 17;
		break;
	case 1:
		hash += Bytes::Signed(data);
		hash ^= hash << 10;
		hash += hash >> 1;
		break;
	default:
		break;
	}

	hash ^= hash << 3;
	hash += hash >> 5;
	hash ^= hash << 4;
	hash += hash >> 17;
	hash ^= hash << 25;
	hash += hash >> 6;
	return hash;
}

}

uint32_t SuperFastHash(const char* data, size_t length)
{
	return Hash<PlainBytes>(data, length);
}

uint32_t SuperFastHashI(const char* data, size_t length)
{
	return Hash<LowerBytes>(data, length);
}
