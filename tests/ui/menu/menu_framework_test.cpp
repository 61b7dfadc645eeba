// The menu framework: opening menus by name, input turned into menu keys
// with the menus' own repeat, the slide between menus, and closing.

#include "menu_fixture.h"

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/recording_renderer.h"
#include "console/cvars.h"
#include "ui/chat.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "ui/menu/message_box.h"
#include "utility/system_hooks.h"
#include "ui/menu/menu_input.h"

namespace
{

using menutest::MenuTest;

const char* const TwoMenus = R"(
LISTMENU "Mainmenu"
{
	Position 10, 20
	TextItem "One", "o", "Second"
	TextItem "Two", "t", "Second"
}
LISTMENU "Second"
{
	Class "SlidingMenu"
}
LISTMENU "Third"
{
	Class "SlidingMenu"
}
LISTMENU "Auto"
{
	TextItem "Only", "o", "Second"
}
)";

class MenuFramework : public MenuTest
{
protected:
	void SetUp() override
	{
		MenuTest::SetUp();
		ASSERT_EQ(LoadMenus({TwoMenus}), "") << printed;
	}

	void OpenMain()
	{
		M_StartControlPanel(false, false);
		M_SetMenu(FName("Mainmenu"), -1);
		ASSERT_NE(Current(), nullptr);
	}
};

TEST_F(MenuFramework, HeldDirectionsRepeatAndEnterDoesNot)
{
	OpenMain();
	DMenu* menu = Current();
	event_t down = KeyEvent(EV_KeyDown, 437); // DPadDown
	EXPECT_TRUE(M_Responder(&down));
	EXPECT_EQ(ScriptString(menu, "keys"), "1") << "the press itself";
	for (int tic = 1; tic <= 13; tic++)
	{
		M_Ticker();
	}
	EXPECT_EQ(ScriptString(menu, "keys"), "1") << "nothing before 14 tics";
	M_Ticker();
	EXPECT_EQ(ScriptString(menu, "keys"), "11") << "the first repeat at 14 tics";
	M_Ticker();
	M_Ticker();
	EXPECT_EQ(ScriptString(menu, "keys"), "11");
	M_Ticker();
	EXPECT_EQ(ScriptString(menu, "keys"), "111") << "then every 3 tics";
	event_t up = KeyEvent(EV_KeyUp, 437);
	EXPECT_FALSE(M_Responder(&up)) << "key-ups go on to the bindings";
	for (int tic = 0; tic < 20; tic++)
	{
		M_Ticker();
	}
	EXPECT_EQ(ScriptString(menu, "keys"), "111");

	event_t enter = KeyEvent(EV_KeyDown, 448); // Pad_A
	EXPECT_TRUE(M_Responder(&enter));
	for (int tic = 0; tic < 40; tic++)
	{
		M_Ticker();
	}
	EXPECT_EQ(ScriptString(menu, "keys"), "1116") << "Enter is sent once";
	EXPECT_EQ(ScriptInt(menu, "ticks"), 77) << "every menu tic reached the script";
}

TEST_F(MenuFramework, InterfaceKeysMapAndOtherEventsGoToTheScript)
{
	OpenMain();
	DMenu* menu = Current();
	struct Case
	{
		int code;
		const char* keys;
	};
	const Case cases[] = {{GK_UP, "0"}, {GK_DOWN, "1"}, {GK_LEFT, "2"}, {GK_RIGHT, "3"}, {GK_PGUP, "4"},
		{GK_PGDN, "5"}, {GK_RETURN, "6"}, {GK_ESCAPE, "7"}, {GK_BACK, "7"}, {GK_BACKSPACE, "8"}};
	std::string expected;
	for (const Case& c : cases)
	{
		event_t press = GuiKey(EV_GUI_KeyDown, c.code);
		EXPECT_TRUE(M_Responder(&press)) << c.code;
		event_t release = GuiKey(EV_GUI_KeyUp, c.code);
		EXPECT_FALSE(M_Responder(&release)) << c.code;
		expected += c.keys;
	}
	EXPECT_EQ(ScriptString(menu, "keys"), expected);
	event_t letter = GuiKey(EV_GUI_KeyDown, 'Q');
	EXPECT_TRUE(M_Responder(&letter));
	EXPECT_EQ(ScriptInt(menu, "uiEvents"), 1) << "an unmapped key reaches OnUIEvent";
	event_t repeat = GuiKey(EV_GUI_KeyRepeat, GK_DOWN);
	EXPECT_TRUE(M_Responder(&repeat));
	EXPECT_EQ(ScriptString(menu, "keys"), expected) << "the system's own repeat is eaten";
	event_t button = KeyEvent(EV_KeyDown, 100);
	EXPECT_TRUE(M_Responder(&button));
	EXPECT_EQ(ScriptInt(menu, "inputEvents"), 1);
}

