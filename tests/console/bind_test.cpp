#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/bindings.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "command_recorder.h"
#include "config_entries.h"
#include "console/config_file.h"
#include "console/chat.h"
#include "console/events.h"
#include "utility/engine_errors.h"
#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "console/game_state.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{

using testsupport::TempDir;
using testsupport::WadBuilder;
using testsupport::ZipBuilder;

uint32_t fakeNow = 1000;
uint32_t FakeClock()
{
	return fakeNow;
}

// Every test starts with empty tables, no pending double click, a clock that
// moves only when told, and a game in progress (start-up parks commands).
class KeyBindingTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_LEVEL;
		savedClock = C_KeyClock;
		C_KeyClock = &FakeClock;
		fakeNow = 1000;
		C_UnbindAll();
		C_ResetDoubleClicks();
		ChatInputActive = 0;
		UnsafeContext = false;
	}

	void TearDown() override
	{
		C_UnbindAll();
		C_ResetDoubleClicks();
		C_KeyClock = savedClock;
		gamestate = savedState;
		ChatInputActive = 0;
		UnsafeContext = false;
	}

	static bool Key(int type, int key)
	{
		event_t event;
		event.type = uint8_t(type);
		event.data1 = int16_t(key);
		return C_DoKey(&event, &Bindings, &DoubleBindings);
	}
	static bool Press(int key) { return Key(EV_KeyDown, key); }
	static bool Release(int key) { return Key(EV_KeyUp, key); }

	PrintCapture output;
	gamestate_t savedState = GS_STARTUP;
	uint32_t (*savedClock)() = nullptr;
};

//==========================================================================
// Key names
//==========================================================================

struct NamedKey
{
	int key;
	const char* name;
};

TEST(KeyNames, TableNamesReadBack)
{
	const NamedKey cases[] = {
		{1, "Escape"}, {11, "0"}, {12, "-"}, {13, "="}, {16, "Q"}, {26, "["}, {27, "]"}, {39, ";"}, {40, "'"},
		{41, "`"}, {43, "\\"}, {53, "/"}, {55, "KP*"}, {68, "F10"}, {83, "KP."}, {87, "F11"}, {100, "F13"},
		{111, "F24"}, {141, "KP="}, {145, "@"}, {149, "Stop"}, {156, "KP-Enter"}, {237, "MediaSelect"},
		{256, "Mouse1"}, {263, "Mouse8"}, {264, "Joy1"}, {300, "Joy37"}, {391, "Joy128"}, {392, "POV1Up"},
		{395, "POV1Left"}, {407, "POV4Left"}, {408, "MWheelUp"}, {411, "MWheelLeft"}, {412, "Axis1Plus"},
		{427, "Axis8Minus"}, {428, "LStickRight"}, {440, "Pad_Start"}, {451, "Pad_Y"},
	};
	for (const NamedKey& c : cases)
	{
		EXPECT_STREQ(KeyName(c.key), c.name) << c.key;
		EXPECT_EQ(FindKeyByName(c.name), c.key) << c.name;
	}
	EXPECT_STREQ(KeyName(84), "Key_84");
	EXPECT_STREQ(KeyName(0), "Key_0");
	// The second "Stop" is reachable by number only.
	EXPECT_STREQ(KeyName(164), "Stop");
	EXPECT_EQ(FindKeyByName("stop"), 149);
	EXPECT_EQ(FindKeyByName("JOY37"), 300) << "names compare without case";
}

