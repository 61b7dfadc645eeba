// The player record: its savegame form and the damaged forms it must survive,
// copying, the log and subtitle texts, field of view and pitch limits with
// the peer-sent limit command, the weapon-slot test, the spawn class,
// resurrection and the script natives.
#include <gtest/gtest.h>
#include "support/sound_table.h"

#include <string>
#include <tuple>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "game/network/network.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "scripting/frontend/actor_world.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "simulation/actors/level_serialization.h"
#include "simulation/actors/player_classes.h"
#include "support/actor_fixtures.h"
#include "support/fixtures.h"
#include "support/null_sound_device.h"
#include "support/player_settings.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/string_table.h"
#include "draw2d/video.h"
#include "simulation/actors/player_record.h"
#include "world/world_state.h"

namespace
{

using Bytes = std::vector<uint8_t>;

// The keys of the first object under key in a JSON text, in order.
std::vector<std::string> ObjectKeys(const std::string& json, const std::string& key)
{
	std::vector<std::string> keys;
	size_t position = json.find("\"" + key + "\":{");
	if (position == std::string::npos)
	{
		return keys;
	}
	position = json.find('{', position) + 1;
	int depth = 0;
	bool expectKey = true;
	while (position < json.size())
	{
		const char c = json[position];
		if (c == '"')
		{
			const size_t end = json.find('"', position + 1);
			if (depth == 0 && expectKey)
			{
				keys.push_back(json.substr(position + 1, end - position - 1));
				expectKey = false;
			}
			position = end + 1;
			continue;
		}
		if (c == '{' || c == '[')
		{
			depth++;
		}
		else if (c == '}' || c == ']')
		{
			if (depth == 0)
			{
				break;
			}
			depth--;
		}
		else if (c == ',' && depth == 0)
		{
			expectKey = true;
		}
		position++;
	}
	return keys;
}

FPlayerClass ClassEntry(PClassActor* type)
{
	FPlayerClass entry;
	entry.Type = type;
	return entry;
}

Bytes WrittenCommands()
{
	const uint8_t* data = TicCommandStream.CurrentData();
	return data != nullptr ? Bytes(data, data + TicCommandStream.Used()) : Bytes();
}

// A sound lump of the engine's digitised format with `samples` bytes of
// silence; the output plays every byte, so the rate's worth lasts a second.
std::vector<uint8_t> DigitisedSound(uint32_t rate, uint32_t samples)
{
	std::vector<uint8_t> lump = { 3, 0, uint8_t(rate), uint8_t(rate >> 8), uint8_t(samples), uint8_t(samples >> 8),
		uint8_t(samples >> 16), uint8_t(samples >> 24) };
	lump.resize(8 + samples, 0x80);
	return lump;
}

class PlayerRecordTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		pawnClass = Derive("PlayerPawn");
		consoleplayer = 0;
		Net_Arbitrator = 0;
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
		dmflags = 0;
		vid_rendermode = 4;
		maxviewpitch = 90.f;
		cl_oldfreelooklimit = false;
	}

	void TearDown() override
	{
		PlayerClasses.Clear();
		gameinfo.flags = 0;
		dmflags = 0;
		consoleplayer = 0;
		Net_NewMakeTic();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		testsupport::ResetSoundTable();
		ActorFixture::TearDown();
	}

	AActor* Pawn(int slot)
	{
		AActor* pawn = Spawn(pawnClass);
		players[slot].mo = pawn;
		players[slot].camera = pawn;
		pawn->player = &players[slot];
		playeringame[slot] = true;
		return pawn;
	}

	void Mount(testsupport::WadBuilder& wad, const char* fileName)
	{
		files.push_back(folder.write(fileName, wad.build()).string());
		fileSystem.InitMultipleFiles(files);
	}

	PClassActor* pawnClass = nullptr;
	testsupport::TempDir folder;
	std::vector<std::string> files;
};

