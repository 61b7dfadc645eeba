// The engine archive's menus with Freedoom's second game: its MENUDEF and
// menu classes loaded as start-up loads them, every menu command, and a new
// game chosen with the keys a player presses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "archive/menu_fixture.h"
#include "console/bindings.h"
#include "console/buttons.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "game/display/standard_fonts.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/teams.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "platform/joysticks.h"
#include "scripting/vm/vm.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/natives/script_util.h"
#include "simulation/actors/player_classes.h"
#include "render/scene/sprite_definitions.h"
#include "world/skins.h"
#include "simulation/actors/states/label_storage.h"
#include "support/compiler_session.h"
#include "support/console_commands.h"
#include "support/fake_frame_buffer.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "ui/menu/message_box.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "world/sprites.h"

namespace
{

using archivetest::DrawnRow;
using archivetest::SmallFontRows;

class ArchiveMenus : public archivetest::MenuFixture
{
protected:
	void SetUp() override
	{
		archivetest::MenuFixture::SetUp();
		if (!started)
		{
			return;
		}
		starts = 0;
		MenuGameCalls.DeferedInitNew = [](FNewGameStartup* game) {
			starts++;
			started_ = *game;
		};
	}

	// Escape over the title loop, then New Game down to the skill list.
	void OpenSkills()
	{
		ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
		Key(GK_RETURN);
		ASSERT_NE(CurrentMenu(), nullptr);
		auto* skills = dynamic_cast<DListMenuDescriptor*>(GetMenuDescriptor(FName("Skillmenu")));
		ASSERT_NE(skills, nullptr);
		ASSERT_EQ(CurrentMenu()->GetClass()->TypeName(), std::string("ListMenu"));
		// The cursor starts on the game's default skill, the third; the
		// tests count from the first.
		unsigned first = 0;
		while (first < skills->mItems.Size() && skills->mItems[first]->mAction != FName("Startgame") &&
			   skills->mItems[first]->mAction != FName("StartgameConfirm"))
		{
			first++;
		}
		ASSERT_EQ(skills->mSelectedItem, int(first) + 2);
		skills->mSelectedItem = int(first);
	}

	static inline int starts = 0;
	static inline FNewGameStartup started_;
};

TEST_F(ArchiveMenus, EveryMenuCommandOpensItsMenu)
{
	EXPECT_EQ(startup.find("Unknown"), std::string::npos) << startup;
	EXPECT_EQ(startup.find("Missing menu texture"), std::string::npos) << startup;
	for (const char* name : {"M_DOOM", "M_NGAME", "M_OPTION", "M_LOADG", "M_SAVEG", "M_QUITG", "M_SKULL1",
			 "M_SKULL2", "M_NEWG", "M_SKILL"})
	{
		EXPECT_TRUE(TexMan.CheckForTexture(name, TexUse_Graphic, TEXMAN_TryAny).isValid()) << name;
	}
	const char* const commands[] = {"menu_main", "menu_load", "menu_help", "menu_game", "menu_options",
		"menu_player", "menu_messages", "menu_automap", "menu_scoreboard", "menu_mapcolors", "menu_keys",
		"menu_gameplay", "menu_compatibility", "menu_mouse", "menu_joystick", "menu_sound", "menu_advsound",
		"menu_modreplayer", "menu_display", "menu_video"};
	for (const char* command : commands)
	{
		PrintCapture capture;
		testsupport::RunCommand(command);
		EXPECT_EQ(capture.Take().find("Attempting to open menu"), std::string::npos) << command;
		EXPECT_NE(CurrentMenu(), nullptr) << command;
		M_ClearMenus();
	}
}

TEST_F(ArchiveMenus, TheThirdSkillStartsTheFirstMap)
{
	OpenSkills();
	Key(GK_DOWN);
	Key(GK_DOWN);
	Key(GK_RETURN);
	ASSERT_EQ(starts, 1);
	EXPECT_EQ(started_.skillIndex, 2);
	EXPECT_EQ(started_.episodeIndex, 0);
	ASSERT_GT(EpisodeList.Size(), 0u);
	EXPECT_STREQ(EpisodeList[0].EpisodeMap.GetChars(), "MAP01");
	EXPECT_EQ(CurrentMenu(), nullptr);
	EXPECT_EQ(menuactive, MENU_Off);
}

TEST_F(ArchiveMenus, NightmareAsksFirst)
{
	OpenSkills();
	for (int i = 0; i < 4; i++)
	{
		Key(GK_DOWN);
	}
	Key(GK_RETURN);
	EXPECT_EQ(starts, 0) << "not before the answer";
	ASSERT_NE(CurrentMenu(), nullptr);
	EXPECT_TRUE(CurrentMenu()->IsKindOf(PClass::FindClass("MessageBoxMenu")));
	Key('Y');
	ASSERT_EQ(starts, 1);
	EXPECT_EQ(started_.skillIndex, 4);
}

// What a list menu shows of one item.
struct MenuLine
{
	std::string type;
	double x, y;
	std::string action;
	bool operator==(const MenuLine&) const = default;
	friend std::ostream& operator<<(std::ostream& out, const MenuLine& line)
	{
		return out << line.type << " " << line.action << " at " << line.x << ", " << line.y;
	}
};

// New Game from the title and New Game again during the game that started
// show one list: the game's own pictures, where they were the first time.
TEST_F(ArchiveMenus, NewGameDuringAGameShowsTheTitlesSkillList)
{
	auto shown = []() {
		std::vector<MenuLine> entries;
		auto* skills = dynamic_cast<DListMenuDescriptor*>(GetMenuDescriptor(FName("Skillmenu")));
		if (skills == nullptr) return entries;
		for (DMenuItemBase* item : skills->mItems)
		{
			entries.push_back({item->GetClass()->TypeName(), item->mXpos, item->mYpos, item->mAction.GetChars()});
		}
		return entries;
	};
	const gamestate_t savedState = gamestate;
	gamestate = GS_DEMOSCREEN;
	ASSERT_NO_FATAL_FAILURE(OpenSkills());
	const std::vector<MenuLine> fromTitle = shown();
	ASSERT_EQ(fromTitle.size(), 2u + SkillList.Size()) << "M_NEWG and M_SKILL, then one line a skill";
	for (size_t i = 2; i < fromTitle.size(); i++)
	{
		EXPECT_EQ(fromTitle[i].type, "ListMenuItemPatchItem") << "skill " << i - 2 << " is not the game's picture";
	}
	// The default skill again, where the next visit's cursor starts.
	Key(GK_DOWN);
	Key(GK_DOWN);
	Key(GK_RETURN);
	ASSERT_EQ(starts, 1);

	gamestate = GS_LEVEL;
	for (int visit = 0; visit < 2; visit++)
	{
		ASSERT_NO_FATAL_FAILURE(OpenSkills()) << "visit " << visit;
		EXPECT_EQ(shown(), fromTitle) << "visit " << visit;
		M_ClearMenus();
	}
	gamestate = savedState;
}

TEST_F(ArchiveMenus, QuitAsksAndSavingBeforeAGameIsRefused)
{
	testsupport::RunCommand("menu_save");
	ASSERT_NE(CurrentMenu(), nullptr);
	EXPECT_TRUE(CurrentMenu()->IsKindOf(PClass::FindClass("MessageBoxMenu")));
	M_ClearMenus();

	testsupport::RunCommand("menu_quit");
	ASSERT_NE(CurrentMenu(), nullptr);
	Key('N');
	EXPECT_EQ(CurrentMenu(), nullptr) << "no closes the question and the menus";
	testsupport::RunCommand("menu_quit");
	EXPECT_THROW(Key('Y'), CExitEvent);
}

TEST_F(ArchiveMenus, EveryMenuTextIsInTheStringTable)
{
	// A key missing from the table shows as its own name in the menu. The
	// table is the test's own: the game's would outlive the test.
	FStringTable strings;
	strings.LoadStrings(fileSystem, "");
	std::ifstream menudef(std::filesystem::path(VELMOR_SOURCE_DIR) / "data/velmor/menudef.txt");
	ASSERT_TRUE(menudef.is_open());
	const std::string text((std::istreambuf_iterator<char>(menudef)), std::istreambuf_iterator<char>());
	const std::regex reference("\"\\$([A-Za-z0-9_]+)\"");
	std::set<std::string> keys;
	for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it)
	{
		keys.insert((*it)[1].str());
	}
	EXPECT_GT(keys.size(), 90u);
	for (const std::string& key : keys)
	{
		EXPECT_NE(strings.CheckString(key.c_str()), nullptr) << key;
	}
}