TEST(KeyNames, NumbersAndConfigurationNames)
{
	const NamedKey lookups[] = {
		{5, "#5"}, {451, "#451"}, {0, "#452"}, {0, "#0"}, {0, "#-3"}, {0, "#"}, {0, "#12x"}, {0, "nosuch"},
		{0, ""}, {84, "Key_84"}, {84, "KEY_84"}, {164, "Key_164"}, {451, "Key_451"}, {0, "Key_452"}, {0, "Key_0"},
		{0, "Key_084"}, {0, "Key_+84"}, {0, "Key_ 84"}, {0, "Key_84x"}, {0, "Key_"}, {26, "LeftBracket"}, {27, "RightBracket"}, {13, "Equals"}, {141, "KP-Equals"},
		{26, "leftbracket"},
	};
	for (const NamedKey& c : lookups)
	{
		EXPECT_EQ(FindKeyByName(c.name), c.key) << c.name;
	}
	// The console takes numbers, table names and the numbered names it shows
	// for keys without a name, not the configuration file's other names.
	EXPECT_EQ(FKeyBindings::GetKeyFromName("LeftBracket"), 0);
	EXPECT_EQ(FKeyBindings::GetKeyFromName("Key_84"), 84);
	EXPECT_EQ(FKeyBindings::GetKeyFromName("key_164"), 164);
	EXPECT_EQ(FKeyBindings::GetKeyFromName("Key_084"), 0);
	EXPECT_EQ(FKeyBindings::GetKeyFromName("#26"), 26);

	// Every key's configuration name reads back to that key, and none of them
	// looks like a comment to the configuration reader.
	for (int key = 1; key < NUM_KEYS; key++)
	{
		const FString name = ConfigKeyName(key);
		EXPECT_EQ(FindKeyByName(name.GetChars()), key) << key;
		EXPECT_NE(name[0], '#') << key;
		EXPECT_FALSE(name[0] == '/' && name[1] == '/') << key;
	}
	EXPECT_STREQ(ConfigKeyName(26).GetChars(), "LeftBracket");
	EXPECT_STREQ(ConfigKeyName(13).GetChars(), "Equals");
	EXPECT_STREQ(ConfigKeyName(141).GetChars(), "KP-Equals");
	EXPECT_STREQ(ConfigKeyName(149).GetChars(), "Stop");
	EXPECT_STREQ(ConfigKeyName(164).GetChars(), "Key_164");
	EXPECT_STREQ(ConfigKeyName(84).GetChars(), "Key_84");
}

TEST(KeyNames, NameKeysJoinsDistinctKeys)
{
	char buffer[64];
	C_NameKeys(buffer, 30, 31);
	EXPECT_STREQ(buffer, "A\x1cM, \x1c-S");
	C_NameKeys(buffer, 30, 30);
	EXPECT_STREQ(buffer, "A");
	C_NameKeys(buffer, 0, 31);
	EXPECT_STREQ(buffer, "S");
	C_NameKeys(buffer, 0, 0);
	EXPECT_STREQ(buffer, "");

	const int keys[] = {30, 0, 84, 30, 256};
	EXPECT_STREQ(C_NameKeys(keys, 5).GetChars(), "A, Key_84, Mouse1");
	EXPECT_STREQ(C_NameKeys(keys, 5, true).GetChars(), "A\x1cM, \x1c-Key_84\x1cM, \x1c-Mouse1");
	EXPECT_STREQ(C_NameKeys(keys, 0).GetChars(), "");
}

//==========================================================================
// C_DoKey
//==========================================================================

class DoKey : public KeyBindingTest
{
protected:
	CommandRecorder pressed;
	CommandRecorder released;
	CommandRecorder doublePressed;
	CommandRecorder doubleReleased;
	CommandRecorder plain;
	CommandSpy pressSpy{"+kt_act", pressed};
	CommandSpy releaseSpy{"-kt_act", released};
	CommandSpy doublePressSpy{"+kt_dbl", doublePressed};
	CommandSpy doubleReleaseSpy{"-kt_dbl", doubleReleased};
	CommandSpy plainSpy{"kt_plain", plain};
};

TEST_F(DoKey, PlusBindingReleasesWithTheSameKey)
{
	Bindings.SetBind(30, "+kt_act");
	EXPECT_TRUE(Press(30));
	EXPECT_TRUE(Release(30));
	ASSERT_EQ(pressed.runs.size(), 1u);
	ASSERT_EQ(released.runs.size(), 1u);
	EXPECT_EQ(pressed.runs[0].key, 30);
	EXPECT_EQ(released.runs[0].key, 30);
	EXPECT_FALSE(pressed.runs[0].unsafeContext);
}

TEST_F(DoKey, PlainBindingRunsOnPressOnly)
{
	Bindings.SetBind(31, "kt_plain");
	EXPECT_TRUE(Press(31));
	EXPECT_FALSE(Release(31));
	EXPECT_EQ(plain.runs.size(), 1u);
}

