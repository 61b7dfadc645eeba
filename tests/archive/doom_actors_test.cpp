// The Doom actors of the built engine archive with Freedoom's second game:
// the editor numbers its maps use, the classes they name, their defaults and
// the frames of their states, loaded the way the engine starts.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "archive/doom_archive_fixture.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/key_locks.h"
#include "level/mapinfo/map_info.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/vm/functions.h"
#include "support/compiler_session.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/label_lists.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/world_state.h"
#include "world/state_labels.h"
#include "world/states.h"

namespace
{

// The classes the Doom games' maps place, by editor number.
const struct
{
	int number;
	const char* className;
} DoomEditorNumbers[] = {
	{3004, "ZombieMan"}, {9, "ShotgunGuy"}, {65, "ChaingunGuy"}, {3001, "DoomImp"}, {3002, "Demon"},
	{58, "Spectre"}, {3006, "LostSoul"}, {3005, "Cacodemon"}, {69, "HellKnight"}, {3003, "BaronOfHell"},
	{68, "Arachnotron"}, {71, "PainElemental"}, {66, "Revenant"}, {67, "Fatso"}, {64, "Archvile"},
	{16, "Cyberdemon"}, {7, "SpiderMastermind"}, {84, "WolfensteinSS"}, {72, "CommanderKeen"},
	{88, "BossBrain"}, {89, "BossEye"}, {87, "BossTarget"},
	{2035, "ExplosiveBarrel"}, {70, "BurningBarrel"}, {43, "TorchTree"}, {54, "BigTree"}, {47, "Stalagtite"},
	{48, "TechPillar"}, {85, "TechLamp"}, {86, "TechLamp2"}, {2028, "Column"}, {30, "TallGreenColumn"},
	{31, "ShortGreenColumn"}, {32, "TallRedColumn"}, {33, "ShortRedColumn"}, {36, "HeartColumn"},
	{37, "SkullColumn"}, {41, "EvilEye"}, {42, "FloatingSkull"}, {44, "BlueTorch"}, {45, "GreenTorch"},
	{46, "RedTorch"}, {55, "ShortBlueTorch"}, {56, "ShortGreenTorch"}, {57, "ShortRedTorch"},
	{34, "Candlestick"}, {35, "Candelabra"},
	{49, "BloodyTwitch"}, {50, "Meat2"}, {51, "Meat3"}, {52, "Meat4"}, {53, "Meat5"}, {59, "NonsolidMeat2"},
	{60, "NonsolidMeat4"}, {61, "NonsolidMeat3"}, {62, "NonsolidMeat5"}, {63, "NonsolidTwitch"},
	{73, "HangNoGuts"}, {74, "HangBNoBrain"}, {75, "HangTLookingDown"}, {76, "HangTSkull"},
	{77, "HangTLookingUp"}, {78, "HangTNoBrain"}, {25, "DeadStick"}, {26, "LiveStick"}, {27, "HeadOnAStick"},
	{28, "HeadsOnAStick"}, {29, "HeadCandles"}, {10, "GibbedMarine"}, {12, "GibbedMarineExtra"}, {24, "Gibs"},
	{79, "ColonGibs"}, {80, "SmallBloodPool"}, {81, "BrainStem"}, {15, "DeadMarine"}, {18, "DeadZombieMan"},
	{19, "DeadShotgunGuy"}, {20, "DeadDoomImp"}, {21, "DeadDemon"}, {22, "DeadCacodemon"}, {23, "DeadLostSoul"},
	{5001, "PointPusher"}, {5002, "PointPuller"},
	{2005, "Chainsaw"}, {2001, "Shotgun"}, {82, "SuperShotgun"}, {2002, "Chaingun"}, {2003, "RocketLauncher"},
	{2004, "PlasmaRifle"}, {2006, "BFG9000"}, {2007, "Clip"}, {2048, "ClipBox"}, {2008, "Shell"},
	{2049, "ShellBox"}, {2010, "RocketAmmo"}, {2046, "RocketBox"}, {2047, "Cell"}, {17, "CellPack"},
	{8, "Backpack"}, {2011, "Stimpack"}, {2012, "Medikit"}, {2014, "HealthBonus"}, {2013, "Soulsphere"},
	{83, "Megasphere"}, {2018, "GreenArmor"}, {2019, "BlueArmor"}, {2015, "ArmorBonus"}, {5, "BlueCard"},
	{6, "YellowCard"}, {13, "RedCard"}, {38, "RedSkull"}, {39, "YellowSkull"}, {40, "BlueSkull"},
	{2022, "InvulnerabilitySphere"}, {2023, "Berserk"}, {2024, "BlurSphere"}, {2025, "RadSuit"},
	{2026, "Allmap"}, {2045, "Infrared"},
};

// The sprites of classes that show nothing on purpose.
bool IsInvisibleSprite(const char* name)
{
	return strcmp(name, "TNT1") == 0;
}

class DoomActorsTest : public archivetest::DoomArchiveFixture
{
protected:
	// The archive and the game data with the Doom games' folder applied,
	// and an add-on archive on top when members are given; then the actor
	// definitions and the game definition, as start-up reads them.
	void Load(const std::vector<std::pair<std::string, std::string>>& addOn = {})
	{
		if (!addOn.empty())
		{
			testsupport::ZipBuilder zip;
			for (const auto& [name, text] : addOn)
			{
				zip.member(name, text);
			}
			files.push_back(dir.write("addon.pk3", zip.build()).string());
		}
		ASSERT_NO_FATAL_FAILURE(MountFiles());
		PrintCapture quiet;
		LoadActors();
		G_ParseMapInfo("mapinfo/doom2.txt");
	}

