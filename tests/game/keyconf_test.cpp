#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/bindings.h"
#include "console/dispatch.h"
#include "console/keyconf.h"
#include "console/config_entries.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "world/weapon_slots.h"
#include "game/configuration/game_config_file.h"
#include "console/game_state.h"
#include "level/gamedefs/game_info.h"
#include "utility/arguments.h"
#include "game/configuration/configuration.h"
#include "simulation/actors/player_classes.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{

using testsupport::TempDir;
using testsupport::WadBuilder;

using testsupport::Entries;
using testsupport::SectionEntries;

class KeyConf : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_LEVEL;
		C_UnbindAll();
		MenuKeySections.Clear();
		activeKeySection = -1;
	}

	void TearDown() override
	{
		C_UnbindAll();
		MenuKeySections.Clear();
		activeKeySection = -1;
		KeyConfSlotCommands.Clear();
		fileSystem.DeleteAll();
		gamestate = savedState;
		KeyConfParsing = false;
		UnsafeContext = false;
	}

	// Runs the KEYCONF lumps of one WAD per text, in order; returns what
	// was printed.
	std::string RunLumps(const std::vector<std::string>& lumps)
	{
		std::vector<std::string> names;
		for (size_t i = 0; i < lumps.size(); i++)
		{
			names.push_back(
				folder.write("keyconf" + std::to_string(i) + ".wad", WadBuilder().lump("KEYCONF", lumps[i]).build())
					.string());
		}
		EXPECT_TRUE(fileSystem.InitMultipleFiles(names));
		output.Take();
		D_LoadWadSettings();
		EXPECT_FALSE(KeyConfParsing);
		return output.Take();
	}

	// Runs command text as KEYCONF would.
	std::string RunKeyConf(const char* text)
	{
		output.Take();
		KeyConfParsing = true;
		AddCommandString(text);
		KeyConfParsing = false;
		return output.Take();
	}

	TempDir folder;
	PrintCapture output;
	gamestate_t savedState = GS_STARTUP;
};

TEST_F(KeyConf, LumpLinesCommentsAndWhitelist)
{
	const std::string printed = RunLumps({
		"echo x\r\n"
		"addmenukey \"Early\" kt_early\n"
		"addkeysection \"My Keys\" mykeys // a trailing comment\n"
		"// addmenukey \"Commented\" kt_no\n"
		"addmenukey \"Fire\" +kt_fire\r\n"
		"x\n"
		"\n"
		"addmenukey \"Slash // inside\" kt_slash\n"
		"defaultbind a kt_default",
		"addkeysection \"Another title\" MYKEYS\naddmenukey \"Later\" kt_later",
	});
	EXPECT_EQ(printed,
		"Invalid command for KEYCONF: echo x\n"
		"You must use addkeysection first.\n");
	ASSERT_EQ(MenuKeySections.Size(), 1u) << "a repeated section is found by its ini name";
	const FKeySection& section = MenuKeySections[0];
	EXPECT_STREQ(section.title.GetChars(), "My Keys");
	EXPECT_STREQ(section.iniName.GetChars(), "mykeys");
	ASSERT_EQ(section.actions.Size(), 3u);
	EXPECT_STREQ(section.actions[0].command.GetChars(), "+kt_fire");
	EXPECT_STREQ(section.actions[1].title.GetChars(), "Slash // inside");
	EXPECT_STREQ(section.actions[1].command.GetChars(), "kt_slash");
	EXPECT_STREQ(section.actions[2].command.GetChars(), "kt_later");
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "kt_default");
	EXPECT_TRUE(Bindings.IsModSupplied(30));
}

TEST_F(KeyConf, RunningAgainStartsOver)
{
	RunLumps({"addkeysection One one\naddmenukey A kt_a\n"});
	KeyConfSlotCommands.Push(FKeyConfSlotCommand{ false, 1, {} });
	RunLumps({"addkeysection Two two\n"});
	ASSERT_EQ(MenuKeySections.Size(), 1u);
	EXPECT_STREQ(MenuKeySections[0].iniName.GetChars(), "two");
	EXPECT_EQ(KeyConfSlotCommands.Size(), 0u);
}