TEST_F(PlayerRecordTest, SavegameWritesEveryEntryInItsOrder)
{
	AActor* pawn = Pawn(0);
	player_t& player = players[0];
	player.userinfo.Reset(0);
	player.cls = pawnClass;
	player.MorphedPlayerClass = pawnClass;
	player.MorphExitFlash = pawnClass;
	AActor* things[9];
	for (AActor*& thing : things)
	{
		thing = Spawn();
	}
	player.ReadyWeapon = things[0];
	player.PendingWeapon = WP_NOCHANGE;
	player.poisoner = things[1];
	player.attacker = things[2];
	player.PremorphWeapon = things[3];
	player.Bot = reinterpret_cast<DBot*>(static_cast<DObject*>(things[4]));
	player.ConversationNPC = things[5];
	player.ConversationPC = things[6];
	player.psprites = things[7];
	player.MUSINFOactor = things[8];
	player.oldbuttons = 5;
	player.original_oldbuttons = 6;
	player.MinPitch = -33;

	FSerializer arc;
	ASSERT_TRUE(arc.OpenWriter());
	ASSERT_TRUE(arc.BeginObject("player"));
	player.Serialize(arc);
	arc.EndObject();
	const std::string json = arc.GetOutput();
	arc.Close();
	player.Bot = nullptr;
	player.psprites = nullptr;

	const std::vector<std::string> keys = ObjectKeys(json, "player");
	ASSERT_EQ(keys.size(), 82u) << json;
	EXPECT_EQ(keys[0], "class");
	EXPECT_EQ(keys[5], "userinfo");
	EXPECT_EQ(keys[24], "inconsistant");
	EXPECT_EQ(keys[59], "conversionnpc");
	EXPECT_EQ(keys[80], "angleoffsettargets");
	EXPECT_EQ(keys[81], "lastsafepos");
	for (const std::string& key : keys)
	{
		EXPECT_NE(key, "MinPitch");
		EXPECT_NE(key, "minpitch");
		EXPECT_NE(key, "attackdown");
	}
	EXPECT_NE(json.find("\"oldbuttons\":5"), std::string::npos) << "the stored buttons are those before the save";
	EXPECT_NE(json.find("\"pendingweapon\":-1"), std::string::npos);
	EXPECT_EQ(player.oldbuttons, 0xFFFFFFFFu);
	EXPECT_EQ(player.original_oldbuttons, 0xFFFFFFFFu);
	EXPECT_EQ(pawn->player, &player);
}

// A player's body is a player pawn, and only the pending weapon may hold the
// no-change marker (-1): the check of a document before anything is restored
// and the reading of the record itself refuse the same records, naming the
// field.
TEST_F(PlayerRecordTest, ReferencesMustFitTheRecordsFields)
{
	Derive("Weapon");
	Derive("PlainThing");
	struct Case
	{
		const char* what;
		const char* record;
		const char* refused;
	};
	const Case cases[] = {
		{ "a pawn, no weapon change", "\"mo\":0,\"camera\":0,\"pendingweapon\":-1", nullptr },
		{ "no body", "\"camera\":0", "mo" },
		{ "a null body", "\"mo\":null", "mo" },
		{ "the marker as the body", "\"mo\":-1", "mo" },
		{ "a thing as the body", "\"mo\":2", "mo" },
		{ "a weapon as the body", "\"mo\":1", "mo" },
		{ "the marker as the weapon held", "\"mo\":0,\"readyweapon\":-1", "readyweapon" },
		{ "a pawn as the pending weapon", "\"mo\":0,\"pendingweapon\":0", "pendingweapon" },
	};
	const std::string objects =
		"\"objects\":[{\"classtype\":\"PlayerPawn\"},{\"classtype\":\"Weapon\"},{\"classtype\":\"PlainThing\"}]";
	for (const Case& test : cases)
	{
		const std::string expected = test.refused != nullptr ? std::string("Invalid object reference for '") + test.refused + "'" : "";
		const std::string document = std::string("{\"players\":[{") + test.record + "}]," + objects + "}";
		FSerializer check;
		ASSERT_TRUE(check.OpenReader(document.data(), document.size())) << test.what;
		EXPECT_EQ(CheckStoredPlayers(check).GetChars(), expected) << test.what;
		EXPECT_NO_THROW(check.Close()) << test.what;

		const std::string record = std::string("{") + test.record + "," + objects + "}";
		PrintCapture capture;
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(record.data(), record.size())) << test.what;
		reader.ReadObjects(false);
		player_t player;
		player.Serialize(reader);
		EXPECT_EQ(reader.mErrors, test.refused != nullptr ? 1 : 0) << test.what;
		if (test.refused != nullptr)
		{
			EXPECT_NE(capture.Text().find(expected), std::string::npos) << test.what << ": " << capture.Text();
		}
		reader.mErrors = 0;
		reader.Close();
		player.mo = nullptr;
		player.camera = nullptr;
	}
}