TEST_F(DoKey, NothingToRun)
{
	EXPECT_FALSE(Press(32)) << "an unbound key";
	const int outside[] = {452, -1, 0x7FFF};
	for (int key : outside)
	{
		EXPECT_FALSE(Press(key)) << key;
	}
	Bindings.SetBind(32, "kt_plain");
	EXPECT_FALSE(Key(EV_Mouse, 32));
	EXPECT_FALSE(Key(EV_GUI_Event, 32));
	EXPECT_TRUE(plain.runs.empty());
}

TEST_F(DoKey, SecondPressWithoutDoubleBindingRunsTheNormalOneAgain)
{
	Bindings.SetBind(30, "+kt_act");
	EXPECT_TRUE(Press(30));
	EXPECT_TRUE(Release(30));
	fakeNow += 100;
	EXPECT_TRUE(Press(30));
	EXPECT_TRUE(Release(30));
	ASSERT_EQ(pressed.runs.size(), 2u);
	ASSERT_EQ(released.runs.size(), 2u);
	EXPECT_EQ(pressed.runs[1].key, 30) << "not counted as a double click";
	EXPECT_EQ(released.runs[1].key, 30);
}

TEST_F(DoKey, DoubleClickWindow)
{
	Bindings.SetBind(30, "+kt_act");
	DoubleBindings.SetBind(30, "+kt_dbl");

	Press(30);
	Release(30);
	fakeNow += 570;
	Press(30);
	ASSERT_EQ(doublePressed.runs.size(), 1u);
	EXPECT_EQ(doublePressed.runs[0].key, 30 | KEY_DBLCLICKED);
	// The deadline counts from the first press, so a third press inside it
	// is a double click too.
	Press(30);
	EXPECT_EQ(doublePressed.runs.size(), 2u);
	Release(30);
	ASSERT_EQ(doubleReleased.runs.size(), 1u);
	EXPECT_EQ(doubleReleased.runs[0].key, 30 | KEY_DBLCLICKED);
	// After the double-click release the next press is a single one.
	Press(30);
	EXPECT_EQ(pressed.runs.size(), 2u);
	EXPECT_EQ(doublePressed.runs.size(), 2u);
	Release(30);

	// Exactly at the deadline the window has closed.
	fakeNow += 10000;
	Press(30);
	Release(30);
	fakeNow += 571;
	Press(30);
	EXPECT_EQ(pressed.runs.size(), 4u);
	EXPECT_EQ(doublePressed.runs.size(), 2u);
}

TEST_F(DoKey, ClockWrapsAround)
{
	Bindings.SetBind(30, "+kt_act");
	DoubleBindings.SetBind(30, "+kt_dbl");
	fakeNow = 0xFFFFFF00u;
	Press(30);
	Release(30);
	fakeNow += 0x180; // past the wrap, inside the window
	Press(30);
	EXPECT_EQ(doublePressed.runs.size(), 1u);
}

TEST_F(DoKey, ChatLineStopsMouseButtonsOnly)
{
	Bindings.SetBind(256, "kt_plain");
	Bindings.SetBind(30, "kt_plain");
	ChatInputActive = 1;
	EXPECT_FALSE(Press(256));
	EXPECT_TRUE(Press(30));
	ASSERT_EQ(plain.runs.size(), 1u);
	EXPECT_EQ(plain.runs[0].key, 30);
}

TEST_F(DoKey, ModBindingRunsUnsafeUntilTheUserBindsTheKey)
{
	Bindings.SetBind(30, "+kt_act", true);
	EXPECT_TRUE(Bindings.IsModSupplied(30));
	Press(30);
	Release(30);
	ASSERT_EQ(pressed.runs.size(), 1u);
	EXPECT_TRUE(pressed.runs[0].unsafeContext);
	EXPECT_TRUE(released.runs[0].unsafeContext);
	EXPECT_FALSE(UnsafeContext) << "the unsafe context ends with the binding";

	// Bound while untrusted text runs: the mods' too.
	{
		UnsafeContext = true;
		AddCommandString("bind S kt_plain");
		UnsafeContext = false;
	}
	EXPECT_TRUE(Bindings.IsModSupplied(31));
	Press(31);
	ASSERT_EQ(plain.runs.size(), 1u);
	EXPECT_TRUE(plain.runs[0].unsafeContext);

	AddCommandString("bind A +kt_act");
	EXPECT_FALSE(Bindings.IsModSupplied(30));
	Press(30);
	EXPECT_FALSE(pressed.runs[1].unsafeContext);
}

