#include "utility/random.h"

#include <cstring>
#include <zlib.h>

#include "utility/engine_errors.h"

// ---------------------------------------------------------------------------
// SFMT-607

namespace
{

// SFMT-607 parameters: POS1 2, SL1 15, SL2 3 bytes, SR1 13, SR2 3 bytes.
constexpr int POS1 = 2;
constexpr int SL1 = 15;
constexpr int SL2_BITS = 24;
constexpr int SR1 = 13;
constexpr int SR2_BITS = 24;
constexpr uint32_t MSK[4] = { 0xfdff37ffu, 0xef7f3f7du, 0xff777b7du, 0x7ff7fb2fu };
constexpr uint32_t PARITY[4] = { 0x00000001u, 0x00000000u, 0x00000000u, 0x5986f054u };

// One 128-bit word is four 32-bit lanes, lane 0 lowest.
inline void ShiftLeft128(uint32_t* out, const uint32_t* in, int bits)
{
	const uint64_t high = (uint64_t(in[3]) << 32) | in[2];
	const uint64_t low = (uint64_t(in[1]) << 32) | in[0];
	const uint64_t outHigh = (high << bits) | (low >> (64 - bits));
	const uint64_t outLow = low << bits;
	out[0] = uint32_t(outLow);
	out[1] = uint32_t(outLow >> 32);
	out[2] = uint32_t(outHigh);
	out[3] = uint32_t(outHigh >> 32);
}

inline void ShiftRight128(uint32_t* out, const uint32_t* in, int bits)
{
	const uint64_t high = (uint64_t(in[3]) << 32) | in[2];
	const uint64_t low = (uint64_t(in[1]) << 32) | in[0];
	const uint64_t outLow = (low >> bits) | (high << (64 - bits));
	const uint64_t outHigh = high >> bits;
	out[0] = uint32_t(outLow);
	out[1] = uint32_t(outLow >> 32);
	out[2] = uint32_t(outHigh);
	out[3] = uint32_t(outHigh >> 32);
}

// r may be the same word as a.
inline void Recursion(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d)
{
	uint32_t x[4], y[4];
	ShiftLeft128(x, a, SL2_BITS);
	ShiftRight128(y, c, SR2_BITS);
	for (int lane = 0; lane < 4; lane++)
		r[lane] = a[lane] ^ x[lane] ^ ((b[lane] >> SR1) & MSK[lane]) ^ y[lane] ^ (d[lane] << SL1);
}

inline uint32_t InitMix1(uint32_t x)
{
	return (x ^ (x >> 27)) * 1664525u;
}

inline uint32_t InitMix2(uint32_t x)
{
	return (x ^ (x >> 27)) * 1566083941u;
}

} // namespace

void SFMTObj::InitGenRand(uint32_t seed)
{
	stateWords[0] = seed;
	for (int i = 1; i < N32; i++)
		stateWords[i] = 1812433253u * (stateWords[i - 1] ^ (stateWords[i - 1] >> 30)) + uint32_t(i);
	outputIndex = N32;
	PeriodCertification();
}

void SFMTObj::InitByArray(const uint32_t* key, int length)
{
	if (length < 0)
		length = 0;
	constexpr int lag = 3;
	constexpr int mid = (N32 - lag) / 2;
	uint32_t* w = stateWords;

	for (int i = 0; i < N32; i++)
		w[i] = 0x8b8b8b8bu;
	int count = length + 1 > N32 ? length + 1 : N32;

	uint32_t r = InitMix1(w[0] ^ w[mid] ^ w[N32 - 1]);
	w[mid] += r;
	r += uint32_t(length);
	w[mid + lag] += r;
	w[0] = r;
	count--;

	int i = 1, j = 0;
	for (; j < count && j < length; j++)
	{
		r = InitMix1(w[i] ^ w[(i + mid) % N32] ^ w[(i + N32 - 1) % N32]);
		w[(i + mid) % N32] += r;
		r += key[j] + uint32_t(i);
		w[(i + mid + lag) % N32] += r;
		w[i] = r;
		i = (i + 1) % N32;
	}
	for (; j < count; j++)
	{
		r = InitMix1(w[i] ^ w[(i + mid) % N32] ^ w[(i + N32 - 1) % N32]);
		w[(i + mid) % N32] += r;
		r += uint32_t(i);
		w[(i + mid + lag) % N32] += r;
		w[i] = r;
		i = (i + 1) % N32;
	}
	for (j = 0; j < N32; j++)
	{
		r = InitMix2(w[i] + w[(i + mid) % N32] + w[(i + N32 - 1) % N32]);
		w[(i + mid) % N32] ^= r;
		r -= uint32_t(i);
		w[(i + mid + lag) % N32] ^= r;
		w[i] = r;
		i = (i + 1) % N32;
	}

	outputIndex = N32;
	PeriodCertification();
}