TEST_F(KeyConf, CommandsOutsideKeyConfDoNothing)
{
	AddCommandString("addkeysection One one; addmenukey A kt_a; addplayerclass DoomPlayer; clearplayerclasses");
	EXPECT_EQ(output.Take(), "");
	EXPECT_EQ(MenuKeySections.Size(), 0u);
}

TEST_F(KeyConf, UsageMessages)
{
	EXPECT_EQ(RunKeyConf("addkeysection One"), "Usage: addkeysection <menu section name> <ini name>\n");
	EXPECT_EQ(RunKeyConf("addkeysection One one extra"), "Usage: addkeysection <menu section name> <ini name>\n");
	EXPECT_EQ(MenuKeySections.Size(), 0u);
	EXPECT_EQ(RunKeyConf("addkeysection One one; addmenukey A"), "Usage: addmenukey <description> <command>\n");
	EXPECT_EQ(MenuKeySections[0].actions.Size(), 0u);
	EXPECT_EQ(RunKeyConf("addplayerclass"), "");
}

TEST_F(KeyConf, HostileLumpStaysInsideItsBytes)
{
	std::string lump = "addkeysection One one\n";
	lump += "addmenukey Huge ";
	lump += std::string(1 << 20, 'x');
	lump += "\naddmenukey A kt_a";
	lump += std::string("\0\0addmenukey B kt_b\n", 20);
	lump += std::string("ab\0", 3);
	lump += "\naddmenukey \"unclosed quote // kt_c\n/";
	RunLumps({lump});
	ASSERT_EQ(MenuKeySections.Size(), 1u);
	// Text after a NUL byte on its line is not run.
	ASSERT_EQ(MenuKeySections[0].actions.Size(), 2u);
	EXPECT_EQ(MenuKeySections[0].actions[0].command.Len(), size_t(1) << 20);
	EXPECT_STREQ(MenuKeySections[0].actions[1].command.GetChars(), "kt_a");
}

//==========================================================================
// Key sections in the configuration
//==========================================================================

class KeySectionConfig : public KeyConf
{
protected:
	void SetUp() override
	{
		KeyConf::SetUp();
		const char* oldHome = getenv("VELMOR_HOME");
		hadHome = oldHome != nullptr;
		if (hadHome)
		{
			savedHome = oldHome;
		}
		setenv("VELMOR_HOME", folder.path().c_str(), 1);
		savedArgs = Args;
		Args = &args;
		args.AppendArg("velmor");
		args.AppendArg("-config");
		args.AppendArg((folder.path() / "keys.ini").c_str());
		config = std::make_unique<FGameConfigFile>();
		savedConfig = ::GameConfig;
		::GameConfig = config.get();
		savedName = gameinfo.ConfigName;
		gameinfo.ConfigName = "Doom";
	}

	void TearDown() override
	{
		gameinfo.ConfigName = savedName;
		::GameConfig = savedConfig;
		config.reset();
		Args = savedArgs;
		if (hadHome)
		{
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
		}
		else
		{
			unsetenv("VELMOR_HOME");
		}
		KeyConf::TearDown();
	}

	std::unique_ptr<FGameConfigFile> config;
	FGameConfigFile* savedConfig = nullptr;
	FArgs args;
	FArgs* savedArgs = nullptr;
	FString savedName;
	bool hadHome = false;
	std::string savedHome;
};