TEST_F(DoKey, DoubleBindingKeepsItsOwnMark)
{
	Bindings.SetBind(30, "+kt_act");
	DoubleBindings.SetBind(30, "+kt_dbl", true);
	Press(30);
	Release(30);
	Press(30);
	Release(30);
	ASSERT_EQ(pressed.runs.size(), 1u);
	ASSERT_EQ(doublePressed.runs.size(), 1u);
	EXPECT_FALSE(pressed.runs[0].unsafeContext);
	EXPECT_TRUE(doublePressed.runs[0].unsafeContext);
	EXPECT_TRUE(doubleReleased.runs[0].unsafeContext);
}

//==========================================================================
// Commands
//==========================================================================

using BindCommands = KeyBindingTest;

TEST_F(BindCommands, BindShowsListsAndRefuses)
{
	AddCommandString("bind a \"+kt_act\"");
	AddCommandString("bind mouse1 kt_plain");
	output.Take();
	AddCommandString("bind");
	EXPECT_EQ(output.Take(), "Current key bindings:\nA \"+kt_act\"\nMouse1 \"kt_plain\"\n");
	AddCommandString("bind k");
	EXPECT_EQ(output.Take(), "\"k\" = \"\"\n");
	AddCommandString("bind MOUSE1");
	EXPECT_EQ(output.Take(), "\"MOUSE1\" = \"kt_plain\"\n");
	AddCommandString("bind nosuch x");
	EXPECT_EQ(output.Take(), "Unknown key \"nosuch\"\n");
	AddCommandString("bind LeftBracket x");
	EXPECT_EQ(output.Take(), "Unknown key \"LeftBracket\"\n");
	AddCommandString("bind #164 kt_second_stop extra words");
	EXPECT_STREQ(Bindings.GetBinding(164).GetChars(), "kt_second_stop");
	EXPECT_STREQ(Bindings.GetBinding(149).GetChars(), "");
}

TEST_F(BindCommands, EachCommandUsesItsTable)
{
	AddCommandString("doublebind a kt_two");
	AddCommandString("mapbind a kt_map");
	EXPECT_STREQ(DoubleBindings.GetBinding(30).GetChars(), "kt_two");
	EXPECT_STREQ(AutomapBindings.GetBinding(30).GetChars(), "kt_map");
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "");
	output.Take();
	AddCommandString("doublebind");
	EXPECT_EQ(output.Take(), "Current key doublebindings:\nA \"kt_two\"\n");
	AddCommandString("mapbind");
	EXPECT_EQ(output.Take(), "Current automap key bindings:\nA \"kt_map\"\n");

	AddCommandString("undoublebind a");
	EXPECT_STREQ(DoubleBindings.GetBinding(30).GetChars(), "");
	EXPECT_STREQ(AutomapBindings.GetBinding(30).GetChars(), "kt_map");
	AddCommandString("unmapbind a");
	EXPECT_STREQ(AutomapBindings.GetBinding(30).GetChars(), "");

	AddCommandString("bind a x");
	AddCommandString("unbind");
	EXPECT_EQ(output.Take(), "");
	AddCommandString("unbind nosuch");
	EXPECT_EQ(output.Take(), "Unknown key \"nosuch\"\n");
	AddCommandString("unbind a");
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "");
}

TEST_F(BindCommands, UnbindAllIsRefusedToUntrustedText)
{
	AddCommandString("bind a x; doublebind a y; mapbind a z");
	UnsafeContext = true;
	AddCommandString("unbindall");
	UnsafeContext = false;
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "x");
	AddCommandString("unbindall");
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "");
	EXPECT_STREQ(DoubleBindings.GetBinding(30).GetChars(), "");
	EXPECT_STREQ(AutomapBindings.GetBinding(30).GetChars(), "");
}

