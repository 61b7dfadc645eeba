// Scrollers: wall and plane offsets moved each tic, at a fixed rate or by
// a control sector's movement, carrying floors, the run-time setters and
// their specials, the savegame record, and the scrolling walls of
// freedoom's MAP01.
#include <gtest/gtest.h>

#include "level/interpolations.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "level/mapload/map_loader.h"
#include "level/game_serializer.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/movement/world_links.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/effects/scrollers.h"
#include "simulation/specials/movers/sector_effect.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class ScrollerTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// Three rooms in a row, room 1 tagged 1, each joining line carrying
	// line id 5 (two-sided, the earlier room in front).
	FLevelLocals* Rooms()
	{
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[1].tag = 1;
		level = kit->Build();
		if (level == nullptr) return nullptr;
		ChainNodes(*kit, 3, 128);
		for (line_t& line : level->lines)
		{
			if (line.backsector != nullptr) level->tagManager.AddLineID(line.Index(), 5);
		}
		return level;
	}

	std::vector<DScroller*> Scrollers()
	{
		std::vector<DScroller*> found;
		TThinkerIterator<DScroller> it(level, STAT_SCROLLER);
		for (DScroller* scroller; (scroller = it.Next()) != nullptr;) found.push_back(scroller);
		return found;
	}

	DScroller* Wall(side_t* side, double dx, double dy, sector_t* control = nullptr, int accel = 0,
		EScrollPos parts = scw_all)
	{
		return SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_side, dx, dy, control, nullptr, side,
			accel, parts, 15);
	}

	line_t* TwoSided()
	{
		for (line_t& line : level->lines)
		{
			if (line.backsector != nullptr) return &line;
		}
		return nullptr;
	}

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0)
	{
		return P_ExecuteSpecial(level, special, nullptr, nullptr, false, a0, a1, a2, a3, a4);
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
};

}

TEST_F(ScrollerTest, ControlSectorsDriveDisplacementAndAcceleration)
{
	ASSERT_NE(Rooms(), nullptr);
	side_t* side = TwoSided()->sidedef[0];
	sector_t* control = kit->Sector(2);
	DScroller* displacement = Wall(side, 1, 0, control, 0);
	ASSERT_NE(displacement, nullptr);
	kit->RunTics(3);
	EXPECT_EQ(side->textures[side_t::top].xOffset, 0) << "a still control scrolls nothing";

	// The control's floor rises 4 in one tic: the wall moves 4 once.
	control->floorplane.D -= 4;
	kit->RunTics(3);
	EXPECT_EQ(side->textures[side_t::top].xOffset, 4);
	displacement->Destroy();

	DScroller* accelerating = Wall(side, 1, 0, control, 1);
	ASSERT_NE(accelerating, nullptr);
	control->floorplane.D -= 2;
	kit->RunTics(1);
	EXPECT_EQ(side->textures[side_t::top].xOffset, 6);
	kit->RunTics(2);
	EXPECT_EQ(side->textures[side_t::top].xOffset, 10) << "it keeps the speed it gathered";
	EXPECT_EQ(side->textures[side_t::mid].xOffset, 10);
	EXPECT_NE(side->Flags & 0x2, 0) << "a scrolling wall takes no impact decals";
}

TEST_F(ScrollerTest, PlanesScrollInTheirRotatedFrameAndSolidMiddlesStay)
{
	ASSERT_NE(Rooms(), nullptr);
	sector_t* room = kit->Sector(1);
	room->planes[sector_t::floor].xform.Angle = 60;
	room->planes[sector_t::floor].xform.baseAngle = 30;
	ASSERT_NE(SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_floor, 2., 0., nullptr, room, nullptr, 0,
				  scw_all, 15),
		nullptr);
	ASSERT_NE(SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_ceiling, 2., 1., nullptr, room, nullptr,
				  0, scw_all, 15),
		nullptr);
	kit->RunTics(1);
	EXPECT_NEAR(room->planes[sector_t::floor].xform.xOffs, 0, 1e-6);
	EXPECT_NEAR(room->planes[sector_t::floor].xform.yOffs, -2, 1e-6);
	EXPECT_EQ(room->planes[sector_t::ceiling].xform.xOffs, 2) << "an unrotated plane takes the speed as it is";
	EXPECT_EQ(room->planes[sector_t::ceiling].xform.yOffs, 1);
	EXPECT_NE(room->interpolations[sector_t::FloorScroll], nullptr);

	// A two-sided line with a solid middle texture: top and bottom scroll,
	// the middle moves only with its planes.
	line_t* line = TwoSided();
	line->flags |= ML_3DMIDTEX;
	side_t* side = line->sidedef[0];
	DScroller* wall = Wall(side, 3, 0);
	EXPECT_EQ(wall->interpolations[1], nullptr);
	kit->RunTics(1);
	EXPECT_EQ(side->textures[side_t::top].xOffset, 3);
	EXPECT_EQ(side->textures[side_t::mid].xOffset, 0);
	EXPECT_EQ(side->textures[side_t::bottom].xOffset, 3);
	wall->Destroy();
	ASSERT_NE(side->textures[side_t::top].interpolation, nullptr);
	EXPECT_EQ(side->textures[side_t::top].interpolation->refcount, 0) << "the last scroller of a part lets it go";
}

