// The level object's own services: marking for the collector, the
// compatibility, light-mode, infighting and air-control rules, thing-id
// selection, the point-in-map test and the autosave request.

#include "support/actor_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "level/interpolations.h"
#include "level/level_object.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "level/statistics.h"
#include "level/mapinfo/map_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "simulation/movement/bots/bots.h"
#include "scripting/vm/natives.h"
#include "simulation/movement/line_sides.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "support/level_builder.h"
#include "../objects/objects_support.h"
#include "simulation/movement/world_links.h"

namespace
{

// The level the collector's root marker of these tests marks.
FLevelLocals* MarkedLevel = nullptr;

void MarkTestLevel()
{
	if (MarkedLevel != nullptr)
	{
		MarkedLevel->Mark();
	}
}

class LevelMarking : public objectstest::RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		MarkedLevel = &level;
		GC::AddMarkerFunc(MarkTestLevel);
	}

	void TearDown() override
	{
		GC::DelMarkerFunc(MarkTestLevel);
		MarkedLevel = nullptr;
		GC::FullGC();
		RegistryTest::TearDown();
	}

	// Starts a collection cycle and steps it through marking; the marker's
	// steps are recorded with their work.
	void RunMarking()
	{
		ASSERT_EQ(GC::State, CollectorState::Pause);
		GC::StepOnce();
		ASSERT_EQ(GC::State, CollectorState::Propagate);
		while (GC::Gray != nullptr)
		{
			const bool markerStep = GC::Gray == level.sectormarker && level.sectormarker != nullptr;
			const size_t work = GC::StepOnce();
			if (markerStep)
			{
				markerWork.push_back(work);
			}
		}
	}

	// Ends the cycle the marking began, so that the next one starts clean.
	static void FinishCycle()
	{
		while (GC::State != CollectorState::Pause)
		{
			GC::StepOnce();
		}
	}

	FLevelLocals level;
	std::vector<size_t> markerWork;
};

TEST_F(LevelMarking, TheMarkerWalksSectorsPolyobjectsAndSidesInBoundedSteps)
{
	level.sectors.Resize(100);
	level.Polyobjects.Resize(130);
	level.sides.Resize(500);
	DThinker* lastSectorMover = Create<DThinker>();
	DThinker* lastPolyMover = Create<DThinker>();
	DThinker* unreferenced = Create<DThinker>();
	level.sectors[99].floordata = lastSectorMover;
	level.Polyobjects[129].specialdata = lastPolyMover;

	RunMarking();
	ASSERT_NE(level.sectormarker, nullptr);
	// 100 sectors take four steps (the last also starts the polyobjects),
	// 130 polyobjects end in the fifth (which starts the sides), 500 sides
	// need two more.
	ASSERT_EQ(markerWork.size(), 7u);
	// A cursor stops at the start of its last batch, so every later step
	// visits that batch again before it reaches the next kind of record.
	const size_t tails = 4 * sizeof(sector_t) + 10 * sizeof(FPolyObj);
	const std::vector<size_t> expected = { 32 * sizeof(sector_t), 32 * sizeof(sector_t), 32 * sizeof(sector_t),
		4 * sizeof(sector_t) + 120 * sizeof(FPolyObj), tails + 240 * sizeof(side_t), tails + 240 * sizeof(side_t),
		tails + 20 * sizeof(side_t) };
	EXPECT_EQ(markerWork, expected);
	EXPECT_FALSE(lastSectorMover->IsWhite());
	EXPECT_FALSE(lastPolyMover->IsWhite());
	EXPECT_TRUE(unreferenced->IsWhite()) << "marking reached something the map does not hold";
	FinishCycle();

	// The next cycle reuses the marker from the start of the map.
	DSectorMarker* marker = level.sectormarker;
	markerWork.clear();
	RunMarking();
	EXPECT_EQ(level.sectormarker, marker);
	EXPECT_EQ(markerWork.size(), 7u);
	FinishCycle();

	level.sectors[99].floordata = nullptr;
	level.Polyobjects[129].interpolation = nullptr;
	level.sides[499].textures[side_t::bottom].interpolation = nullptr;
}