TEST_F(BindCommands, DefaultBindOnlyFillsFreeKeysForUnboundCommands)
{
	AddCommandString("bind a kt_user");
	AddCommandString("defaultbind a kt_mod");
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "kt_user") << "a binding is never replaced";
	AddCommandString("defaultbind s KT_USER");
	EXPECT_STREQ(Bindings.GetBinding(31).GetChars(), "") << "a bound command gets no second key";
	AddCommandString("defaultbind s kt_mod");
	EXPECT_STREQ(Bindings.GetBinding(31).GetChars(), "kt_mod");
	EXPECT_TRUE(Bindings.IsModSupplied(31));
	EXPECT_FALSE(Bindings.IsModSupplied(30));

	output.Take();
	AddCommandString("defaultbind s");
	EXPECT_EQ(output.Take(), "Usage: defaultbind <key> <command>\n");
	AddCommandString("defaultbind LeftBracket x");
	EXPECT_EQ(output.Take(), "Unknown key \"LeftBracket\"\n");
}

TEST_F(BindCommands, RebindTakesTheKeyThatRanIt)
{
	AddCommandString("rebind x");
	EXPECT_EQ(output.Take(), "Rebind cannot be used from the console\n");
	AddCommandString("rebind");
	EXPECT_EQ(output.Take(), "");

	AddCommandString("rebind kt_new", 30);
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "kt_new");
	AddCommandString("rebind kt_double", 31 | KEY_DBLCLICKED);
	EXPECT_STREQ(DoubleBindings.GetBinding(31).GetChars(), "kt_double");
	EXPECT_STREQ(Bindings.GetBinding(31).GetChars(), "");
	AddCommandString("rebind kt_none", 500);
	EXPECT_TRUE(Bindings.GetKeysForCommand("kt_none").Size() == 0);

	// Run by a key's binding, it rebinds that key.
	Bindings.SetBind(32, "rebind kt_after");
	event_t event;
	event.type = EV_KeyDown;
	event.data1 = 32;
	C_DoKey(&event, &Bindings, &DoubleBindings);
	EXPECT_STREQ(Bindings.GetBinding(32).GetChars(), "kt_after");
}

TEST_F(BindCommands, KeysForCommand)
{
	AddCommandString("bind a kt_x; bind s KT_X; bind d kt_x; bind f kt_y");
	int first = -1;
	int second = -1;
	EXPECT_EQ(Bindings.GetKeysForCommand("kt_x", &first, &second), 2);
	EXPECT_EQ(first, 30);
	EXPECT_EQ(second, 31);
	EXPECT_EQ(Bindings.GetKeysForCommand("", &first, &second), 0);
	EXPECT_EQ(first, 0);
	EXPECT_EQ(second, 0);
	const TArray<int> keys = Bindings.GetKeysForCommand("kt_x");
	ASSERT_EQ(keys.Size(), 3u);
	EXPECT_EQ(keys[2], 32);
	Bindings.UnbindACommand("Kt_X");
	EXPECT_EQ(Bindings.GetKeysForCommand("kt_x").Size(), 0u);
	EXPECT_STREQ(Bindings.GetBinding(33).GetChars(), "kt_y");
}

TEST_F(BindCommands, ControlPresetArguments)
{
	AddCommandString("bind a x");
	AddCommandString("controlpreset");
	EXPECT_EQ(output.Take(), "Usage: Controlpreset {0,1,2}\n");
	AddCommandString("controlpreset 3");
	AddCommandString("controlpreset -1");
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "x") << "an unknown preset changes nothing";
	AddCommandString("controlpreset 2");
	EXPECT_EQ(*cl_defaultconfiguration, 2);
	EXPECT_STREQ(Bindings.GetBinding(30).GetChars(), "");
	cl_defaultconfiguration = 0;
}

//==========================================================================
// Default bindings from the game data
//==========================================================================

class DefaultBindings : public KeyBindingTest
{
protected:
	void TearDown() override
	{
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(nullptr);
		fileSystem.lastIwadFile = savedLastIwad;
		cl_defaultconfiguration = 0;
		KeyBindingTest::TearDown();
	}

