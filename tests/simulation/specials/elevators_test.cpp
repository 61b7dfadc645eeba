// Elevators, waggles and floor transfers: both planes moved together and
// held by what blocks them, waves that grow, hold and fade back to the exact
// start, and textures and specials taken from a line or a neighbour.
#include <gtest/gtest.h>

#include "level/game_serializer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include <string>

#include "level/interpolations.h"
#include "objects/serializer.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/ceilings.h"
#include "simulation/specials/movers/elevators.h"
#include "simulation/specials/movers/pillars.h"
#include "simulation/specials/movers/waggles.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

struct RoomHeights
{
	int16_t floor, ceiling;
};

class ElevatorTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// Rooms in a row with the given planes, each joining line with the
	// earlier room in front; room 1 carries tag 1.
	FLevelLocals* Rooms(std::initializer_list<RoomHeights> heights)
	{
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(int(heights.size()), 128, 0, {}, true);
		int index = 0;
		for (const RoomHeights& room : heights)
		{
			kit->map.sectors[size_t(index)].floor = room.floor;
			kit->map.sectors[size_t(index)].ceiling = room.ceiling;
			index++;
		}
		kit->map.sectors[1].tag = 1;
		level = kit->Build();
		if (level != nullptr) ChainNodes(*kit, int(heights.size()), 128);
		return level;
	}

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, line_t* line = nullptr)
	{
		return P_ExecuteSpecial(level, special, line, nullptr, false, a0, a1, a2, a3, a4);
	}

	// The line joining two rooms.
	line_t* Joining(int front, int back)
	{
		for (line_t& line : level->lines)
		{
			if (line.frontsector == kit->Sector(front) && line.backsector == kit->Sector(back)) return &line;
		}
		return nullptr;
	}

	double FloorOf(int room) { return kit->Sector(room)->floorplane.ZatPoint(192., 64.); }
	double CeilingOf(int room) { return kit->Sector(room)->ceilingplane.ZatPoint(192., 64.); }

	// A solid thing of the height at the point, in whatever rooms it
	// touches, that the tics leave alone.
	AActor* Block(int room, double x, double height)
	{
		PClassActor*& cls = blockClasses[height];
		if (cls == nullptr)
		{
			cls = Derive(("ElevatorBlock" + std::to_string(int(height))).c_str());
			AActor* defaults = Defaults(cls);
			defaults->flags |= MF_SOLID | MF_SHOOTABLE;
			defaults->radius = 16;
			defaults->Height = height;
			defaults->health = 100000;
		}
		AActor* thing = kit->Place(cls, room, x, 64);
		// It has no states to run: in a list the tics pass by, it stays.
		if (thing != nullptr) thing->ChangeStatNum(1);
		return thing;
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	std::map<double, PClassActor*> blockClasses;
};

}

TEST_F(ElevatorTest, ElevatorsMoveBothPlanesToTheirTargets)
{
	const struct
	{
		const char* what;
		int special;
		int args[3];
		bool withLine;
		double floor, ceiling;
	} cases[] = {
		{ "raise to the next floor", 245, { 1, 16 }, false, 48, 176 },
		{ "lower to the next floor", 247, { 1, 16 }, false, 0, 128 },
		{ "move to the line's front floor", 246, { 1, 16 }, true, 0, 128 },
		{ "both planes up by 16", 96, { 1, 8, 16 }, false, 32, 160 },
		{ "both planes down by 16", 95, { 1, 8, 16 }, false, 0, 128 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		// Room 1 is 128 high, between a lower and a higher room.
		ASSERT_NE(Rooms({ { 0, 128 }, { 16, 144 }, { 48, 200 } }), nullptr);
		line_t* line = c.withLine ? Joining(0, 1) : nullptr;
		EXPECT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], 0, 0, line), 1);
		auto* elevator = dynamic_cast<DElevator*>(kit->Sector(1)->floordata);
		ASSERT_NE(elevator, nullptr);
		EXPECT_EQ(kit->Sector(1)->ceilingdata, elevator);
		EXPECT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], 0, 0, line), 0) << "both planes are busy";
		kit->RunTics(40);
		EXPECT_EQ(FloorOf(1), c.floor);
		EXPECT_EQ(CeilingOf(1), c.ceiling);
		EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
		EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr);
	}
	ASSERT_NE(Rooms({ { 0, 128 }, { 16, 144 }, { 48, 200 } }), nullptr);
	EXPECT_EQ(Run(246, 1, 16), 0) << "moving to a line's floor needs the line";
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::UpByValue, nullptr, 1, 1, 0, 8, -1, 0, 0, DCeiling::DoomCrush));
	EXPECT_EQ(Run(245, 1, 16), 0) << "a ceiling mover holds the sector";
}