uint64_t SFMTObj::GenRand64()
{
	// 64-bit outputs come in aligned pairs; after an odd number of 32-bit
	// draws the lone word is skipped instead of reading past the block.
	if (outputIndex & 1)
		outputIndex++;
	if (outputIndex >= N32)
	{
		GenRandAll();
		outputIndex = 0;
	}
	const uint64_t result = stateWords[outputIndex] | (uint64_t(stateWords[outputIndex + 1]) << 32);
	outputIndex += 2;
	return result;
}

void SFMTObj::GenRandAll()
{
	uint32_t* state = stateWords;
	const uint32_t* r1 = &state[4 * (N - 2)];
	const uint32_t* r2 = &state[4 * (N - 1)];
	int i = 0;
	for (; i < N - POS1; i++)
	{
		Recursion(&state[4 * i], &state[4 * i], &state[4 * (i + POS1)], r1, r2);
		r1 = r2;
		r2 = &state[4 * i];
	}
	for (; i < N; i++)
	{
		Recursion(&state[4 * i], &state[4 * i], &state[4 * (i + POS1 - N)], r1, r2);
		r1 = r2;
		r2 = &state[4 * i];
	}
}

void SFMTObj::GenRandArray(uint32_t* array, int size)
{
	uint32_t* state = stateWords;
	const uint32_t* r1 = &state[4 * (N - 2)];
	const uint32_t* r2 = &state[4 * (N - 1)];
	int i = 0;
	for (; i < N - POS1; i++)
	{
		Recursion(&array[4 * i], &state[4 * i], &state[4 * (i + POS1)], r1, r2);
		r1 = r2;
		r2 = &array[4 * i];
	}
	for (; i < N; i++)
	{
		Recursion(&array[4 * i], &state[4 * i], &array[4 * (i + POS1 - N)], r1, r2);
		r1 = r2;
		r2 = &array[4 * i];
	}
	for (; i < size - N; i++)
	{
		Recursion(&array[4 * i], &array[4 * (i - N)], &array[4 * (i + POS1 - N)], r1, r2);
		r1 = r2;
		r2 = &array[4 * i];
	}
	int j = 0;
	for (; j < 2 * N - size; j++)
		memcpy(&state[4 * j], &array[4 * (j + size - N)], 16);
	for (; i < size; i++, j++)
	{
		Recursion(&array[4 * i], &array[4 * (i - N)], &array[4 * (i + POS1 - N)], r1, r2);
		r1 = r2;
		r2 = &array[4 * i];
		memcpy(&state[4 * j], &array[4 * i], 16);
	}
}

void SFMTObj::FillArray32(uint32_t* array, int count)
{
	if (count < N32 || count % 4 != 0)
		I_Error("FillArray32: %d is not a multiple of 4 of at least %d", count, N32);
	GenRandArray(array, count / 4);
	outputIndex = N32;
}

void SFMTObj::FillArray64(uint64_t* array, int count)
{
	if (count < N64 || count % 2 != 0)
		I_Error("FillArray64: %d is not a multiple of 2 of at least %d", count, N64);
	// Generated as 32-bit words, the lower one of each pair first.
	static_assert(sizeof(uint64_t) == 2 * sizeof(uint32_t));
	TArray<uint32_t> words;
	words.Resize(unsigned(count) * 2);
	GenRandArray(words.Data(), count / 2);
	for (int i = 0; i < count; i++)
		array[i] = words[2 * i] | (uint64_t(words[2 * i + 1]) << 32);
	outputIndex = N32;
}