	// The engine's resource file and the base game count as base files; the
	// rest are mods.
	void Load(const std::vector<std::vector<uint8_t>>& mods)
	{
		std::vector<std::string> names;
		names.push_back(folder.write("engine.pk3", EngineFile()).string());
		names.push_back(folder.write("base.wad",
			WadBuilder(true).lump("DEFBINDS", "bind F kt_base\nmapbind Tab kt_basemap\nunbind Escape\n").build()).string());
		for (size_t i = 0; i < mods.size(); i++)
		{
			names.push_back(folder.write("mod" + std::to_string(i) + ".pk3", mods[i]).string());
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		fileSystem.lastIwadFile = 1;
	}

	static std::vector<uint8_t> EngineFile()
	{
		return ZipBuilder()
			.member("engine/commonbinds.txt", "bind Escape menu_main\nbind LeftBracket kt_left\nbind F kt_common\n")
			.member("engine/defbinds.txt", "W +forward\ndoublebind W kt_sprint\n")
			.member("engine/origbinds.txt", "bind UpArrow +forward\n")
			.member("engine/leftbinds.txt", "bind #164 kt_stop\n")
			.build();
	}

	TempDir folder;
	int savedLastIwad = fileSystem.lastIwadFile;
};

TEST_F(DefaultBindings, BaseFilesThenModsOnFreeKeys)
{
	Load({ZipBuilder()
			  .member("engine/defbinds.txt", "bind W kt_hijack\n")
			  .member("defbinds.txt", "bind W kt_modw\nbind G kt_modg\nunbind F\n")
			  .build()});
	C_SetDefaultBindings();
	EXPECT_STREQ(Bindings.GetBinding(1).GetChars(), "") << "the base DEFBINDS unbinds over the common file";
	EXPECT_STREQ(Bindings.GetBinding(26).GetChars(), "kt_left");
	EXPECT_STREQ(Bindings.GetBinding(33).GetChars(), "kt_base");
	EXPECT_STREQ(Bindings.GetBinding(17).GetChars(), "+forward") << "a mod's copy of the preset file is ignored";
	EXPECT_STREQ(DoubleBindings.GetBinding(17).GetChars(), "kt_sprint");
	EXPECT_STREQ(AutomapBindings.GetBinding(15).GetChars(), "kt_basemap");
	EXPECT_STREQ(Bindings.GetBinding(34).GetChars(), "kt_modg");
	EXPECT_TRUE(Bindings.IsModSupplied(34));
	EXPECT_FALSE(Bindings.IsModSupplied(17));
	EXPECT_FALSE(Bindings.IsModSupplied(33));
}

TEST_F(DefaultBindings, PresetChoosesTheFile)
{
	Load({});
	cl_defaultconfiguration = 1;
	C_SetDefaultBindings();
	EXPECT_STREQ(Bindings.GetBinding(200).GetChars(), "+forward");
	EXPECT_STREQ(Bindings.GetBinding(17).GetChars(), "");
	AddCommandString("controlpreset 2");
	EXPECT_STREQ(Bindings.GetBinding(164).GetChars(), "kt_stop");
	EXPECT_STREQ(Bindings.GetBinding(200).GetChars(), "");
	EXPECT_EQ(*cl_defaultconfiguration, 2);

	AddCommandString("unbind f");
	AddCommandString("bind escape kt_user");
	AddCommandString("binddefaults");
	EXPECT_STREQ(Bindings.GetBinding(33).GetChars(), "kt_base") << "the defaults are read over the tables";
	EXPECT_STREQ(Bindings.GetBinding(1).GetChars(), "");
}

TEST_F(DefaultBindings, ModMayNotReplaceTheCommonFile)
{
	Load({ZipBuilder().member("engine/commonbinds.txt", "bind Escape kt_evil\n").build()});
	try
	{
		C_SetDefaultBindings();
		ADD_FAILURE() << "a mod's common binding file was read";
	}
	catch (const CFatalError& error)
	{
		const std::string expected = "File " + (folder.path() / "mod0.pk3").string() +
			" is overriding core lump engine/commonbinds.txt.";
		EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
	}
	ConsoleOutputClosed = false;
	FatalErrorRaised = false;
	EXPECT_STREQ(Bindings.GetBinding(1).GetChars(), "");
}

// Only the engine archive start-up named may hold the core lump, wherever it
// loads: not a mod loaded before it, not the base game, and not any file when
// no engine archive is loaded.
TEST_F(DefaultBindings, OnlyTheEngineArchiveHoldsCoreLumps)
{
	const std::string engine = folder.write("engine.pk3", EngineFile()).string();
	const std::string base = folder.write("base.wad", WadBuilder(true).lump("DEFBINDS", "bind F kt_base\n").build()).string();
	const std::string mod = folder.write("mod.pk3",
		ZipBuilder().member("engine/commonbinds.txt", "bind Escape kt_evil\n").build()).string();
	struct Case
	{
		const char* label;
		std::vector<std::string> order;
		int lastBaseFile;
		const char* engineName;
		const char* overriding; // null when the engine's own file is read
	};
	const Case cases[] = {
		{ "engine after the base game", { base, engine }, 1, engine.c_str(), nullptr },
		{ "mod loaded first", { mod, engine, base }, 2, engine.c_str(), nullptr },
		{ "no engine archive", { mod, base }, 1, engine.c_str(), mod.c_str() },
		{ "engine archive not named", { engine, base }, 1, nullptr, engine.c_str() },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.label);
		std::vector<std::string> names = c.order;
		fileSystem.SetEngineArchiveName(c.engineName);
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		fileSystem.lastIwadFile = c.lastBaseFile;
		C_UnbindAll();
		std::string error;
		try
		{
			C_SetDefaultBindings();
		}
		catch (const CFatalError& fatal)
		{
			error = fatal.what();
		}
		ConsoleOutputClosed = false;
		FatalErrorRaised = false;
		if (c.overriding == nullptr)
		{
			EXPECT_EQ(error, "");
			EXPECT_STREQ(Bindings.GetBinding(26).GetChars(), "kt_left") << "the common file is read";
		}
		else
		{
			const std::string expected = std::string("File ") + c.overriding + " is overriding core lump engine/commonbinds.txt.";
			EXPECT_NE(error.find(expected), std::string::npos) << error;
		}
		EXPECT_STRNE(Bindings.GetBinding(1).GetChars(), "kt_evil");
	}
}