// Every item of the archive's menus names something that exists: a setting
// a console variable, a command item a command, a control a command to bind,
// a submenu a menu. A misspelt name shows a dead line in the menu.
TEST_F(ArchiveMenus, EveryItemNamesAVariableCommandOrMenuThatExists)
{
	auto derives = [](DObject* object, const char* name) {
		PClass* base = PClass::FindClass(name);
		return base != nullptr && object->IsKindOf(base);
	};
	// The game's action buttons, as start-up installs them.
	static const char* buttons[] = {"am_panleft", "user2", "jump", "right", "zoom", "back", "am_zoomin", "reload",
		"lookdown", "am_zoomout", "user4", "attack", "user1", "klook", "forward", "movedown", "altattack", "moveleft",
		"moveright", "am_panright", "am_panup", "mlook", "crouch", "left", "lookup", "user3", "strafe", "am_pandown",
		"showscores", "speed", "use", "moveup"};
	buttonMap.SetButtons(buttons, int(sizeof(buttons) / sizeof(buttons[0])));
	auto commandExists = [](const std::string& word) {
		if (word.size() > 1 && (word[0] == '+' || word[0] == '-'))
		{
			return buttonMap.FindButton(word.c_str() + 1) != nullptr;
		}
		return FConsoleCommand::FindByName(word.c_str()) != nullptr || FindCVar(word.c_str(), nullptr) != nullptr;
	};
	// Names the game side turns into other menus or actions before opening.
	const std::set<std::string> special = {"optionsmenufull", "playermenu", "readthismenu", "quitmenu",
		"endgamemenu", "startgame", "startgameconfirm", "startgameconfirmed", "episodemenu", "skillmenu"};
	auto menuExists = [&](FName name) {
		std::string lower = name.GetChars();
		for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
		PClass* cls = PClass::FindClass(name);
		return GetMenuDescriptor(name) != nullptr || special.count(lower) != 0 ||
			(cls != nullptr && cls->IsDescendantOf(PClass::FindClass("GenericMenu")));
	};
	std::vector<std::string> faults;
	int checked = 0;
	for (auto& pair : MenuDescriptors)
	{
		const std::string menu = pair.Key.GetChars();
		for (DMenuItemBase* item : pair.Value->mItems)
		{
			const std::string what = menu + ": " + item->GetClass()->TypeName() + " " + item->mAction.GetChars();
			if (derives(item, "OptionMenuItemCommand"))
			{
				// Each command of the text, up to its first blank.
				auto* field = static_cast<FString*>(item->ScriptVar(FName("ccmd"), nullptr));
				const std::string text = field != nullptr ? field->GetChars() : "";
				size_t start = 0;
				while (start < text.size())
				{
					size_t end = text.find(';', start);
					std::string command = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
					command.erase(0, command.find_first_not_of(' '));
					command = command.substr(0, command.find(' '));
					if (!command.empty() && !commandExists(command)) faults.push_back(what + " runs unknown " + command);
					start = end == std::string::npos ? text.size() : end + 1;
				}
			}
			else if (derives(item, "OptionMenuItemControlBase"))
			{
				if (!commandExists(item->mAction.GetChars())) faults.push_back(what + " binds an unknown command");
			}
			else if (derives(item, "OptionMenuItemSubmenu") || derives(item, "ListMenuItemSelectable"))
			{
				if (!menuExists(item->mAction)) faults.push_back(what + " opens an unknown menu");
			}
			else if (derives(item, "OptionMenuItemOptionBase") || derives(item, "OptionMenuSliderBase") ||
					 derives(item, "OptionMenuFieldBase") || derives(item, "OptionMenuItemColorPicker"))
			{
				if (item->mAction != NAME_None && FindCVar(item->mAction.GetChars(), nullptr) == nullptr)
				{
					faults.push_back(what + " shows an unknown variable");
				}
				if (derives(item, "OptionMenuItemOptionBase"))
				{
					auto* values = static_cast<int*>(item->ScriptVar(FName("mValues"), nullptr));
					if (GetOptionValues(FName(ENamedName(*values))) == nullptr)
					{
						faults.push_back(what + " offers an unknown list " + FName(ENamedName(*values)).GetChars());
					}
				}
			}
			else
			{
				continue;
			}
			checked++;
		}
	}
	EXPECT_GT(checked, 60);
	for (const std::string& fault : faults)
	{
		ADD_FAILURE() << fault;
	}
}