TEST_F(PlayerRecordTest, ReadingTakesOnlyTheElementsTheRecordHas)
{
	PlayerClasses.Push(ClassEntry(pawnClass));
	PlayerClasses.Push(ClassEntry(pawnClass));
	struct Case
	{
		const char* what;
		const char* json;
		int expectedClass;
	};
	const Case cases[] = {
		{ "longer and shorter arrays",
			"{\"frags\":[1,2,3,4],\"angleoffsettargets\":[1.5,2.5,3.5,4.5,5.5],\"lastsafepos\":[9],"
			"\"currentplayerclass\":1,\"mo\":0,\"objects\":[{\"classtype\":\"PlayerPawn\"}]}",
			1 },
		{ "class beyond the list", "{\"currentplayerclass\":200,\"mo\":0,\"objects\":[{\"classtype\":\"PlayerPawn\"}]}", 0 },
		{ "class just past the list", "{\"currentplayerclass\":2,\"mo\":0,\"objects\":[{\"classtype\":\"PlayerPawn\"}]}", 0 },
	};
	for (const Case& test : cases)
	{
		player_t player;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			player.frags[i] = 100 + i;
		}
		player.LastSafePos = TVector3<double>(7, 8, 9);
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(test.json, strlen(test.json))) << test.what;
		reader.ReadObjects(false);
		player.Serialize(reader);
		EXPECT_NO_THROW(reader.Close()) << test.what;
		EXPECT_EQ(player.CurrentPlayerClass, test.expectedClass) << test.what;
		if (test.expectedClass == 1)
		{
			EXPECT_EQ(std::vector<int>(player.frags, player.frags + MAXPLAYERS),
				(std::vector<int> { 1, 2, 3, 4, 104, 105, 106, 107 }));
			EXPECT_EQ(player.angleOffsetTargets.Pitch.Degrees(), 1.5);
			EXPECT_EQ(player.angleOffsetTargets.Yaw.Degrees(), 2.5);
			EXPECT_EQ(player.angleOffsetTargets.Roll.Degrees(), 3.5);
			EXPECT_EQ(player.LastSafePos.X, 9);
			EXPECT_EQ(player.LastSafePos.Y, 8) << "a short array leaves the rest";
			EXPECT_NE(player.userinfo.Find(FName("name")), nullptr) << "the settings are rebuilt for the slot";
		}
	}
}

TEST_F(PlayerRecordTest, CopyingMovesTheLayersOnlyWhenAsked)
{
	player_t source;
	source.userinfo.Reset(1);
	source.health = 55;
	source.frags[3] = 4;
	source.LogText = "log";
	source.SubtitleText = "$SUB";
	source.SubtitleCounter = 9;
	source.weapons.Slots[2].Weapons.Push(SlotEntry { pawnClass, 0 });
	DObject* layers = Spawn();
	source.psprites = layers;

	player_t kept;
	kept.CopyFrom(source, false);
	EXPECT_EQ(source.psprites, layers);
	EXPECT_EQ(kept.psprites, nullptr);

	player_t copy;
	copy.SubtitleCounter = 2;
	copy.CopyFrom(source, true);
	EXPECT_EQ(source.psprites, nullptr);
	EXPECT_EQ(copy.psprites, layers);
	EXPECT_EQ(copy.health, 55);
	EXPECT_EQ(copy.frags[3], 4);
	EXPECT_STREQ(copy.LogText.GetChars(), "log");
	EXPECT_TRUE(copy.SubtitleText.IsEmpty());
	EXPECT_EQ(copy.SubtitleCounter, 2);
	EXPECT_EQ(copy.userinfo.Find(FName("name")), nullptr) << "user settings stay with their record";
	ASSERT_EQ(copy.weapons.Slots[2].Size(), 1);
	source.weapons.Slots[2].Clear();
	EXPECT_EQ(copy.weapons.Slots[2].Size(), 1) << "the slot lists are copies";
	copy.CopyFrom(copy, true);
	EXPECT_EQ(copy.psprites, layers) << "copying a record onto itself keeps its layers";
	EXPECT_EQ(copy.weapons.Slots[2].Size(), 1);

	copy.~player_t();
	::new (&copy) player_t();
	EXPECT_TRUE(layers->Flags & FlagDestroyed) << "the record's end destroys its layers";
}