TEST_F(KeySectionConfig, UserBindingsGoToTheSectionAndComeBack)
{
	const std::string longName(100, 'k');
	const std::string keyconf = "addkeysection \"My Keys\" MyKeys; addmenukey Fire +kt_fire; addmenukey Alt kt_alt; "
								"addkeysection Long " + longName + "; addmenukey Long kt_long";
	RunKeyConf(keyconf.c_str());
	AddCommandString("bind a +kt_fire; bind s +KT_FIRE; doublebind d kt_alt; bind f kt_other; bind g kt_long");
	Bindings.SetBind(35, "+kt_fire", true);

	C_ArchiveConfigBindings(config.get(), "Doom.");
	EXPECT_EQ(SectionEntries(*config, "Doom.MyKeys.Bindings"), (Entries{{"A", "+kt_fire"}, {"S", "+KT_FIRE"}}))
		<< "a mod's binding of a section command is not the user's";
	EXPECT_EQ(SectionEntries(*config, "Doom.MyKeys.DoubleBindings"), (Entries{{"D", "kt_alt"}}));
	EXPECT_EQ(SectionEntries(*config, ("Doom." + longName + ".Bindings").c_str()), (Entries{{"G", "kt_long"}}))
		<< "section names are never cut";
	EXPECT_EQ(SectionEntries(*config, "Doom.Bindings"), (Entries{{"F", "kt_other"}}));
	EXPECT_EQ(SectionEntries(*config, "Doom.DoubleBindings"), Entries{});
	// Saving does not take the keys away from the running game.
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "+kt_fire");

	// The next start: the sections are made again and bring the keys back.
	C_UnbindAll();
	MenuKeySections.Clear();
	RunKeyConf(keyconf.c_str());
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "+kt_fire");
	EXPECT_STREQ(Bindings.GetBinding(31).GetChars(), "+KT_FIRE");
	EXPECT_STREQ(DoubleBindings.GetBinding(32).GetChars(), "kt_alt");
	EXPECT_STREQ(Bindings.GetBinding(34).GetChars(), "kt_long");
	EXPECT_FALSE(Bindings.IsModSupplied(30));
	EXPECT_STREQ(Bindings.GetBinding(33).GetChars(), "") << "the main section is not read here";

	// A second save writes the same sections again.
	C_ArchiveConfigBindings(config.get(), "Doom.");
	EXPECT_EQ(SectionEntries(*config, "Doom.MyKeys.Bindings"), (Entries{{"A", "+kt_fire"}, {"S", "+KT_FIRE"}}));
	EXPECT_EQ(SectionEntries(*config, "Doom.Bindings"), Entries{});
}

TEST_F(KeySectionConfig, GameConfigurationSavesAndLoadsTheTables)
{
	RunKeyConf("addkeysection \"My Keys\" MyKeys; addmenukey Fire +kt_fire");
	AddCommandString("bind a +kt_fire; bind #164 kt_stop; mapbind tab kt_map; doublebind d kt_two");
	config->ArchiveGameData("Doom");
	EXPECT_EQ(SectionEntries(*config, "Doom.MyKeys.Bindings"), (Entries{{"A", "+kt_fire"}}));
	EXPECT_EQ(SectionEntries(*config, "Doom.Bindings"), (Entries{{"Key_164", "kt_stop"}}));
	EXPECT_EQ(SectionEntries(*config, "Doom.AutomapBindings"), (Entries{{"Tab", "kt_map"}}));

	C_UnbindAll();
	config->DoKeySetup("Doom");
	EXPECT_TRUE(config->MayWrite());
	EXPECT_STREQ(Bindings.GetBinding(164).GetChars(), "kt_stop");
	EXPECT_STREQ(Bindings.GetBinding(149).GetChars(), "");
	EXPECT_STREQ(AutomapBindings.GetBinding(15).GetChars(), "kt_map");
	EXPECT_STREQ(DoubleBindings.GetBinding(32).GetChars(), "kt_two");
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "") << "section keys return with their section";
}

TEST_F(KeySectionConfig, UntrustedKeyConfStillRestoresTheUsersKeys)
{
	config->SetSection("Doom.MyKeys.Bindings", true);
	config->SetValueForKey("A", "+kt_fire");
	UnsafeContext = true;
	RunKeyConf("addkeysection \"My Keys\" MyKeys");
	UnsafeContext = false;
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "+kt_fire");
	EXPECT_FALSE(Bindings.IsModSupplied(30));
}