TEST_F(LevelMarking, ALevelWithoutGeometryHasNoMarkerButKeepsItsOtherRoots)
{
	level.sectors.Resize(3);
	RunMarking();
	ASSERT_NE(level.sectormarker, nullptr);
	FinishCycle();

	level.sectors.Reset();
	markerWork.clear();
	DThinker* automap = Create<DThinker>();
	DInterpolation* interpolation = Create<DSectorScrollInterpolation>();
	DThinker* acs = Create<DThinker>();
	DThinker* sequence = Create<DThinker>();
	level.automap = automap;
	level.interpolator.Head = interpolation;
	level.acsthinker = acs;
	level.sndseqlisthead = sequence;
	RunMarking();
	EXPECT_EQ(level.sectormarker, nullptr);
	EXPECT_TRUE(markerWork.empty());
	for (DObject* root : { static_cast<DObject*>(automap), static_cast<DObject*>(interpolation),
			 static_cast<DObject*>(acs), static_cast<DObject*>(sequence) })
	{
		EXPECT_FALSE(root->IsWhite());
	}
	FinishCycle();
	level.automap = nullptr;
	level.interpolator.Head = nullptr;
	level.acsthinker = nullptr;
	level.sndseqlisthead = nullptr;
}

TEST_F(LevelMarking, AMarkerNoLongerMarkedIsCollectedAndForgotten)
{
	level.sides.Resize(10);
	RunMarking();
	FinishCycle();
	ASSERT_NE(level.sectormarker, nullptr);
	MarkedLevel = nullptr;
	GC::FullGC();
	EXPECT_EQ(level.sectormarker, nullptr) << "the level would point at a freed marker";
	MarkedLevel = &level;
	RunMarking();
	EXPECT_NE(level.sectormarker, nullptr) << "marking again makes a new one";
	FinishCycle();
}

TEST(LevelRules, LightModeSettingsAndTheModeInUse)
{
	FBaseCVar::EnableCallbacks();
	gl_lightmode = 5;
	EXPECT_EQ(*gl_lightmode, 1);
	gl_lightmode = -1;
	EXPECT_EQ(*gl_lightmode, 1) << "the range test is unsigned";
	gl_maplightmode = 7;
	EXPECT_EQ(*gl_maplightmode, -1);
	gl_maplightmode = -2;
	EXPECT_EQ(*gl_maplightmode, -1);

	FLevelLocals level;
	level_info_t info;
	struct Case
	{
		int mapMode;
		int mapSetting;
		int setting;
		int for3D;
		int forAutomap;
	};
	const Case cases[] = {
		{ -1, -1, 2, 16, 2 },
		{ -1, -1, 1, 8, 2 },
		{ -1, -1, 0, 2, 2 },
		{ -1, 3, 2, 3, 3 },
		{ 4, 3, 2, 4, 4 },
	};
	for (const Case& c : cases)
	{
		info.LightMode = int8_t(c.mapMode);
		level.info = &info;
		gl_maplightmode = c.mapSetting;
		gl_lightmode = c.setting;
		EXPECT_EQ(getRealLightmode(&level, true), c.for3D) << c.mapMode << " " << c.mapSetting << " " << c.setting;
		EXPECT_EQ(getRealLightmode(&level, false), c.forAutomap) << c.mapMode << " " << c.mapSetting;
	}
	level.info = nullptr;
	gl_maplightmode = -1;
	gl_lightmode = 1;
}

TEST(LevelRules, RenderSettingsReachTheLevelUnlessTheMapFixesThem)
{
	FBaseCVar::EnableCallbacks();
	FLevelLocals level;
	FLevelLocals* saved = ::Level;
	::Level = &level;
	gl_brightfog = true;
	EXPECT_TRUE(level.brightfog);
	level_info_t info;
	info.BrightFog = 0;
	level.info = &info;
	gl_brightfog = false;
	EXPECT_TRUE(level.brightfog) << "the map's own setting holds";
	info.BrightFog = -1;
	gl_brightfog = true;
	gl_brightfog = false;
	EXPECT_FALSE(level.brightfog);
	::Level = saved;
}

TEST(LevelRules, AirFrictionFollowsAirControl)
{
	FLevelLocals level;
	struct Case
	{
		double aircontrol;
		double airfriction;
	};
	const Case cases[] = {
		{ 0, 1.0 },
		{ 1 / 256., 1.0 },
		{ 0.5, 0.5 * -0.0941 + 1.0004 },
		{ 1.0, -0.0941 + 1.0004 },
	};
	for (const Case& c : cases)
	{
		level.aircontrol = c.aircontrol;
		level.airfriction = -5;
		level.AirControlChanged();
		EXPECT_DOUBLE_EQ(level.airfriction, c.airfriction) << c.aircontrol;
	}
	// Just above 1/256 the formula applies, which gives a little over 1.
	level.aircontrol = std::nextafter(1 / 256., 1.0);
	level.AirControlChanged();
	EXPECT_DOUBLE_EQ(level.airfriction, level.aircontrol * -0.0941 + 1.0004);
	EXPECT_GT(level.airfriction, 1.0);
}