TEST_F(PlayerRecordTest, MarkingDropsDestroyedReferences)
{
	player_t player;
	AActor* live = Spawn();
	AActor* gone = Spawn();
	gone->Destroy();
	player.mo = live;
	player.attacker = gone;
	player.MUSINFOactor = gone;
	player.PendingWeapon = WP_NOCHANGE;
	EXPECT_EQ(player.PropagateMark(), sizeof(player_t));
	EXPECT_EQ(player.mo, live);
	EXPECT_EQ(player.attacker.ForceGet(), nullptr);
	EXPECT_EQ(player.MUSINFOactor, nullptr);
	EXPECT_EQ(player.PendingWeapon, WP_NOCHANGE) << "the no-change marker is not an object of the game";
}

TEST_F(PlayerRecordTest, FieldOfViewIsClampedAndCanBeForbidden)
{
	PrintCapture capture;
	players[0].SetFOV(120.f);
	EXPECT_TRUE(WrittenCommands().empty()) << "no pawn, nothing sent";
	Pawn(0);
	struct Case
	{
		float fov;
		Bytes sent;
	};
	const Case cases[] = {
		{ 200.f, { NETCMD_MYFOV, 0x43, 0x33, 0, 0 } },
		{ 1.f, { NETCMD_MYFOV, 0x40, 0xA0, 0, 0 } },
		{ 90.f, { NETCMD_MYFOV, 0x42, 0xB4, 0, 0 } },
	};
	for (const Case& test : cases)
	{
		Net_NewMakeTic();
		players[3].SetFOV(test.fov);
		EXPECT_EQ(WrittenCommands(), test.sent) << test.fov << ": any record acts for the console player";
	}

	// The fov variable runs the same steps on every change.
	const bool callbacksWereOn = FBaseCVar::m_UseCallback;
	FBaseCVar::m_UseCallback = true;
	Net_NewMakeTic();
	fov = 120.f;
	FBaseCVar::m_UseCallback = callbacksWereOn;
	const Bytes written = WrittenCommands();
	ASSERT_GE(written.size(), 5u);
	EXPECT_EQ(Bytes(written.end() - 5, written.end()), (Bytes { NETCMD_MYFOV, 0x42, 0xF0, 0, 0 }));
	fov = 90.f;

	dmflags = 0x100000;
	Net_NewMakeTic();
	players[0].SetFOV(100.f);
	EXPECT_EQ(WrittenCommands(), (Bytes { NETCMD_MYFOV, 0x42, 0xC8, 0, 0 })) << "the arbitrator may still change it";
	EXPECT_EQ(capture.Take(), "");
	Net_Arbitrator = 1;
	Net_NewMakeTic();
	players[0].SetFOV(100.f);
	EXPECT_TRUE(WrittenCommands().empty());
	EXPECT_EQ(capture.Take(), "A setting controller has disabled FOV changes.\n");
}