TEST_F(ElevatorTest, ABlockedFloorTakesTheCeilingBack)
{
	// Room 1 beside a low room 2: a thing straddling their line fits under
	// room 2's ceiling only while room 1's floor stays down.
	ASSERT_NE(Rooms({ { 0, 128 }, { 0, 128 }, { 0, 100 } }), nullptr);
	AActor* block = Block(1, 248, 100);
	ASSERT_NE(block, nullptr);
	ASSERT_EQ(Run(96, 1, 8, 16), 1);
	for (int tic = 0; tic < 3; tic++)
	{
		kit->RunTics(1);
		EXPECT_EQ(FloorOf(1), 0) << "the floor does not rise into the thing";
		EXPECT_EQ(CeilingOf(1), 128) << "the ceiling went back by its step";
		EXPECT_NE(kit->Sector(1)->floordata, nullptr) << "the elevator waits";
	}
	block->Destroy();
	kit->RunTics(20);
	EXPECT_EQ(FloorOf(1), 16);
	EXPECT_EQ(CeilingOf(1), 144);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
}

TEST_F(ElevatorTest, WaggleGrowsHoldsAndFadesToItsStart)
{
	ASSERT_NE(Rooms({ { 0, 128 }, { 0, 128 } }), nullptr);
	sector_t* room = kit->Sector(1);
	const double start = room->floorplane.D;
	// Amplitude 255, a second at full height.
	ASSERT_EQ(Run(138, 1, 255, 32, 0, 1), 1);
	auto* waggle = dynamic_cast<DFloorWaggle*>(room->floordata);
	ASSERT_NE(waggle, nullptr);
	EXPECT_EQ(waggle->m_ScaleDelta, (255 / 64.) / 140);
	EXPECT_EQ(waggle->m_Ticker, 35);
	EXPECT_EQ(Run(138, 1, 255, 32, 0, 1), 0) << "the floor is busy";
	double highest = 0;
	int tics = 0;
	while (room->floordata != nullptr && tics < 1000)
	{
		kit->RunTics(1);
		tics++;
		highest = std::max(highest, std::fabs(room->floorplane.D - start));
	}
	EXPECT_EQ(room->floordata, nullptr) << "it ended";
	// 140 tics growing, 35 holding, 140 fading, give or take the rounding
	// of the amplitude steps.
	EXPECT_NEAR(tics, 140 + 35 + 140, 2);
	EXPECT_GT(highest, 31) << "full amplitude is 8 * 255 / 64";
	EXPECT_LE(highest, 8 * 255 / 64.);
	EXPECT_EQ(room->floorplane.D, start) << "exactly where it started";
	EXPECT_EQ(room->GetPlaneTexZ(sector_t::floor), 0);

	// Height 0 holds on its first tic; a ceiling waggle takes the ceiling.
	ASSERT_EQ(Run(38, 1, 0, 32, 0, 0), 1);
	auto* still = dynamic_cast<DCeilingWaggle*>(room->ceilingdata);
	ASSERT_NE(still, nullptr);
	EXPECT_EQ(room->floordata, nullptr);
	kit->RunTics(1);
	EXPECT_EQ(still->m_State, DWaggleBase::WGLSTATE_STABLE);
	EXPECT_EQ(still->m_Ticker, -1) << "time 0 holds for good";
	kit->RunTics(100);
	EXPECT_EQ(room->ceilingdata, still);
	EXPECT_EQ(room->ceilingplane.D, 128);
}

TEST_F(ElevatorTest, WaggleIgnoresWhatBlocksItAndBadHeightsStayFinite)
{
	ASSERT_NE(Rooms({ { 0, 128 }, { 0, 128 } }), nullptr);
	sector_t* room = kit->Sector(1);
	// A thing nearly as high as the room: every rise of the floor crushes.
	ASSERT_NE(Block(1, 192, 127), nullptr);
	ASSERT_EQ(Run(138, 1, 255, 64, 16, 0), 1);
	double highest = -1000;
	for (int tic = 0; tic < 80; tic++)
	{
		kit->RunTics(1);
		highest = std::max(highest, -room->floorplane.D);
	}
	EXPECT_GT(highest, 8) << "the wave was not undone";

	// Heights of -85 and below would make the growth take no tics.
	for (const int height : { -85, -87, -200 })
	{
		SCOPED_TRACE(height);
		ASSERT_NE(Rooms({ { 0, 128 }, { 0, 128 } }), nullptr);
		room = kit->Sector(1);
		ASSERT_EQ(Run(138, 1, height, 32, 0, 1), 1);
		auto* waggle = dynamic_cast<DFloorWaggle*>(room->floordata);
		ASSERT_NE(waggle, nullptr);
		EXPECT_TRUE(std::isfinite(waggle->m_ScaleDelta));
		for (int tic = 0; tic < 300 && room->floordata != nullptr; tic++)
		{
			kit->RunTics(1);
			ASSERT_TRUE(std::isfinite(room->floorplane.D));
			ASSERT_LE(std::fabs(room->floorplane.D), 8 * std::fabs(height / 64.) + 1e-9);
		}
		EXPECT_EQ(room->floordata, nullptr);
		EXPECT_EQ(room->floorplane.D, 0);
	}
}