TEST_F(ScrollerTest, CarryingFloorsFillTheCarryTableAndMarkWhatTheyMove)
{
	ASSERT_NE(Rooms(), nullptr);
	sector_t* room = kit->Sector(1);
	PClassActor* crate = Derive("ScrollCrate");
	PClassActor* imp = Derive("ScrollMonster");
	Defaults(imp)->flags3 |= MF3_ISMONSTER;
	AActor* thing = kit->Place(crate, 1, 180, 64);
	AActor* monster = kit->Place(imp, 1, 200, 64);
	ASSERT_NE(thing, nullptr);
	ASSERT_NE(monster, nullptr);
	// Only other things, not monsters.
	DScroller* carry = SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_carry, 0.5, -1., nullptr, room,
		nullptr, 0, scw_all, 2);
	ASSERT_NE(carry, nullptr);
	ASSERT_EQ(level->scrolls.Size(), level->sectors.Size());
	thing->flags8 &= ~MF8_INSCROLLSEC;
	monster->flags8 &= ~MF8_INSCROLLSEC;
	level->Tick();
	carry->Tick();
	carry->Tick();
	EXPECT_EQ(level->scrolls[1].X, 1);
	EXPECT_EQ(level->scrolls[1].Y, -2);
	EXPECT_EQ(level->scrolls[0].X, 0);
	EXPECT_NE(thing->flags8 & MF8_INSCROLLSEC, 0u);
	EXPECT_EQ(monster->flags8 & MF8_INSCROLLSEC, 0u);
	level->Tick();
	EXPECT_EQ(level->scrolls[1].X, 0) << "the table starts every tic at zero";
}

TEST_F(ScrollerTest, SettersChangeWhatExistsAndMakeWhatIsMissing)
{
	ASSERT_NE(Rooms(), nullptr);
	SetScroller(level, 1, EScroll::sc_floor, 0, 0);
	EXPECT_TRUE(Scrollers().empty()) << "a zero rate makes nothing";
	SetScroller(level, 1, EScroll::sc_floor, 2, 3);
	ASSERT_EQ(Scrollers().size(), 1u);
	DScroller* floor = Scrollers()[0];
	EXPECT_EQ(floor->GetSector(), kit->Sector(1));
	level->tagManager.AddSectorTag(2, 1);
	level->tagManager.HashTags();
	SetScroller(level, 1, EScroll::sc_floor, 5, 0);
	ASSERT_EQ(Scrollers().size(), 1u) << "an existing match is changed, nothing made";
	EXPECT_EQ(floor->dx, 5);
	SetScroller(level, 1, EScroll::sc_floor, 0, 0);
	EXPECT_EQ(floor->dx, 0) << "and stopped, not removed";
	floor->Destroy();

	// Walls: line id 5 picks the joining lines' front sides.
	side_t* side = TwoSided()->sidedef[0];
	DScroller* allParts = Wall(side, 1, 0);
	SetWallScroller(level, 5, 0, 2, 0, EScrollPos(3));
	EXPECT_EQ(allParts->dx, 1) << "a scroller of other parts is left alone";
	int parts3 = 0;
	for (DScroller* scroller : Scrollers()) parts3 += scroller->GetScrollParts() == 3;
	EXPECT_EQ(parts3, 2) << "one for each line with the id";
	SetWallScroller(level, 5, 0, 0, 0, EScrollPos(3));
	ASSERT_EQ(Scrollers().size(), 1u) << "a zero rate removes exactly those";
	EXPECT_EQ(Scrollers()[0], allParts);
	SetWallScroller(level, 5, 0, 0, 0, EScrollPos(0));
	EXPECT_EQ(Scrollers().size(), 1u);
}