TEST_F(PlayerRecordTest, PitchLimitsTravelAndArriveClamped)
{
	Pawn(0);
	struct Case
	{
		int rendermode;
		float maxpitch;
		bool oldlimit;
		Bytes sent;
	};
	const Case cases[] = {
		{ 4, 90.f, false, { NETCMD_SETPITCHLIMIT, 90, 90 } },
		{ 4, 40.f, true, { NETCMD_SETPITCHLIMIT, 40, 40 } },
		{ 1, 90.f, true, { NETCMD_SETPITCHLIMIT, 32, 56 } },
		{ 1, 90.f, false, { NETCMD_SETPITCHLIMIT, 56, 56 } },
		{ 1, 40.f, false, { NETCMD_SETPITCHLIMIT, 40, 40 } },
	};
	for (const Case& test : cases)
	{
		vid_rendermode = test.rendermode;
		maxviewpitch = test.maxpitch;
		cl_oldfreelooklimit = test.oldlimit;
		Net_NewMakeTic();
		players[0].SendPitchLimits();
		EXPECT_EQ(WrittenCommands(), test.sent) << test.rendermode << " " << test.maxpitch;
	}
	Net_NewMakeTic();
	players[1].SendPitchLimits();
	EXPECT_TRUE(WrittenCommands().empty()) << "only the console player's record sends";

	// The setting stays within a quarter turn either way; outside a game
	// of the user's a change sends nothing.
	FBaseCVar::EnableCallbacks();
	vid_rendermode = 4;
	const gamestate_t savedState = gamestate;
	gamestate = GS_STARTUP;
	Net_NewMakeTic();
	maxviewpitch = 120.f;
	EXPECT_EQ(*maxviewpitch, 90.f);
	maxviewpitch = -120.f;
	EXPECT_EQ(*maxviewpitch, -90.f);
	maxviewpitch = 45.f;
	EXPECT_TRUE(WrittenCommands().empty()) << "no game of the user's runs";
	// A change that arrives while the user plays sends the new limits.
	gamestate = GS_LEVEL;
	UCVarValue value;
	value.Float = 50.f;
	maxviewpitch->ForceSet(value, ECVarType::Float);
	EXPECT_EQ(WrittenCommands(), (Bytes { NETCMD_SETPITCHLIMIT, 50, 50 }));
	gamestate = GS_STARTUP;
	maxviewpitch = 90.f;
	gamestate = savedState;

	// A peer's bytes go up to 255; more than 90 degrees would turn the view over.
	struct Received
	{
		uint8_t up, down;
		double minPitch, maxPitch;
	};
	const Received received[] = { { 10, 20, -10, 20 }, { 200, 255, -90, 90 }, { 0, 91, 0, 90 } };
	for (const Received& test : received)
	{
		uint8_t payload[2] = { test.up, test.down };
		FByteReader reader(payload, 2);
		Net_DoCommand(NETCMD_SETPITCHLIMIT, reader, 2);
		EXPECT_EQ(players[2].MinPitch, test.minPitch) << int(test.up);
		EXPECT_EQ(players[2].MaxPitch, test.maxPitch) << int(test.down);
	}
}

TEST_F(PlayerRecordTest, SubtitlesStayAsLongAsTheirSound)
{
	// A sound lasts as long as the output plays it.
	if (const char* why = testsupport::OpenNullSoundDevice()) GTEST_SKIP() << why;
	testsupport::WadBuilder wad;
	wad.lump("DSLONG", DigitisedSound(11025, 110250)).lump("DSSHORT", DigitisedSound(11025, 22050));
	Mount(wad, "voices.wad");
	const int longSound = testsupport::DefineSound("voice/long");
	const int shortSound = testsupport::DefineSound("voice/short");
	GlobalSoundEngine->GetSfx(FSoundID(longSound))->LumpNum = fileSystem.CheckNumForName("DSLONG");
	GlobalSoundEngine->GetSfx(FSoundID(shortSound))->LumpNum = fileSystem.CheckNumForName("DSSHORT");
	EXPECT_EQ(S_GetMSLength(FSoundID(longSound)), 10000);
	LocalStrings.InsertString(0, default_table, FName("TXT_SUB_LOG3"), "Hello.");
	LocalStrings.UpdateLanguage(nullptr);

	const std::pair<int, int> cases[] = { { longSound, 350 }, { shortSound, 245 }, { 0, 245 } };
	for (const auto& [sound, tics] : cases)
	{
		player_t player;
		player.SetSubtitle(3, FSoundID(sound));
		EXPECT_STREQ(player.SubtitleText.GetChars(), "$TXT_SUB_LOG3");
		EXPECT_EQ(player.SubtitleCounter, tics) << sound;
	}
	player_t player;
	player.SetSubtitle(4, FSoundID(longSound));
	EXPECT_TRUE(player.SubtitleText.IsEmpty()) << "no text, no subtitle";
	gameinfo.flags = GI_SHAREWARE;
	player.SetSubtitle(3, FSoundID(longSound));
	EXPECT_TRUE(player.SubtitleText.IsEmpty()) << "the shareware game has no subtitles";
	LocalStrings.DeleteString(default_table, FName("TXT_SUB_LOG3"));
	LocalStrings.UpdateLanguage(nullptr);
	I_CloseSound();
}