TEST_F(ArchiveMenus, AControlTakesTheNextKeyPressedAndEscapeCancels)
{
	constexpr int KeyK = 0x25;
	constexpr int KeyEscape = 1;
	testsupport::RunCommand("menu_keys");
	auto* controls = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("CustomizeControls")));
	ASSERT_NE(controls, nullptr);
	DMenu* menu = CurrentMenu();
	ASSERT_NE(menu, nullptr);
	int attack = -1;
	for (unsigned i = 0; i < controls->mItems.Size(); i++)
	{
		if (controls->mItems[i]->mAction == FName("+attack")) attack = int(i);
	}
	ASSERT_GE(attack, 0);
	controls->mSelectedItem = attack;
	const FString savedK = Bindings.GetBinding(KeyK);
	Bindings.SetBind(KeyK, "");

	auto press = [](int key) {
		event_t down;
		down.type = EV_KeyDown;
		down.data1 = int16_t(key);
		M_Responder(&down);
		event_t up = down;
		up.type = EV_KeyUp;
		M_Responder(&up);
	};
	Key(GK_RETURN);
	ASSERT_NE(CurrentMenu(), menu);
	EXPECT_EQ(menuactive, MENU_WaitKey) << "the keys go to the control raw";
	press(KeyK);
	EXPECT_STREQ(Bindings.GetBinding(KeyK).GetChars(), "+attack");
	EXPECT_EQ(CurrentMenu(), menu);
	EXPECT_EQ(menuactive, MENU_On);

	Key(GK_RETURN);
	ASSERT_EQ(menuactive, MENU_WaitKey);
	press(KeyEscape);
	EXPECT_EQ(CurrentMenu(), menu);
	EXPECT_EQ(menuactive, MENU_On);
	EXPECT_STRNE(Bindings.GetBinding(KeyEscape).GetChars(), "+attack") << "Escape cancels, it is not bound";
	Bindings.SetBind(KeyK, savedK.GetChars());
}

TEST_F(ArchiveMenus, PlayerSetupTypesTheNameAndStepsGenderAndColour)
{
	FBaseCVar* name = FindCVar("name", nullptr);
	FBaseCVar* gender = FindCVar("gender", nullptr);
	ASSERT_NE(name, nullptr);
	ASSERT_NE(gender, nullptr);
	const FString savedName = name->GetGenericRep(ECVarType::String).String;
	const FString savedGender = gender->GetGenericRep(ECVarType::String).String;
	UCVarValue value;
	value.String = "Ace";
	name->SetGenericRep(value, ECVarType::String);
	value.String = "male";
	gender->SetGenericRep(value, ECVarType::String);

	testsupport::RunCommand("menu_player");
	auto* setup = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("NewPlayerMenu")));
	ASSERT_NE(setup, nullptr);
	ASSERT_NE(CurrentMenu(), nullptr);
	EXPECT_TRUE(CurrentMenu()->IsKindOf(PClass::FindClass("NewPlayerMenu")));
	setup->mSelectedItem = 0;
	auto type = [](int character) {
		event_t event;
		event.type = EV_GUI_Event;
		event.subtype = EV_GUI_Char;
		event.data1 = int16_t(character);
		M_Responder(&event);
	};
	Key(GK_RETURN);
	Key(GK_BACKSPACE);
	type('e');
	type('s');
	Key(GK_ESCAPE);
	EXPECT_STREQ(name->GetGenericRep(ECVarType::String).String, "Ace") << "Escape drops what was typed";
	EXPECT_NE(CurrentMenu(), nullptr) << "and leaves the menu open";
	Key(GK_RETURN);
	Key(GK_BACKSPACE);
	for (char character : std::string("Ranger")) type(character);
	Key(GK_RETURN);
	EXPECT_STREQ(name->GetGenericRep(ECVarType::String).String, "AcRanger");

	int genderItem = -1;
	for (unsigned i = 0; i < setup->mItems.Size(); i++)
	{
		if (setup->mItems[i]->mAction == FName("gender")) genderItem = int(i);
	}
	ASSERT_GE(genderItem, 0);
	setup->mSelectedItem = genderItem;
	Key(GK_RIGHT);
	EXPECT_STREQ(gender->GetGenericRep(ECVarType::String).String, "female");

	// The colour steps through the list, from green to blue and back.
	FBaseCVar* color = FindCVar("color", nullptr);
	ASSERT_NE(color, nullptr);
	const int savedColor = color->GetGenericRep(ECVarType::Int).Int;
	value.Int = 0x40cf00;
	color->SetGenericRep(value, ECVarType::Int);
	int colorItem = -1;
	for (unsigned i = 0; i < setup->mItems.Size(); i++)
	{
		if (setup->mItems[i]->mAction == FName("color")) colorItem = int(i);
	}
	ASSERT_GE(colorItem, 0);
	setup->mSelectedItem = colorItem;
	Key(GK_RIGHT);
	EXPECT_EQ(color->GetGenericRep(ECVarType::Int).Int & 0xffffff, 0x6f6fff);
	Key(GK_LEFT);
	EXPECT_EQ(color->GetGenericRep(ECVarType::Int).Int & 0xffffff, 0x40cf00);
	value.Int = savedColor;
	color->SetGenericRep(value, ECVarType::Int);

	value.String = savedName.GetChars();
	name->SetGenericRep(value, ECVarType::String);
	value.String = savedGender.GetChars();
	gender->SetGenericRep(value, ECVarType::String);
}

// A setting of the player, put back when the test ends.
class SavedSetting
{
public:
	explicit SavedSetting(const char* name) : variable(FindCVar(name, nullptr))
	{
		if (variable != nullptr) saved = variable->GetGenericRep(ECVarType::String).String;
	}
	~SavedSetting()
	{
		if (variable == nullptr) return;
		UCVarValue value;
		value.String = saved.GetChars();
		variable->SetGenericRep(value, ECVarType::String);
	}
	SavedSetting(const SavedSetting&) = delete;
	SavedSetting& operator=(const SavedSetting&) = delete;
	int Int() const { return variable->GetGenericRep(ECVarType::Int).Int; }
	std::string Text() const { return variable->GetGenericRep(ECVarType::String).String; }
	void Set(const char* text)
	{
		UCVarValue value;
		value.String = text;
		variable->SetGenericRep(value, ECVarType::String);
	}
	FBaseCVar* variable;
	FString saved;
};