TEST_F(MenuFramework, BlockedControllersAndChatKeepEventsFromMenus)
{
	OpenMain();
	DMenu* menu = Current();
	m_blockcontrollers = true;
	event_t joy = KeyEvent(EV_KeyDown, 264);
	EXPECT_TRUE(M_Responder(&joy));
	EXPECT_EQ(ScriptString(menu, "keys"), "") << "eaten without a menu key";
	m_blockcontrollers = false;

	ChatMode = 1;
	event_t enter = GuiKey(EV_GUI_KeyDown, GK_RETURN);
	EXPECT_FALSE(M_Responder(&enter));
	ChatMode = 0;
	EXPECT_EQ(ScriptString(menu, "keys"), "");
}

TEST_F(MenuFramework, OpeningByNameAndByEscape)
{
	PrintCapture capture;
	testsupport::RunCommand("openmenu");
	EXPECT_EQ(capture.Take(), "Usage: openmenu \"menu_name\"\n");
	EXPECT_EQ(Current(), nullptr);

	testsupport::RunCommand("openmenu Mainmenu");
	ASSERT_NE(Current(), nullptr);
	testsupport::RunCommand("openmenu nosuch");
	EXPECT_EQ(capture.Take(), "Attempting to open menu of unknown type 'nosuch'\n");
	EXPECT_EQ(Current(), nullptr);
	EXPECT_EQ(menuactive, MENU_Off);

	event_t escape = KeyEvent(EV_KeyDown, 1);
	M_EnableMenu(false);
	EXPECT_FALSE(M_Responder(&escape));
	EXPECT_EQ(Current(), nullptr);
	M_EnableMenu(true);
	EXPECT_TRUE(M_Responder(&escape));
	ASSERT_NE(Current(), nullptr);
	EXPECT_EQ(Current()->GetClass()->TypeName(), std::string("ListMenu"));
	EXPECT_EQ(menuactive, MENU_On);
}

TEST_F(MenuFramework, AutoselectActivatesTheItemInsteadOfOpening)
{
	auto* desc = static_cast<DListMenuDescriptor*>(GetMenuDescriptor(FName("Auto")));
	ASSERT_NE(desc, nullptr);
	desc->mAutoselect = 0;
	M_StartControlPanel(false, false);
	M_SetMenu(FName("Auto"), -1);
	EXPECT_EQ(Current(), nullptr) << "no menu of its own";
	EXPECT_EQ(ScriptInt(desc->mItems[0], "activations"), 1);
}

TEST_F(MenuFramework, ClosingReturnsToTheParentAndTheLastClosesTheSystem)
{
	OpenMain();
	DMenu* main = Current();
	M_SetMenu(FName("Second"), -1);
	DMenu* second = Current();
	ASSERT_NE(second, main);
	EXPECT_EQ(second->mParentMenu, main);
	second->Close();
	EXPECT_EQ(Current(), main);
	EXPECT_EQ(ScriptInt(main, "returns"), 1);
	EXPECT_TRUE(second->Flags & FlagDestroyed);

	M_PreviousMenu();
	EXPECT_EQ(Current(), nullptr);
	EXPECT_EQ(menuactive, MENU_Off) << "no game stays paused behind no menu";
}

int MenusClosed = 0;