void SFMTObj::PeriodCertification()
{
	uint32_t inner = 0;
	for (int i = 0; i < 4; i++)
		inner ^= stateWords[i] & PARITY[i];
	for (int shift = 16; shift > 0; shift >>= 1)
		inner ^= inner >> shift;
	if (inner & 1)
		return;
	// Even parity: flip the lowest bit that the parity vector names.
	for (int i = 0; i < 4; i++)
	{
		for (int bit = 0; bit < 32; bit++)
		{
			const uint32_t mask = 1u << bit;
			if (PARITY[i] & mask)
			{
				stateWords[i] ^= mask;
				return;
			}
		}
	}
}

// ---------------------------------------------------------------------------
// FRandom

FRandom* FRandom::RNGList;
FRandom* FRandom::CRNGList;

uint32_t rngseed;
int staticRngSeed;
bool useStaticRngSeed;

FRandom ExRandom("EX_Random", false);
FRandom ClientRandom(true);
FRandom M_Random;

namespace
{

uint32_t NameCRC(const char* name)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(strlen(name))));
}

// Generators made on demand by StaticFindRNG, deleted at exit.
TArray<FRandom*> DynamicRNGs;
TArray<FRandom*> DynamicClientRNGs;

struct FDynamicRNGCleanup
{
	~FDynamicRNGCleanup()
	{
		for (FRandom* rng : DynamicRNGs)
			delete rng;
		for (FRandom* rng : DynamicClientRNGs)
			delete rng;
		DynamicRNGs.Clear();
		DynamicClientRNGs.Clear();
	}
};
// Defined after the arrays, so destroyed before them.
FDynamicRNGCleanup DynamicRNGCleanup;

} // namespace

FRandom::FRandom(bool client)
	: clientSide(client)
{
	Link();
	Init(0);
}

FRandom::FRandom(const char* name, bool client)
	: nameCRC(NameCRC(name)), clientSide(client)
{
	Link();
	Init(0);
}

FRandom::FRandom(const FRandom& other)
	: SFMTObj(other), nextInList(nullptr), nameCRC(other.nameCRC), clientSide(other.clientSide)
{
}

FRandom& FRandom::operator=(const FRandom& other)
{
	SFMTObj::operator=(other);
	return *this;
}

FRandom::~FRandom()
{
	Unlink();
}

void FRandom::Link()
{
	// Before the first generator whose checksum is greater or equal, so the
	// newer of two alike comes first.
	FRandom** link = clientSide ? &CRNGList : &RNGList;
	while (*link != nullptr && (*link)->nameCRC < nameCRC)
		link = &(*link)->nextInList;
	nextInList = *link;
	*link = this;
}

void FRandom::Unlink()
{
	for (FRandom** link = clientSide ? &CRNGList : &RNGList; *link != nullptr; link = &(*link)->nextInList)
	{
		if (*link == this)
		{
			*link = nextInList;
			nextInList = nullptr;
			return;
		}
	}
}

void FRandom::Init(uint32_t seed)
{
	const uint32_t key[2] = { nameCRC, seed };
	InitByArray(key, 2);
}

FRandom* FRandom::StaticFindRNG(const char* name, bool client)
{
	const uint32_t crc = NameCRC(name);
	if (crc == 0)
		return client ? &ClientRandom : &ExRandom;

	for (FRandom* rng = client ? CRNGList : RNGList; rng != nullptr; rng = rng->nextInList)
	{
		if (rng->nameCRC == crc)
			return rng;
		if (rng->nameCRC > crc)
			break;
	}
	FRandom* made = new FRandom(name, client);
	(client ? DynamicClientRNGs : DynamicRNGs).Push(made);
	return made;
}

void FRandom::StaticClearRandom()
{
	for (FRandom* rng = RNGList; rng != nullptr; rng = rng->nextInList)
		rng->Init(rngseed);
	for (FRandom* rng = CRNGList; rng != nullptr; rng = rng->nextInList)
		rng->Init(rngseed);
}

void FRandom::SaveRNGState(TArray<FRandom>& backup)
{
	for (FRandom* rng = RNGList; rng != nullptr; rng = rng->nextInList)
		backup.Push(*rng);
}

void FRandom::RestoreRNGState(TArray<FRandom>& backup)
{
	// Paired by position. When a generator was made or destroyed since the
	// save, only the positions both sides have are restored; assigning takes
	// the stream state alone, so the list links stay as they are.
	unsigned position = 0;
	for (FRandom* rng = RNGList; rng != nullptr && position < backup.Size(); rng = rng->nextInList, position++)
		*rng = backup[position];
	backup.Clear();
}