int ItemIndex(DMenuDescriptor* desc, const char* action)
{
	for (unsigned i = 0; i < desc->mItems.Size(); i++)
	{
		if (desc->mItems[i]->mAction == FName(action)) return int(i);
	}
	return -1;
}

TEST_F(ArchiveMenus, PlayerSetupStepsTheTeamAndOffersTheClassAndItsSkins)
{
	FTeam::ParseTeamInfo();
	M_CreateGameMenus();
	ASSERT_GE(Teams.Size(), 2u);
	// The class's own look and one skin of an add-on.
	PlayerSkins.Resize(PlayerClasses.Size());
	R_InitPlayerClassSkins();
	FPlayerSkin ranger = PlayerSkins[0];
	ranger.SkinName = "Ranger";
	PlayerSkins.Push(ranger);
	SavedSetting team("team");
	SavedSetting skin("skin");
	SavedSetting playerclass("playerclass");
	team.Set("255");
	skin.Set("base");
	playerclass.Set("");

	testsupport::RunCommand("menu_player");
	auto* setup = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("NewPlayerMenu")));
	ASSERT_NE(setup, nullptr);
	ASSERT_NE(CurrentMenu(), nullptr);
	// The team list is "none" and then the teams; the variable counts the
	// teams from 0 and keeps 255 for none.
	setup->mSelectedItem = ItemIndex(setup, "team");
	ASSERT_GE(setup->mSelectedItem, 0);
	Key(GK_RIGHT);
	EXPECT_EQ(team.Int(), 0);
	Key(GK_RIGHT);
	EXPECT_EQ(team.Int(), 1);
	Key(GK_LEFT);
	Key(GK_LEFT);
	EXPECT_EQ(team.Int(), 255);
	Key(GK_LEFT);
	EXPECT_EQ(team.Int(), int(Teams.Size()) - 1) << "left of none is the last team";

	// Freedoom's one class, and the skins that fit it: every skin, by name.
	FOptionValues* classes = GetOptionValues(FName("PlayerClass"));
	ASSERT_NE(classes, nullptr);
	ASSERT_EQ(classes->mValues.Size(), 1u);
	EXPECT_EQ(classes->mValues[0].Value, 0);
	FOptionValues* skins = GetOptionValues(FName("PlayerSkin"));
	ASSERT_NE(skins, nullptr);
	ASSERT_EQ(skins->mValues.Size(), PlayerSkins.Size());
	ASSERT_GT(PlayerSkins.Size(), 0u);
	EXPECT_STREQ(skins->mValues[0].Text.GetChars(), PlayerSkins[0].SkinName.GetChars());
	FOptionValues* colorsets = GetOptionValues(FName("PlayerColors"));
	ASSERT_NE(colorsets, nullptr);
	ASSERT_GE(colorsets->mValues.Size(), 1u);
	EXPECT_EQ(colorsets->mValues[0].Value, -1) << "the custom colour comes first";

	setup->mSelectedItem = ItemIndex(setup, "playerclass");
	ASSERT_GE(setup->mSelectedItem, 0);
	Key(GK_RIGHT);
	EXPECT_EQ(playerclass.Text(), std::string(GetPrintableDisplayName(PlayerClasses[0].Type).GetChars()));
	EXPECT_EQ(skins->mValues.Size(), PlayerSkins.Size()) << "a chosen class keeps its skins";
	setup->mSelectedItem = ItemIndex(setup, "skin");
	ASSERT_GE(setup->mSelectedItem, 0);
	Key(GK_RIGHT);
	EXPECT_EQ(skin.Text(), "Ranger");
	M_ClearMenus();
	PlayerSkins.Clear();
	FTeam::ClearTeams();
}

TEST_F(ArchiveMenus, TheColourMixerChangesRedGreenAndBlueAndUndoes)
{
	// Commands wait for the end of start-up; the menus open after it.
	const gamestate_t savedState = gamestate;
	gamestate = GS_DEMOSCREEN;
	SavedSetting color("color");
	color.Set("40 cf 00");
	testsupport::RunCommand("menu_player");
	auto* setup = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("NewPlayerMenu")));
	ASSERT_NE(setup, nullptr);
	DMenu* playerMenu = CurrentMenu();
	ASSERT_NE(playerMenu, nullptr);
	setup->mSelectedItem = ItemIndex(setup, "color");
	ASSERT_GE(setup->mSelectedItem, 0);
	Key(GK_RETURN);
	ASSERT_NE(CurrentMenu(), playerMenu);
	ASSERT_TRUE(CurrentMenu()->IsKindOf(PClass::FindClass("ColorPickerMenu")));
	auto* picker = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("ColorPickerMenu")));
	ASSERT_NE(picker, nullptr);

	picker->mSelectedItem = 0;
	Key(GK_RIGHT);
	EXPECT_EQ(color.Int() & 0xffffff, 0x45cf00) << "red up a step";
	picker->mSelectedItem = 2;
	Key(GK_RIGHT);
	Key(GK_RIGHT);
	EXPECT_EQ(color.Int() & 0xffffff, 0x45cf0a) << "blue up two steps";
	picker->mSelectedItem = 1;
	for (int i = 0; i < 20; i++) Key(GK_RIGHT);
	EXPECT_EQ(color.Int() & 0xffffff, 0x45ff0a) << "green stops at full";

	// The picker's last line runs "undocolorpic": the colour it opened with.
	picker->mSelectedItem = ItemIndex(picker, "undocolorpic");
	ASSERT_GE(picker->mSelectedItem, 0);
	Key(GK_RETURN);
	EXPECT_EQ(color.Int() & 0xffffff, 0x40cf00);
	Key(GK_ESCAPE);
	EXPECT_EQ(CurrentMenu(), playerMenu);
	M_ClearMenus();
	gamestate = savedState;
}

