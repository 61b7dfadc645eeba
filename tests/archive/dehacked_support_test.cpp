// The engine archive's DeHackEd numbering with Freedoom's second game: the
// support tables rebuild the original frame, thing, sprite and sound
// numbers from the archive's classes, and the game data's own patch applies
// through them as start-up applies it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/doom_archive_fixture.h"
#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/frontend/dehacked_tables.h"
#include "scripting/vm/functions.h"
#include "support/compiler_session.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "world/state_labels.h"
#include "world/states.h"

namespace
{

class DehackedSupportTest : public archivetest::DoomArchiveFixture
{
protected:
	// The archive, the game data and any patch files given as add-on lumps,
	// with the actor classes compiled and the texts loaded as start-up has
	// them when it applies patches.
	void Load(const std::vector<std::pair<std::string, std::string>>& addOnLumps = {})
	{
		if (!addOnLumps.empty())
		{
			testsupport::WadBuilder wad;
			for (const auto& [name, text] : addOnLumps)
			{
				wad.lump(name, text);
			}
			files.push_back(dir.write("addon.wad", wad.build()).string());
		}
		ASSERT_NO_FATAL_FAILURE(MountFiles());
		BaseGameLastFile = 1;
		PrintCapture quiet;
		savedSounds = GlobalSoundEngine;
		GlobalSoundEngine = &sounds;
		S_ParseSndInfo(false);
		LoadActors();
		LocalStrings.LoadStrings(fileSystem, "en");
	}

	void TearDown() override
	{
		if (!started)
		{
			return;
		}
		{
			PrintCapture quiet;
			D_ClearDehacked();
		}
		BaseGameLastFile = -1;
		// Pickup classes a patch made joined the list; they go with the
		// registry.
		AllActorClasses.Clear();
		if (savedSounds != nullptr || GlobalSoundEngine == &sounds)
		{
			S_ClearSoundData();
			sounds.Shutdown();
			GlobalSoundEngine = savedSounds;
		}
		LocalStrings.languageTables.Clear();
		LocalStrings.UpdateLanguage(nullptr);
		EndSession();
	}

	// The start-up's patch step over the loaded files; what it printed.
	// beforeFinish looks at the patched frames while the support tables
	// still number them.
	std::string ApplyPatches(const std::function<void()>& beforeFinish = {})
	{
		PrintCapture capture;
		D_LoadDehLumps(DehFromBaseGame, 0);
		D_LoadDehLumps(DehFromAddons, 0);
		if (beforeFinish)
		{
			beforeFinish();
		}
		FinishDehPatch();
		return capture.Take();
	}

	static PClassActor* Class(const char* name)
	{
		return static_cast<PClassActor*>(PClass::FindClass(name));
	}

	static std::string SpriteName(const FState* state)
	{
		return SpriteDefinitions[state->sprite].name;
	}

	static std::string ActionName(const FState* state)
	{
		if (state->ActionFunc == nullptr)
		{
			return "";
		}
		// The functions a patch generates have only their printable name.
		const FName name = state->ActionFunc->FunctionName;
		return name != NAME_None ? name.GetChars() : state->ActionFunc->DisplayName;
	}

	DoomSoundEngine sounds;
	SoundEngine* savedSounds = nullptr;
};

} // namespace