TEST_F(PlayerRecordTest, LogTextsComeFromStringsOrLumps)
{
	testsupport::WadBuilder game;
	game.lump("LOG12", "Lump twelve").lump("LOG13", "Lump thirteen");
	testsupport::WadBuilder mod;
	mod.lump("LOG7", "Seven from a lump").lump("LOG8", "$LOG_EIGHT");
	files.push_back(folder.write("strife1.wad", game.build()).string());
	Mount(mod, "mod.wad");
	LocalStrings.InsertString(0, default_table, FName("TXT_LOGTEXT5"), "Five from the table");
	LocalStrings.InsertString(0, default_table, FName("TXT_ILOG12"), "Twelve translated");
	LocalStrings.InsertString(0, default_table, FName("LOG_EIGHT"), "Eight by reference");
	LocalStrings.UpdateLanguage(nullptr);
	Pawn(0);
	player_t& player = players[0];

	struct Case
	{
		int number;
		const char* logText;
		const char* printed;
	};
	const Case cases[] = {
		{ 5, "$TXT_LOGTEXT5", "\x1c" "FFive from the table\n" },
		{ 12, "$TXT_ILOG12", "\x1c" "FTwelve translated\n" },
		{ 13, "Lump thirteen", "\x1c" "FLump thirteen\n" },
		{ 7, "Seven from a lump", "\x1c" "FSeven from a lump\n" },
		{ 8, "$LOG_EIGHT", "\x1c" "FEight by reference\n" },
		{ 9, "$LOG_EIGHT", "" },
	};
	for (const Case& test : cases)
	{
		PrintCapture capture;
		player.SetLogNumber(test.number);
		EXPECT_STREQ(player.LogText.GetChars(), test.logText) << test.number;
		EXPECT_EQ(capture.Take(), test.printed) << test.number;
	}

	PrintCapture capture;
	players[1].SetLogNumber(5);
	EXPECT_STREQ(players[1].LogText.GetChars(), "$TXT_LOGTEXT5");
	EXPECT_EQ(capture.Take(), "") << "only the local view prints";
	for (const char* label : { "TXT_LOGTEXT5", "TXT_ILOG12", "LOG_EIGHT" })
	{
		LocalStrings.DeleteString(default_table, FName(label));
	}
	LocalStrings.UpdateLanguage(nullptr);
}

TEST_F(PlayerRecordTest, WeaponSlotsSpawnClassAndResurrection)
{
	AActor* pawn = Pawn(0);
	player_t& player = players[0];
	PClassActor* pistol = Derive("SlotPistol");
	PClassActor* bigPistol = Derive("SlotBigPistol", pistol);
	player.weapons.Slots[2].Weapons.Push(SlotEntry { pistol, 0 });
	AActor* held = Spawn(bigPistol);
	held->Inv = nullptr;
	pawn->Inv = held;
	for (const int slot : { -1, 10, 2, 3 })
	{
		EXPECT_FALSE(player.HasWeaponsInSlot(slot)) << slot << ": a subclass does not count";
	}
	player.weapons.Slots[3].Weapons.Push(SlotEntry { nullptr, 0 });
	player.weapons.Slots[3].Weapons.Push(SlotEntry { bigPistol, 1 });
	EXPECT_TRUE(player.HasWeaponsInSlot(3));

	EXPECT_EQ(player.GetSpawnClass(), 0) << "no player classes";
	AddVar(pawnClass, "SpawnMask", BuiltinInt32);
	PClassActor* second = Derive("SpawnMaskPawn", pawnClass);
	*static_cast<int*>(Defaults(second)->ScriptVar(FName("SpawnMask"), nullptr)) = 6;
	PlayerClasses.Push(ClassEntry(pawnClass));
	PlayerClasses.Push(ClassEntry(second));
	player.CurrentPlayerClass = 1;
	EXPECT_EQ(player.GetSpawnClass(), 6);
	player.CurrentPlayerClass = 9;
	EXPECT_EQ(player.GetSpawnClass(), 0) << "an index past the list reads as the first class";

	Defaults(pawnClass)->health = 100;
	Defaults(pawnClass)->radius = 16;
	pawn->health = -20;
	pawn->radius = 3;
	pawn->renderflags |= RF_INVISIBLE;
	pawn->special1 = 4;
	player.playerstate = PST_DEAD;
	EXPECT_TRUE(player.Resurrect());
	EXPECT_EQ(player.playerstate, PST_LIVE);
	EXPECT_EQ(player.health, 100);
	EXPECT_EQ(pawn->health, 100);
	EXPECT_EQ(pawn->radius, 16);
	EXPECT_EQ(pawn->special1, 0);
	EXPECT_FALSE(pawn->renderflags & RF_INVISIBLE);
	EXPECT_EQ(pawn->Translation, 0x10000u);

	PClassActor* chunk = Derive("PlayerChunk", pawnClass);
	players[1].mo = Spawn(chunk);
	EXPECT_FALSE(players[1].Resurrect());
	players[2].mo = nullptr;
	EXPECT_FALSE(players[2].Resurrect());
}

