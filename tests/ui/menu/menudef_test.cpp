// MENUDEF: blocks, condition blocks, item arguments read by the types of
// the item's Init, extending and replacing menus, and the errors that end
// start-up.

#include "menu_fixture.h"

#include <cmath>

#include "utility/arguments.h"

namespace
{

using menutest::MenuTest;

class MenuDef : public MenuTest
{
protected:
	DListMenuDescriptor* List(const char* name)
	{
		return dynamic_cast<DListMenuDescriptor*>(GetMenuDescriptor(FName(name)));
	}
	DOptionMenuDescriptor* Options(const char* name)
	{
		return dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName(name)));
	}
	static std::vector<std::string> Actions(DMenuDescriptor* desc)
	{
		std::vector<std::string> actions;
		for (DMenuItemBase* item : desc->mItems)
		{
			actions.push_back(item->mAction.GetChars());
		}
		return actions;
	}
};

TEST_F(MenuDef, ListMenusTakeTheDefaultsAndTheirSizeRules)
{
	ASSERT_EQ(LoadMenus({R"(
DEFAULTLISTMENU { Linespacing 16 Position 5, 6 }
LISTMENU "Plain" { TextItem "A", "a", "One" TextItem "B", "b", "Two" }
LISTMENU "Opt" { size optclean }
LISTMENU "Classy" { Class "ListMenu" }
LISTMENU "Sized" { Class "ListMenu" size 640, 400 }
)"}),
		"")
		<< printed;
	DListMenuDescriptor* plain = List("Plain");
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->mLinespacing, 16);
	EXPECT_EQ(plain->mItems[0]->mYpos, 6);
	EXPECT_EQ(plain->mItems[1]->mYpos, 22) << "each selectable item one line lower";
	EXPECT_EQ(plain->mSelectedItem, 0);
	EXPECT_EQ(plain->mVirtWidth, -2) << "only size-compatible items";
	EXPECT_EQ(List("Opt")->mVirtWidth, -2);
	EXPECT_EQ(List("Classy")->mVirtWidth, -1) << "a class line without size is clean scaling";
	EXPECT_EQ(List("Sized")->mVirtWidth, 640);
	EXPECT_EQ(List("Sized")->mVirtHeight, 400);
	EXPECT_TRUE(plain->mFromEngineArchive);
}