// A controller of two axes that remembers what the menu sets.
class TwoAxes : public IJoystickConfig
{
public:
	FString GetName() override { return "pad"; }
	float GetSensitivity() override { return sensitivity; }
	void SetSensitivity(float value) override { sensitivity = value; }
	int GetNumAxes() override { return 2; }
	float GetAxisDeadZone(int axis) override { return deadZone[axis]; }
	int GetAxisMap(int axis) override { return map[axis]; }
	const char* GetAxisName(int axis) override { return axis == 0 ? "Left stick X" : "Left stick Y"; }
	float GetAxisScale(int axis) override { return scale[axis]; }
	void SetAxisDeadZone(int axis, float value) override { deadZone[axis] = value; }
	void SetAxisMap(int axis, int value) override { map[axis] = value; }
	void SetAxisScale(int axis, float value) override { scale[axis] = value; }
	bool GetEnabled() override { return enabled; }
	void SetEnabled(bool value) override { enabled = value; }
	bool AllowsEnabledInBackground() override { return false; }
	bool GetEnabledInBackground() override { return false; }
	void SetEnabledInBackground(bool) override {}
	bool SensitivityIsDefault() override { return true; }
	bool AxisDeadZoneIsDefault(int) override { return true; }
	bool AxisMapIsDefault(int) override { return true; }
	bool AxisScaleIsDefault(int) override { return true; }
	void ResetToDefaults() override {}
	FString GetConfigKey() override { return "pad"; }
	float sensitivity = 1;
	float deadZone[2] = {0.1f, 0.1f};
	int map[2] = {3, 2};
	float scale[2] = {1, 1};
	bool enabled = true;
};

// Opens the controller's menu from the joystick menu, as the controller's
// line does; the menu's descriptor, holding the lines made for it.
DOptionMenuDescriptor* OpenControllerMenu(IJoystickConfig& pad)
{
	testsupport::RunCommand("menu_joystick");
	VMFunction* open = FindVMFunction(PClass::FindClass("JoystickConfigMenu"), "Open");
	if (open == nullptr) return nullptr;
	VMValue argument(static_cast<void*>(&pad));
	DMenu::InMenu++;
	VMCall(open, &argument, 1, nullptr, 0);
	DMenu::InMenu--;
	return dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("JoystickConfigMenu")));
}

TEST_F(ArchiveMenus, AControllersMenuShowsAndChangesItsSettings)
{
	TwoAxes pad;
	DOptionMenuDescriptor* desc = OpenControllerMenu(pad);
	ASSERT_NE(desc, nullptr);
	ASSERT_NE(CurrentMenu(), nullptr);
	ASSERT_TRUE(CurrentMenu()->IsKindOf(PClass::FindClass("JoystickConfigMenu")));
	// Enabled and sensitivity, then per axis a blank, its name, its action,
	// speed and dead zone.
	ASSERT_EQ(desc->mItems.Size(), 2u + 2u * 5u);
	EXPECT_EQ(desc->mSelectedItem, 0);

	Key(GK_RIGHT);
	EXPECT_FALSE(pad.enabled);
	Key(GK_DOWN);
	Key(GK_RIGHT);
	EXPECT_FLOAT_EQ(pad.sensitivity, 1.1f);
	Key(GK_DOWN);
	Key(GK_RIGHT);
	EXPECT_EQ(pad.map[0], 4) << "the first axis strafed; now it moves up and down";
	Key(GK_RIGHT);
	EXPECT_EQ(pad.map[0], -1) << "after the last action comes none";
	Key(GK_DOWN);
	for (int i = 0; i < 60; i++) Key(GK_LEFT);
	EXPECT_FLOAT_EQ(pad.scale[0], -4) << "the speed turns the axis round and stops at the end";
	Key(GK_DOWN);
	Key(GK_RIGHT);
	EXPECT_NEAR(pad.deadZone[0], 0.15, 1e-6);
	Key(GK_DOWN);
	Key(GK_RIGHT);
	EXPECT_EQ(pad.map[1], 3) << "the cursor skips the second axis's name";
	M_ClearMenus();

	// Opened by name, without a controller, it holds none of the lines of
	// the controller before, which may be gone.
	testsupport::RunCommand("openmenu JoystickConfigMenu");
	ASSERT_NE(CurrentMenu(), nullptr);
	EXPECT_EQ(desc->mItems.Size(), 0u);
	M_ClearMenus();
}

// A collection while the controller's lines are made (here each time the
// menu asks the device for something) keeps every line: each is held by
// the menu from its making on, not only by the script's registers.
class CollectingAxes : public TwoAxes
{
public:
	int GetNumAxes() override
	{
		GC::FullGC();
		return TwoAxes::GetNumAxes();
	}
	const char* GetAxisName(int axis) override
	{
		GC::FullGC();
		return TwoAxes::GetAxisName(axis);
	}
};

TEST_F(ArchiveMenus, ACollectionWhileTheControllersLinesAreMadeKeepsThemAll)
{
	CollectingAxes pad;
	DOptionMenuDescriptor* desc = OpenControllerMenu(pad);
	ASSERT_NE(desc, nullptr);
	ASSERT_EQ(desc->mItems.Size(), 2u + 2u * 5u);
	GC::FullGC();
	for (unsigned i = 0; i < desc->mItems.Size(); i++)
	{
		ASSERT_NE(desc->mItems[i], nullptr) << i;
		EXPECT_FALSE(desc->mItems[i]->Flags & FlagDestroyed) << i;
	}
	auto* label = static_cast<FString*>(desc->mItems[3]->ScriptVar(FName("mLabel"), nullptr));
	ASSERT_NE(label, nullptr);
	EXPECT_STREQ(label->GetChars(), "Left stick X");
	M_ClearMenus();
}

} // namespace

