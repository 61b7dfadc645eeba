// The program's random generators, one per name: savegames store each stream
// under the checksum of its generator's name and a load puts it back into the
// first generator of that checksum, so a second generator of one name would
// restart from its seed after a load and the game would leave the course of
// the uninterrupted one. This program links the whole game, so its lists hold
// every generator of the world's behaviour.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <zlib.h>

#include "utility/random.h"

namespace
{

uint32_t ChecksumOf(const char* name)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(strlen(name))));
}

// How many generators of the list carry each checksum; unnamed ones
// (checksum 0) are never stored and never found by name.
std::map<uint32_t, int> NamedGenerators(FRandom* list)
{
	std::map<uint32_t, int> counts;
	for (FRandom* generator = list; generator != nullptr; generator = generator->GetNext())
	{
		if (generator->GetNameCRC() != 0)
		{
			counts[generator->GetNameCRC()]++;
		}
	}
	return counts;
}

TEST(RandomGeneratorNames, EveryNameHasOneGeneratorOnEachSide)
{
	for (FRandom* list : { FRandom::RNGList, FRandom::CRNGList })
	{
		for (const auto& [checksum, count] : NamedGenerators(list))
		{
			EXPECT_EQ(count, 1) << "generators of checksum " << std::hex << checksum << " on the "
								<< (list == FRandom::RNGList ? "game" : "client") << " side";
		}
	}
	// The names that once had a second generator are in the program, once.
	const std::map<uint32_t, int> game = NamedGenerators(FRandom::RNGList);
	for (const char* name : { "TraceBleed", "DoCrunch", "GlassBreak" })
	{
		const auto found = game.find(ChecksumOf(name));
		ASSERT_NE(found, game.end()) << name;
		EXPECT_EQ(found->second, 1) << name;
	}
}

} // namespace
