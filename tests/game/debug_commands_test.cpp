// The console's debug commands on the running level, and the game settings
// whose callbacks reach into it.

#include <algorithm>
#include <string>

#include "command_world.h"
#include "console/cvars.h"
#include "game/display/display.h"
#include "render/scene/view_setup.h"
#include "level/dynamic_light.h"
#include "level/interpolations.h"
#include "objects/class_registry.h"
#include "simulation/movement/extra_floors.h"
#include "utility/stats.h"
#include "game/commands/game_cvar_callbacks.h"
#include "game/network/tic_building.h"
#include "level/particles.h"
#include "simulation/actors/ai/corpse_queue.h"
#include "simulation/movement/decals.h"

using namespace commandtest;

namespace
{

class DebugCommands : public CommandWorld
{
protected:
	void SetUp() override
	{
		CommandWorld::SetUp();
		savedCallbacks = FBaseCVar::m_UseCallback;
		FBaseCVar::m_UseCallback = true;
	}

	void TearDown() override
	{
		FBaseCVar::m_UseCallback = savedCallbacks;
		CommandWorld::TearDown();
	}

	std::string Printed(const char* command)
	{
		PrintCapture print;
		C_DoCommand(command);
		return print.Take();
	}

	bool savedCallbacks = false;
};

TEST_F(DebugCommands, Dump3dfChecksTheSectorNumber)
{
	EXPECT_EQ(Printed("dump3df 99999"), "Sector 99999 does not exist.\n");
	EXPECT_EQ(Printed("dump3df -1"), "Sector -1 does not exist.\n");
	EXPECT_EQ(Printed("dump3df 6"), "Sector 6 does not exist.\n");
	EXPECT_EQ(Printed("dump3df"), "");
	EXPECT_EQ(Printed("dump3df 5"), "");
}

TEST_F(DebugCommands, Dump3dfListsTheSlabsOfASector)
{
	sector_t* target = &level->sectors[0];
	sector_t* model = &level->sectors[3];
	model->floorplane.SetAtHeight(32, sector_t::floor);
	model->ceilingplane.SetAtHeight(96, sector_t::ceiling);
	P_Add3DFloor(target, model, nullptr, FF_EXISTS | FF_SOLID | FF_DYNAMIC, 200);
	const std::string printed = Printed("dump3df 0");
	EXPECT_NE(printed.find("FFloor 0 @ top = 96.000000 (model = 3), bottom = 32.000000 (model = 3), flags = "),
		std::string::npos) << printed;
	EXPECT_NE(printed.find(", alpha = 200 Exists Dynamic\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("flags = 100000000000000000000011,"), std::string::npos) << printed;
}

TEST_F(DebugCommands, SkyfogReadsAnyBaseAndKeepsAboveZero)
{
	const struct
	{
		const char* command;
		int value;
	} cases[] = { { "skyfog 0x10", 16 }, { "skyfog 010", 8 }, { "skyfog 25", 25 }, { "skyfog -3", 0 } };
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.command);
		C_DoCommand(c.command);
		EXPECT_EQ(level->skyfog, c.value);
	}
	level->skyfog = 7;
	C_DoCommand("skyfog");
	EXPECT_EQ(level->skyfog, 7);
}

TEST_F(DebugCommands, DumpportalsWritesItsDetailsToTheLogOnly)
{
	EXPECT_EQ(Printed("dumpportals"), "Portal groups for MAP01\n");

	FSectorPortalGroup& group = level->sectorPortalGroups[level->sectorPortalGroups.Reserve(1)];
	group.mDisplacement = DVector2(128, 0);
	group.mPlane = 0;
	for (sector_t& sector : level->sectors)
	{
		sector.portals[0] = &group;
	}
	PrintCapture print;
	C_DoCommand("dumpportals");
	ASSERT_GE(print.levels.size(), 2u);
	EXPECT_NE(print.levels[0], PRINT_LOG);
	for (size_t i = 1; i < print.levels.size(); i++)
	{
		EXPECT_EQ(print.levels[i], PRINT_LOG);
	}
	EXPECT_NE(print.text.find("Portal #0, floor, displacement = (128.000000,0.000000)\nCoverage:\n"), std::string::npos)
		<< print.text;
	for (sector_t& sector : level->sectors)
	{
		sector.portals[0] = nullptr;
	}
}

TEST_F(DebugCommands, AngleconvtestWrapsOutOfRangeAngles)
{
	const std::string printed = Printed("angleconvtest");
	EXPECT_EQ(printed.rfind("Testing degrees to angle conversion:\n", 0), 0u);
	EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 41);
	// -900 degrees is two and a half turns back: half a turn.
	EXPECT_NE(printed.find("Angle = -900.00000: xs_RoundToInt = 80000000, unsigned cast = 80000000, signed cast = "
						   "80000000\n"),
		std::string::npos);
	EXPECT_NE(printed.find("Angle = 45.00000: xs_RoundToInt = 20000000, unsigned cast = 20000000, signed cast = "
						   "20000000\n"),
		std::string::npos);
	EXPECT_NE(printed.find("Angle = 855.00000: xs_RoundToInt = 60000000, unsigned cast = 60000000, signed cast = "
						   "60000000\n"),
		std::string::npos);
	EXPECT_EQ(printed.find("Angle = 900.00000"), std::string::npos);
}