namespace
{

// The display options choose the renderer, at once, and the hardware
// backend for the next start: right steps each to its next value, left
// back. Both are saved settings, so the choice outlives the process
// (tests/render/golden: TheChosenRendererIsKeptAcrossARestart).
TEST_F(ArchiveMenus, TheDisplayOptionsChooseTheRendererAndTheBackend)
{
	FBaseCVar* mode = FindCVar("vid_rendermode", nullptr);
	FBaseCVar* backend = FindCVar("vid_preferbackend", nullptr);
	ASSERT_NE(mode, nullptr);
	ASSERT_NE(backend, nullptr);
	EXPECT_NE(mode->GetFlags() & CVarFlags::Archived, 0u);
	EXPECT_NE(backend->GetFlags() & CVarFlags::Archived, 0u);
	const std::string savedMode = mode->GetHumanString().GetChars();
	const std::string savedBackend = backend->GetHumanString().GetChars();
	auto set = [](FBaseCVar* variable, const char* text) {
		UCVarValue value;
		value.String = text;
		variable->SetGenericRep(value, ECVarType::String);
	};
	set(mode, "4");
	set(backend, "1");

	testsupport::RunCommand("menu_display");
	ASSERT_NE(CurrentMenu(), nullptr);
	Key(GK_RIGHT);
	EXPECT_STREQ(mode->GetHumanString().GetChars(), "0") << "hardware, then software";
	Key(GK_RIGHT);
	EXPECT_STREQ(mode->GetHumanString().GetChars(), "1") << "then software in true colour";
	Key(GK_DOWN);
	Key(GK_RIGHT);
	EXPECT_STREQ(backend->GetHumanString().GetChars(), "0") << "Vulkan, then OpenGL";
	Key(GK_LEFT);
	EXPECT_STREQ(backend->GetHumanString().GetChars(), "1");
	M_ClearMenus();
	set(mode, savedMode.c_str());
	set(backend, savedBackend.c_str());
}

// The name of the menu on screen: an option menu's descriptor's.
std::string CurrentMenuName()
{
	DMenu* menu = CurrentMenu();
	if (menu == nullptr)
	{
		return "(none)";
	}
	auto* descriptor = static_cast<DMenuDescriptor**>(menu->ScriptVar(FName("mDesc"), nullptr));
	if (descriptor == nullptr || *descriptor == nullptr)
	{
		return menu->GetClass()->TypeName();
	}
	std::string name = (*descriptor)->mMenuName.GetChars();
	for (char& c : name)
	{
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	return name;
}

// The video mode menu, reached from the options as a player does, changes
// the scaling of the virtual screen as the console variables do, and its
// window size and resolution menu takes a size from a list of one shape
// and applies it as a window or as the full screen drawn at that size.
TEST_F(ArchiveMenus, TheVideoModeMenuScalesTheScreenAndAppliesAWindowSize)
{
	const auto names = {"vid_fullscreen", "vid_scalemode", "vid_scalefactor", "vid_scale_customwidth",
		"vid_scale_customheight", "vid_aspect", "menu_resolution_custom_width", "menu_resolution_custom_height"};
	for (const char* name : names)
	{
		ASSERT_NE(FindCVar(name, nullptr), nullptr) << name;
	}
	archivetest::SavedSettings settings(names);
	archivetest::SavedScreen saved;
	auto value = [](const char* name) { return std::string(FindCVar(name, nullptr)->GetHumanString().GetChars()); };
	{
		UCVarValue off;
		off.Bool = false;
		FindCVar("vid_fullscreen", nullptr)->SetGenericRep(off, ECVarType::Bool);
	}
	// At the title, where the commands of the menu's lines run at once.
	gamestate = GS_DEMOSCREEN;
	archivetest::MenuScreen screen(1280, 720);

	// Options, then its full menu (second from the end) and the video mode
	// at the end of that, above the three resets and the console.
	testsupport::RunCommand("menu_options");
	ASSERT_EQ(CurrentMenuName(), "optionsmenusimple");
	Keys(GK_UP, 2);
	Key(GK_RETURN);
	ASSERT_EQ(CurrentMenuName(), "optionsmenu");
	Keys(GK_UP, 4);
	Key(GK_RETURN);
	ASSERT_EQ(CurrentMenuName(), "videomodemenu");

	// Fullscreen, the size menu, then the scaling mode: each step right is
	// the next mode, from the window's own size through the fixed sizes to
	// the custom one and round again.
	Keys(GK_DOWN, 2);
	std::vector<std::string> modes;
	for (int i = 0; i < 8; i++)
	{
		Key(GK_RIGHT);
		modes.push_back(value("vid_scalemode"));
	}
	EXPECT_EQ(modes, (std::vector<std::string>{"1", "7", "6", "2", "3", "4", "5", "0"}));
	// The next frame draws at the size the scaling gives.
	Key(GK_RIGHT);
	screen.device.Update();
	EXPECT_EQ(screen.device.GetWidth(), 711) << "the lowest scale keeps 400 lines of 1280 x 720";
	EXPECT_EQ(screen.device.GetHeight(), 400);
	Key(GK_LEFT);
	screen.device.Update();
	EXPECT_EQ(screen.device.GetWidth(), 1280);
	Key(GK_DOWN);
	Key(GK_LEFT);
	EXPECT_NEAR(FindCVar("vid_scalefactor", nullptr)->GetGenericRep(ECVarType::Float).Float, 0.95, 1e-6);
	screen.device.Update();
	EXPECT_NEAR(screen.device.GetWidth(), 1216, 1);
	Keys(GK_DOWN, 2);
	Key(GK_RIGHT);
	EXPECT_EQ(value("vid_aspect"), "4") << "the narrowest forced ratio follows the measured one";

	// The size menu: the 16:9 sizes, the fourth of them, and back; then the
	// window takes it.
	Keys(GK_UP, 4);
	Key(GK_RETURN);
	ASSERT_EQ(CurrentMenuName(), "customresolutionmenu");
	Keys(GK_DOWN, 5);
	Key(GK_RETURN);
	ASSERT_EQ(CurrentMenuName(), "resolutionsizes16x9");
	Keys(GK_DOWN, 3);
	Key(GK_RETURN);
	ASSERT_EQ(CurrentMenuName(), "customresolutionmenu") << "a chosen size goes back to the size menu";
	EXPECT_EQ(value("menu_resolution_custom_width"), "1920");
	EXPECT_EQ(value("menu_resolution_custom_height"), "1080");
	Keys(GK_DOWN, 2);
	Key(GK_RETURN);
	EXPECT_EQ(screen.device.GetClientWidth(), 1920) << "the window is made that size";
	EXPECT_EQ(screen.device.GetClientHeight(), 1080);
	screen.device.Update();
	EXPECT_EQ(screen.device.GetWidth(), 1920) << "and drawn at its own size";
	EXPECT_EQ(value("vid_scalemode"), "0");

	// The full screen drawn at a 4:3 size.
	Keys(GK_UP, 4);
	Key(GK_RETURN);
	ASSERT_EQ(CurrentMenuName(), "resolutionsizes4x3");
	Key(GK_DOWN);
	Key(GK_RETURN);
	Keys(GK_DOWN, 5);
	Key(GK_RETURN);
	EXPECT_EQ(value("vid_fullscreen"), "true");
	EXPECT_EQ(value("vid_scalemode"), "5");
	EXPECT_EQ(value("vid_scale_customwidth"), "800");
	EXPECT_EQ(value("vid_scale_customheight"), "600");
	screen.device.Update();
	EXPECT_EQ(screen.device.GetWidth(), 800);
	EXPECT_EQ(screen.device.GetHeight(), 600);

	M_ClearMenus();
}

// The text of the drawn row that starts with the words (in capitals,
// without blanks), or "" when no row does.
std::string RowStartingWith(const F2DDrawer& drawer, const std::string& start)
{
	for (const DrawnRow& row : SmallFontRows(drawer))
	{
		if (row.text.compare(0, start.size(), start) == 0)
		{
			return row.text;
		}
	}
	return "";
}

// The lines of an option menu that show a text: those whose label is not
// blank.
size_t TextLines(FName menu)
{
	auto* descriptor = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(menu));
	if (descriptor == nullptr)
	{
		return 0;
	}
	size_t count = 0;
	for (DMenuItemBase* item : descriptor->mItems)
	{
		const auto* label = static_cast<const FString*>(item->ScriptVar(FName("mLabel"), nullptr));
		if (label == nullptr)
		{
			continue;
		}
		FString text = *label;
		text.StripLeftRight();
		count += text.IsEmpty() ? 0 : 1;
	}
	return count;
}

// The option menus grow with the screen as the list menus do: their letters
// are as many times the small font's as the clean scale the menus run at
// (2 on 640 x 480, 3 on 1280 x 720, 4 on 1920 x 1080), and the options
// menus, simple and full, show every line inside the screen. The display
// options, whose longest label and value side by side are wider than a
// 4:3 screen at that scale, fall back there to the second set of clean
// factors and keep every line on the screen.
TEST_F(ArchiveMenus, TheOptionMenusGrowWithTheScreen)
{
	archivetest::GameTexts texts;
	archivetest::SavedScreen saved;
	ASSERT_NE(SmallFont, nullptr);
	int glyphWidth = 0;
	FGameTexture* glyph = SmallFont->GetChar('C', CR_UNTRANSLATED, &glyphWidth);
	ASSERT_NE(glyph, nullptr);
	const double letterHeight = glyph->GetDisplayHeight();
	struct Case
	{
		int width, height, menuScale, displayScale;
	};
	// A menu the player opens, through the command and then, when named, the
	// submenu chosen in it, and the menu that shows.
	struct Menu
	{
		const char* command;
		const char* submenu;
		FName shown;
	};
	for (const Case& c : { Case{ 640, 480, 2, 1 }, Case{ 1280, 720, 3, 3 }, Case{ 1920, 1080, 4, 4 } })
	{
		for (const Menu& menu : { Menu{ "menu_options", nullptr, FName("OptionsmenuSimple") },
				 Menu{ "menu_options", "OptionsmenuFull", FName("Optionsmenu") },
				 Menu{ "menu_display", nullptr, FName("VideoOptions") },
				 Menu{ "menu_video", nullptr, FName("VideoModeMenu") },
				 Menu{ "menu_video", "CustomResolutionMenu", FName("CustomResolutionMenu") } })
		{
			const bool display = strcmp(menu.command, "menu_display") == 0;
			const int scale = display ? c.displayScale : c.menuScale;
			SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + menu.command + " " +
				(menu.submenu != nullptr ? menu.submenu : ""));
			archivetest::MenuScreen screen(c.width, c.height);
			testsupport::RunCommand(menu.command);
			if (menu.submenu != nullptr)
			{
				M_SetMenu(FName(menu.submenu), -1);
			}
			ASSERT_NE(CurrentMenu(), nullptr);
			screen.DrawMenus();
			const std::vector<DrawnRow> rows = SmallFontRows(screen.drawer);
			EXPECT_EQ(rows.size(), TextLines(menu.shown)) << "every line with a text is on the screen";
			for (const DrawnRow& row : rows)
			{
				SCOPED_TRACE("the row at " + std::to_string(row.top));
				EXPECT_EQ(row.tallest, letterHeight * scale);
				EXPECT_GE(row.left, 0);
				EXPECT_LE(row.right, c.width);
				EXPECT_LE(row.top + row.tallest, c.height);
			}
			M_ClearMenus();
		}
	}
}

