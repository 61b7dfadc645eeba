// When a line's special runs: the activation test's monster and projectile
// rules, the run with its one-shot and switch rules, and the switch button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "console/cvars.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/actions/switches.h"
#include "simulation/specials/movers/doors.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "support/print_capture.h"
#include "support/special_runs.h"
#include "console/printf.h"

using namespace testsupport;

namespace
{

// A one-state switch in the single block the animator frees.
FSwitchDef* OneFrameSwitch(int before, int shown)
{
	void* block = calloc(1, sizeof(FSwitchDef) + sizeof(FSwitchDef::frame));
	auto* definition = new (block) FSwitchDef;
	definition->PreTexture = FTextureID(before);
	definition->NumFrames = 1;
	definition->frames = reinterpret_cast<FSwitchDef::frame*>(definition + 1);
	definition->frames[0] = { 0, 0, FTextureID(shown) };
	return definition;
}

class LineActivationTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[1].ceiling = 0;
		level = kit->Build();
		for (line_t& l : level->lines)
		{
			if (l.backsector == kit->Sector(1)) line = &l;
		}
	}

	void TearDown() override
	{
		kit.reset();
		texAnimator.DeleteAll();
		ActorWorld::TearDown();
	}

	AActor* Monster() { return kit->Place(actor, 0, 64, 64); }

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	line_t* line = nullptr;
};

}

TEST_F(LineActivationTest, MonstersOpenOnlyPlainDoorsOnLaxLevels)
{
	AActor* monster = Monster();
	level->flags2 |= LEVEL2_LAXMONSTERACTIVATION;
	const struct
	{
		int speed;
		uint32_t flags;
		bool opens;
	} cases[] = { { 63, 0, true }, { 64, 0, false }, { 16, ML_SECRET, false } };
	for (const auto& c : cases)
	{
		line->special = 12;
		line->args[0] = 0;
		line->args[1] = c.speed;
		line->activation = SPAC_Use;
		line->flags = (line->flags & ~ML_SECRET) | c.flags | ML_REPEAT_SPECIAL;
		kit->Sector(1)->ceilingdata = nullptr;
		EXPECT_EQ(P_ActivateLine(line, monster, 0, SPAC_Use), c.opens) << c.speed;
		EXPECT_EQ(kit->Sector(1)->ceilingdata != nullptr, c.opens) << c.speed;
		if (kit->Sector(1)->ceilingdata != nullptr) kit->Sector(1)->ceilingdata->Destroy();
	}
	level->flags2 &= ~LEVEL2_LAXMONSTERACTIVATION;
	line->flags &= ~ML_SECRET;
	line->args[1] = 16;
	EXPECT_FALSE(P_ActivateLine(line, monster, 0, SPAC_Use)) << "a strict level";
}

TEST_F(LineActivationTest, TeleportLinesForMonstersAndProjectiles)
{
	ChainNodes(*kit, 3, 128);
	AActor* spot = kit->Place(Derive("TeleportDest"), 2, 320, 64);
	spot->flags = MF_NOBLOCKMAP | MF_NOSECTOR;
	spot->SetTID(8);
	AActor* monster = Monster();
	monster->radius = 16;
	auto home = [&] { return P_TeleportMove(monster, TVector3<double>(64, 64, 0), false, true); };
	line->special = 70;
	line->args[0] = 8;
	line->activation = SPAC_Cross;
	line->flags |= ML_REPEAT_SPECIAL;
	EXPECT_FALSE(P_ActivateLine(line, monster, 0, SPAC_MCross)) << "strict";
	EXPECT_EQ(monster->pos.X, 64);
	level->flags2 |= LEVEL2_LAXMONSTERACTIVATION;
	EXPECT_TRUE(P_ActivateLine(line, monster, 0, SPAC_MCross)) << "lax";
	EXPECT_EQ(monster->pos.X, 320);
	level->flags2 &= ~LEVEL2_LAXMONSTERACTIVATION;
	ASSERT_TRUE(home());
	monster->flags |= MF_MISSILE;
	EXPECT_TRUE(P_ActivateLine(line, monster, 0, SPAC_PCross)) << "a projectile is teleported";
	EXPECT_EQ(monster->pos.X, 320);
	ASSERT_TRUE(home());
	// First side only.
	line->flags |= ML_FIRSTSIDEONLY;
	EXPECT_FALSE(P_ActivateLine(line, monster, 1, SPAC_PCross));
	EXPECT_EQ(monster->pos.X, 64);
	EXPECT_TRUE(P_TestActivateLine(line, monster, 0, SPAC_PCross));
}

TEST_F(LineActivationTest, OneShotLinesKeepAFailedSpecial)
{
	player_t player;
	AActor* user = Monster();
	user->player = &player;
	line->special = RecordedSpecial;
	line->activation = SPAC_Use;
	KitCalls.answers["special"] = 0;
	EXPECT_TRUE(P_ActivateLine(line, user, 0, SPAC_Use)) << "allowed to run, whatever it did";
	EXPECT_EQ(line->special, RecordedSpecial);
	KitCalls.answers["special"] = 1;
	PrintCapture capture;
	developer = 4;
	EXPECT_TRUE(P_ActivateLine(line, user, 0, SPAC_Use));
	developer = 0;
	EXPECT_EQ(line->special, 0) << "a one-shot special is used up";
	EXPECT_NE(capture.Take().find("Line special " + std::to_string(RecordedSpecial) + " activated on line " + std::to_string(line->Index()) + "\n"),
		std::string::npos);
	EXPECT_FALSE(P_ActivateLine(line, user, 0, SPAC_Use)) << "no special left";
	user->player = nullptr;
}

