// Two hundred actors moving for ten seconds of game time over slopes, ice,
// water, a 3D floor and a linked portal. The hash of every position and
// velocity must come out the same in every build: the tick benchmark (an
// optimised build) checks the same value.

#include "tick_world.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/movement_arena.h"
#include "utility/random.h"

namespace
{

// The bits of the arena after 350 tics; the tick benchmark expects the same.
constexpr uint64_t ArenaHash = 0xef875e55a216a97d;

class WorldArenaTest : public ticktest::TickWorld
{
protected:
	uint64_t Run()
	{
		rngseed = 0;
		FRandom::StaticClearRandom();
		arenas.push_back(std::make_unique<testsupport::MovementArena>(walker, 200, 0x5eed));
		testsupport::MovementArena& arena = *arenas.back();
		level = &arena.map.level;
		for (int tic = 0; tic < 350; tic++) arena.Tic();
		return arena.Hash();
	}

	std::vector<std::unique_ptr<testsupport::MovementArena>> arenas;
};

TEST_F(WorldArenaTest, SameBitsEveryRun)
{
	const uint64_t first = Run();
	int west = 0, wet = 0, onPlatform = 0, moving = 0, gone = 0;
	for (AActor* mo : arenas.back()->actors)
	{
		if (mo->Flags & FlagDestroyed) { gone++; continue; }
		if (mo->pos.X < 0) west++;
		if (mo->waterlevel > 0) wet++;
		if (mo->pos.X > 0 && mo->pos.Z >= 116) onPlatform++;
		if (mo->Vel.X != 0 || mo->Vel.Y != 0) moving++;
	}
	// The arena really exercises what it is for.
	EXPECT_GT(west, 20);
	EXPECT_GT(wet, 20);
	EXPECT_GT(onPlatform, 0);
	EXPECT_GT(moving, 100);
	EXPECT_EQ(gone, 0);
	const uint64_t second = Run();
	EXPECT_EQ(first, second);
	EXPECT_EQ(first, ArenaHash) << std::hex << first;
	// scripts/cross_check lists the hash of every build it makes.
	char text[20];
	snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(first));
	RecordProperty("ArenaHash", text);
}

} // namespace
