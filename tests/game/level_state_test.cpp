// The level document: differences against the map as loaded, the checks
// that tie a document to its map, hub snapshots, player matching, the
// automap's drawn subsectors and the texture colour keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/game_state.h"
#include "level/game_serializer.h"
#include "simulation/actors/level_serialization.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "world/world_state.h"
#include "level/hub_statistics.h"
#include "hud/hud_messages.h"
#include "support/gl_node_support.h"
#include "support/gl_node_support.h"
#include "level/level_locals.h"
#include "support/map_load_support.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/map_info.h"
#include "../objects/objects_support.h"
#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/specials/sector_effects.h"
#include "textures/palette.h"
#include "textures/translation_serializer.h"
#include "pawn_runtime.h"
#include "simulation/actors/player_classes.h"
#include "support/level_builder.h"
#include "support/map_fixture.h"
#include "support/player_settings.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

namespace
{

std::string WriteDocument(FLevelLocals& level)
{
	FDoomSerializer arc(&level);
	arc.OpenWriter();
	SaveVersion = CurrentSaveVersion;
	level.Serialize(arc, false);
	return arc.GetOutput();
}

// Reads the document into the level; the error text, or "" when it read.
std::string ReadDocument(FLevelLocals& level, const std::string& text, bool hubLoad = false)
{
	FDoomSerializer arc(&level);
	arc.OpenReader(text.c_str(), text.size());
	try
	{
		level.Serialize(arc, hubLoad);
		arc.Close();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
	const size_t at = text.find(from);
	EXPECT_NE(at, std::string::npos) << from;
	if (at != std::string::npos)
		text.replace(at, from.size(), to);
	return text;
}

// The keys of each object in one of the document's element arrays.
std::vector<std::vector<std::string>> ElementKeys(FLevelLocals& level, const std::string& text, const char* array)
{
	std::vector<std::vector<std::string>> keys;
	FDoomSerializer arc(&level);
	arc.OpenReader(text.c_str(), text.size());
	if (arc.BeginArray(array))
	{
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
		{
			keys.emplace_back();
			if (!arc.BeginObject(nullptr))
				continue;
			while (const char* key = arc.GetKey())
				keys.back().emplace_back(key);
			arc.EndObject();
		}
		arc.EndArray();
	}
	return keys;
}

// How many thinkers of each class each list holds.
std::map<std::pair<const PClass*, int>, int> CountThinkers(FLevelLocals& level)
{
	std::map<std::pair<const PClass*, int>, int> counts;
	for (int statnum = 0; statnum <= MaxStatnum; statnum++)
	{
		FThinkerIterator iterator(&level, RUNTIME_CLASS(DThinker), statnum);
		while (DThinker* thinker = iterator.Next())
			counts[{ thinker->GetClass(), statnum }]++;
	}
	return counts;
}

class LevelStateTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedLevel = ::Level;
		::Level = &level;
		ResetPlayers();
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		::Level = savedLevel;
		LevelInfos.Clear();
		ResetPlayers();
		gamestate = GS_STARTUP;
		savegamerestore = false;
	}

	static void ResetPlayers()
	{
		gameaction = ga_nothing;
		deathmatch = 0;
		multiplayer = false;
		netgame = false;
		consoleplayer = 0;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].~player_t();
			::new (&players[i]) player_t();
		}
	}

	bool MountFreedoom2()
	{
		return std::filesystem::exists(testsupport::FreedoomWad("freedoom2.wad"))
			&& maptest::Mount({ testsupport::FreedoomWad("freedoom2.wad").string() });
	}

	// Two joined rooms with a player start, as MAP01.
	void MountRooms()
	{
		testsupport::MapBuilder map;
		map.chain(2);
		map.thing({ .x = 64, .y = 64, .type = 1 });
		maptest::MountWad(dir, map.wad("MAP01"));
	}

	void LoadMap01()
	{
		playeringame[0] = true;
		G_DoLoadLevel("MAP01", 0, false, true);
	}

	gltest::CacheHome home;
	testsupport::TempDir dir;
	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
};

