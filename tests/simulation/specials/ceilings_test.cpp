// Ceilings: targets, crushers with their stasis, crush modes and turns,
// silence, the change kinds, stopping, the savegame record, the ceiling
// specials' conversions and a crusher of freedoom's MAP13.
#include <gtest/gtest.h>

#include "level/game_serializer.h"

#include <string>

#include "level/gamedefs/game_info.h"
#include "objects/serializer.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/ceilings.h"
#include "simulation/specials/movers/doors.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class CeilingTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		gameinfo.gametype = savedGame;
		kit.reset();
		ActorWorld::TearDown();
	}

	// Three rooms: 0 (ceiling 160), 1 (floor 0, ceiling 128, tag 1, the
	// mover's), 2 (floor 16, ceiling 200).
	FLevelLocals* Rooms()
	{
		// The old kit goes first: its end unhooks the recorder.
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[0].ceiling = 160;
		kit->map.sectors[1].tag = 1;
		kit->map.sectors[2].floor = 16;
		kit->map.sectors[2].ceiling = 200;
		level = kit->Build();
		return level;
	}

	sector_t* Room() { return kit->Sector(1); }
	DCeiling* Mover() { return dynamic_cast<DCeiling*>(Room()->ceilingdata); }
	double Height() { return Room()->ceilingplane.ZatPoint(192., 64.); }

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, line_t* line = nullptr)
	{
		return P_ExecuteSpecial(level, special, line, nullptr, false, a0, a1, a2, a3, a4);
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	int savedGame = gameinfo.gametype;
};

}

TEST_F(CeilingTest, TargetsFromNeighboursAndValues)
{
	const struct
	{
		const char* what;
		DCeiling::ECeiling type;
		double height;
		double target;
		int direction;
	} cases[] = {
		{ "down by value", DCeiling::DownByValue, 24, 104, -1 },
		{ "up by value", DCeiling::UpByValue, 24, 152, 1 },
		{ "to value below", DCeiling::ToValue, 40, 40, -1 },
		{ "to value at the ceiling counts as up", DCeiling::ToValue, 128, 128, 1 },
		{ "down to highest neighbour floor", DCeiling::DownToHighestNeighbourFloor, 8, 24, -1 },
		{ "up to next ceiling", DCeiling::UpToNextCeiling, 0, 160, 1 },
		{ "down to floor with a gap", DCeiling::DownToFloor, 8, 8, -1 },
		{ "up to highest neighbour ceiling", DCeiling::UpToHighestNeighbourCeiling, 0, 200, 1 },
		{ "up to highest neighbour floor", DCeiling::UpToHighestNeighbourFloor, 0, 16, 1 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		Rooms();
		ASSERT_TRUE(EV_DoCeiling(level, c.type, nullptr, 1, 1, 1, c.height, -1, 0, 0, DCeiling::DoomCrush));
		DCeiling* ceiling = Mover();
		ASSERT_NE(ceiling, nullptr);
		EXPECT_EQ(ceiling->m_Direction, c.direction);
		const double destination = c.direction < 0 ? ceiling->m_BottomHeight : ceiling->m_TopHeight;
		EXPECT_DOUBLE_EQ(destination, c.target) << "a ceiling's plane distance is its height";
		EXPECT_EQ(ceiling->m_Tag, 1);
	}
	Rooms();
	EXPECT_FALSE(EV_DoCeiling(level, DCeiling::DownByValue, nullptr, 77, 1, 1, 8, -1, 0, 0, DCeiling::DoomCrush))
		<< "a tag no sector carries";
	EXPECT_FALSE(EV_DoCeiling(level, DCeiling::DownByValue, kit->Line(0), 0, 1, 1, 8, -1, 0, 0, DCeiling::DoomCrush))
		<< "a manual start on a line without a back sector";
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::NoTarget, nullptr, 1, 1, 1, 0, -1, 0, 0, DCeiling::DoomCrush));
	kit->RunTics(100);
	ASSERT_NE(Mover(), nullptr) << "kind 8 never ends";
	EXPECT_EQ(Height(), 128);
	EXPECT_FALSE(EV_DoCeiling(level, DCeiling::DownByValue, nullptr, 1, 1, 1, 8, -1, 0, 0, DCeiling::DoomCrush))
		<< "busy";
}