TEST_F(DehackedSupportTest, FramesOneToLastRebuildTheOriginalFrameTable)
{
	Load();
	{
		PrintCapture quiet;
		ASSERT_TRUE(ReadDehSupport());
	}
	ASSERT_EQ(ActionList.Size(), 967u);
	for (int frame = 1; frame <= 966; frame++)
	{
		const FState* state = DehStateForFrame(frame, true);
		ASSERT_NE(state, nullptr) << frame;
		// The archive's states call the very code pointer the original frame
		// did; the patch alias of the chaingunner's burst is the one
		// exception, a frame that keeps the archive's own attack.
		const PFunction* pointer = ActionList[frame];
		std::string expected = pointer != nullptr ? pointer->Name.GetChars() : "";
		if (expected == "A_CPosAttackDehacked")
		{
			expected = "A_CPosAttack";
		}
		EXPECT_EQ(ActionName(state), expected) << "frame " << frame;
	}
	EXPECT_EQ(DehStateForFrame(967, true), nullptr);

	// Frames at the ends of the ranges, and those Freedoom's patch lights.
	const struct
	{
		int frame;
		const char* sprite;
		char letter;
		int tics;
		bool bright;
	} samples[] = {
		{1, "SHTG", 'E', 0, false}, {2, "PUNG", 'A', 1, false}, {48, "SHT2", 'J', 3, true},
		{67, "SAWG", 'C', 4, false}, {89, "BFGF", 'B', 6, true}, {90, "BLUD", 'C', 8, false},
		{114, "MISL", 'A', 1, true}, {129, "MISL", 'D', 4, true}, {149, "PLAY", 'A', -1, false},
		{173, "PLAY", 'W', -1, false}, {174, "POSS", 'A', 10, false}, {185, "POSS", 'F', 8, false},
		{206, "POSS", 'H', 5, false}, {268, "VILE", ']', 10, true}, {301, "FIRE", 'G', 2, true}, {419, "CPOS", 'F', 1, false},
		{634, "BSPI", 'A', 20, false}, {685, "CYBR", 'F', 12, false}, {689, "CYBR", 'F', 12, false},
		{786, "SSWV", 'A', 150, false}, {801, "MISL", 'D', 10, true}, {887, "SMT2", 'A', -1, false},
		{892, "PLAY", 'N', -1, false}, {893, "PLAY", 'S', -1, false}, {906, "SMIT", 'A', -1, false},
		{966, "TLP2", 'D', 4, true},
	};
	for (const auto& sample : samples)
	{
		const FState* state = DehStateForFrame(sample.frame, true);
		ASSERT_NE(state, nullptr) << sample.frame;
		EXPECT_EQ(SpriteName(state), sample.sprite) << sample.frame;
		EXPECT_EQ(char('A' + state->Frame), sample.letter) << sample.frame;
		EXPECT_EQ(state->Tics, sample.tics) << sample.frame;
		EXPECT_EQ(state->GetFullbright(), sample.bright) << sample.frame;
	}

	// ZombieMan's 33 states are frames 174-206.
	EXPECT_EQ(DehStateForFrame(174, true), GetDefaultByType(Class("ZombieMan"))->SpawnState);
}