TEST_F(DebugCommands, ShowcapsListsTheRendererFlags)
{
	const uint32_t saved = r_renderercaps;
	r_renderercaps = 0x1 | 0x1000;
	const std::string printed = Printed("r_showcaps");
	r_renderercaps = saved;
	EXPECT_EQ(printed.rfind("Renderer capabilities:\n  RFF_FLATSPRITES   : Yes (Flat Sprites)\n  RFF_MODELS        : No  "
							"(3D Models)\n",
				  0),
		0u);
	EXPECT_NE(printed.find("  RFF_VOXELS        : Yes (Voxels)\n"), std::string::npos);
	EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 14);
}

TEST_F(DebugCommands, LevelWordsAndCounters)
{
	level->forcedcompatflags = 0x12;
	level->forcedbcompatflags = 0x3;
	EXPECT_EQ(Printed("hiddencompatflags"), "MAP01: 00000012 00000000 00000003\n");
	level->ImpactDecalCount = 4;
	EXPECT_EQ(Printed("countdecals"), "MAP01: Counted 0 impact decals, level counter is at 4\n");
	DInterpolation* made[3];
	for (DInterpolation*& one : made)
	{
		one = Create<DSectorScrollInterpolation>();
		level->interpolator.AddInterpolation(one);
	}
	FStat* stat = FStat::FindStat("interpolations");
	ASSERT_NE(stat, nullptr);
	EXPECT_STREQ(stat->GetStats().GetChars(), "MAP01: 3 interpolations");
	level->interpolator.ClearInterpolations();
}

TEST_F(DebugCommands, MaxParticlesAndTurnSpeedsStayInRange)
{
	const struct
	{
		int set;
		int read;
	} particles[] = { { 50, 100 }, { 0, 4000 }, { 70000, 65535 }, { 65536, 65535 }, { 100, 100 }, { 5000, 5000 } };
	for (const auto& c : particles)
	{
		SCOPED_TRACE(c.set);
		r_maxparticles = c.set;
		EXPECT_EQ(*r_maxparticles, c.read);
	}
	r_maxparticles = 4000;
	for (int value : { 0, -5 })
	{
		turnspeedwalkfast = value;
		EXPECT_EQ(*turnspeedwalkfast, 1);
		turnspeedsprintslow = value;
		EXPECT_EQ(*turnspeedsprintslow, 1);
	}
	turnspeedwalkfast = 640;
	turnspeedsprintslow = 320;
	teamdamage = 0.5f;
	EXPECT_DOUBLE_EQ(level->teamdamage, 0.5);
	teamdamage = 0.f;
}

