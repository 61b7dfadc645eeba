#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/aliases.h"
#include "console/bindings.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/config_entries.h"
#include "game/configuration/iwad.h"
#include "game/configuration/game_config_file.h"
#include "console/game_state.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "game/configuration/configuration.h"
#include "objects/registration_sections.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "support/cvar_text.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/version.h"

namespace
{

using testsupport::CVarText;
using testsupport::Entries;
using testsupport::FileText;
using testsupport::SectionEntries;
using testsupport::SectionNames;

// Each test runs with its own home folder, argument list and variables.
class GameConfig : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* oldHome = getenv("VELMOR_HOME");
		hadHome = oldHome != nullptr;
		if (hadHome) savedHome = oldHome;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		savedArgs = Args;
		Args = &args;
		args.AppendArg("velmor");
		ResetVariables();
	}

	void ResetVariables()
	{
		C_UninitCVars();
		C_InstallHandlers(nullptr);
		FBaseCVar::m_UseCallback = false;
		FBaseCVar::m_DoNoSet = false;
		C_InitCVars(0);
		using namespace CVarFlags;
		new FFloatCVar("m_sensitivity_x", 1.f, Archived | GlobalSection);
		new FFloatCVar("m_sensitivity_y", 1.f, Archived | GlobalSection);
		new FIntCVar("gl_lightmode", 0, Archived | GlobalSection);
		new FIntCVar("vid_scalemode", 0, Archived | GlobalSection);
		new FBoolCVar("vid_scale_linear", false, Archived | GlobalSection);
		new FIntCVar("gl_texture_hqresizemode", 0, Archived | GlobalSection);
		new FIntCVar("gl_texture_hqresizemult", 1, Archived | GlobalSection);
		new FIntCVar("snd_channels", 128, Archived | GlobalSection);
		new FBoolCVar("i_soundinbackground", false, Archived | GlobalSection);
		new FBoolCVar("i_pauseinbackground", false, Archived | GlobalSection);
		new FIntCVar("test_game_value", 5, Archived);
	}

	void TearDown() override
	{
		C_UninitCVars();
		Args = savedArgs;
		if (hadHome) setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else unsetenv("VELMOR_HOME");
	}

	std::filesystem::path IniPath() const { return home.path() / ".config" / "velmor" / "velmor.ini"; }
	void WriteIni(const std::string& text) const { home.write(".config/velmor/velmor.ini", text); }

	testsupport::TempDir home;
	FArgs args;
	FArgs* savedArgs = nullptr;
	bool hadHome = false;
	std::string savedHome;
};

} // namespace

TEST_F(GameConfig, FreshStartMakesTheSearchSections)
{
	FGameConfigFile config;
	EXPECT_FALSE(config.HadFile());
	EXPECT_EQ(std::string(config.GetPathName()), IniPath().string());
	const std::string data = home.path().string() + "/.local/share/velmor";
	const std::string shared = "/usr/share/games/doom";
	const std::string local = "/usr/local/share/games/doom";
	EXPECT_EQ(SectionEntries(config, "IWADSearch.Directories"),
		(Entries{{"Path", "."}, {"Path", "$DOOMWADDIR"}, {"Path", data}, {"Path", shared},
			{"Path", "$PROGDIR"}, {"Path", local}}));
	EXPECT_EQ(SectionEntries(config, "FileSearch.Directories"),
		(Entries{{"Path", data}, {"Path", shared}, {"Path", "$PROGDIR"},
			{"Path", local}, {"Path", "$DOOMWADDIR"}}));
	EXPECT_EQ(SectionEntries(config, "SoundfontSearch.Directories").size(), 8u);

	// Nothing existed, so the first save may create the file at once.
	ASSERT_TRUE(config.WriteConfigFile());
	std::string text = FileText(IniPath());
	EXPECT_NE(text.find("# These are the directories to automatically search for IWADs.\n"
						"# Each directory should be on a separate line, preceded by Path=\n"
						"[IWADSearch.Directories]\nPath=.\n"),
		std::string::npos)
		<< text;
}

