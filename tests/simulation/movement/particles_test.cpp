// Particles: the pool's size and its lists, spawning and recycling, fading
// and expiry, freezing, the per-subsector frame lists, and the built-in
// effects' edge cases (fountains, sparks, rails).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "level/particles.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/movement_actors.h"
#include "utility/arguments.h"

using movementtest::MoverTest;
using testsupport::LevelBuilder;

namespace
{

class ParticleTest : public MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		map.AddSector(0, 128);
		map.Box(0, 0, 1024, 1024, 0);
		map.Finish();
		savedMax = r_maxparticles;
		savedArgs = Args;
		Args = &noArgs;
		r_maxparticles = 100;
		P_InitParticles(&map.level);
		P_InitEffects();
	}

	void TearDown() override
	{
		r_maxparticles = savedMax;
		r_particles = true;
		Args = savedArgs;
		MoverTest::TearDown();
	}

	void Spawn(int lifetime, double fadestep = 0, int flags = 0, double size = 2, double startalpha = 1)
	{
		P_SpawnParticle(&map.level, { 500, 500, 64 }, { 1, 0, 0 }, { 0, 0, 0 }, 0xFF0000, startalpha, lifetime, size,
			fadestep, 0, flags);
	}

	particle_t& Newest() { return map.level.ParticlePool[map.level.ParticleActiveHead]; }

	// The active list from the newest, as pool indices.
	std::vector<unsigned> Active()
	{
		std::vector<unsigned> list;
		for (uint32_t i = map.level.ParticleActiveHead; i != PARTICLE_NONE; i = map.level.ParticlePool[i].nextActive)
			list.push_back(i);
		return list;
	}

	// Ticks until the particle list is empty; the number of tics taken.
	int TicsUntilEmpty(int limit = 100)
	{
		for (int tic = 1; tic <= limit; tic++)
		{
			P_ThinkParticles(&map.level);
			if (map.level.ParticleActiveHead == PARTICLE_NONE) return tic;
		}
		return -1;
	}

	LevelBuilder map;
	FArgs noArgs;
	FArgs* savedArgs = nullptr;
	int savedMax = 4000;
};

} // namespace

TEST_F(ParticleTest, ThePoolSizeComesFromTheCommandLineOrTheSetting)
{
	struct Case
	{
		const char* value;
		int setting;
		unsigned size;
	};
	const Case cases[] = {
		{ "50", 4000, 100 }, { "100000", 4000, 65535 }, { nullptr, 250, 250 }, { nullptr, 100, 100 },
	};
	for (const Case& c : cases)
	{
		const char* argv[] = { "velmor", "-numparticles", c.value };
		FArgs args(c.value != nullptr ? 3 : 1, argv);
		Args = &args;
		r_maxparticles = c.setting;
		P_InitParticles(&map.level);
		EXPECT_EQ(map.level.ParticlePool.Size(), c.size) << (c.value != nullptr ? c.value : "setting");
		Args = &noArgs;
	}
}

TEST_F(ParticleTest, SpawnsTakeThePoolInOrderAndReplaceTheOldest)
{
	for (int i = 0; i < 100; i++) Spawn(10);
	std::vector<unsigned> active = Active();
	ASSERT_EQ(active.size(), 100u);
	for (unsigned i = 0; i < 100; i++) EXPECT_EQ(active[i], 99 - i) << "newest first";
	EXPECT_EQ(map.level.ParticleActiveTail, 0u);
	EXPECT_EQ(map.level.ParticleFreeHead, uint32_t(PARTICLE_NONE));

	Spawn(10);
	EXPECT_EQ(Active().size(), 100u) << "a full pool takes no more";
	Spawn(10, 0, PTF_REPLACE);
	EXPECT_EQ(map.level.ParticleActiveHead, 0u) << "the oldest was recycled";
	EXPECT_EQ(map.level.ParticleActiveTail, 1u);
	EXPECT_EQ(Newest().prevActive, PARTICLE_NONE);
	EXPECT_EQ(map.level.ParticlePool[1].nextActive, PARTICLE_NONE);

	P_ClearParticles(&map.level);
	EXPECT_TRUE(Active().empty());
	Spawn(10);
	Spawn(10);
	EXPECT_EQ(Active(), (std::vector<unsigned>{ 1, 0 }));
}

TEST_F(ParticleTest, FadingAndLifetimeDecideWhenAParticleGoes)
{
	struct Case
	{
		const char* what;
		int lifetime;
		double fadestep;
		int flags;
		int tics;
	};
	const Case cases[] = {
		{ "lifetime 1", 1, 0, 0, 1 },
		{ "no fading, lifetime 10", 10, 0, 0, 10 },
		{ "fading over the lifetime", 20, 1.0 / 20, 0, 20 },
		{ "fading faster than the lifetime", 100, 0.25, 0, 4 },
		{ "lifetime 0", 0, -1, 0, 1 },
		{ "lifetime -5", -5, -0.5, 0, 1 },
	};
	for (const Case& c : cases)
	{
		P_ClearParticles(&map.level);
		Spawn(c.lifetime, c.fadestep, c.flags);
		EXPECT_TRUE(std::isfinite(Newest().fadestep)) << c.what;
		EXPECT_EQ(TicsUntilEmpty(), c.tics) << c.what;
	}

	// Negative fade steps: replaced by 1/lifetime unless PTF_NEGFADE keeps
	// one above -1.
	struct Fade
	{
		double fadestep;
		int flags;
		float expected;
	};
	const Fade fades[] = { { -0.5, 0, 0.1f }, { -0.5, PTF_NEGFADE, -0.5f }, { -1.0, PTF_NEGFADE, 0.1f } };
	for (const Fade& f : fades)
	{
		P_ClearParticles(&map.level);
		Spawn(10, f.fadestep, f.flags, 2, 0.5);
		EXPECT_FLOAT_EQ(Newest().fadestep, f.expected) << f.fadestep << " flags " << f.flags;
	}
	P_ThinkParticles(&map.level);
	P_ClearParticles(&map.level);
	Spawn(10, -0.5, PTF_NEGFADE, 2, 0.5);
	P_ThinkParticles(&map.level);
	EXPECT_FLOAT_EQ(Newest().Alpha, 1.0f) << "grows by 0.5 a tic";
}