// The closed hook runs once when the last menu goes, however it goes, and
// not while a menu is left or when nothing was open.
TEST_F(MenuFramework, TheClosedHookRunsWhenTheLastMenuGoes)
{
	const SystemCallbacks saved = SystemHooks;
	SystemHooks.MenuClosed = [] { MenusClosed++; };
	struct Case
	{
		const char* how;
		void (*close)();
	};
	const Case cases[] = {
		{"cleared", [] { M_ClearMenus(); }},
		{"previous of the last", [] { M_PreviousMenu(); M_PreviousMenu(); }},
		{"closed by itself", [] { CurrentMenu()->Close(); CurrentMenu()->Close(); }},
	};
	for (const Case& c : cases)
	{
		MenusClosed = 0;
		OpenMain();
		M_SetMenu(FName("Second"), -1);
		c.close();
		EXPECT_EQ(Current(), nullptr) << c.how;
		EXPECT_EQ(MenusClosed, 1) << c.how;
	}
	MenusClosed = 0;
	M_ClearMenus();
	EXPECT_EQ(MenusClosed, 0) << "nothing was open";
	SystemHooks = saved;
}

TEST_F(MenuFramework, AnimatedReturnKeepsTheClosedMenuForItsSlide)
{
	menutest::FakeClock clock;
	M_StartControlPanel(false, false);
	M_SetMenu(FName("Second"), -1);
	DMenu* second = Current();
	M_SetMenu(FName("Third"), -1);
	DMenu* third = Current();
	EXPECT_EQ(transition.direction, 1) << "opening between two sliding menus advances";
	transition.Reset();

	third->Close();
	EXPECT_EQ(Current(), second);
	EXPECT_FALSE(third->Flags & FlagDestroyed) << "alive while it slides out";
	EXPECT_EQ(transition.direction, -1);
	menutest::FakeClock::now += 200'000'000; // 24 units of 1/120 s
	EXPECT_TRUE(transition.Draw());
	EXPECT_FALSE(third->Flags & FlagDestroyed);
	menutest::FakeClock::now += 60'000'000; // past 30 units
	EXPECT_FALSE(transition.Draw());
	EXPECT_TRUE(third->Flags & FlagDestroyed);

	M_SetMenu(FName("Third"), -1);
	Current()->Close();
	ASSERT_EQ(transition.direction, -1);
	M_ClearMenus();
	EXPECT_EQ(transition.direction, 0) << "clearing ends the slide at once";
	EXPECT_EQ(transition.outgoing, nullptr);
	EXPECT_EQ(Current(), nullptr);
}

TEST_F(MenuFramework, MessageBoxWithoutMenuOpensTheSystemAndClosesIt)
{
	// The open sound reaches an output that records it; any lump longer than
	// a sound header stands in for its data.
	DoomSoundEngine engine;
	soundtest::RecordingRenderer renderer;
	SoundEngine* savedEngine = GlobalSoundEngine;
	SoundRenderer* savedRenderer = soundRenderer;
	GlobalSoundEngine = &engine;
	soundRenderer = &renderer;
	engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	engine.AddSoundLump("menu/activate", 0, 0, -1, 0);
	engine.HashSounds();

	M_StartMessage("Hello", 1);
	ASSERT_NE(Current(), nullptr);
	EXPECT_EQ(renderer.starts.size(), 1u) << "opened with the open sound";
	EXPECT_EQ(Current()->GetClass()->TypeName(), std::string("MessageBoxMenu"));
	EXPECT_EQ(Current()->mParentMenu, nullptr) << "the box is the only menu";
	EXPECT_EQ(ScriptString(Current(), "text"), "Hello");
	EXPECT_EQ(ScriptInt(Current(), "mode"), 1);
	Current()->Close();
	EXPECT_EQ(Current(), nullptr);
	EXPECT_EQ(menuactive, MENU_Off);

	engine.StopAllChannels();
	engine.Clear();
	engine.Shutdown();
	GlobalSoundEngine = savedEngine;
	soundRenderer = savedRenderer;
}

} // namespace