TEST_F(ScrollerTest, SpecialsSetTheScrollers)
{
	ASSERT_NE(Rooms(), nullptr);
	// Scroll_Floor type 1: the texture stops, things are carried.
	SetScroller(level, 1, EScroll::sc_floor, 2, 0);
	EXPECT_EQ(Run(223, 1, 64, 32, 1), 1);
	int floors = 0, carriers = 0;
	for (DScroller* scroller : Scrollers())
	{
		if (scroller->IsType(EScroll::sc_floor))
		{
			floors++;
			EXPECT_EQ(scroller->dx, 0);
		}
		if (scroller->IsType(EScroll::sc_carry))
		{
			carriers++;
			EXPECT_EQ(scroller->dx, 2);
			EXPECT_EQ(scroller->dy, 1);
		}
	}
	EXPECT_EQ(floors, 1);
	EXPECT_EQ(carriers, 1);
	EXPECT_EQ(Run(224, 1, 32, 64), 1);
	EXPECT_EQ(Run(52, 0, 65536), 0) << "line id 0";
	EXPECT_EQ(Run(52, 5, 65536, 32768, 0, 2), 1);
	EXPECT_EQ(Run(221, 5, 10, 2, 0, 64), 1);
	int walls = 0;
	for (DScroller* scroller : Scrollers())
	{
		if (!scroller->IsType(EScroll::sc_side)) continue;
		walls++;
		if (scroller->GetScrollParts() == scw_mid)
		{
			EXPECT_EQ(scroller->dx, 1);
			EXPECT_EQ(scroller->dy, 0.5);
		}
		else
		{
			EXPECT_EQ(scroller->dx, 8 / 64.);
			EXPECT_EQ(scroller->dy, 1);
		}
	}
	EXPECT_EQ(walls, 4);
	const size_t before = Scrollers().size();
	EXPECT_EQ(Run(221, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX), 1) << "no overflow, no line";
	EXPECT_EQ(Scrollers().size(), before);
}

TEST_F(ScrollerTest, ModelLinesAndSavegames)
{
	ASSERT_NE(Rooms(), nullptr);
	// Along a line of no length there is no frame: the speeds are 0.
	line_t* line = TwoSided();
	const DVector2 delta = line->delta;
	line->delta = DVector2(0, 0);
	DScroller* still = SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, 1., 1., line, nullptr, 0, scw_all);
	EXPECT_EQ(still->dx, 0);
	EXPECT_EQ(still->dy, 0);
	// Along a vertical line of length 128, x runs along it.
	line->delta = DVector2(0, 128);
	DScroller* along = SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, 2., 0., line, nullptr, 0, scw_all);
	EXPECT_NEAR(along->dx, 0, 1e-9);
	EXPECT_NEAR(along->dy, -2, 1e-6);
	line->delta = delta;

	DScroller* carry = SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_carry, 1., 2., kit->Sector(2),
		kit->Sector(1), nullptr, 1, scw_all, 4);
	FDoomSerializer writer(level);
	writer.OpenWriter();
	carry->Serialize(writer);
	std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "type", "dx", "dy", "sector", "control", "lastheight", "accel", "affect", "parts" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found;
	}
	// An older savegame without the carried kinds carries them all.
	const size_t affect = json.find("\"affect\":4,");
	ASSERT_NE(affect, std::string::npos) << json;
	json.erase(affect, std::string("\"affect\":4,").size());
	auto* copy = Create<DScroller>();
	copy->Level = level;
	level->Thinkers.Link(copy, STAT_SCROLLER);
	FDoomSerializer reader(level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	copy->Serialize(reader);
	EXPECT_EQ(copy->affect, 15);
	EXPECT_EQ(copy->type, EScroll::sc_carry);
	EXPECT_EQ(copy->GetSector(), kit->Sector(1));
	EXPECT_EQ(copy->control, kit->Sector(2));
	EXPECT_EQ(copy->accel, 1);
}

TEST_F(ScrollerTest, FreedoomMap01WallsScroll)
{
	kit = std::make_unique<LevelKit>();
	level = kit->LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	MapLoader loader(level);
	loader.SpawnScrollers();
	const std::vector<DScroller*> walls = Scrollers();
	ASSERT_EQ(walls.size(), 3u) << "MAP01's three scrolling walls";
	std::vector<double> before;
	for (DScroller* wall : walls)
	{
		ASSERT_NE(wall->GetWall(), nullptr);
		EXPECT_EQ(wall->dx, 1) << "a unit a tic to the left";
		before.push_back(wall->GetWall()->textures[side_t::mid].xOffset);
	}
	kit->RunTics(35);
	for (size_t i = 0; i < walls.size(); i++)
	{
		EXPECT_EQ(walls[i]->GetWall()->textures[side_t::mid].xOffset, before[i] + 35);
	}
}