TEST_F(CeilingTest, CrushersTurnRestAndRestart)
{
	Rooms();
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::CrushAndRaise, nullptr, 1, 2, 1, 8, 10, 0, 0, DCeiling::DoomCrush));
	DCeiling* crusher = Mover();
	EXPECT_EQ(crusher->m_TopHeight, 128);
	EXPECT_EQ(crusher->m_BottomHeight, 8);
	kit->RunTics(60);
	EXPECT_EQ(Height(), 8);
	EXPECT_EQ(crusher->m_Direction, 1);
	EXPECT_EQ(crusher->m_Speed, 1) << "the second speed going up";
	kit->RunTics(120);
	EXPECT_EQ(Height(), 128);
	EXPECT_EQ(crusher->m_Direction, -1);
	EXPECT_EQ(crusher->m_Speed, 2);

	// Stasis keeps the direction; starting kind 6 again restarts the old
	// crusher, and the new one finds the plane busy.
	kit->RunTics(5);
	KitCalls.Clear();
	EXPECT_TRUE(EV_CeilingCrushStop(level, 1, false));
	EXPECT_EQ(crusher->m_Direction, 0);
	EXPECT_EQ(crusher->m_OldDirection, -1);
	const double resting = Height();
	kit->RunTics(10);
	EXPECT_EQ(Height(), resting);
	EXPECT_FALSE(EV_DoCeiling(level, DCeiling::CrushAndRaise, nullptr, 1, 2, 1, 8, 10, 0, 0, DCeiling::DoomCrush));
	EXPECT_EQ(Mover(), crusher);
	EXPECT_EQ(crusher->m_Direction, -1);
	const auto sequences = KitCalls.Named("sequence");
	ASSERT_FALSE(sequences.empty());
	EXPECT_EQ(sequences.back().args, (std::vector<std::string>{ "start", "1", "2", "CeilingNormal", "0" }));
	EXPECT_TRUE(EV_CeilingCrushStop(level, 1, true));
	EXPECT_EQ(Room()->ceilingdata, nullptr) << "removed";
	EXPECT_FALSE(EV_CeilingCrushStop(level, 1, true)) << "nothing left to stop";
}

TEST_F(CeilingTest, SlowCrushAndSilence)
{
	Rooms();
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::CrushAndRaise, nullptr, 1, 1, 1, 8, 10, 0, 0, DCeiling::SlowCrush));
	DCeiling* crusher = Mover();
	kit->RunTics(10);
	EXPECT_EQ(crusher->m_Speed, 1) << "nothing caught yet";
	// A solid thing just below the ceiling is caught by the next step.
	PClassActor* jamClass = Derive("CeilingJam");
	Defaults(jamClass)->flags |= MF_SOLID | MF_SHOOTABLE;
	Defaults(jamClass)->radius = 16;
	Defaults(jamClass)->Height = 117.5;
	Defaults(jamClass)->health = 1000;
	ChainNodes(*kit, 3, 128);
	AActor* jam = kit->Place(jamClass, 1, 192, 64);
	ASSERT_NE(jam, nullptr);
	kit->RunTics(1);
	EXPECT_EQ(crusher->m_Speed, 0.125) << "the first blocked step";
	jam->Destroy();
	kit->RunTics(20);
	EXPECT_EQ(crusher->m_Speed, 0.125) << "until it turns";
	EXPECT_EQ(crusher->m_Direction, -1);

	// An instant ceiling with the value 4 in silent plays "Silence".
	Rooms();
	KitCalls.Clear();
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::DownByValue, nullptr, 1, 64, 64, 32, -1, 4, 0, DCeiling::DoomCrush));
	auto sequences = KitCalls.Named("sequence");
	ASSERT_EQ(sequences.size(), 1u);
	EXPECT_EQ(sequences[0].args[3], "Silence");
	Rooms();
	KitCalls.Clear();
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::DownByValue, nullptr, 1, 1, 1, 32, -1, 4, 0, DCeiling::DoomCrush));
	sequences = KitCalls.Named("sequence");
	ASSERT_EQ(sequences.size(), 1u);
	EXPECT_EQ(sequences[0].args[3], "CeilingNormal") << "not instant: the value 4 does nothing";
}