//==========================================================================
// Player classes
//==========================================================================

class PlayerClassCommands : public KeyConf
{
protected:
	void SetUp() override
	{
		KeyConf::SetUp();
		PClass::StaticInit();
		PClass* object = RUNTIME_CLASS(DObject);
		// The actor base class is native when the actor code is linked in.
		PClass* actor = PClass::FindClass("Actor");
		if (actor == nullptr)
			actor = object->CreateDerivedClass("Actor", 64);
		PClass* pawn = actor->CreateDerivedClass("PlayerPawn", actor->InstanceSize + 64);
		doom = pawn->CreateDerivedClass("DoomPlayer", pawn->InstanceSize);
		heretic = pawn->CreateDerivedClass("HereticPlayer", pawn->InstanceSize);
		custom = pawn->CreateDerivedClass("KtCustomPlayer", pawn->InstanceSize);
		pawn->CreateDerivedClass("KtNamelessPlayer", pawn->InstanceSize);
		actor->CreateDerivedClass("KtZombie", actor->InstanceSize);
		object->CreateDerivedClass("KtThing", 64);
		SetPlayerClassDisplayName(doom, "Marine");
		SetPlayerClassDisplayName(heretic, "Corvus");
		SetPlayerClassDisplayName(custom, "Custom");
		PlayerClasses.Clear();
	}

	void TearDown() override
	{
		PlayerClasses.Clear();
		setslotstrict = true;
		PClass::StaticShutdown();
		PClass::bShutdown = false;
		PClass::bVMOperational = false;
		KeyConf::TearDown();
	}

	PClass* doom = nullptr;
	PClass* heretic = nullptr;
	PClass* custom = nullptr;
};

TEST_F(PlayerClassCommands, AddsEachClassOnce)
{
	EXPECT_EQ(RunKeyConf("addplayerclass DoomPlayer; addplayerclass doomplayer nomenu"), "");
	ASSERT_EQ(PlayerClasses.Size(), 1u);
	EXPECT_EQ(PlayerClasses[0].Type, doom);
	EXPECT_EQ(PlayerClasses[0].Flags, 0u) << "an existing entry is left unchanged";

	EXPECT_EQ(RunKeyConf("addplayerclass HereticPlayer NoMenu bogus"),
		"Unknown flag 'bogus' for player class 'HereticPlayer'\n");
	ASSERT_EQ(PlayerClasses.Size(), 2u);
	EXPECT_EQ(PlayerClasses[1].Type, heretic);
	EXPECT_EQ(PlayerClasses[1].Flags, 1u);
}

TEST_F(PlayerClassCommands, RefusesWhatCannotBeAPlayer)
{
	const std::pair<const char*, const char*> cases[] = {
		{"addplayerclass KtNeverNamedAnywhere", "Unknown player class 'KtNeverNamedAnywhere'\n"},
		{"addplayerclass KtThing", "Unknown player class 'KtThing'\n"},
		{"addplayerclass KtZombie", "Invalid player class 'KtZombie'\n"},
		{"addplayerclass KtNamelessPlayer", "Missing displayname for player class 'KtNamelessPlayer'\n"},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(RunKeyConf(c.first), c.second) << c.first;
	}
	EXPECT_EQ(PlayerClasses.Size(), 0u);
}

TEST_F(PlayerClassCommands, ClearingFollowsStrictSlots)
{
	RunKeyConf("addplayerclass DoomPlayer; addplayerclass KtCustomPlayer; addplayerclass HereticPlayer");
	ASSERT_EQ(PlayerClasses.Size(), 3u);
	setslotstrict = false;
	RunKeyConf("clearplayerclasses");
	ASSERT_EQ(PlayerClasses.Size(), 1u) << "only the base games' classes go";
	EXPECT_EQ(PlayerClasses[0].Type, custom);
	setslotstrict = true;
	RunKeyConf("clearplayerclasses");
	EXPECT_EQ(PlayerClasses.Size(), 0u);
}

}