TEST_F(ParticleTest, AFrozenLevelHoldsItsParticlesExceptThoseThatIgnoreIt)
{
	Spawn(10, 0.05);
	Spawn(10, 0.05, PTF_IGNOREFREEZE);
	particle_t& held = map.level.ParticlePool[0];
	particle_t& moving = map.level.ParticlePool[1];
	map.level.frozenstate = 1;
	P_ThinkParticles(&map.level);
	EXPECT_FLOAT_EQ(held.Alpha, 1);
	EXPECT_EQ(held.lifetime, 10);
	EXPECT_EQ(held.Pos.X, 500);
	EXPECT_FLOAT_EQ(moving.Alpha, 0.95f);
	EXPECT_EQ(moving.lifetime, 9);
	EXPECT_EQ(moving.Pos.X, 501);
	map.level.frozenstate = 0;
	P_ThinkParticles(&map.level);
	EXPECT_EQ(held.Pos.X, 501);
	EXPECT_EQ(held.ownerSubsector, &map.level.subsectors[0]);
}

TEST_F(ParticleTest, FrameListsHoldTheParticlesOfEachSubsectorUnlessTurnedOff)
{
	Spawn(10);
	Spawn(10);
	P_ThinkParticles(&map.level);
	P_FindParticleSubsectors(&map.level);
	ASSERT_EQ(map.level.ParticleSubsectorHeads.Size(), map.level.subsectors.Size());
	const uint16_t head = map.level.ParticleSubsectorHeads[0];
	ASSERT_NE(head, PARTICLE_NONE);
	EXPECT_NE(map.level.ParticlePool[head].nextInSubsector, PARTICLE_NONE);

	r_particles = false;
	P_ThinkParticles(&map.level);
	P_FindParticleSubsectors(&map.level);
	EXPECT_EQ(map.level.ParticleSubsectorHeads[0], PARTICLE_NONE);
	EXPECT_EQ(map.level.ParticlePool[0].Pos.X, 502) << "they still move";
}

TEST_F(ParticleTest, BuiltInEffectsKeepTheirEdgeCases)
{
	// Sparks: only kind 1 draws.
	for (int kind : { 0, 2 }) P_DrawSplash(&map.level, 10, { 500, 500, 64 }, DAngle::fromDeg(0), kind);
	EXPECT_TRUE(Active().empty());
	P_DrawSplash(&map.level, 10, { 500, 500, 64 }, DAngle::fromDeg(0), 1);
	EXPECT_EQ(Active().size(), 10u);

	// A fountain of colour 9 is black and only runs on odd tics.
	P_ClearParticles(&map.level);
	AActor* fountain = Put(map, 500, 500, 16);
	fountain->fountaincolor = 9;
	map.level.time = 2;
	P_RunEffect(fountain, 0);
	EXPECT_TRUE(Active().empty());
	map.level.time = 3;
	for (int i = 0; i < 20; i++) P_RunEffect(fountain, 0);
	ASSERT_EQ(Active().size(), 20u);
	for (unsigned index : Active()) EXPECT_EQ(map.level.ParticlePool[index].SColor & 0xFFFFFF, 0);

	// A rail shorter than 3 units draws nothing; spiral colour 0 draws in
	// the four random blues.
	P_ClearParticles(&map.level);
	TArray<SPortalHit> hits;
	hits.Push({ { 100, 100, 32 }, { 100, 100, 32 }, { 1, 0, 0 } });
	hits.Push({ { 102.5, 100, 32 }, { 102.5, 100, 32 }, { 1, 0, 0 } });
	P_DrawRailTrail(fountain, hits, 0, -1, 0, 1, nullptr, DAngle::fromDeg(0), 0, 1, 1, 0, DAngle::fromDeg(0));
	EXPECT_TRUE(Active().empty());
	hits[1].HitPos = TVector3<double>(400, 100, 32);
	P_DrawRailTrail(fountain, hits, 0, -1, 0, 1, nullptr, DAngle::fromDeg(0), 0, 1, 1, 0, DAngle::fromDeg(0));
	const std::vector<unsigned> spiral = Active();
	EXPECT_EQ(spiral.size(), 100u) << "100 steps of 3 units, the pool's size";
	const int32_t blues[] = { MakeParticleColor(0x0000E3), MakeParticleColor(0x5151FF), MakeParticleColor(0x000082),
		MakeParticleColor(0x000050) };
	for (unsigned index : spiral)
	{
		const int32_t color = map.level.ParticlePool[index].SColor;
		EXPECT_TRUE(color == blues[0] || color == blues[1] || color == blues[2] || color == blues[3]) << std::hex << color;
	}
	fountain->Destroy();
}