TEST(LevelRules, CompatibilityTakesTheMapsBitsAndTheForcedOnes)
{
	FBaseCVar::EnableCallbacks();
	FLevelLocals level;
	FLevelLocals* saved = ::Level;
	::Level = &level;
	EXPECT_EQ(level.GetCompatibility(0x1234), 0x1234) << "no map information: the variable as it is";

	level_info_t info;
	info.CompatMask = 0x0F;
	info.compatflags = 0x05;
	info.CompatMask2 = 0x8;
	info.compatflags2 = 0x8;
	level.info = &info;
	level.forcedcompatflags = 0x100;
	EXPECT_EQ(level.GetCompatibility(0xFA), 0xF5);
	compatflags = 0xFA;
	EXPECT_EQ(level.i_compatflags, 0x1F5u) << "the variable's callback applies the map's bits";

	level.lines.Resize(2);
	level.lines[1].flags = ML_TWOSIDED;
	compatflags2 = 0;
	EXPECT_EQ(level.i_compatflags2, 0x8u);
	for (const line_t& line : level.lines)
	{
		EXPECT_TRUE(line.flags & ML_FIXEDSIDETEST);
	}
	EXPECT_TRUE(level.lines[1].flags & ML_TWOSIDED);
	level.SetCompatLineOnSide(false);
	for (const line_t& line : level.lines)
	{
		EXPECT_FALSE(line.flags & ML_FIXEDSIDETEST);
	}
	info.compatflags2 = 0;
	level.ApplyCompatibility2();
	level.SetCompatLineOnSide(true);
	EXPECT_FALSE(level.lines[0].flags & ML_FIXEDSIDETEST);

	level.info = nullptr;
	compatflags = 0;
	compatflags2 = 0;
	::Level = saved;
}

TEST(LevelRules, InfightingByMapFlagsThenTheSkill)
{
	FLevelLocals level;
	const unsigned savedSkills = SkillList.Size();
	ASSERT_EQ(savedSkills, 0u);
	infighting = 1;
	EXPECT_EQ(level.GetInfighting(), 1) << "without skills the server setting rules";
	infighting = 0;
	FSkillInfo skill;
	skill.Infighting = 0x4000;
	SkillList.Push(skill);
	EXPECT_EQ(level.GetInfighting(), -1);
	level.flags2 = LEVEL2_TOTALINFIGHTING;
	EXPECT_EQ(level.GetInfighting(), 1);
	level.flags2 = LEVEL2_NOINFIGHTING;
	SkillList[0].Infighting = 0x2000;
	EXPECT_EQ(level.GetInfighting(), -1);
	SkillList.Clear();
}

TEST(LevelRules, ScrollAccumulatorsStartZeroedAndClearEachTic)
{
	FLevelLocals level;
	level.sectors.Resize(3);
	level.AddScroller(-1);
	EXPECT_EQ(level.scrolls.Size(), 0u);
	level.AddScroller(1);
	ASSERT_EQ(level.scrolls.Size(), 3u);
	EXPECT_EQ(level.scrolls[2].X, 0);
	level.scrolls[1] = DVector2 { 2, 3 };
	level.AddScroller(2);
	EXPECT_EQ(level.scrolls[1].X, 2) << "a second scroller keeps what the first carried";
	level.Tick();
	EXPECT_EQ(level.scrolls[1].X, 0);
	EXPECT_EQ(level.scrolls[1].Y, 0);
}

TEST(LevelRules, ThePrimaryLevelIsThereFromTheStart)
{
	EXPECT_EQ(PrimaryLevel.LightningSound, FString("world/thunder"));
	EXPECT_EQ(PrimaryLevel.MusicVolume, 1.f);
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		EXPECT_EQ(PrimaryLevel.levelplayers[i], &players[i]);
	}
	EXPECT_EQ(PrimaryLevel.localEventManager.Level, &PrimaryLevel);
	EXPECT_EQ(PrimaryLevel.localEventManager.FirstEventHandler, nullptr);
}