	void TearDown() override
	{
		if (!started)
		{
			return;
		}
		G_ClearMapinfo();
		EditorNumberMap.Clear();
		EndSession();
	}

	static PClassActor* Class(const char* name)
	{
		PClass* cls = PClass::FindClass(name);
		EXPECT_NE(cls, nullptr) << name;
		return static_cast<PClassActor*>(cls);
	}

	// The editor numbers of the things of one map of the game data.
	static std::set<int> MapThingNumbers(const char* map)
	{
		std::set<int> numbers;
		const int marker = fileSystem.CheckNumForName(map);
		EXPECT_GE(marker, 0) << map;
		if (marker < 0)
		{
			return numbers;
		}
		const int things = marker + 1;
		EXPECT_STREQ(fileSystem.GetFileShortName(things), "THINGS");
		const FileSys::FileData data = fileSystem.ReadFile(things);
		const uint8_t* bytes = data.bytes();
		for (size_t offset = 0; offset + 10 <= size_t(fileSystem.FileLength(things)); offset += 10)
		{
			numbers.insert(int16_t(bytes[offset + 6] | bytes[offset + 7] << 8));
		}
		return numbers;
	}
};

} // namespace

TEST_F(DoomActorsTest, EveryEditorNumberNamesItsClassAndFreedoomsMapsUseNoOther)
{
	Load();
	ASSERT_NO_THROW(InitActorNumsFromMapinfo());
	for (const auto& entry : DoomEditorNumbers)
	{
		const EditorNumberEntry* found = EditorNumberMap.CheckKey(entry.number);
		ASSERT_NE(found, nullptr) << entry.number;
		ASSERT_NE(found->Type, nullptr) << entry.number;
		// Class names ignore case, and the name table keeps the case it met
		// first.
		EXPECT_STRCASEEQ(found->Type->TypeName(), entry.className) << entry.number;
	}
	for (const char* map : {"MAP01", "MAP02", "MAP03", "MAP04", "MAP05"})
	{
		for (int number : MapThingNumbers(map))
		{
			const EditorNumberEntry* found = EditorNumberMap.CheckKey(number);
			ASSERT_NE(found, nullptr) << map << " thing " << number;
			EXPECT_TRUE(found->Type != nullptr || found->Special != 0) << map << " thing " << number;
		}
	}
}