TEST_F(DefaultBindings, ShippedFilesParse)
{
	const char* const files[] = {"commonbinds.txt", "defbinds.txt", "leftbinds.txt", "origbinds.txt"};
	ZipBuilder engine;
	for (const char* file : files)
	{
		std::ifstream stream(std::filesystem::path(VELMOR_SOURCE_DIR) / "data/velmor/engine" / file);
		ASSERT_TRUE(stream) << file;
		std::stringstream text;
		text << stream.rdbuf();
		engine.member(std::string("engine/") + file, text.str());
	}
	std::vector<std::string> names = {folder.write("engine.pk3", engine.build()).string()};
	fileSystem.SetEngineArchiveName(names[0].c_str());
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	fileSystem.lastIwadFile = 0;
	for (int preset = 0; preset <= 2; preset++)
	{
		cl_defaultconfiguration = preset;
		C_SetDefaultBindings();
		EXPECT_EQ(output.Take(), "") << preset;
		EXPECT_STREQ(Bindings.GetBinding(1).GetChars(), "menu_main") << preset;
		EXPECT_EQ(Bindings.GetKeysForCommand("+forward").Size() > 0, true) << preset;
		EXPECT_EQ(Bindings.GetKeysForCommand("+attack").Size() > 0, true) << preset;
		EXPECT_EQ(Bindings.GetKeysForCommand("+use").Size() > 0, true) << preset;
		EXPECT_STREQ(Bindings.GetBinding(2).GetChars(), "slot 1") << preset;
	}
	// Every pad button has a default, so a controller alone can play.
	for (int key = 436; key < NUM_KEYS; key++)
	{
		EXPECT_STRNE(Bindings.GetBinding(key).GetChars(), "") << KeyName(key);
	}
	EXPECT_STREQ(AutomapBindings.GetBinding(408).GetChars(), "am_zoom 1.2");
	EXPECT_STREQ(Bindings.GetBinding(41).GetChars(), "toggleconsole");
	EXPECT_STREQ(Bindings.GetBinding(12).GetChars(), "sizedown");
	EXPECT_STREQ(Bindings.GetBinding(26).GetChars(), "invprev");
}

//==========================================================================
// The configuration file
//==========================================================================

using testsupport::Entries;
using testsupport::SectionEntries;

class ConfigBindings : public DefaultBindings
{
protected:
	FConfigFile config;
};

