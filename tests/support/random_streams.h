#pragma once
// Checks on the named generators' streams, for the generators' own tests and
// for those of their savegame form.

#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "utility/random.h"

namespace testsupport
{

// The checksum a generator's name gives it.
inline uint32_t CRC(const char* name)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(strlen(name))));
}

inline bool SameState(const SFMTObj& a, const SFMTObj& b)
{
	return a.outputIndex == b.outputIndex && memcmp(a.stateWords, b.stateWords, sizeof(a.stateWords)) == 0;
}

// A fresh generator seeded with the key {first, second}.
inline SFMTObj Keyed(uint32_t first, uint32_t second)
{
	SFMTObj generator;
	const uint32_t key[2] = { first, second };
	generator.InitByArray(key, 2);
	return generator;
}

inline std::vector<FRandom*> ListOf(FRandom* head)
{
	std::vector<FRandom*> list;
	for (FRandom* rng = head; rng != nullptr; rng = rng->GetNext())
		list.push_back(rng);
	return list;
}

// Keeps the game's seed and the generators' streams as a test found them.
class FRandomLists : public ::testing::Test
{
protected:
	void SetUp() override { savedSeed = rngseed; }
	void TearDown() override
	{
		rngseed = savedSeed;
		FRandom::StaticClearRandom();
	}
	uint32_t savedSeed = 0;
};

}