TEST_F(DoomActorsTest, SpawnFramesOfEveryPlacedClassExistInTheGameData)
{
	Load();
	std::set<std::string> spriteLumps;
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		if (fileSystem.GetFileNamespace(lump) == FileSys::ns_sprites)
		{
			spriteLumps.insert(fileSystem.GetFileShortName(lump));
		}
	}
	// A frame exists when a lump names it in its first or second picture.
	auto hasFrame = [&](const char* sprite, char frame) {
		for (const std::string& lump : spriteLumps)
		{
			if (lump.compare(0, 4, sprite) == 0 &&
				((lump.size() > 4 && lump[4] == frame) || (lump.size() > 6 && lump[6] == frame)))
			{
				return true;
			}
		}
		return false;
	};
	for (const auto& entry : DoomEditorNumbers)
	{
		PClassActor* cls = Class(entry.className);
		ASSERT_NE(cls, nullptr);
		const FState* spawn = GetDefaultByType(cls)->SpawnState;
		if (spawn == nullptr)
		{
			continue; // markers show nothing
		}
		const char* sprite = SpriteDefinitions[unsigned(spawn->sprite)].name;
		if (IsInvisibleSprite(sprite))
		{
			continue;
		}
		EXPECT_TRUE(hasFrame(sprite, char('A' + spawn->Frame))) << entry.className << " " << sprite
			<< char('A' + spawn->Frame);
	}
}

// The states patches number: the classic soldier's 33 in the game's frame
// order, its attack in the second missile frame.
TEST_F(DoomActorsTest, ZombieManOwnsItsStatesInFrameOrder)
{
	Load();
	PClassActor* zombie = Class("ZombieMan");
	ASSERT_NE(zombie, nullptr);
	const FStateBlock block = GetOwnedStates(zombie);
	ASSERT_EQ(block.NumOwnedStates, 33);
	const struct
	{
		const char* label;
		int first;
		int count;
	} sequences[] = {{"Spawn", 0, 2}, {"See", 2, 8}, {"Missile", 10, 3}, {"Pain", 13, 2}, {"Death", 15, 5},
		{"XDeath", 20, 9}, {"Raise", 29, 4}};
	for (const auto& sequence : sequences)
	{
		// The extreme death is a sub-label of the death.
		const char* path = strcmp(sequence.label, "XDeath") == 0 ? "Death.Extreme" : sequence.label;
		EXPECT_EQ(FindStateByString(zombie, path, true), &block.States[sequence.first]) << sequence.label;
	}
	for (size_t i = 0; i + 1 < std::size(sequences); i++)
	{
		EXPECT_EQ(sequences[i].first + sequences[i].count, sequences[i + 1].first) << sequences[i].label;
	}
	const FState& attack = block.States[11];
	ASSERT_NE(attack.ActionFunc, nullptr);
	EXPECT_EQ(attack.ActionFunc->FunctionName, FName("A_PosAttack"));
	EXPECT_EQ(attack.Tics, 8);
	EXPECT_EQ(block.States[12].NextState, &block.States[2]) << "the attack goes back to chasing";
	EXPECT_EQ(block.States[19].Tics, -1) << "the body stays";
	// Lying bodies are the last frame of the death.
	EXPECT_EQ(GetDefaultByType(Class("DeadZombieMan"))->SpawnState, &block.States[19]);
}