TEST_F(ElevatorTest, FloorTransfersFromTheLineOrTheNeighbourAtTheSameHeight)
{
	// Model: room 1's centre floor is 32; room 0 is at 0, room 2 at 32.
	ASSERT_NE(Rooms({ { 0, 128 }, { 32, 128 }, { 32, 128 } }), nullptr);
	kit->Sector(2)->SetTexture(sector_t::floor, FTextureID(7));
	kit->Sector(2)->special = 9;
	kit->Sector(0)->SetTexture(sector_t::floor, FTextureID(5));
	EXPECT_EQ(Run(236, 1), 1);
	EXPECT_EQ(kit->Sector(1)->GetTexture(sector_t::floor), FTextureID(7));
	EXPECT_EQ(kit->Sector(1)->special, 9);

	// Without a neighbour at that height nothing changes, but the tag found
	// its sector.
	ASSERT_NE(Rooms({ { 0, 128 }, { 32, 128 }, { 48, 128 } }), nullptr);
	const FTextureID before = kit->Sector(1)->GetTexture(sector_t::floor);
	kit->Sector(2)->SetTexture(sector_t::floor, FTextureID(7));
	EXPECT_EQ(Run(236, 1), 1);
	EXPECT_EQ(kit->Sector(1)->GetTexture(sector_t::floor), before);
	EXPECT_EQ(Run(236, 99), 0) << "no sector has the tag";

	// From the line, tag 0: every untagged sector, the tagged one left.
	ASSERT_NE(Rooms({ { 0, 128 }, { 32, 128 }, { 48, 128 } }), nullptr);
	line_t* line = Joining(0, 1);
	ASSERT_NE(line, nullptr);
	kit->Sector(0)->SetTexture(sector_t::floor, FTextureID(5));
	kit->Sector(0)->special = 4;
	const FTextureID tagged = kit->Sector(1)->GetTexture(sector_t::floor);
	EXPECT_EQ(Run(235, 0, 0, 0, 0, 0, line), 1);
	EXPECT_EQ(kit->Sector(2)->GetTexture(sector_t::floor), FTextureID(5));
	EXPECT_EQ(kit->Sector(2)->special, 4);
	EXPECT_EQ(kit->Sector(1)->GetTexture(sector_t::floor), tagged);
	EXPECT_EQ(Run(235, 1), 1) << "without a line nothing changes";
	EXPECT_EQ(kit->Sector(1)->GetTexture(sector_t::floor), tagged);
}

TEST_F(ElevatorTest, SavedMoversReadBackAsTheyWereWritten)
{
	// The plane interpolations are the renderer's records, not savegame
	// objects: their keys stay empty and reading takes them anew.
	const char* const mover[] = { "sector" };
	const struct
	{
		const char* what;
		int special;
		int args[5];
		std::vector<const char*> keys;
		DThinker* (*make)();
	} cases[] = {
		{ "elevator", 245, { 1, 16 },
			{ "type", "direction", "floordestdist", "ceilingdestdist", "speed" },
			[]() -> DThinker* { return Create<DElevator>(); } },
		{ "pillar", 29, { 1, 8, 0 },
			{ "type", "floorspeed", "ceilingspeed", "floortarget", "ceilingtarget", "crush", "hexencrush" },
			[]() -> DThinker* { return Create<DPillar>(); } },
		{ "waggle", 138, { 1, 64, 32, 0, 1 },
			{ "originaldist", "accumulator", "accdelta", "targetscale", "scale", "scaledelta", "ticker", "state" },
			[]() -> DThinker* { return Create<DFloorWaggle>(); } },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_NE(Rooms({ { 0, 128 }, { 16, 144 }, { 48, 200 } }), nullptr);
		ASSERT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]), 1);
		kit->RunTics(2);
		sector_t* room = kit->Sector(1);
		DThinker* original = room->floordata;
		ASSERT_NE(original, nullptr);
		DInterpolation* floorMove = room->interpolations[sector_t::FloorMove];
		ASSERT_NE(floorMove, nullptr);
		const int references = floorMove->refcount;

		FDoomSerializer writer(level);
		writer.OpenWriter();
		original->Serialize(writer);
		const std::string json = writer.GetOutput();
		size_t at = 0;
		std::vector<const char*> keys(std::begin(mover), std::end(mover));
		keys.insert(keys.end(), c.keys.begin(), c.keys.end());
		for (const char* key : keys)
		{
			const size_t found = json.find(std::string("\"") + key + "\"", at);
			ASSERT_NE(found, std::string::npos) << key << " " << json;
			at = found;
		}

		DThinker* copy = c.make();
		copy->Level = level;
		level->Thinkers.Link(copy, STAT_SECTOREFFECT);
		FDoomSerializer reader(level);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		reader.ReadObjects(false);
		copy->Serialize(reader);
		// The level's own reader gives its thinkers their level.
		copy->Level = level;
		FDoomSerializer again(level);
		again.OpenWriter();
		copy->Serialize(again);
		EXPECT_EQ(again.GetOutput(), json);
		// The copy holds the interpolation read with it; the running one is
		// untouched.
		EXPECT_EQ(room->interpolations[sector_t::FloorMove], floorMove);
		EXPECT_EQ(floorMove->refcount, references);
		copy->Destroy();
		EXPECT_EQ(floorMove->refcount, references);
		EXPECT_EQ(room->floordata, original) << "a copy does not free a slot it does not hold";
	}
}
