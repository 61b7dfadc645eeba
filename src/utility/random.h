#pragma once
// Named pseudo-random generators.
//
// Everything random that affects the play simulation is drawn from named
// game-side generators, so that every peer of a network game and every
// playback of a demo draws the same numbers in the same order. A generator's
// stream depends only on the CRC-32 of its name and the game's seed
// `rngseed`. Client-side generators serve effects that never touch the
// simulation (particles, wipes, announcer choices) and are never saved.
//
// The draw operations and their formulas are part of demo and network
// compatibility: changing the number of draws an operation makes, or how a
// draw becomes a game number, breaks every recorded demo.

#include <cstdint>

#include "utility/tarray.h"

// SFMT-607, the SIMD-oriented Fast Mersenne Twister with Mersenne exponent
// 607, in plain C++: five 128-bit state words seen as twenty 32-bit words,
// the lowest first.
class SFMTObj
{
public:
	static constexpr int N = 5;     // 128-bit words
	static constexpr int N32 = 20;  // 32-bit words
	static constexpr int N64 = 10;  // 64-bit words

	void InitGenRand(uint32_t seed);
	void InitByArray(const uint32_t* key, int length);

	uint32_t GenRand32()
	{
		if (outputIndex >= N32)
		{
			GenRandAll();
			outputIndex = 0;
		}
		return stateWords[outputIndex++];
	}
	uint64_t GenRand64();

	// Bulk generation into caller memory: count is at least the minimum array
	// size and a multiple of 4 (FillArray32) or 2 (FillArray64).
	void FillArray32(uint32_t* array, int count);
	void FillArray64(uint64_t* array, int count);
	static constexpr int GetMinArraySize32() { return N32; }
	static constexpr int GetMinArraySize64() { return N64; }

	// Position of the next output in stateWords; N32 when the block is used up.
	int outputIndex = N32;
	uint32_t stateWords[N32] = {};

protected:
	void GenRandAll();
	void GenRandArray(uint32_t* array, int size128);
	void PeriodCertification();
};

class FRandom : public SFMTObj
{
public:
	// An unnamed generator, seeded with the key {0, 0}.
	explicit FRandom(bool client = false);
	// A named generator, seeded with the key {CRC-32 of the name, 0}.
	explicit FRandom(const char* name, bool client = false);
	// A copy carries the stream state but is not in any list.
	FRandom(const FRandom& other);
	// Takes the other's stream state only: name and list place stay.
	FRandom& operator=(const FRandom& other);
	~FRandom();

	// Reseeds with the key {nameCRC, seed}.
	void Init(uint32_t seed);

	// 0 to 255
	int operator()()
	{
		return GenRand32() & 255;
	}

	// 0 to mod - 1, taken on unsigned 32-bit values; 0 makes no draw.
	int operator()(int mod)
	{
		return mod == 0 ? 0 : int(GenRand32() % unsigned(mod));
	}

	// -255 to 255
	int Random2()
	{
		const int first = GenRand32() & 255;
		const int second = GenRand32() & 255;
		return first - second;
	}

	int Random2(int mask)
	{
		mask &= 255;
		const int first = GenRand32() & mask;
		const int second = GenRand32() & mask;
		return first - second;
	}

	int RollDice(int count)
	{
		return ((GenRand32() & 7) + 1) * count;
	}

	// [0, 1]: a multiplication by the double nearest 1/4294967295, not a
	// division, as recorded games expect.
	double GenRandReal1()
	{
		return GenRand32() * 2.3283064370807974e-10;
	}

	// [0, 1)
	double GenRandReal2()
	{
		return GenRand32() * (1.0 / 4294967296.0);
	}

	// a to b inclusive, in either order; the full 32-bit range makes no draw.
	int RandomRange(int a, int b)
	{
		const int lo = a < b ? a : b;
		const int hi = a < b ? b : a;
		const uint32_t span = uint32_t(hi) - uint32_t(lo) + 1u;
		const uint32_t offset = span == 0 ? 0u : GenRand32() % span;
		return int(uint32_t(lo) + offset);
	}

	// [min(a, b), max(a, b)) with 30 bits of the draw.
	double FractionRange(double a, double b)
	{
		const uint32_t draw = GenRand32();
		const double lo = a < b ? a : b;
		const double hi = a < b ? b : a;
		return lo + (hi - lo) * ((draw & 0x3FFFFFFF) * (1.0 / 1073741824.0));
	}

	// The generator of that name on one side, made on first use; the empty
	// name means ExRandom or ClientRandom.
	static FRandom* StaticFindRNG(const char* name, bool client);
	// Reseeds every generator of both lists for the current rngseed.
	static void StaticClearRandom();
	// Player prediction brackets its simulated tics with these, so that the
	// prediction leaves no trace in the game-side streams.
	static void SaveRNGState(TArray<FRandom>& backup);
	static void RestoreRNGState(TArray<FRandom>& backup);

	uint32_t GetNameCRC() const { return nameCRC; }
	bool IsClientSide() const { return clientSide; }
	FRandom* GetNext() const { return nextInList; }

	// Heads of the game-side and client-side lists, in ascending order of
	// nameCRC; unnamed generators come first.
	static FRandom* RNGList;
	static FRandom* CRNGList;

private:
	void Link();
	void Unlink();

	FRandom* nextInList = nullptr;
	uint32_t nameCRC = 0;
	bool clientSide = false;
};

// The seed of the current game.
extern uint32_t rngseed;
// A seed fixed by the user for the next games.
extern int staticRngSeed;
extern bool useStaticRngSeed;

// The game-side generator named "EX_Random", and the unnamed client-side one.
extern FRandom ExRandom;
// The unnamed game-side generator shared by code without one of its own
// (the screen wipes, the fire texture).
extern FRandom M_Random;
extern FRandom ClientRandom;