TEST_F(DoomActorsTest, SampleDefaults)
{
	Load();
	const struct
	{
		const char* className;
		int health;
		double radius;
		double height;
		double speed;
		int painChance;
		int mass;
	} monsters[] = {
		{"ZombieMan", 20, 20, 56, 8, 200, 100},
		{"DoomImp", 60, 20, 56, 8, 200, 100},
		{"Demon", 150, 30, 56, 10, 180, 400},
		{"Cacodemon", 400, 31, 56, 8, 128, 400},
		{"BaronOfHell", 1000, 24, 64, 8, 50, 1000},
		{"HellKnight", 500, 24, 64, 8, 50, 1000},
		{"Cyberdemon", 4000, 40, 110, 16, 20, 1000},
		{"ExplosiveBarrel", 20, 10, 42, 0, 0, 100},
		{"DoomPlayer", 100, 16, 56, 1, 255, 100},
	};
	for (const auto& m : monsters)
	{
		PClassActor* cls = Class(m.className);
		ASSERT_NE(cls, nullptr);
		const AActor* defaults = GetDefaultByType(cls);
		EXPECT_EQ(defaults->health, m.health) << m.className;
		EXPECT_EQ(defaults->radius, m.radius) << m.className;
		EXPECT_EQ(defaults->Height, m.height) << m.className;
		EXPECT_EQ(defaults->Speed, m.speed) << m.className;
		EXPECT_EQ(defaults->PainChance, m.painChance) << m.className;
		EXPECT_EQ(defaults->Mass, m.mass) << m.className;
	}
	// The marine blocks, bleeds, picks up what he touches, telefrags,
	// steps off ledges, slides along and presses walls.
	const AActor* marine = GetDefaultByType(Class("DoomPlayer"));
	EXPECT_EQ(marine->flags & (MF_SOLID | MF_SHOOTABLE | MF_DROPOFF | MF_PICKUP | MF_NOTDMATCH),
		uint32_t(MF_SOLID | MF_SHOOTABLE | MF_DROPOFF | MF_PICKUP | MF_NOTDMATCH));
	EXPECT_EQ(marine->flags2 & (MF2_TELESTOMP | MF2_SLIDESONWALLS | MF2_CANPASS | MF2_CANPUSHWALLS | MF2_FLOORCLIP | MF2_WINDTHRUST),
		uint32_t(MF2_TELESTOMP | MF2_SLIDESONWALLS | MF2_CANPASS | MF2_CANPUSHWALLS | MF2_FLOORCLIP | MF2_WINDTHRUST));
	EXPECT_NE(marine->flags3 & MF3_NOBLOCKMONST, 0u);
	EXPECT_EQ(marine->flags3 & MF3_ISMONSTER, 0u);
	// Every thing takes its sector's light unless it says otherwise.
	EXPECT_EQ(marine->LightLevel, -1);
	EXPECT_EQ(GetDefaultByType(Class("ZombieMan"))->LightLevel, -1);
	const AActor* imp = GetDefaultByType(Class("DoomImp"));
	EXPECT_NE(imp->flags & MF_COUNTKILL, 0u);
	EXPECT_NE(imp->flags & MF_SHOOTABLE, 0u);
	EXPECT_EQ(GetDefaultByType(Class("DoomImpBall"))->flags & MF_MISSILE, uint32_t(MF_MISSILE));
	EXPECT_NE(GetDefaultByType(Class("Cacodemon"))->flags & MF_FLOAT, 0u);
	EXPECT_NE(GetDefaultByType(Class("Fatso"))->flags8 & MF8_MAP07BOSS1, 0u);
	EXPECT_NE(GetDefaultByType(Class("Arachnotron"))->flags8 & MF8_MAP07BOSS2, 0u);
	EXPECT_NE(GetDefaultByType(Class("BaronOfHell"))->flags8 & MF8_E1M8BOSS, 0u);
	EXPECT_EQ(GetDefaultByType(Class("HellKnight"))->flags8 & MF8_E1M8BOSS, 0u) << "the knight is no E1M8 boss";
	EXPECT_NE(GetDefaultByType(Class("Stimpack"))->flags & MF_SPECIAL, 0u) << "items are touched";
	for (const char* item : {"Clip", "Shotgun", "Stimpack", "GreenArmor", "BlueCard", "Berserk", "Backpack"})
	{
		EXPECT_TRUE(Class(item)->IsDescendantOf(PClass::FindClass("Inventory"))) << item;
	}
	EXPECT_TRUE(Class("ClipBox")->IsDescendantOf(PClass::FindClass("Clip")));
}

TEST_F(DoomActorsTest, UnknownClassOfAnAddOnEditorNumberIsReported)
{
	Load({{"mapinfo.txt", "DoomEdNums\n{\n\t30000 = NoSuchClass\n}\n"}});
	PrintCapture printed;
	try
	{
		InitActorNumsFromMapinfo();
		FAIL() << "an unknown class must end the start-up";
	}
	catch (const CEngineError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "1 unknown actor classes found");
	}
	EXPECT_NE(printed.Text().find("line 3:\nUnknown actor class NoSuchClass"), std::string::npos) << printed.Text();
}

// A cycle of zero-tic states would hold the game in one tic; none of the
// archive's classes may have one.
TEST_F(DoomActorsTest, NoClassHasACycleOfZeroTicStates)
{
	Load();
	int classes = 0;
	for (PClass* cls : PClass::AllClasses)
	{
		if (!cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			continue;
		}
		const FStateBlock block = GetOwnedStates(static_cast<PClassActor*>(cls));
		classes += block.NumOwnedStates > 0;
		for (int i = 0; i < block.NumOwnedStates; i++)
		{
			const FState* state = &block.States[i];
			std::set<const FState*> seen;
			while (state != nullptr && state->Tics == 0 && seen.insert(state).second)
			{
				state = state->NextState;
			}
			EXPECT_TRUE(state == nullptr || state->Tics != 0)
				<< cls->TypeName() << " state " << i << " leads into a cycle of zero-tic states";
		}
	}
	EXPECT_GT(classes, 100);
}