namespace
{

// One seg along the whole of each line, in the line's order.
void AddSegPerLine(FLevelLocals& level)
{
	level.segs.Resize(level.lines.Size());
	for (unsigned i = 0; i < level.lines.Size(); i++)
	{
		seg_t& seg = level.segs[i];
		seg.linedef = &level.lines[i];
		seg.v1 = level.lines[i].v1;
		seg.v2 = level.lines[i].v2;
		seg.frontsector = level.lines[i].frontsector;
		seg.backsector = level.lines[i].backsector;
	}
}

} // namespace

TEST(LevelRules, PointsInsideTheMap)
{
	testsupport::LevelBuilder map;
	map.AddSector(0, 128);
	map.Box(0, 0, 256, 256, 0);
	map.Finish();
	FLevelLocals& level = map.level;
	AddSegPerLine(level);
	level.subsectors[0].firstline = &level.segs[0];
	level.subsectors[0].numlines = level.segs.Size();

	struct Case
	{
		double x, y, z;
		bool inside;
	};
	const Case cases[] = {
		{ 128, 128, 64, true },
		{ 128, 128, 0, true },
		{ 128, 128, 128, true },
		{ 128, 128, 128.5, false },
		{ 128, 128, -0.5, false },
		// On the wall itself, and behind it by less than the tolerance of the
		// wall test (1/65536 of the cross product with the 256-unit wall).
		{ 0, 128, 64, true },
		{ -1 / 33554432., 128, 64, true },
		{ -1 / 8192., 128, 64, false },
		{ -1, 128, 64, false },
		{ 300, 128, 64, false },
		{ 128, 257, 64, false },
		// Beyond the 16.16 range: the position wraps as fixed point did, and
		// the walls still put it outside.
		{ 40000, 128, 64, false },
		{ 1e6, 1e6, 64, false },
		{ -1e20, 128, 64, false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(IsPointInMap(&level, c.x, c.y, c.z), c.inside) << c.x << ", " << c.y << ", " << c.z;
	}
	FLevelLocals empty;
	EXPECT_FALSE(IsPointInMap(&empty, 0, 0, 0));
}

TEST(LevelRules, FarPointsAreOutsideTheMap)
{
	// Two boxes either side of a partition at x = 0. A point beyond the 16.16
	// range, whether converted to the least int or wrapped, could land in the
	// box on the far side of the partition, none of whose one-sided walls
	// face it, and count as inside.
	testsupport::LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(-256, 256, 0, 256, 0);
	map.AddLine(0, 0, -256, 0, 0);
	map.AddLine(-256, 0, -256, 256, 0);
	map.AddLine(0, 256, 0, 0, 0, 1);
	map.AddLine(0, 256, 256, 256, 1);
	map.AddLine(256, 256, 256, 0, 1);
	map.AddLine(256, 0, 0, 0, 1);
	map.SplitAtX(0, 0, 1);
	map.Finish();
	FLevelLocals& level = map.level;
	AddSegPerLine(level);
	level.subsectors[0].firstline = &level.segs[0];
	level.subsectors[0].numlines = 4;
	level.subsectors[1].firstline = &level.segs[4];
	level.subsectors[1].numlines = 3;

	struct Case
	{
		double x, y;
		bool inside;
	};
	const Case cases[] = {
		{ -128, 128, true },
		{ 128, 128, true },
		{ 40000, 128, false },
		{ 1e6, 128, false },
		{ -1e6, 128, false },
		{ 1e12, 128, false },
		{ 128, 1e6, false },
		{ -32768, 128, false },
		{ 32768, 128, false },
		{ std::nan(""), 128, false },
		{ 128, std::nan(""), false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(IsPointInMap(&level, c.x, c.y, 64), c.inside) << c.x << ", " << c.y;
	}
}

class LevelActorSelection : public testsupport::ActorFixture
{
protected:
	AActor* Tagged(int tid)
	{
		AActor* actor = Spawn();
		actor->Level = &level;
		actor->SetTID(tid);
		return actor;
	}

	FLevelLocals level;
};

TEST_F(LevelActorSelection, SelectActorFromTIDCountsActorsOfTheId)
{
	AActor* fallback = Spawn();
	EXPECT_EQ(level.SelectActorFromTID(0, 5, fallback), fallback);
	EXPECT_EQ(level.SelectActorFromTID(7, 0, fallback), nullptr);

	AActor* first = Tagged(7);
	AActor* second = Tagged(7);
	// Same chain (7 + 128), other id: never counted.
	Tagged(135);
	std::vector<AActor*> found;
	for (unsigned index = 0; index < 3; index++)
	{
		found.push_back(level.SelectActorFromTID(7, index, fallback));
	}
	EXPECT_NE(found[0], nullptr);
	EXPECT_NE(found[1], nullptr);
	EXPECT_NE(found[0], found[1]);
	EXPECT_TRUE((found[0] == first || found[0] == second) && (found[1] == first || found[1] == second));
	EXPECT_EQ(found[2], nullptr) << "index 2 with two actors of the id";
}

class AutosaverTest : public objectstest::RegistryTest
{
};

TEST_F(AutosaverTest, TheFirstTicWritesTheAutosaveRequestAndEndsTheThinker)
{
	maketic = 0;
	ticdup = 1;
	Net_NewMakeTic();
	const size_t before = TicCommandStream.Used();
	FLevelLocals level;
	DAutosaver* saver = CreateAutosaver(&level);
	EXPECT_EQ(saver->Level, &level);
	EXPECT_EQ(level.Thinkers.FirstThinker(StatnumDefault), saver);
	saver->Tick();
	ASSERT_EQ(TicCommandStream.Used(), before + 1);
	EXPECT_EQ(TicCommandStream.CurrentData()[before], NETCMD_CHECKAUTOSAVE);
	EXPECT_TRUE(saver->Flags & FlagDestroyed);
	GC::FullGC();
}

}

namespace
{

const NativeFunctionRecord* LevelNative(const char* name)
{
	for (const NativeFunctionRecord& record : NativeFunctionTable)
	{
		if (strcmp(record.ClassName, "FLevelLocals") == 0 && strcmp(record.FunctionName, name) == 0)
		{
			return &record;
		}
	}
	return nullptr;
}

std::string CallLevelString(const char* name, FLevelLocals* level)
{
	const NativeFunctionRecord* record = LevelNative(name);
	if (record == nullptr) return "(no native)";
	VMValue self(static_cast<void*>(level));
	FString result = "(not written)";
	VMReturn slot(&result);
	record->Entry(&self, 1, &slot, 1);
	return result.GetChars();
}

// The natives are looked up in the table InitImports fills; the type system
// it adds the "Font" type to lives only as long as the fixture's world.
class LevelNatives : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		InitImports();
	}
};