TEST_F(ConfigBindings, KeysWithAwkwardNamesRoundTrip)
{
	AddCommandString("bind [ kt_l; bind ] kt_r; bind = kt_eq; bind KP= kt_kpeq; bind #164 kt_second; "
					 "bind stop kt_first; bind #84 kt_unnamed; doublebind a kt_dbl; mapbind tab kt_map");
	config.SetSection("Doom.Bindings", true);
	config.SetValueForKey("A", "kt_stale");
	C_ArchiveConfigBindings(&config, "Doom.");
	EXPECT_EQ(SectionEntries(config, "Doom.Bindings"),
		(Entries{{"Equals", "kt_eq"}, {"LeftBracket", "kt_l"}, {"RightBracket", "kt_r"}, {"Key_84", "kt_unnamed"},
			{"KP-Equals", "kt_kpeq"}, {"Stop", "kt_first"}, {"Key_164", "kt_second"}}));
	EXPECT_EQ(SectionEntries(config, "Doom.DoubleBindings"), (Entries{{"A", "kt_dbl"}}));
	EXPECT_EQ(SectionEntries(config, "Doom.AutomapBindings"), (Entries{{"Tab", "kt_map"}}));

	C_UnbindAll();
	C_ReadConfigBindings(&config, "Doom.");
	const NamedKey expectedKeys[] = {{26, "kt_l"}, {27, "kt_r"}, {13, "kt_eq"}, {141, "kt_kpeq"},
		{164, "kt_second"}, {149, "kt_first"}, {84, "kt_unnamed"}};
	for (const NamedKey& c : expectedKeys)
	{
		EXPECT_STREQ(Bindings.GetBinding(c.key).GetChars(), c.name) << c.key;
	}
	EXPECT_STREQ(DoubleBindings.GetBinding(30).GetChars(), "kt_dbl");
	EXPECT_STREQ(AutomapBindings.GetBinding(15).GetChars(), "kt_map");

	// The console takes the names the file and the binding list show.
	C_UnbindAll();
	AddCommandString("bind Key_164 +jump; bind key_84 kt_again");
	EXPECT_STREQ(Bindings.GetBinding(164).GetChars(), "+jump");
	EXPECT_STREQ(Bindings.GetBinding(84).GetChars(), "kt_again");
	AddCommandString("unbind Key_164");
	EXPECT_STREQ(Bindings.GetBinding(164).GetChars(), "");
}

TEST_F(ConfigBindings, ModBindingsAreNeverSavedAndComeBack)
{
	Load({ZipBuilder().member("defbinds.txt", "bind G kt_modg\nbind F kt_modf\n").build()});
	C_SetDefaultBindings();
	AddCommandString("defaultbind h kt_keyconf");
	ASSERT_TRUE(Bindings.IsModSupplied(34));
	ASSERT_TRUE(Bindings.IsModSupplied(35));
	C_ArchiveConfigBindings(&config, "Doom.");
	const Entries saved = SectionEntries(config, "Doom.Bindings");
	for (const auto& entry : saved)
	{
		EXPECT_NE(entry.second.rfind("kt_mod", 0), 0u) << entry.first;
		EXPECT_NE(entry.second, "kt_keyconf");
	}
	EXPECT_EQ(saved, (Entries{{"W", "+forward"}, {"LeftBracket", "kt_left"}, {"F", "kt_base"}}));

	// The user takes G; next start the mod's DEFBINDS fills only what is free.
	config.SetSection("Doom.Bindings");
	config.SetValueForKey("G", "kt_user");
	config.ClearKey("F");
	C_ReadConfigBindings(&config, "Doom.");
	EXPECT_STREQ(Bindings.GetBinding(34).GetChars(), "kt_user");
	EXPECT_FALSE(Bindings.IsModSupplied(34));
	EXPECT_STREQ(Bindings.GetBinding(33).GetChars(), "kt_modf");
	EXPECT_TRUE(Bindings.IsModSupplied(33));
	EXPECT_STREQ(Bindings.GetBinding(1).GetChars(), "") << "the section replaced the defaults";
}

TEST_F(ConfigBindings, NoSectionKeepsTheDefaults)
{
	Load({ZipBuilder().member("defbinds.txt", "bind G kt_modg\n").build()});
	C_ReadConfigBindings(&config, "Doom.");
	EXPECT_STREQ(Bindings.GetBinding(26).GetChars(), "kt_left");
	EXPECT_STREQ(Bindings.GetBinding(34).GetChars(), "kt_modg");
	EXPECT_TRUE(Bindings.IsModSupplied(34));
}

}