namespace
{
std::vector<std::string>* ShownLockMessages = nullptr;
}

// The blue door of the first maps opens for either blue key and names the
// missing key to a player without one.
TEST_F(DoomActorsTest, BlueDoorLockTakesEitherBlueKey)
{
	Load();
	LocalStrings.LoadStrings(fileSystem, "en");
	CollectActorClasses();
	std::vector<std::string> shown;
	ShownLockMessages = &shown;
	const int savedConsolePlayer = consoleplayer;
	consoleplayer = 0;
	KeyLockFeedback.ShowMessage = [](const char* text) { ShownLockMessages->push_back(text); };
	P_InitKeyMessages();

	// Door type 26 of the maps' line translation.
	constexpr int BlueDoorLock = 130;
	// The console player looks through each holder, so its locks speak.
	auto holder = [](const char* key) {
		AActor* actor = static_cast<AActor*>(PClass::FindClass("ZombieMan")->CreateNew());
		players[0].camera = actor;
		if (key != nullptr)
		{
			actor->Inv = static_cast<AActor*>(PClass::FindClass(key)->CreateNew());
		}
		return actor;
	};
	EXPECT_TRUE(P_CheckKeys(holder("BlueSkull"), BlueDoorLock, false));
	EXPECT_TRUE(P_CheckKeys(holder("BlueCard"), BlueDoorLock, false));
	EXPECT_FALSE(P_CheckKeys(holder("RedSkull"), BlueDoorLock, false));
	EXPECT_FALSE(P_CheckKeys(holder(nullptr), BlueDoorLock, false));
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[1], LocalStrings.GetString("PD_BLUEK"));
	EXPECT_STREQ(LocalStrings.GetString("PD_BLUEK"), "You need a blue key to open this door.");
	// Every lock the translation gives a door exists.
	for (int lock : {1, 2, 3, 4, 5, 6, 100, 101, 129, 130, 131, 229})
	{
		EXPECT_TRUE(P_IsLockDefined(lock)) << lock;
	}
	EXPECT_TRUE(P_CheckKeys(holder("YellowCard"), 100, false)) << "any key";

	KeyLockFeedback = FKeyLockFeedback();
	players[0].camera = nullptr;
	consoleplayer = savedConsolePlayer;
	ShownLockMessages = nullptr;
	LockTable.Clear();
	KeyTypeList.Clear();
	keysInitialised = false;
	AllActorClasses.Clear();
	LocalStrings = FStringTable();
}

// Patches replace texts by key: every key the second game's patch sets is in
// the engine's own table, and the pickup texts the items name are there.
TEST_F(DoomActorsTest, StringTableHoldsEveryPatchKeyAndThePickupTexts)
{
	Load();
	LocalStrings.LoadStrings(fileSystem, "en");
	const int patch = fileSystem.CheckNumForName("DEHACKED");
	ASSERT_GE(patch, 0);
	const FileSys::FileData data = fileSystem.ReadFile(patch);
	const std::string text(static_cast<const char*>(data.data()), data.size());
	// The section header at the start of a line; comments above name it too.
	size_t at = text.find("\n[STRINGS]");
	ASSERT_NE(at, std::string::npos);
	at++;
	int keys = 0;
	while ((at = text.find('\n', at)) != std::string::npos)
	{
		at++;
		if (at >= text.size() || text[at] == '[')
		{
			break;
		}
		const size_t equals = text.find('=', at);
		const size_t end = text.find('\n', at);
		if (equals == std::string::npos || equals > end || !isupper(uint8_t(text[at])))
		{
			continue;
		}
		std::string key = text.substr(at, equals - at);
		key.erase(key.find_last_not_of(" \t") + 1);
		// The game's own name for the red skull key lost a letter long ago.
		const char* lookup = key == "GOTREDSKULL" ? "GOTREDSKUL" : key.c_str();
		EXPECT_NE(LocalStrings.CheckString(lookup), nullptr) << key;
		keys++;
	}
	EXPECT_EQ(keys, 299);
	EXPECT_STREQ(LocalStrings.GetString("GOTSTIM"), "Picked up a stimpack.");
	EXPECT_STREQ(LocalStrings.GetString("OB_ZOMBIE"), "%o was shot by a zombie.");
	LocalStrings = FStringTable();
}