TEST_F(LevelNatives, ClusterAndEpisodeNames)
{
	FLevelLocals level;
	level.cluster = 77;
	cluster_info_t cluster;
	cluster.cluster = 77;
	cluster.ClusterName = "LEVELTEST_CLUSTER";
	ClusterInfos.Push(cluster);
	LocalStrings.InsertString(0, default_table, "LEVELTEST_CLUSTER", "The Hub");
	LocalStrings.InsertString(0, default_table, "LEVELTEST_EPISODE", "Knee Deep");
	EXPECT_EQ(CallLevelString("GetClusterName", &level), "LEVELTEST_CLUSTER");
	ClusterInfos.Last().flags = CLUSTER_LOOKUPCLUSTERNAME;
	EXPECT_EQ(CallLevelString("GetClusterName", &level), "The Hub");
	level.cluster = 78;
	EXPECT_EQ(CallLevelString("GetClusterName", &level), DefaultClusterInfo.ClusterName.GetChars())
		<< "an undefined cluster reads the shared default record";
	ClusterInfos.Pop();

	for (const auto& [name, map] : { std::pair { "$LEVELTEST_EPISODE", "LTMAP01" }, std::pair { "Plain", "LTMAP05" } })
	{
		FEpisodeEntry episode;
		episode.EpisodeName = name;
		episode.EpisodeMap = map;
		EpisodeList.Push(episode);
	}
	STAT_StartNewGame("ltmap01");
	EXPECT_EQ(CallLevelString("GetEpisodeName", &level), "Knee Deep");
	STAT_StartNewGame("LTMAP05");
	EXPECT_EQ(CallLevelString("GetEpisodeName", &level), "Plain");
	STAT_StartNewGame("LTMAP09");
	EXPECT_EQ(CallLevelString("GetEpisodeName", &level), "");
	EpisodeList.Pop();
	EpisodeList.Pop();

	// Called without a level, every native aborts the script.
	for (const char* name : { "GetClusterName", "GetEpisodeName", "WorldDone", "IsPointInLevel", "ChangeLevel" })
	{
		const NativeFunctionRecord* record = LevelNative(name);
		ASSERT_NE(record, nullptr) << name;
		VMValue none(static_cast<void*>(nullptr));
		EXPECT_THROW(record->Entry(&none, 1, nullptr, 0), CVMAbortException) << name;
	}
}

}