TEST_F(GameConfig, TheBaseGameFoldersAreReadWithoutTheEngine)
{
	// No file: the folders a new configuration lists, expanded; an unset
	// $DOOMWADDIR names none.
	const char* oldWadDir = getenv("DOOMWADDIR");
	const std::string savedWadDir = oldWadDir != nullptr ? oldWadDir : "";
	unsetenv("DOOMWADDIR");
	const FString savedProgdir = progdir;
	progdir = "/opt/velmor/";
	const std::string data = home.path().string() + "/.local/share/velmor";
	EXPECT_EQ(IWADSearchFolders(IniPath().c_str()), (std::vector<std::string>{".", data, "/usr/share/games/doom",
														 "/opt/velmor", "/usr/local/share/games/doom"}));
	EXPECT_FALSE(std::filesystem::exists(IniPath())) << "only read";

	// The file's own list, as the engine reads it.
	setenv("DOOMWADDIR", "/srv/wads/", 1);
	WriteIni("[IWADSearch.Directories]\nPath=$DOOMWADDIR\npath=/games//\nOther=/x\nPath=\n[FileSearch.Directories]\nPath=/y\n");
	EXPECT_EQ(IWADSearchFolders(IniPath().c_str()), (std::vector<std::string>{"/srv/wads", "/games"}));
	progdir = savedProgdir;
	if (oldWadDir != nullptr) setenv("DOOMWADDIR", savedWadDir.c_str(), 1);
	else unsetenv("DOOMWADDIR");
}