TEST_F(PlayerRecordTest, NativesReadTheUserSettings)
{
	player_t& player = players[2];
	player.userinfo.Reset(2);
	testsupport::SetPlayerName(player, "Bartholomew");
	testsupport::SetPlayerTeam(player, 3);
	const NativeFunctionRecord* getName = actortest::FindNativeRecord("_PlayerInfo", "GetUserName");
	const NativeFunctionRecord* getTeam = actortest::FindNativeRecord("_PlayerInfo", "GetTeam");
	const NativeFunctionRecord* getAutoaim = actortest::FindNativeRecord("_PlayerInfo", "GetAutoaim");
	ASSERT_NE(getName, nullptr);
	ASSERT_NE(getTeam, nullptr);
	ASSERT_NE(getAutoaim, nullptr);
	for (const auto& [limit, expected] : std::vector<std::pair<int, const char*>> {
			 { 0, "Bartholomew" }, { 4, "Bart..." }, { 11, "Bartholomew" }, { 40, "Bartholomew" } })
	{
		FString name;
		VMReturn ret(&name);
		VMValue params[] = { VMValue(static_cast<void*>(&player)), VMValue(limit) };
		getName->Entry(params, 2, &ret, 1);
		EXPECT_STREQ(name.GetChars(), expected) << limit;
	}
	int team = 0;
	VMReturn teamRet(&team);
	VMValue self(static_cast<void*>(&player));
	getTeam->Entry(&self, 1, &teamRet, 1);
	EXPECT_EQ(team, 3);
	double autoaim = 0;
	VMReturn aimRet(&autoaim);
	getAutoaim->Entry(&self, 1, &aimRet, 1);
	EXPECT_EQ(autoaim, 35.0);

	// SetSkin changes the local setting by the skin's name and answers the
	// record's skin, which changes only when the setting comes back.
	const NativeFunctionRecord* setSkin = actortest::FindNativeRecord("_PlayerInfo", "SetSkin");
	ASSERT_NE(setSkin, nullptr);
	FBaseCVar* skinSetting = FindCVar("skin", nullptr);
	ASSERT_NE(skinSetting, nullptr);
	const FString savedSkin = skinSetting->GetGenericRep(ECVarType::String).String;
	PlayerSkins.Resize(2);
	PlayerSkins[0].SkinName = "base";
	PlayerSkins[1].SkinName = "stealth";
	for (const auto& [skin, expected, setting] : std::vector<std::tuple<int, int, const char*>> {
			 { 1, 0, "stealth" }, { 2, -1, "stealth" }, { -1, -1, "stealth" } })
	{
		int answer = 99;
		VMReturn skinRet(&answer);
		VMValue params[] = { VMValue(static_cast<void*>(&player)), VMValue(skin) };
		setSkin->Entry(params, 2, &skinRet, 1);
		EXPECT_EQ(answer, expected) << skin;
		EXPECT_STREQ(skinSetting->GetGenericRep(ECVarType::String).String, setting) << skin;
	}
	UCVarValue restore;
	restore.String = savedSkin.GetChars();
	skinSetting->ForceSet(restore, ECVarType::String, true);
}

}