TEST_F(LevelStateTest, DocumentsThatDoNotFitTheLoadedMapAreRefused)
{
	MountRooms();
	LoadMap01();
	ASSERT_EQ(level.sectors.Size(), 2u);
	const std::string document = WriteDocument(level);
	ASSERT_EQ(ReadDocument(level, document), "");

	struct Case
	{
		const char* what;
		const char* from;
		const char* to;
	};
	const Case cases[] = {
		{ "a line more", "\"linedefs\":[{", "\"linedefs\":[{},{" },
		{ "a side less", "\"sidedefs\":[{},", "\"sidedefs\":[" },
		{ "a polyobject the map lacks", "\"checksum\"", "\"polyobjs\":[{}],\"checksum\"" },
		{ "a short checksum", "\"checksum\":[", "\"checksum\":[1," },
		{ "scrolls for one sector of two", "\"checksum\"", "\"scrolls\":[[1,2]],\"checksum\"" },
		{ "more sound zones than the map has", "\"checksum\"", "\"zones\":[0,0,0,0,0,0,0],\"checksum\"" },
		{ "nine players", "\"numplayers\":1", "\"numplayers\":9" },
		{ "a count beyond the stored players", "\"numplayers\":1", "\"numplayers\":2" },
		{ "a previous sector past the end", "\"sectors\":[{", "\"sectors\":[{\"prevsec\":2," },
		{ "a next sector below -1", "\"sectors\":[{", "\"sectors\":[{\"nextsec\":-2," },
		{ "a sector portal past the list", "\"sectors\":[{", "\"sectors\":[{\"portals\":[0,4000]," },
		{ "a line portal past the list", "\"linedefs\":[{", "\"linedefs\":[{\"portalindex\":77," },
		{ "a linked sector past the end", "\"sectors\":[{", "\"sectors\":[{\"linked_floor\":[{\"sector\":9,\"type\":1}]," },
	};
	for (const Case& c : cases)
	{
		LoadMap01();
		EXPECT_EQ(ReadDocument(level, Replaced(document, c.from, c.to)), "Savegame is from a different level") << c.what;
	}

	// The same geometry with another checksum is another map.
	LoadMap01();
	level.md5[3] ^= 0x40;
	EXPECT_EQ(ReadDocument(level, document), "Savegame is from a different level");
	LoadMap01();
	EXPECT_EQ(ReadDocument(level, Replaced(document, "\"checksum\"", "\"scrolls\":[[1,2],[3,4]],\"checksum\"")), "");
	ASSERT_EQ(level.scrolls.Size(), 2u);
	EXPECT_EQ(level.scrolls[1].Y, 4);
}

TEST_F(LevelStateTest, HubReturnKeepsTheRunningTotalTimeAndASavegameTakesTheStoredOne)
{
	MountRooms();
	LoadMap01();
	level.totaltime = 100;
	level.maptime = 40;
	const std::string document = WriteDocument(level);

	struct Case { bool hubLoad; int expectedTotal; };
	for (const Case& c : { Case { true, 555 }, Case { false, 100 } })
	{
		LoadMap01();
		level.totaltime = 555;
		ASSERT_EQ(ReadDocument(level, document, c.hubLoad), "");
		EXPECT_EQ(level.totaltime, c.expectedTotal) << c.hubLoad;
		EXPECT_EQ(level.maptime, 40) << c.hubLoad;
	}
}