TEST_F(CeilingTest, StopsAndManualCeilings)
{
	Rooms();
	ASSERT_TRUE(EV_DoDoor(level, DDoor::doorRaise, nullptr, nullptr, 1, 2, 150, 0, 0));
	ASSERT_NE(Room()->ceilingdata, nullptr);
	EXPECT_TRUE(EV_StopCeiling(level, 1, nullptr));
	EXPECT_EQ(Room()->ceilingdata, nullptr) << "a door holding the ceiling goes too";

	// A manual ceiling is tagged with its sector's number | 0x1000000.
	line_t* joint = nullptr;
	for (line_t& line : level->lines)
	{
		if (line.backsector == Room()) joint = &line;
	}
	ASSERT_NE(joint, nullptr);
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::CrushAndRaise, joint, 0, 1, 1, 8, 10, 0, 0, DCeiling::DoomCrush));
	EXPECT_EQ(Mover()->m_Tag, 1 | 0x1000000);
	EXPECT_TRUE(EV_CeilingCrushStop(level, 1 | 0x1000000, false));
	EXPECT_FALSE(EV_DoCeiling(level, DCeiling::CrushAndRaise, joint, 0, 1, 1, 8, 10, 0, 0, DCeiling::DoomCrush))
		<< "the plane is busy";
	EXPECT_EQ(Mover()->m_Direction, -1) << "but the rested crusher runs again";
}

TEST_F(CeilingTest, ChangesAtTheEnd)
{
	Rooms();
	kit->Sector(0)->special = 9;
	line_t* line = kit->Line(0);
	ASSERT_EQ(line->frontsector, kit->Sector(0));
	const FTextureID model = kit->Sector(0)->GetTexture(sector_t::ceiling);
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::DownByValue, line, 1, 4, 4, 16, -1, 0, 2, DCeiling::DoomCrush));
	EXPECT_EQ(Mover()->m_Type, DCeiling::ChangeCopySpecial);
	kit->RunTics(4);
	EXPECT_EQ(Room()->ceilingdata, nullptr);
	EXPECT_EQ(Room()->special, 9);
	EXPECT_EQ(Room()->GetTexture(sector_t::ceiling), model);
	EXPECT_EQ(Height(), 112);
}

TEST_F(CeilingTest, SavedCrusherFinishesLikeAnUnsavedOne)
{
	kit.reset();
	kit = std::make_unique<LevelKit>();
	kit->map.chain(3, 128, 0, {}, true);
	kit->map.sectors[1].tag = 1;
	level = kit->Build();
	ASSERT_TRUE(EV_DoCeiling(level, DCeiling::CrushAndRaise, nullptr, 1, 2, 1, 8, 10, 0, 0, DCeiling::SlowCrush));
	kit->RunTics(30);
	FDoomSerializer writer(level);
	writer.OpenWriter();
	Mover()->Serialize(writer);
	const std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "sector", "type", "bottomheight", "topheight", "speed", "speed1",
			 "speed2", "crush", "silent", "direction", "texture", "newspecial", "tag", "olddirecton", "crushmode" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found;
	}
	// The copy drives room 2 from the same height: both move alike.
	sector_t* other = kit->Sector(2);
	other->ceilingplane = Room()->ceilingplane;
	auto* copy = Create<DCeiling>();
	copy->Level = level;
	level->Thinkers.Link(copy, STAT_SECTOREFFECT);
	FDoomSerializer reader(level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	copy->Serialize(reader);
	copy->Level = level;
	ASSERT_EQ(copy->m_Sector, Room());
	EXPECT_EQ(copy->m_CrushMode, DCeiling::SlowCrush);
	EXPECT_EQ(copy->m_Speed2, 1);
	copy->m_Sector = other;
	other->ceilingdata = copy;
	for (int tic = 0; tic < 200; tic++)
	{
		kit->RunTics(1);
		ASSERT_EQ(other->ceilingplane.D, Room()->ceilingplane.D) << tic;
	}
}