TEST_F(MenuDef, ExtendingAListMenuInsertsOrAppends)
{
	ASSERT_EQ(LoadMenus({R"(
LISTMENU "Main" { Linespacing 10 Position 0, 0 TextItem "A", "a", "One" TextItem "B", "b", "Two" }
ADDLISTMENU "Main" BEFORE "Two" { TextItem "X", "x", "Before" }
ADDLISTMENU "Main" AFTER "Two" { TextItem "Y", "y", "AfterLast" }
ADDLISTMENU "Main" AFTER "Nothing" { TextItem "Z", "z", "Unknown" }
)"}),
		"")
		<< printed;
	DListMenuDescriptor* main = List("Main");
	EXPECT_EQ(Actions(main), (std::vector<std::string>{"One", "Before", "Two", "AfterLast", "Unknown"}));
	EXPECT_EQ(main->mItems[1]->mYpos, 10) << "takes the place of the item it goes before";
	EXPECT_EQ(main->mItems[2]->mYpos, 20) << "later items move down a line";
}

TEST_F(MenuDef, ConditionBlocksAndElse)
{
	ASSERT_EQ(LoadMenus({R"(
OPTIONMENU "Opts"
{
	ifoption(Mac) { StaticText "mac" }
	ifoption(Windows) { StaticText "windows" } else { StaticText "not windows" }
	ifoption(OpenAL, Windows) { StaticText "openal" }
	ifoption(unix) { StaticText "unix" }
}
)"}),
		"")
		<< printed;
	DOptionMenuDescriptor* opts = Options("Opts");
	ASSERT_NE(opts, nullptr);
	std::vector<std::string> labels;
	for (DMenuItemBase* item : opts->mItems)
	{
		labels.push_back(ScriptString(item, "mLabel"));
	}
	EXPECT_EQ(labels, (std::vector<std::string>{"mac", "not windows", "openal"}));
}

TEST_F(MenuDef, ItemArgumentsFollowTheInitTypes)
{
	ASSERT_EQ(LoadMenus({R"(
LISTMENU "L" { Colored "Red" Colored 0x10 Colored "untranslated" }
OPTIONMENU "O" { Option "Label", "someaction", "Values", "", "Red" Float "F", -2.5 }
)"}),
		"")
		<< printed;
	DListMenuDescriptor* list = List("L");
	ASSERT_EQ(list->mItems.Size(), 3u);
	EXPECT_EQ(ScriptInt(list->mItems[0], "mColor"), 6) << "a colour name as its bare index";
	EXPECT_EQ(ScriptInt(list->mItems[1], "mColor"), 16);
	EXPECT_EQ(ScriptInt(list->mItems[2], "mColor"), 11);
	DOptionMenuDescriptor* options = Options("O");
	EXPECT_EQ(ScriptInt(options->mItems[0], "mColor"), 6 | 0x12340000) << "option items mark a colour by name";
	auto* number = static_cast<double*>(options->mItems[1]->ScriptVar(FName("mNumber"), nullptr));
	ASSERT_NE(number, nullptr);
	EXPECT_EQ(*number, -2.5);
}

TEST_F(MenuDef, BadInputEndsTheParseWithItsMessage)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{"LISTMENU \"L\" { Colored foo }", "Integer expected, got foo"},
		{"LISTMENU \"L\" { Colored 1, 2 }", "Too many parameters for ListMenuItemColored"},
		{"OPTIONMENU \"O\" { Float \"F\" }", "Insufficient parameters for OptionMenuItemFloat"},
		{"OPTIONMENU \"O\" { Float \"F\", 1x }", "Float expected, got 1x"},
		{"LISTMENU \"L\" { Class \"OptionMenu\" }", "Unknown menu class 'OptionMenu'"},
		{"LISTMENU \"L\" { size big }", "Invalid value 'big' for 'size'"},
		{"LISTMENU \"L\" { Nonsense }", "Unknown keyword 'Nonsense'"},
		{"FROBNICATE", "Unknown keyword 'FROBNICATE'"},
		{"ADDLISTMENU \"Nope\" { }", "Nope is not a list menu that can be extended"},
		{"ADDOPTIONMENU \"Nope\" { }", "Nope is not an option menu that can be extended"},
		{"DEFAULTLISTMENU { TextItem \"A\", \"a\", \"One\" }", "You cannot add menu items to the menu default settings."},
	};
	for (const Case& c : cases)
	{
		const std::string error = LoadMenus({c.text});
		EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n got: " << error;
		TearDown();
		SetUp();
	}
}

TEST_F(MenuDef, OptionListsAndImageScrollers)
{
	ASSERT_EQ(LoadMenus({R"(
OPTIONVALUE "Nums" { 0, "Off" -1.5, "Minus" }
OPTIONSTRING "Strs" { "abc", "A\nB" }
OPTIONVALUE "Nums" { 7, "Replaced" }
IMAGESCROLLER "Pages" { textBackgroundBrightness 0.5 }
)"}),
		"")
		<< printed;
	FOptionValues* nums = GetOptionValues(FName("Nums"));
	ASSERT_NE(nums, nullptr);
	ASSERT_EQ(nums->mValues.Size(), 1u) << "a list of the same name replaces the first";
	EXPECT_EQ(nums->mValues[0].Value, 7);
	FOptionValues* strs = GetOptionValues(FName("Strs"));
	ASSERT_EQ(strs->mValues.Size(), 1u);
	EXPECT_EQ(strs->mValues[0].Value, 1.7976931348623157e308);
	EXPECT_STREQ(strs->mValues[0].TextValue.GetChars(), "abc");
	EXPECT_STREQ(strs->mValues[0].Text.GetChars(), "A\nB") << "escapes decoded";
	auto* pages = dynamic_cast<DImageScrollerDescriptor*>(GetMenuDescriptor(FName("Pages")));
	ASSERT_NE(pages, nullptr);
	EXPECT_EQ(pages->textBackgroundBrightness, 0xFF7F7F7Fu);
}

TEST_F(MenuDef, ProtectedOptionMenusOnlyGainNewItems)
{
	ASSERT_EQ(LoadMenus({R"(
OPTIONMENU "Opts" protected { Submenu "A", "Sub" Command "C", "echo hi" }
OPTIONMENU "Sub" { StaticText "x" }
)",
						  R"(
OPTIONMENU "Opts" { Submenu "A again", "Sub" Command "C again", "echo hi" StaticText "gone" Command "New", "echo new" }
OPTIONMENU "Dup" { StaticText "x" }
)"}),
		"")
		<< printed;
	DOptionMenuDescriptor* opts = Options("Opts");
	ASSERT_NE(opts, nullptr);
	std::vector<std::string> labels;
	for (DMenuItemBase* item : opts->mItems)
	{
		labels.push_back(ScriptString(item, "mLabel"));
	}
	EXPECT_EQ(labels, (std::vector<std::string>{"A", "C", " ", "---------------", "New"}));
	EXPECT_EQ(ScriptInt(opts->mItems[4], "mUnsafe"), 1) << "an add-on's command runs untrusted";
	EXPECT_FALSE(List("Opts") != nullptr);
}

TEST_F(MenuDef, NoCustomMenuReadsTheFirstLumpOnly)
{
	FArgs* saved = Args;
	const char* argv[] = {"velmor", "-nocustommenu"};
	FArgs args(2, argv);
	Args = &args;
	const std::string error = LoadMenus({"LISTMENU \"Main\" { }", "LISTMENU \"Main\" { Class \"SlidingMenu\" } LISTMENU \"Extra\" { }"});
	Args = saved;
	ASSERT_EQ(error, "") << printed;
	EXPECT_EQ(List("Main")->mClass, nullptr) << "the engine's own Main stays";
	EXPECT_EQ(GetMenuDescriptor(FName("Extra")), nullptr);
}

TEST_F(MenuDef, EngineMadeCommandItemsAreSafe)
{
	ASSERT_EQ(LoadMenus({"OPTIONMENU \"O\" { }"}), "") << printed;
	DMenuItemBase* item = CreateOptionMenuItemCommand("Label", FName("echo hi"), true);
	EXPECT_EQ(ScriptInt(item, "mUnsafe"), 0) << "even though its Init set it";
	EXPECT_EQ(item->mAction, FName("echo hi"));
}

} // namespace

#include "common/audio/music/soundfonts.h"
#include "console/command_line.h"
#include "ui/menu/sound_font_list.h"

namespace
{

// The sound-font menus offer what the sound-font manager found; a font's
// name from the disk stays one quoted argument of its command.
TEST_F(MenuDef, SoundFontMenusListTheFoundFonts)
{
	ASSERT_EQ(LoadMenus({R"(
OPTIONMENU "AdvSoundOptions" { Submenu "Fluid", "FluidPatchsetMenu" Submenu "GUS", "GusConfigMenu" Submenu "OPL", "ADLMIDICustomBanksMenu" }
OPTIONMENU "FluidPatchsetMenu" { }
OPTIONMENU "GusConfigMenu" { }
OPTIONMENU "ADLMIDICustomBanksMenu" { }
)"}),
		"")
		<< printed;
	const std::string hostile = "a\";quit;\"";
	std::vector<uint8_t> soundFont = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 's', 'f', 'b', 'k', 'L', 'I', 'S', 'T'};
	soundFont.resize(64, 0);
	const std::string bank = "WOPL3-BANK";
	std::vector<uint8_t> oplBank(bank.begin(), bank.end());
	oplBank.resize(64, 0);
	sfmanager.Clear();
	sfmanager.ProcessOneFile(FString(dir.write(hostile + ".sf2", soundFont).c_str()));
	sfmanager.ProcessOneFile(FString(dir.write("my_bank.wopl", oplBank).c_str()));

	const TArray<FSoundFontInfo> fonts = M_GetSoundFonts();
	ASSERT_EQ(fonts.Size(), 2u);
	EXPECT_STREQ(fonts[0].name.GetChars(), hostile.c_str());
	EXPECT_EQ(fonts[0].kind, 1);
	EXPECT_NE(strstr(fonts[0].filename.GetChars(), ".sf2"), nullptr);
	EXPECT_STREQ(fonts[1].name.GetChars(), "my_bank");
	EXPECT_EQ(fonts[1].kind, 4);

	M_CreateMenus();
	sfmanager.Clear();
	EXPECT_EQ(Actions(Options("AdvSoundOptions")),
		(std::vector<std::string>{"FluidPatchsetMenu", "GusConfigMenu", "ADLMIDICustomBanksMenu"}))
		<< "menus stay while fonts are found";
	const std::vector<std::string> fluid = Actions(Options("FluidPatchsetMenu"));
	ASSERT_EQ(fluid.size(), 1u);
	FCommandLine argv(fluid[0].c_str());
	ASSERT_EQ(argv.argc(), 2) << fluid[0];
	EXPECT_STREQ(argv[0], "fluid_patchset");
	EXPECT_EQ(argv[1], hostile) << "one argument, no second command";
	EXPECT_TRUE(Actions(Options("GusConfigMenu")).empty()) << "a sound font is no patch set";
	ASSERT_EQ(Options("ADLMIDICustomBanksMenu")->mItems.Size(), 1u);
	EXPECT_EQ(Actions(Options("ADLMIDICustomBanksMenu"))[0], "adl_custom_bank \"my_bank\"");
	EXPECT_EQ(ScriptString(Options("ADLMIDICustomBanksMenu")->mItems[0], "mLabel"), "my bank");
}

} // namespace

namespace
{

TEST(SoundFontCommands, NamesFromDiskStayOneArgument)
{
	const FString command = SoundFontCommand("fluid_patchset", "a\";quit;\"");
	FCommandLine argv(command.GetChars());
	ASSERT_EQ(argv.argc(), 2) << command.GetChars();
	EXPECT_STREQ(argv[1], "a\";quit;\"") << "the name is one argument, no second command";
	EXPECT_STREQ(SoundFontCommand("fluid_patchset", "back\\slash").GetChars(), "fluid_patchset \"back\\\\slash\"");
	EXPECT_TRUE(SoundFontCommand("fluid_patchset", "bell\x07").IsEmpty()) << "control characters are refused";
}

} // namespace