// Every menu of the engine archive keeps what it draws on the screen at
// every size a player runs, 640 x 480 to 21:9: its title, pictures,
// sliders and cursor, and each line of text, label and value, from the
// left edge to the right and above the bottom. The display options'
// "Hardware backend (after a restart)" once ran off the left edge.
TEST_F(ArchiveMenus, EveryMenuKeepsWhatItDrawsOnTheScreen)
{
	archivetest::GameTexts texts;
	archivetest::SavedScreen saved;
	std::vector<FName> menus;
	for (auto& pair : MenuDescriptors)
	{
		menus.push_back(pair.Key);
	}
	ASSERT_GT(menus.size(), 30u);
	struct Size
	{
		int width, height;
	};
	int rows = 0;
	for (const Size& size : { Size{ 640, 480 }, Size{ 800, 600 }, Size{ 1024, 768 }, Size{ 1280, 720 },
			 Size{ 1280, 800 }, Size{ 1280, 1024 }, Size{ 1366, 768 }, Size{ 1920, 1080 }, Size{ 2560, 1080 },
			 Size{ 3440, 1440 } })
	{
		archivetest::MenuScreen screen(size.width, size.height);
		for (FName menu : menus)
		{
			SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + menu.GetChars());
			M_StartControlPanel(false, false);
			M_SetMenu(menu, -1);
			if (CurrentMenu() == nullptr)
			{
				continue;
			}
			screen.DrawMenus();
			for (const RenderCommand& command : screen.drawer.commands)
			{
				for (int i = command.firstVertex; i < command.firstVertex + command.vertexCount; i++)
				{
					const auto& corner = screen.drawer.vertices[i];
					const bool inside = corner.x >= -0.5 && corner.x <= size.width + 0.5 && corner.y >= -0.5 &&
						corner.y <= size.height + 0.5;
					if (!inside)
					{
						ADD_FAILURE() << "a corner drawn at " << corner.x << ", " << corner.y;
						break;
					}
				}
			}
			for (const DrawnRow& row : SmallFontRows(screen.drawer))
			{
				rows++;
				EXPECT_GE(row.left, 0) << row.text;
				EXPECT_LE(row.right, size.width) << row.text;
				EXPECT_LE(row.top + row.tallest, size.height) << row.text;
			}
			M_ClearMenus();
		}
	}
	EXPECT_GT(rows, 1000) << "the menus' lines of text were drawn";
}