TEST_F(CeilingTest, SpecialsConvertTheirArguments)
{
	const struct
	{
		const char* what;
		int game;
		int special;
		int args[5];
		DCeiling::ECrushMode mode;
		double speed;
	} cases[] = {
		{ "lower and crush, speed 8, Doom", GAME_Doom, 43, { 1, 8, 10, 0 }, DCeiling::SlowCrush, 1 },
		{ "lower and crush, speed 8, Hexen", GAME_Hexen, 43, { 1, 8, 10, 0 }, DCeiling::HexenCrush, 1 },
		{ "generic crusher 24 24", GAME_Doom, 205, { 1, 24, 24, 0, 10 }, DCeiling::SlowCrush, 3 },
		{ "generic crusher 25 8", GAME_Doom, 205, { 1, 25, 8, 0, 10 }, DCeiling::DoomCrush, 25 / 8. },
		{ "to highest instant", GAME_Doom, 263, { 1, 0, 0 }, DCeiling::DoomCrush, 2 },
		{ "to floor instant", GAME_Doom, 267, { 1, 0, 0, 0 }, DCeiling::DoomCrush, 2 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		Rooms();
		gameinfo.gametype = c.game;
		EXPECT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]), 1);
		ASSERT_NE(Mover(), nullptr);
		EXPECT_EQ(Mover()->m_CrushMode, c.mode);
		EXPECT_DOUBLE_EQ(Mover()->m_Speed1, c.speed);
	}
	for (const int game : { GAME_Doom, GAME_Hexen })
	{
		Rooms();
		gameinfo.gametype = game;
		ASSERT_EQ(Run(42, 1, 16, 10), 1);
		EXPECT_EQ(Run(44, 1, 0), 1);
		EXPECT_EQ(Mover() == nullptr, game == GAME_Hexen) << "Doom stops, Hexen removes";
	}
}

TEST_F(CeilingTest, FreedoomMap13Crusher)
{
	kit = std::make_unique<LevelKit>();
	level = kit->LoadFreedoom("freedoom2.wad", "MAP13");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	ASSERT_GT(level->sectors.Size(), 245u);
	sector_t* sector = kit->Sector(245);
	ASSERT_EQ(P_ExecuteSpecial(level, 42, nullptr, nullptr, false, 13, 16, 10, 0, 0), 1);
	auto* crusher = dynamic_cast<DCeiling*>(sector->ceilingdata);
	ASSERT_NE(crusher, nullptr);
	EXPECT_EQ(crusher->m_Type, DCeiling::CrushAndRaise);
	auto height = [&] { return sector->ceilingplane.ZatPoint(sector->centerspot.X, sector->centerspot.Y); };
	kit->RunTics(60);
	EXPECT_EQ(height(), 8);
	EXPECT_EQ(crusher->m_Direction, 1);
	EXPECT_EQ(crusher->m_Speed, 1);
	kit->RunTics(120);
	EXPECT_EQ(height(), 128);
	EXPECT_EQ(crusher->m_Direction, -1);
	EXPECT_EQ(crusher->m_Speed, 2);
}