TEST_F(LevelStateTest, SubsectorBitsApplyOnlyToAMapWithTheSameCounts)
{
	FLevelLocals bare;
	bare.vertexes.Resize(4);
	bare.subsectors.Resize(8);
	bare.lines.Resize(1);
	bare.segs.Resize(1);
	bare.lines[0].flags = ML_MAPPED;
	bare.segs[0].linedef = &bare.lines[0];
	bare.subsectors[7].firstline = &bare.segs[0];
	bare.subsectors[7].numlines = 1;

	struct Case
	{
		const char* json;
		std::vector<int> drawn;
	};
	const Case cases[] = {
		// "+" = 63: subsectors 0-5; "1": subsector 6; 7 by its mapped line.
		{ R"({"subsectors":[4,8,"+1"]})", { 0, 1, 2, 3, 4, 5, 6, 7 } },
		{ R"({"subsectors":[4,9,"+1"]})", { 7 } },
		{ R"({"subsectors":[5,8,"+1"]})", { 7 } },
		// Decoding stops at the first character outside the alphabet.
		{ R"({"subsectors":[4,8,"5*"]})", { 0, 2, 7 } },
		{ R"({"subsectors":[4,8,"a"]})", { 2, 5, 7 } },
		{ R"({})", { 7 } },
	};
	for (const Case& c : cases)
	{
		for (subsector_t& subsector : bare.subsectors)
			subsector.flags = 0;
		FDoomSerializer arc(&bare);
		arc.OpenReader(c.json, strlen(c.json));
		bare.SerializeSubsectors(arc, "subsectors");
		std::vector<int> drawn;
		for (unsigned i = 0; i < bare.subsectors.Size(); i++)
		{
			if (bare.subsectors[i].flags & SSECMF_DRAWN)
				drawn.push_back(int(i));
		}
		EXPECT_EQ(drawn, c.drawn) << c.json;
	}

	// Written: one character per six subsectors.
	for (subsector_t& subsector : bare.subsectors)
		subsector.flags = 0;
	bare.subsectors[1].flags = SSECMF_DRAWN;
	bare.subsectors[6].flags = SSECMF_DRAWN;
	FDoomSerializer writer(&bare);
	writer.OpenWriter();
	bare.SerializeSubsectors(writer, "subsectors");
	EXPECT_NE(std::string(writer.GetOutput()).find(R"("subsectors":[4,8,"21"])"), std::string::npos) << writer.GetOutput();
}

TEST_F(LevelStateTest, TextureEffectKeysKeepTheirStoredMeaning)
{
	// Stored savegames name the modulation colour "yoffset".
	const char* json = R"({"side":{"textures":[{},{"texturefx":{"yoffset":305419896,"xscale":17,"yscale":0.5}}]}})";
	side_t side;
	side.textures[1].yOffset = 12;
	FDoomSerializer reader(&level);
	reader.OpenReader(json, strlen(json));
	reader.ReadObjects(false);
	Serialize(reader, "side", side, (side_t*)nullptr);
	EXPECT_EQ(side.textures[1].TextureFx.ModulateColor.d, 305419896u);
	EXPECT_EQ(side.textures[1].TextureFx.BlendColor.d, 17u);
	EXPECT_FLOAT_EQ(side.textures[1].TextureFx.DesaturationFactor, 0.5f);
	EXPECT_EQ(side.textures[1].yOffset, 12) << "a part's own offset stays";

	// Written: only what differs from the loaded side, whole arrays when
	// any element differs.
	side_t loaded;
	side_t changed;
	changed.textures[2].TextureFx.AddColor = 0x10203;
	changed.Light = 96;
	FDoomSerializer writer(&level);
	writer.OpenWriter();
	Serialize(writer, "side", changed, &loaded);
	Serialize(writer, "same", loaded, &loaded);
	EXPECT_STREQ(writer.GetOutput(),
		R"({"side":{"textures":[{},{},{"texturefx":{"addcolor":66051}}],"light":96},"same":{}})");
}

TEST_F(LevelStateTest, PlayersAreMatchedByNameThenBySlotOrder)
{
	FLevelLocals bare;
	for (int i = 0; i < 3; i++)
	{
		playeringame[i] = true;
		players[i].userinfo.Reset(i);
	}
	testsupport::SetPlayerName(players[0], "Alice");
	testsupport::SetPlayerName(players[1], "Bob");
	testsupport::SetPlayerName(players[2], "Carol");
	players[0].killcount = 10;
	players[1].killcount = 20;
	players[2].killcount = 30;
	players[1].cheats = 0x20;

	FDoomSerializer writer(&bare);
	writer.OpenWriter();
	bare.SerializePlayers(writer, false);
	const std::string document = writer.GetOutput();

	// Bob and Alice swapped slots; Carol came back as Dave.
	testsupport::SetPlayerName(players[0], "Bob");
	testsupport::SetPlayerName(players[1], "Alice");
	testsupport::SetPlayerName(players[2], "Dave");
	for (int i = 0; i < 3; i++)
		players[i].killcount = 0;
	players[1].cheats = 0;
	players[1].attackdown = true;

	PrintCapture capture;
	FDoomSerializer reader(&bare);
	reader.OpenReader(document.c_str(), document.size());
	reader.ReadObjects(false);
	bare.SerializePlayers(reader, false);
	EXPECT_EQ(players[0].killcount, 20);
	EXPECT_EQ(players[1].killcount, 10);
	EXPECT_EQ(players[2].killcount, 30);
	EXPECT_STREQ(players[0].userinfo.GetName(), "Bob") << "a player keeps its own settings";
	EXPECT_STREQ(players[2].userinfo.GetName(), "Dave");
	EXPECT_TRUE(players[1].attackdown) << "the buttons held now stay";
	EXPECT_EQ(players[0].cheats & 0x20, 0x20u);
	EXPECT_NE(capture.Text().find("Found Bob's (0) data\n"), std::string::npos) << capture.Text();
	EXPECT_NE(capture.Text().find("Found Alice's (1) data\n"), std::string::npos) << capture.Text();
	EXPECT_NE(capture.Text().find("Assigned Dave (2) to Carol's data\n"), std::string::npos) << capture.Text();
}