TEST_F(DehackedSupportTest, ThingSpriteSoundAndWeaponNumbersFollowTheOriginalOrder)
{
	Load();
	{
		PrintCapture quiet;
		ASSERT_TRUE(ReadDehSupport());
	}
	ASSERT_EQ(InfoNames.Size(), 139u);
	const struct
	{
		int thing;
		const char* className;
	} things[] = {
		{0, "DoomPlayer"}, {1, "ZombieMan"}, {4, "ArchvileFire"}, {13, "Spectre"}, {30, "ExplosiveBarrel"},
		{41, "TeleportDest"}, {43, "GreenArmor"}, {62, "Megasphere"}, {78, "SuperShotgun"}, {97, "Stalagtite"},
		{99, "Candlestick"}, {106, "NonsolidMeat2"}, {107, "NonsolidMeat4"}, {111, "DeadCacodemon"},
		{136, "BrainStem"}, {137, "PointPusher"}, {138, "PointPuller"},
	};
	for (const auto& entry : things)
	{
		EXPECT_EQ(DehClassForThing(entry.thing, true), Class(entry.className)) << entry.thing;
	}
	EXPECT_EQ(DehClassForThing(139, true), nullptr);

	ASSERT_EQ(OrgSprNames.Size(), 138u);
	EXPECT_STREQ(OrgSprNames[0].c, "TROO");
	EXPECT_STREQ(OrgSprNames[29].c, "POSS");
	EXPECT_STREQ(OrgSprNames[137].c, "TLP2");
	// Freedoom 2 draws every one of them.
	std::set<std::string> drawn;
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		if (fileSystem.GetFileNamespace(lump) == FileSys::ns_sprites)
		{
			drawn.insert(std::string(fileSystem.GetFileShortName(lump)).substr(0, 4));
		}
	}
	for (const DehSpriteName& name : OrgSprNames)
	{
		EXPECT_EQ(drawn.count(name.c), 1u) << name.c;
	}

	// Every sound number names a sound of the archive.
	ASSERT_EQ(SoundMap.Size(), 108u);
	for (unsigned i = 0; i < SoundMap.Size(); i++)
	{
		EXPECT_GT(SoundMap[i], 0) << "sound " << i + 1;
	}
	EXPECT_EQ(DehSoundForNumber(0, true), GlobalSoundEngine->FindSound("weapons/pistol").index());

	ASSERT_EQ(WeaponNames.Size(), 9u);
	EXPECT_EQ(WeaponNames[0], Class("Fist"));
	EXPECT_EQ(WeaponNames[8], Class("SuperShotgun"));
	ASSERT_EQ(AmmoNames.Size(), 6u);
	EXPECT_EQ(AmmoNames[3], Class("RocketAmmo"));
	EXPECT_EQ(AmmoNames[5], nullptr);
	ASSERT_EQ(Aliases.Size(), 33u);
	EXPECT_EQ(FindStyle("Translucent"), 6);
	EXPECT_EQ(CodePConv[0], 1);
}

TEST_F(DehackedSupportTest, FreedoomsPatchAppliesWithoutComplaint)
{
	Load();
	const std::string printed = ApplyPatches();
	for (const char* complaint : {"Could not load DEH support data", "Unknown code pointer", "out of range",
			 "Unknown key", "is undefined"})
	{
		EXPECT_EQ(printed.find(complaint), std::string::npos) << complaint << " in:\n" << printed;
	}
	EXPECT_NE(printed.find("Patch installed"), std::string::npos) << printed;
	// Its texts replace the archive's, and its gun frames shine.
	for (const auto& [key, text] : {std::pair{"GOTSTIM", "Picked up a small health pack."},
			 std::pair{"PD_BLUEK", "This door requires a blue key."},
			 std::pair{"OB_ZOMBIE", "%o was killed by a zombie."}})
	{
		EXPECT_STREQ(LocalStrings.GetString(key), text) << key;
	}
	const FState* zombieFiring = GetDefaultByType(Class("ZombieMan"))->SpawnState + 11;
	EXPECT_TRUE(zombieFiring->GetFullbright());
	EXPECT_EQ(SpriteName(zombieFiring), "POSS");
}

TEST_F(DehackedSupportTest, CodePointerNumbersAndAliasesBindArchiveFunctions)
{
	Load({{"DEHACKED", "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\n"
						   // Code pointer 0 by the frame it belongs to: frame 34 takes frame 174's.
						   "Pointer 0 (Frame 34)\nCodep Frame = 174\n\n"
						   "[CODEPTR]\nFrame 900 = Mushroom\nFrame 901 = CPosAttack\nFrame 902 = SpawnObject\n"}});
	std::map<int, const FState*> frames;
	const std::string printed = ApplyPatches([&frames] {
		for (int frame : {34, 900, 901, 902})
		{
			frames[frame] = DehStateForFrame(frame, true);
		}
	});
	EXPECT_EQ(printed.find("code pointer"), std::string::npos) << printed;
	auto actionOf = [&frames](int frame) {
		return frames[frame] != nullptr ? ActionName(frames[frame]) : std::string("no state");
	};
	EXPECT_EQ(actionOf(34), "A_Look");
	EXPECT_EQ(actionOf(901), "A_CPosAttackDehacked");
	// The parameter functions that bind the frames' values to their targets.
	EXPECT_EQ(actionOf(900).rfind("Dehacked.A_Mushroom.", 0), 0u) << actionOf(900);
	EXPECT_EQ(actionOf(902).rfind("Dehacked.MBF21_SpawnObject.", 0), 0u) << actionOf(902);
}