TEST_F(GameConfig, WithEverySectionDeletedOnlyTheHeaderIsWritten)
{
	FGameConfigFile config;
	while (config.SetFirstSection())
	{
		config.DeleteCurrentSection();
	}
	config.DoKeySetup("Doom");
	ASSERT_TRUE(config.WriteConfigFile());
	std::string text = FileText(IniPath());
	std::string head = std::string("# This file was generated by Velmor ") + GetVersionString() + " on ";
	EXPECT_EQ(text.rfind(head, 0), 0u) << text;
	EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

TEST_F(GameConfig, ExistingFileIsNotRewrittenBeforeKeySetup)
{
	std::string original = "stray=before any section\n[GlobalSettings]\nm_sensitivity_x=2\n";
	WriteIni(original);
	FGameConfigFile config;
	EXPECT_TRUE(config.HadFile());
	config.DoGlobalSetup();
	EXPECT_EQ(CVarText("m_sensitivity_x"), "2");
	ASSERT_TRUE(config.WriteConfigFile());
	EXPECT_EQ(FileText(IniPath()), original);
	config.DoKeySetup("Doom");
	ASSERT_TRUE(config.WriteConfigFile());
	EXPECT_NE(FileText(IniPath()), original);
	EXPECT_NE(FileText(IniPath()).find("[GlobalSettings]\nm_sensitivity_x=2\n"), std::string::npos);
}

TEST_F(GameConfig, MigrationFrom223AppliesTheLaterStepsOnce)
{
	WriteIni("[LastRun]\nVersion=223\n[GlobalSettings]\nm_sensitivity_x=3\ngl_lightmode=16\n"
			 "i_soundinbackground=true\ni_pauseinbackground=true\n");
	{
		FGameConfigFile config;
		config.DoGlobalSetup();
		EXPECT_EQ(CVarText("m_sensitivity_x"), "1.5");
		EXPECT_EQ(CVarText("gl_lightmode"), "2");
		// Step 223 is not below the file's version.
		EXPECT_EQ(CVarText("i_pauseinbackground"), "true");
		config.ArchiveGlobalData();
		config.DoKeySetup("Doom");
		ASSERT_TRUE(config.WriteConfigFile());
	}
	FConfigFile saved(IniPath().c_str());
	EXPECT_EQ(SectionEntries(saved, "LastRun"), (Entries{{"Version", "225"}}));

	// The next start finds version 225 and changes nothing.
	saved.SetSection("GlobalSettings");
	std::string savedSensitivity = saved.GetValueForKey("m_sensitivity_x");
	std::string savedLightMode = saved.GetValueForKey("gl_lightmode");
	FGameConfigFile again;
	again.DoGlobalSetup();
	EXPECT_FLOAT_EQ(std::stof(CVarText("m_sensitivity_x")), std::stof(savedSensitivity));
	EXPECT_EQ(CVarText("gl_lightmode"), savedLightMode);
}

TEST_F(GameConfig, MigrationSteps)
{
	struct Case
	{
		const char* version;
		const char* settings;
		const char* variable;
		const char* expected;
	} cases[] = {
		{"224", "gl_lightmode=8", "gl_lightmode", "1"},
		{"224", "gl_lightmode=16", "gl_lightmode", "2"},
		{"224", "gl_lightmode=4", "gl_lightmode", "0"},
		{"225", "gl_lightmode=4", "gl_lightmode", "4"},
		{"223.5", "m_sensitivity_x=4", "m_sensitivity_x", "2"},
		{"222", "i_soundinbackground=false", "i_pauseinbackground", "true"},
		{"220", "mouse_sensitivity=2\nm_sensitivity_x=9", "m_sensitivity_x", "3"},
		{"220", "mouse_sensitivity=2\nm_noprescale=1", "m_sensitivity_y", "2"},
		{"216", "vid_scalemode=3", "vid_scalemode", "2"},
		{"216", "vid_scalemode=2", "vid_scalemode", "6"},
		{"218", "vid_scalemode=1", "vid_scale_linear", "true"},
		{"218", "vid_scalemode=1", "vid_scalemode", "0"},
		{"215", "gl_texture_hqresize=5", "gl_texture_hqresizemode", "2"},
		{"215", "gl_texture_hqresize=17", "gl_texture_hqresizemult", "6"},
		{"215", "gl_texture_hqresize=99", "gl_texture_hqresizemult", "1"},
		{"212", "snd_channels=63", "snd_channels", "128"},
		{"212", "snd_channels=64", "snd_channels", "64"},
	};
	for (const auto& c : cases)
	{
		ResetVariables();
		WriteIni(std::string("[LastRun]\nVersion=") + c.version + "\n[GlobalSettings]\n" + c.settings + "\n");
		FGameConfigFile config;
		config.DoGlobalSetup();
		EXPECT_EQ(CVarText(c.variable), c.expected) << c.version << " " << c.settings;
	}
}

TEST_F(GameConfig, WeaponSlotSectionsGoAtVersion207)
{
	WriteIni("[LastRun]\nVersion=207\n[Doom.WeaponSlots]\nk=v\n[.WeaponSlots]\nk=v\n[x.WeaponSlots]\n"
			 "[Hexen.Bindings]\n5=old\n");
	FGameConfigFile config;
	config.DoGlobalSetup();
	EXPECT_EQ(config.FindSection("Doom.WeaponSlots"), nullptr);
	EXPECT_EQ(config.FindSection("x.WeaponSlots"), nullptr);
	EXPECT_NE(config.FindSection(".WeaponSlots"), nullptr);
	EXPECT_EQ(SectionEntries(config, "Hexen.Bindings"), (Entries{{"5", "use ArtiInvulnerability2"}, {"6", "use ArtiPork"}}));

	WriteIni("[LastRun]\nVersion=208\n[Doom.WeaponSlots]\nk=v\n");
	FGameConfigFile later;
	later.DoGlobalSetup();
	EXPECT_NE(later.FindSection("Doom.WeaponSlots"), nullptr);
}

TEST_F(GameConfig, ConfigOptionNamesTheFileButNotWhereIsIni)
{
	auto other = home.write("elsewhere/x.ini", "[GlobalSettings]\nm_sensitivity_x=7\n");
	args.AppendArg("-config");
	args.AppendArg(other.c_str());
	{
		FGameConfigFile config;
		EXPECT_EQ(std::string(config.GetPathName()), other.string());
		config.DoGlobalSetup();
		EXPECT_EQ(CVarText("m_sensitivity_x"), "7");
		config.ArchiveGlobalData();
		config.DoKeySetup("Doom");
		ASSERT_TRUE(config.WriteConfigFile());
	}
	EXPECT_NE(FileText(other).find("[LastRun]\nVersion=225\n"), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(IniPath()));

	gamestate_t savedState = gamestate;
	gamestate = GS_LEVEL;
	PrintCapture capture;
	C_DoCommand("whereisini");
	gamestate = savedState;
	EXPECT_EQ(capture.Take(), IniPath().string() + "\n");
}

TEST_F(GameConfig, GameSectionsUseTheWholeName)
{
	// A name long enough that a fixed buffer would cut the suffixes and read
	// one section in place of another.
	std::string game(70, 'G');
	WriteIni("[" + game + ".ConsoleVariables]\ntest_game_value=9\n[" + game + ".Player]\nnew_player_value=abc\n[" +
		game + ".LocalServerInfo.Mod]\nmod_value=1\n[" + game + ".LocalServerInfo]\nlocal_value=2\n");
	FGameConfigFile config;
	config.DoGameSetup(game.c_str());
	EXPECT_EQ(CVarText("test_game_value"), "9");
	EXPECT_EQ(CVarText("new_player_value"), "abc");
	EXPECT_EQ(CVarText("local_value"), "2");
	// Mod sections wait for the mods' own declarations.
	EXPECT_EQ(CVarText("mod_value"), "<none>");
	using namespace CVarFlags;
	FBaseCVar* placeholder = FindCVar("new_player_value", nullptr);
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(placeholder->GetRealType(), ECVarType::String);
	EXPECT_EQ(placeholder->GetFlags() & (Archived | Removable | CreatedAtRunTime), uint32_t(Archived | Removable | CreatedAtRunTime));

	config.DoModSetup(game.c_str());
	FBaseCVar* mod = FindCVar("mod_value", nullptr);
	ASSERT_NE(mod, nullptr);
	EXPECT_EQ(mod->GetFlags() & (ServerInfo | ModDefined | Ignored), uint32_t(ServerInfo | ModDefined | Ignored));
	EXPECT_EQ(CVarText("mod_value"), "1");
}

TEST_F(GameConfig, AutoloadSetUpOrdersAndRenamesSections)
{
	WriteIni("[LastRun]\nVersion=210\n[Doom2.Autoload]\nPath=mine.wad\n[Chex3.Autoload]\n");
	FIWadManager iwads;
	iwads.AddIWadInfo({"Doom II", "doom.id.doom2.commercial", "Doom", 0});
	iwads.AddIWadInfo({"Heretic", "heretic.shadow", "Heretic", 0});
	iwads.AddIWadInfo({"Nameless", "", "", 0});
	FGameConfigFile config;
	config.DoAutoloadSetup(&iwads);
	std::vector<std::string> names = SectionNames(config);
	std::vector<std::string> expected = {"IWADSearch.Directories", "FileSearch.Directories",
		"SoundfontSearch.Directories", "Doom.AutoExec", "Heretic.AutoExec", "Hexen.AutoExec", "Strife.AutoExec",
		"Chex.AutoExec", "Global.Autoload", "heretic.Autoload", "heretic.shadow.Autoload", "doom.Autoload",
		"doom.id.Autoload", "doom.id.doom2.Autoload", "doom.id.doom2.commercial.Autoload", "LastRun",
		"chex.chex3.Autoload"};
	EXPECT_EQ(names, expected);
	EXPECT_EQ(SectionEntries(config, "doom.id.doom2.commercial.Autoload"), (Entries{{"Path", "mine.wad"}}));
	EXPECT_EQ(SectionEntries(config, "Doom.AutoExec"),
		(Entries{{"Path", (home.path() / ".local" / "share" / "velmor" / "autoexec.cfg").string()}}));
}

TEST_F(GameConfig, AutoexecFilesThatExist)
{
	auto first = home.write("scripts/first.cfg", "echo one\n");
	home.write("scripts/third.cfg", "echo three\n");
	setenv("VELMOR_TEST_SCRIPTS", (home.path() / "scripts").c_str(), 1);
	WriteIni("[Doom.AutoExec]\nPath=" + first.string() + "\nPath=" + (home.path() / "missing.cfg").string() +
		"\nPath=\nFile=" + first.string() + "\npath=$VELMOR_TEST_SCRIPTS/third.cfg\n");
	FGameConfigFile config;
	FArgs list;
	config.AddAutoexec(&list, "Doom");
	unsetenv("VELMOR_TEST_SCRIPTS");
	ASSERT_EQ(list.NumArgs(), 2);
	EXPECT_EQ(std::string(list.GetArg(0)), first.string());
	EXPECT_EQ(std::string(list.GetArg(1)), (home.path() / "scripts" / "third.cfg").string());

	// A game without its section gets the standard one, pointing at a file
	// that does not exist yet.
	FArgs none;
	config.AddAutoexec(&none, "Heretic");
	EXPECT_EQ(none.NumArgs(), 0);
	EXPECT_EQ(SectionEntries(config, "Heretic.AutoExec").size(), 1u);
}

TEST_F(GameConfig, SaveDefaultsToAnotherFileKeepsThePath)
{
	WriteIni("[GlobalSettings]\nm_sensitivity_x=2\n");
	M_LoadDefaults();
	ASSERT_NE(::GameConfig, nullptr);
	EXPECT_EQ(CVarText("m_sensitivity_x"), "2");
	::GameConfig->DoKeySetup("Doom");
	auto other = home.path() / "other.ini";
	EXPECT_TRUE(M_SaveDefaults(other.c_str()));
	EXPECT_EQ(std::string(::GameConfig->GetPathName()), IniPath().string());
	EXPECT_NE(FileText(other).find("[LastRun]\nVersion=225\n"), std::string::npos);

	auto failing = home.path() / "no" / "folder.ini";
	EXPECT_FALSE(M_SaveDefaults(failing.c_str()));
	EXPECT_EQ(errno, ENOENT);
	M_SaveDefaultsFinal();
	EXPECT_EQ(::GameConfig, nullptr);
	EXPECT_NE(FileText(IniPath()).find("[LastRun]\nVersion=225\n"), std::string::npos);
}

TEST_F(GameConfig, AliasesAndVariablesRoundTrip)
{
	WriteIni("[Doom.ConsoleAliases]\nCommand=orphan\nName=first\nName=second\nCommand=echo two\n"
			 "Name=third\nCommand=echo three\n[Doom.ConsoleVariables]\ntest_game_value=12\n");
	{
		FGameConfigFile config;
		config.DoGameSetup("Doom");
		EXPECT_EQ(FConsoleCommand::FindByName("first"), nullptr);
		auto* second = dynamic_cast<FConsoleAlias*>(FConsoleCommand::FindByName("second"));
		ASSERT_NE(second, nullptr);
		EXPECT_STREQ(second->GetText(0).GetChars(), "echo two");
		EXPECT_NE(FConsoleCommand::FindByName("third"), nullptr);
		EXPECT_EQ(CVarText("test_game_value"), "12");

		cvar_set("test_game_value", "13");
		config.ArchiveGlobalData();
		config.ArchiveGameData("Doom");
		config.DoKeySetup("Doom");
		ASSERT_TRUE(config.WriteConfigFile());
	}
	C_ClearAliases();
	FConfigFile saved(IniPath().c_str());
	saved.SetSection("Doom.ConsoleVariables");
	EXPECT_STREQ(saved.GetValueForKey("test_game_value"), "13");
	Entries aliases = SectionEntries(saved, "Doom.ConsoleAliases");
	std::sort(aliases.begin(), aliases.end());
	EXPECT_EQ(aliases, (Entries{{"Command", "echo three"}, {"Command", "echo two"}, {"Name", "second"}, {"Name", "third"}}));
	saved.SetSection("GlobalSettings");
	EXPECT_STREQ(saved.GetValueForKey("m_sensitivity_x"), "1");
}

TEST_F(GameConfig, EveryKeyBindingSurvivesARestart)
{
	struct Table
	{
		FKeyBindings* bindings;
		const char* command;
	};
	const Table tables[] = {{&Bindings, "kt_press_"}, {&DoubleBindings, "kt_double_"}, {&AutomapBindings, "kt_map_"}};
	auto commandFor = [](const Table& table, int key) { return std::string(table.command) + std::to_string(key); };
	{
		FGameConfigFile config;
		config.DoKeySetup("Doom");
		C_UnbindAll();
		for (const Table& table : tables)
		{
			for (int key = 1; key < NUM_KEYS; key++)
			{
				table.bindings->SetBind(key, commandFor(table, key).c_str());
			}
		}
		config.ArchiveGameData("Doom");
		ASSERT_TRUE(config.WriteConfigFile());
	}
	C_UnbindAll();
	FGameConfigFile config;
	config.DoKeySetup("Doom");
	std::vector<std::string> lost;
	for (const Table& table : tables)
	{
		for (int key = 1; key < NUM_KEYS; key++)
		{
			if (table.bindings->GetBinding(key).GetChars() != commandFor(table, key))
			{
				lost.push_back(commandFor(table, key));
			}
		}
	}
	EXPECT_EQ(lost, std::vector<std::string>{}) << FileText(IniPath());
	C_UnbindAll();
}

TEST_F(GameConfig, OlderBindingEntriesReadAsBefore)
{
	// Older versions wrote a key the table cannot name back as "#<number>",
	// which was always read as a comment.
	WriteIni("# This file was generated by Velmor 1.0 on an earlier day\n[Doom.Bindings]\n# Escape=kt_comment\n"
			 "// Tab=kt_comment\n#164=kt_old\nStop=kt_stop\nLeftBracket=kt_left\nequals=kt_equals\nJoy37=kt_joy\n");
	FGameConfigFile config;
	config.DoKeySetup("Doom");
	const std::pair<int, const char*> expected[] = {{1, ""}, {15, ""}, {164, ""}, {149, "kt_stop"}, {26, "kt_left"},
		{13, "kt_equals"}, {300, "kt_joy"}};
	for (const auto& [key, command] : expected)
	{
		EXPECT_STREQ(Bindings.GetBinding(key).GetChars(), command) << key;
	}
	C_UnbindAll();
}

TEST_F(GameConfig, OverLongServerNamesInTheFileAreSkipped)
{
	struct Case
	{
		const char* section;
		std::string key;
		bool kept;
	};
	const Case cases[] = {
		{"Doom.LocalServerInfo.Mod", std::string(64, 'l'), false},
		{"Doom.LocalServerInfo.Mod", std::string(63, 'm'), true},
		{"Doom.LocalServerInfo.Mod", "kt_local_after", true},
		{"Doom.NetServerInfo.Mod", std::string(64, 'n'), false},
		{"Doom.NetServerInfo.Mod", std::string(300, 'o'), false},
		{"Doom.NetServerInfo.Mod", "kt_net_after", true},
	};
	std::string text;
	std::string expected;
	const char* section = "";
	for (size_t i = 0; i < std::size(cases); i++)
	{
		const Case& c = cases[i];
		if (strcmp(section, c.section) != 0)
		{
			section = c.section;
			text += std::string("[") + section + "]\n";
		}
		text += c.key + "=v" + std::to_string(i) + "\n";
		if (!c.kept)
		{
			expected += IniPath().string() + ": entry \"" + c.key + "\" in [" + section +
				"] skipped: a server variable's name may be at most 63 characters\n";
		}
	}
	WriteIni(text);
	FGameConfigFile config;
	PrintCapture capture;
	config.DoModSetup("Doom");
	config.ReadNetVars();
	EXPECT_EQ(capture.Take(), expected);
	for (size_t i = 0; i < std::size(cases); i++)
	{
		EXPECT_EQ(CVarText(cases[i].key.c_str()), cases[i].kept ? "v" + std::to_string(i) : "<none>") << cases[i].key;
	}
}

namespace
{

// The script function "CVar.SaveConfig", called as the VM calls a native.
int CallSaveConfig(int returnCount)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&found](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "_CVar") == 0 && strcmp(record->FunctionName, "SaveConfig") == 0) found = record;
	});
	if (found != nullptr)
	{
		int result = -1;
		VMReturn ret(&result);
		const int written = found->Entry(nullptr, 0, &ret, returnCount);
		EXPECT_EQ(written, returnCount > 0 ? 1 : 0);
		return result;
	}
	ADD_FAILURE() << "no native CVar.SaveConfig";
	return -1;
}

}