TEST_F(LevelStateTest, LeavingAHubLevelWithinItsHubKeepsASnapshotUnlessTheLevelForgets)
{
	MountRooms();
	cluster_info_t& hub = ClusterInfos[ClusterInfos.Reserve(1)];
	hub.cluster = 1;
	hub.flags = CLUSTER_HUB;
	const unsigned first = LevelInfos.Reserve(2);
	LevelInfos[first].MapName = "MAP01";
	LevelInfos[first + 1].MapName = "MAP02";
	LevelInfos[first].cluster = LevelInfos[first + 1].cluster = 1;
	level_info_t& map01 = LevelInfos[first];

	struct Case { uint32_t flags2; bool kept; };
	for (const Case& c : { Case { 0, true }, Case { 0x80000000u, false } })
	{
		LoadMap01();
		ASSERT_EQ(level.info, &map01);
		level.flags2 |= c.flags2;
		FString next = "MAP02";
		wbstartstruct_t statistics;
		level.DoCompleted(next, statistics);
		EXPECT_EQ(map01.Snapshot.mBuffer != nullptr, c.kept) << c.flags2;
		map01.Snapshot.Clean();
	}
	ClusterInfos.Clear();
}

TEST_F(LevelStateTest, OnePlayerGoesToTheFirstSlotInTheGameAndTheOthersAreSpawnedFresh)
{
	FLevelLocals bare;
	playeringame[0] = true;
	players[0].killcount = 42;
	FDoomSerializer writer(&bare);
	writer.OpenWriter();
	bare.SerializePlayers(writer, false);
	const std::string document = writer.GetOutput();

	// The slots brought in get pawns on their own starts, in a room of a
	// level with the actor runtime up. No player classes are defined: every
	// player keeps a class of its own, which the pick leaves alone.
	PClassActor* pawnClass = gametest::StartPawnRuntime();
	// The stored record brings no class into the slot it fills: the one
	// player class is picked.
	const TArray<FPlayerClass> savedClasses = PlayerClasses;
	PlayerClasses.Clear();
	FPlayerClass onlyClass;
	onlyClass.Type = pawnClass;
	PlayerClasses.Push(onlyClass);
	auto room = std::make_unique<testsupport::LevelBuilder>();
	room->AddSector(0, 256);
	room->Box(-1024, -1024, 1024, 1024, 0);
	room->Finish();
	FLevelLocals& target = room->level;
	::Level = &target;
	for (int i : { 1, 3 })
	{
		target.playerstarts[i].pos.X = 100 * i;
		target.playerstarts[i].pos.Y = -50 * i;
		target.playerstarts[i].angle = 90 * i;
		target.playerstarts[i].type = int16_t(i + 1);
	}

	struct Case { int deathmatchValue; bool skipLoad; uint32_t flags2; std::vector<int> spawned; bool weaponFullyUp; };
	// The stored player has no body in this fixture, so its slot is
	// brought in as well.
	const Case cases[] = {
		{ 0, false, 0, { 1, 3 }, false },
		{ 0, false, 0x80, { 1, 3 }, true },
		// Deathmatch and hub returns bring nobody in.
		{ 1, false, 0, {}, false },
		{ 0, true, 0, {}, false },
	};
	for (const Case& c : cases)
	{
		ResetPlayers();
		playeringame[1] = playeringame[3] = true;
		players[1].cls = players[3].cls = pawnClass;
		deathmatch = c.deathmatchValue;
		target.flags2 = c.flags2;
		FDoomSerializer reader(&target);
		reader.OpenReader(document.c_str(), document.size());
		reader.ReadObjects(false);
		target.SerializePlayers(reader, c.skipLoad);
		EXPECT_EQ(players[1].killcount, c.skipLoad ? 0 : 42);
		EXPECT_EQ(players[3].killcount, 0);
		std::vector<int> spawned;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			const AActor* pawn = players[i].mo;
			if (pawn == nullptr) continue;
			spawned.push_back(i);
			EXPECT_EQ(pawn->player, &players[i]) << i;
			EXPECT_EQ(pawn->pos.X, target.playerstarts[i].pos.X) << i;
			EXPECT_EQ(pawn->pos.Y, target.playerstarts[i].pos.Y) << i;
			EXPECT_EQ(pawn->Angles.Yaw.Degrees(), target.playerstarts[i].angle) << i;
			// Brought in entering, the record was started anew around the
			// pawn: alive, with the buttons held until first released.
			EXPECT_EQ(players[i].playerstate, PST_LIVE) << i;
			EXPECT_TRUE(players[i].attackdown) << i;
			// A raised weapon leaves no switch pending; otherwise the ready
			// weapon (none here) is brought up.
			EXPECT_EQ(players[i].PendingWeapon, c.weaponFullyUp ? WP_NOCHANGE : nullptr) << i;
		}
		EXPECT_EQ(spawned, c.spawned) << c.deathmatchValue << c.skipLoad << c.flags2;
	}
	ResetPlayers();
	PlayerClasses = savedClasses;
	::Level = &level;
	gametest::StopPawnRuntime();
	room.reset();
}