TEST_F(DehackedSupportTest, BadNumbersAreReportedAndStartUpGoesOn)
{
	Load({{"DEHACKED", "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\n"
						   // MBF's spawn names its thing by Misc1 + 1: there is no thing 999.
						   "Frame 900\nUnknown 1 = 998\n\n"
						   "[CODEPTR]\nFrame 900 = Spawn\n"
						   "[SPRITES]\n2000000000 = HUGE\n"}});
	const FState* frame = nullptr;
	unsigned spriteNames = 0;
	std::string printed;
	EXPECT_NO_THROW(printed = ApplyPatches([&] {
		frame = DehStateForFrame(900, true);
		spriteNames = OrgSprNames.Size();
	}));
	EXPECT_NE(printed.find("No class found for dehackednum 999!\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Sprite 2000000000 out of range.\n"), std::string::npos) << printed;
	EXPECT_EQ(spriteNames, 138u);
	ASSERT_NE(frame, nullptr);
	EXPECT_EQ(frame->ActionFunc, nullptr);
}

TEST_F(DehackedSupportTest, PickupSpritesNameArchiveItems)
{
	Load();
	// The items a patch may turn a thing into, by the sprite it shows.
	const struct
	{
		const char* sprite;
		const char* className;
	} pickups[] = {
		{"AMMO", "ClipBox"}, {"ARM1", "GreenArmor"}, {"ARM2", "BlueArmor"}, {"BFUG", "BFG9000"},
		{"BKEY", "BlueCard"}, {"BON1", "HealthBonus"}, {"BON2", "ArmorBonus"}, {"BPAK", "Backpack"},
		{"BROK", "RocketBox"}, {"BSKU", "BlueSkull"}, {"CELL", "Cell"}, {"CELP", "CellPack"},
		{"CLIP", "Clip"}, {"CSAW", "Chainsaw"}, {"LAUN", "RocketLauncher"}, {"MEDI", "Medikit"},
		{"MEGA", "Megasphere"}, {"MGUN", "Chaingun"}, {"PINS", "BlurSphere"}, {"PINV", "InvulnerabilitySphere"},
		{"PLAS", "PlasmaRifle"}, {"PMAP", "Allmap"}, {"PSTR", "Berserk"}, {"PVIS", "Infrared"},
		{"RKEY", "RedCard"}, {"ROCK", "RocketAmmo"}, {"RSKU", "RedSkull"}, {"SBOX", "ShellBox"},
		{"SGN2", "SuperShotgun"}, {"SHEL", "Shell"}, {"SHOT", "Shotgun"}, {"SOUL", "Soulsphere"},
		{"STIM", "Stimpack"}, {"SUIT", "RadSuit"}, {"YKEY", "YellowCard"}, {"YSKU", "YellowSkull"},
	};
	PClassActor* inventory = Class("Inventory");
	AActor* item = static_cast<AActor*>(Class("DehackedPickup")->CreateNew());
	for (const auto& pickup : pickups)
	{
		PClassActor* cls = Class(pickup.className);
		ASSERT_NE(cls, nullptr) << pickup.className;
		EXPECT_TRUE(cls->IsDescendantOf(inventory)) << pickup.className;
		item->sprite = GetSpriteIndex(pickup.sprite, true);
		EXPECT_EQ(DehackedPickupType(item), cls) << pickup.sprite;
	}
	item->sprite = GetSpriteIndex("TROO", true);
	EXPECT_EQ(DehackedPickupType(item), nullptr);
}