TEST_F(GameConfig, SaveCommandsReportAndKeepThePath)
{
	EXPECT_EQ(CallSaveConfig(1), 1) << "no configuration yet: nothing to save is success";
	EXPECT_EQ(CallSaveConfig(0), -1) << "no result asked for, none stored";

	WriteIni("[GlobalSettings]\nm_sensitivity_x=2\n[Doom.ConsoleVariables]\ntest_game_value=7\n");
	M_LoadDefaults();
	::GameConfig->DoGameSetup("Doom");
	::GameConfig->DoKeySetup("Doom");
	cvar_set("test_game_value", "8");
	// Commands typed during start-up wait for its end.
	const auto savedState = gamestate;
	gamestate = GS_FULLCONSOLE;
	PrintCapture capture;
	const auto other = home.path() / "other.ini";
	C_DoCommand(("writeini " + other.string()).c_str());
	EXPECT_EQ(capture.Take(), "Config saved.\n");
	// No game configuration name: only the global sections are archived,
	// the game's section keeps what the file held.
	EXPECT_NE(FileText(other).find("\ntest_game_value=7\n"), std::string::npos);
	EXPECT_NE(FileText(other).find("[GlobalSettings]"), std::string::npos);
	std::filesystem::remove(IniPath());
	GameConfigName = "Doom";
	C_DoCommand("writeini");
	EXPECT_EQ(capture.Take(), "Config saved.\n");
	EXPECT_NE(FileText(IniPath()).find("\ntest_game_value=8\n"), std::string::npos);
	GameConfigName = "";

	C_DoCommand(("writeini " + (home.path() / "no" / "such.ini").string()).c_str());
	EXPECT_EQ(capture.Take(), std::string("Writing config failed: ") + strerror(ENOENT) + "\n");

	C_DoCommand("openconfig");
	EXPECT_EQ(capture.Take(), "Opening folder: " + (home.path() / ".config" / "velmor").string() + "/\n");

	EXPECT_EQ(CallSaveConfig(1), 1);
	M_SaveDefaultsFinal();
	gamestate = savedState;
}