// With the object runtime started, so that the level has thinkers.
class LevelStateThinkerTest : public LevelStateTest
{
protected:
	void SetUp() override
	{
		objectstest::StartRegistry();
		LevelStateTest::SetUp();
	}

	void TearDown() override
	{
		LevelStateTest::TearDown();
		objectstest::StopRegistry();
	}
};

TEST_F(LevelStateThinkerTest, FreedoomSnapshotRestoresHeightsLineFlagsAndThinkers)
{
	if (!MountFreedoom2())
		GTEST_SKIP() << "freedoom2.wad is not installed";
	level_info_t& info = LevelInfos[LevelInfos.Reserve(1)];
	info.MapName = "MAP01";
	LoadMap01();
	ASSERT_EQ(level.info, &info);
	ASSERT_GT(level.sectors.Size(), 10u);

	// Right after loading, map elements hold only the keys without defaults.
	const std::string fresh = WriteDocument(level);
	for (const auto& keys : ElementKeys(level, fresh, "linedefs"))
		ASSERT_TRUE(keys.empty()) << keys[0];
	for (const auto& keys : ElementKeys(level, fresh, "sidedefs"))
		ASSERT_TRUE(keys.empty()) << keys[0];
	const std::vector<std::string> withoutDefaults = { "soundtarget", "secacttarget", "floordata", "ceilingdata",
		"lightingdata" };
	for (const auto& keys : ElementKeys(level, fresh, "sectors"))
	{
		for (const std::string& key : keys)
			ASSERT_NE(std::find(withoutDefaults.begin(), withoutDefaults.end(), key), withoutDefaults.end()) << key;
	}

	sector_t& sector = level.sectors[5];
	sector.floorplane.D -= 24;
	level.lines[7].flags |= ML_MAPPED;
	ASSERT_NE(SpawnLevelThinker<DStrobe>(&level, STAT_LIGHT, &sector, 5, 35, false), nullptr);
	sector.lightlevel = 31;
	const std::map<std::pair<const PClass*, int>, int> thinkers = CountThinkers(level);
	const double floorD = sector.floorplane.D;

	level.SnapshotLevel();
	ASSERT_NE(info.Snapshot.mBuffer, nullptr);
	// Leaving and re-entering the hub level: the fresh load restores it.
	G_DoLoadLevel("MAP01", 0, false, false);
	EXPECT_TRUE(level.fromsnapshot);
	EXPECT_EQ(info.Snapshot.mBuffer, nullptr) << "the snapshot is used once";
	EXPECT_EQ(level.sectors[5].floorplane.D, floorD);
	EXPECT_EQ(level.sectors[5].lightlevel, 31);
	EXPECT_TRUE(level.lines[7].flags & ML_MAPPED);

	EXPECT_EQ(CountThinkers(level), thinkers);
	EXPECT_EQ(CountThinkers(level)[std::make_pair(static_cast<const PClass*>(RUNTIME_CLASS(DStrobe)), int(STAT_LIGHT))], 1);
}

}