TEST_F(LineActivationTest, SwitchesChangeAndFlipBack)
{
	side_t* side = line->sidedef[0];
	ASSERT_NE(side, nullptr);
	texAnimator.AddSwitchPair(OneFrameSwitch(5, 6), OneFrameSwitch(6, 5));
	texAnimator.InitSwitchList();
	side->textures[side_t::mid].texture = FTextureID(5);
	// One-shot: the texture changes, no button.
	EXPECT_TRUE(P_ChangeSwitchTexture(side, 0, 12));
	EXPECT_EQ(side->textures[side_t::mid].texture, FTextureID(6));
	EXPECT_EQ(level->FirstThinker(100), nullptr);
	// Repeatable: a button flips it back after 35 tics.
	side->textures[side_t::mid].texture = FTextureID(5);
	EXPECT_TRUE(P_ChangeSwitchTexture(side, 1, 12));
	EXPECT_EQ(side->textures[side_t::mid].texture, FTextureID(6));
	kit->RunTics(34);
	EXPECT_EQ(side->textures[side_t::mid].texture, FTextureID(6));
	kit->RunTics(1);
	EXPECT_EQ(side->textures[side_t::mid].texture, FTextureID(5));
	EXPECT_FALSE(P_ChangeSwitchTexture(line->sidedef[1], 0, 12)) << "no switch texture";
	// Always in range without the range flags.
	EXPECT_TRUE(P_CheckSwitchRange(Monster(), line, 0));
}

// A user whose top is level with the opening's top reaches the line's
// switch only under compat_checkswitchrange, the second compatibility
// word's bit 0x80 (the first word's 0x400000 is compat_minotaur).
TEST_F(LineActivationTest, TheSwitchRangeCompatibilityBitIsItsOwn)
{
	kit->Sector(1)->ceilingplane.D = 64;
	line->flags |= ML_CHECKSWITCHRANGE;
	AActor* user = Monster();
	user->Height = 64;
	EXPECT_FALSE(P_CheckSwitchRange(user, line, 0));
	level->i_compatflags = 0x400000;
	EXPECT_FALSE(P_CheckSwitchRange(user, line, 0)) << "compat_minotaur's bit";
	level->i_compatflags = 0;
	level->i_compatflags2 = 0x80;
	EXPECT_TRUE(P_CheckSwitchRange(user, line, 0));
}

TEST_F(LineActivationTest, ButtonWithAFrameItsDefinitionLacksEnds)
{
	FSwitchDef* definition = OneFrameSwitch(5, 6);
	texAnimator.AddSwitchPair(definition, OneFrameSwitch(6, 5));
	definition->PairDef = nullptr;
	auto* button = Create<DActiveButton>();
	button->Level = level;
	level->Thinkers.Link(button, 100);
	button->Construct(line->sidedef[0], side_t::mid, definition, { 0, 0 }, true);
	const FTextureID before = line->sidedef[0]->textures[side_t::mid].texture;
	button->m_Frame = 99;
	kit->RunTics(1);
	EXPECT_TRUE(button->Flags & FlagDestroyed) << "as a damaged savegame may leave it";
	EXPECT_EQ(line->sidedef[0]->textures[side_t::mid].texture, before);
}

// A shot switch whose tag finds no sector works as a switch that did its job
// on a level that asks for it (a Doom map, or a UDMF namespace with dummy
// switches), whatever the map's format.
TEST_F(LineActivationTest, ShotSwitchWithNothingTaggedOnDummySwitchLevels)
{
	side_t* side = line->sidedef[0];
	texAnimator.AddSwitchPair(OneFrameSwitch(5, 6), OneFrameSwitch(6, 5));
	texAnimator.InitSwitchList();
	level->tagManager.AddLineID(line->Index(), 9);
	const struct
	{
		int maptype;
		bool dummySwitches;
		bool changes;
	} cases[] = { { MAPTYPE_UDMF, true, true }, { MAPTYPE_DOOM, true, true }, { MAPTYPE_UDMF, false, false },
		{ MAPTYPE_DOOM, false, false } };
	for (const auto& c : cases)
	{
		level->maptype = c.maptype;
		level->flags2 = c.dummySwitches ? (level->flags2 | LEVEL2_DUMMYSWITCHES) : (level->flags2 & ~LEVEL2_DUMMYSWITCHES);
		side->textures[side_t::mid].texture = FTextureID(5);
		line->special = 20;
		line->args[0] = 9;
		line->activation = SPAC_Impact;
		line->flags &= ~ML_REPEAT_SPECIAL;
		EXPECT_TRUE(P_ActivateLine(line, nullptr, 0, SPAC_Impact)) << c.maptype << c.dummySwitches;
		EXPECT_EQ(side->textures[side_t::mid].texture, FTextureID(c.changes ? 6 : 5)) << c.maptype << c.dummySwitches;
		EXPECT_EQ(line->special, c.changes ? 0 : 20) << c.maptype << c.dummySwitches;
		EXPECT_EQ(level->FirstThinker(100), nullptr) << "a one-shot switch makes no button";
	}
}