TEST_F(DebugCommands, CorpseQueueSizeDestroysTheOldestLiveCorpses)
{
	PClassActor* corpse = Derive("Corpse");
	AActor* dying = SpawnAt(corpse);
	AActor* first = SpawnAt(corpse);
	AActor* second = SpawnAt(corpse);
	level->corpsequeue.Push(dying);
	level->corpsequeue.Push(first);
	level->corpsequeue.Push(second);
	dying->Destroy();

	sv_corpsequeuesize = 0;
	EXPECT_EQ(level->corpsequeue.Size(), 3u);
	sv_corpsequeuesize = 1;
	ASSERT_EQ(level->corpsequeue.Size(), 1u);
	EXPECT_EQ(level->corpsequeue[0], second);
	EXPECT_TRUE(first->Flags & FlagDestroyed);
	EXPECT_FALSE(second->Flags & FlagDestroyed);
	level->corpsequeue.Clear();
	sv_corpsequeuesize = 64;
}

TEST_F(DebugCommands, LightsAndDecalLimitsActOnTheLevel)
{
	AActor* lit = SpawnAt(Derive("Lamp"));
	FDynamicLight* light = FDynamicLight::Create(level, lit);
	lit->DynamicLightList.Push(light);
	gl_lights = false;
	EXPECT_EQ(lit->DynamicLightList.Size(), 0u);
	EXPECT_EQ(level->lights, nullptr);
	gl_lights = true;
	EXPECT_TRUE(*gl_lights);

	// Decals are thinkers of list 2, oldest first.
	DThinker* decals[3];
	for (DThinker*& decal : decals)
	{
		decal = static_cast<DThinker*>(RUNTIME_CLASS(DThinker)->CreateNew());
		level->Thinkers.Link(decal, 2);
		decal->Level = level;
	}
	level->ImpactDecalCount = 3;
	cl_maxdecals = 1;
	EXPECT_EQ(level->ImpactDecalCount, 1);
	EXPECT_TRUE(decals[0]->Flags & FlagDestroyed);
	EXPECT_TRUE(decals[1]->Flags & FlagDestroyed);
	EXPECT_FALSE(decals[2]->Flags & FlagDestroyed);
	cl_maxdecals = -1;
	EXPECT_EQ(*cl_maxdecals, 0);
	EXPECT_EQ(level->ImpactDecalCount, 0);
	EXPECT_TRUE(decals[2]->Flags & FlagDestroyed);
	cl_maxdecals = 1024;
}


TEST_F(DebugCommands, ListlightsDescribesEveryLightAndTotals)
{
	EXPECT_EQ(Printed("listlights"), "Lights for MAP01\n0 dynamic lights, 0 shadowmapped, 0 walls, 0 sectors\n\n\n");

	AActor* lit = SpawnAt(Derive("Lamp"));
	// No sprite frame to name: the listing leaves the frame out.
	lit->sprite = -1;
	FDynamicLight* light = FDynamicLight::Create(level, lit);
	light->Pos = { 10, 20, 30 };
	light->colorArgs[0] = 255;
	light->colorArgs[1] = 128;
	light->colorArgs[2] = 0;
	light->active = true;
	light->intensity = 32;
	light->lightFlags = LF_ATTENUATE;
	light->castsShadows = true;
	// Two walls and one section in the light's reach.
	FLightNode* wallHeads[2] = {};
	FLightNode* sectionHead = nullptr;
	int elements[3];
	AddLightNode(&wallHeads[0], &elements[0], light, light->touchingSides);
	AddLightNode(&wallHeads[1], &elements[1], light, light->touchingSides);
	AddLightNode(&sectionHead, &elements[2], light, light->touchingSections);
	FDynamicLight* plain = FDynamicLight::Create(level, lit);
	plain->Pos = { 0, 0, 0 };
	plain->colorArgs[0] = plain->colorArgs[1] = plain->colorArgs[2] = 16;

	// Newest first, as the level keeps them.
	EXPECT_EQ(Printed("listlights"),
		"Lights for MAP01\n"
		"Lamp at (0.000000, 0.000000, 0.000000), color = 0x101010, radius = 0.000000  - 0 walls, 0 sectors\n"
		"Lamp at (10.000000, 20.000000, 30.000000), color = 0xff8000, radius = 64.000000 attenuated shadowmapped"
		"- 2 walls, 1 sectors\n"
		"2 dynamic lights, 1 shadowmapped, 2 walls, 1 sectors\n\n\n");
	light->UnlinkLight();
}

}