namespace
{

TEST(LevelStatePolyobjects, AStoredTurnAndPositionAreReappliedToTheLoadedOutline)
{
	FLevelLocals bare;
	bare.vertexes.Resize(2);
	bare.lines.Resize(1);
	bare.lines[0].v1 = &bare.vertexes[0];
	bare.lines[0].v2 = &bare.vertexes[1];
	bare.Polyobjects.Resize(1);
	FPolyObj& po = bare.Polyobjects[0];
	po.Level = &bare;
	po.Vertices.Push(&bare.vertexes[0]);
	po.Vertices.Push(&bare.vertexes[1]);
	po.Linedefs.Push(&bare.lines[0]);
	po.OriginalPts.Push(DVector2 { -10, 0 });
	po.OriginalPts.Push(DVector2 { 10, 0 });
	auto placeAsLoaded = [&] {
		po.StartSpot = DVector2 { 100, 100 };
		po.Angle = 0;
		bare.vertexes[0].set(90, 100);
		bare.vertexes[1].set(110, 100);
		bare.lines[0].AdjustLine();
	};
	placeAsLoaded();
	ASSERT_TRUE(po.RotatePolyobj(90, true));
	ASSERT_TRUE(po.MovePolyobj(DVector2 { 50, 0 }, true));
	po.bBlocked = true;

	FDoomSerializer writer(&bare);
	writer.OpenWriter();
	Serialize(writer, "po", po, (FPolyObj*)nullptr);
	const std::string document = writer.GetOutput();

	placeAsLoaded();
	po.bBlocked = false;
	FDoomSerializer reader(&bare);
	reader.OpenReader(document.c_str(), document.size());
	reader.ReadObjects(false);
	Serialize(reader, "po", po, (FPolyObj*)nullptr);
	EXPECT_DOUBLE_EQ(po.Angle, 90);
	EXPECT_DOUBLE_EQ(po.StartSpot.X, 150);
	EXPECT_DOUBLE_EQ(po.StartSpot.Y, 100);
	EXPECT_NEAR(bare.vertexes[0].fX(), 150, 1e-9);
	EXPECT_NEAR(bare.vertexes[0].fY(), 90, 1e-9);
	EXPECT_NEAR(bare.vertexes[1].fY(), 110, 1e-9);
	EXPECT_NEAR(bare.lines[0].bbox[BOXLEFT], 150, 1e-9) << "the lines follow their vertices";
	EXPECT_TRUE(po.bBlocked);
}

TEST(LevelStateTranslations, MapScriptTablesRoundTripAtTheirPositions)
{
	GPalette.Init(TTABLE_Count, nullptr);
	FRemapTable red;
	red.MakeIdentity();
	red.TargetColors[5] = PalEntry(255, 200, 0, 0);
	red.IndexMap[5] = 9;
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_LevelScript, 0), &red);
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_LevelScript, 2), &red);

	FSerializer writer;
	writer.OpenWriter();
	StaticSerializeTranslations(writer);
	const std::string document = writer.GetOutput();
	EXPECT_NE(document.find(R"("index":2)"), std::string::npos) << document;

	GPalette.Init(TTABLE_Count, nullptr);
	FSerializer reader;
	reader.OpenReader(document.c_str(), document.size());
	StaticSerializeTranslations(reader);
	for (int index : { 0, 2 })
	{
		const FRemapTable* table = GPalette.TranslationToTable(FTranslationID::Make(TTABLE_LevelScript, index));
		ASSERT_NE(table, nullptr) << index;
		EXPECT_EQ(table->TargetColors[5].d, red.TargetColors[5].d) << index;
		EXPECT_EQ(table->IndexMap[5], 9) << index;
	}
	StaticClearSerializeTranslationsData();
	GPalette.Clear();
}
}