// The menu dim's -1, the game's own amount, is no point of its 0 to 1
// track: the slider names it, a step right starts the track and a step
// left from its start goes back to it.
TEST_F(ArchiveMenus, TheMenuDimNamesTheGamesOwnAmount)
{
	archivetest::GameTexts texts;
	FBaseCVar* dim = FindCVar("dimamount", nullptr);
	ASSERT_NE(dim, nullptr);
	dim->ResetToDefault();
	// The line as drawn: its label, then the value.
	auto shownValue = [](const F2DDrawer& drawer) {
		const std::string row = RowStartingWith(drawer, "MENUDIM");
		return row.size() >= 7 ? row.substr(7) : "(no menu dim line)";
	};
	archivetest::SavedScreen saved;
	archivetest::MenuScreen screen(1280, 720);
	testsupport::RunCommand("menu_display");
	ASSERT_NE(CurrentMenu(), nullptr);
	for (int i = 0; i < 4; i++)
	{
		Key(GK_DOWN);
	}
	struct Step
	{
		int key;
		const char* shown;
		float value;
	};
	screen.DrawMenus();
	EXPECT_EQ(shownValue(screen.drawer), "DEFAULT");
	for (const Step& step : {Step{GK_LEFT, nullptr, -1.f}, Step{GK_RIGHT, "0.00", 0.f}, Step{GK_RIGHT, "0.05", 0.05f},
			 Step{GK_LEFT, "0.00", 0.f}, Step{GK_LEFT, nullptr, -1.f}})
	{
		Key(step.key);
		screen.DrawMenus();
		const std::string shown = step.shown != nullptr ? step.shown : "DEFAULT";
		EXPECT_EQ(shownValue(screen.drawer), shown);
		EXPECT_NEAR(dim->GetGenericRep(ECVarType::Float).Float, step.value, 1e-6) << shown;
	}
	M_ClearMenus();
	dim->ResetToDefault();
}


// Whether a dark backing drawn before the rows covers them all.
bool BackedByDarkness(const F2DDrawer& drawer, const std::vector<DrawnRow>& rows)
{
	for (const F2DCommand& call : drawer.Commands())
	{
		if (call.type != F2DCommand::ColorQuad || call.color.a < 128 || call.color.r > 32 || call.color.g > 32 ||
			call.color.b > 32)
		{
			continue;
		}
		bool covers = !rows.empty();
		for (const DrawnRow& row : rows)
		{
			covers &= row.left >= call.left && row.right <= call.right && row.top >= call.top &&
				row.top + row.tallest <= call.bottom;
		}
		if (covers)
		{
			return true;
		}
	}
	return false;
}

// The start's notices (here the folders a home that names a file cannot
// give) read over any title: on a dark backing, their lines apart, in the
// colour of the notices at the top of the screen; a question keeps the
// game's own colour, on the backing too.
TEST_F(ArchiveMenus, NoticesAndQuestionsReadOverAnyPicture)
{
	// The game's fonts, the notices' choice among them and their colours, as
	// the start-up sets them.
	archivetest::GameTexts texts;
	UpdateGenericUI(false);
	V_LoadTranslations();
	archivetest::SavedScreen saved;
	const char* const notice = "Cannot use the configuration folder /etc/passwd/x/.config/velmor: Not a directory\n"
							   "The settings are kept in /tmp/player instead\n"
							   "Cannot use the data folder /etc/passwd/x/.local/share/velmor: Not a directory\n"
							   "Cannot use the cache folder /etc/passwd/x/.cache/velmor: Not a directory";
	FBaseCVar* noticeColor = FindCVar("msg2color", nullptr);
	ASSERT_NE(noticeColor, nullptr);
	const int noticeTranslation = SmallFont->GetColorTranslation(noticeColor->GetGenericRep(ECVarType::Int).Int);
	const int gameTranslation = SmallFont->GetColorTranslation(CR_UNTRANSLATED);
	ASSERT_NE(noticeTranslation, gameTranslation);
	struct Size
	{
		int width, height;
	};
	for (const Size& size : {Size{640, 480}, Size{1280, 720}})
	{
		for (int mode : {1, 0})
		{
			SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " mode " +
				std::to_string(mode));
			archivetest::MenuScreen screen(size.width, size.height);
			M_StartMessage(mode == 1 ? notice : "Quit the game?", mode);
			screen.DrawMenus();
			const std::vector<DrawnRow> rows = SmallFontRows(screen.drawer);
			ASSERT_GE(rows.size(), mode == 1 ? 4u : 3u);
			EXPECT_TRUE(BackedByDarkness(screen.drawer, rows));
			for (size_t i = 0; i + 1 < rows.size(); i++)
			{
				EXPECT_GE(rows[i + 1].top - (rows[i].top + rows[i].tallest), CleanYfac) << rows[i].text;
			}
			if (mode == 1)
			{
				EXPECT_EQ(rows[0].text.substr(0, 12), "CANNOTUSETHE");
				for (const DrawnRow& row : rows)
				{
					EXPECT_EQ(row.translation, noticeTranslation) << row.text;
				}
			}
			else
			{
				EXPECT_EQ(rows[0].translation, gameTranslation) << rows[0].text;
			}
			M_ClearMenus();
		}
	}
}

// The prompt for the key of a control stands in the middle of the screen on
// a dark backing, clear of the status bar at the bottom (the classic bar's
// 32 of 200 lines), and across the screen at every size.
TEST_F(ArchiveMenus, TheKeyPromptStandsClearOfTheStatusBar)
{
	archivetest::GameTexts texts;
	archivetest::SavedScreen saved;
	auto* controls = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("CustomizeControls")));
	ASSERT_NE(controls, nullptr);
	struct Size
	{
		int width, height;
	};
	for (const Size& size : {Size{640, 480}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080}})
	{
		SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
		archivetest::MenuScreen screen(size.width, size.height);
		testsupport::RunCommand("menu_keys");
		for (unsigned i = 0; i < controls->mItems.Size(); i++)
		{
			if (controls->mItems[i]->mAction == FName("+forward")) controls->mSelectedItem = int(i);
		}
		Key(GK_RETURN);
		ASSERT_EQ(menuactive, MENU_WaitKey);
		screen.DrawMenus();
		std::vector<DrawnRow> prompt;
		for (const DrawnRow& row : SmallFontRows(screen.drawer))
		{
			if (row.text.compare(0, 12, "PRESSAKEYFOR") == 0) prompt.push_back(row);
		}
		ASSERT_EQ(prompt.size(), 1u);
		EXPECT_LE(prompt[0].top + prompt[0].tallest, size.height * 168.0 / 200.0);
		EXPECT_GE(prompt[0].left, 0);
		EXPECT_LE(prompt[0].right, size.width);
		EXPECT_TRUE(BackedByDarkness(screen.drawer, prompt));
		M_ClearMenus();
		menuactive = MENU_Off;
	}
}
}
