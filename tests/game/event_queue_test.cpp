// The event ring: posting, the drain's order of responders, deferred key
// releases and the script-side views of an event.
#include <gtest/gtest.h>

#include <vector>

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "game/flow/event_processing.h"
#include "platform/event_queue.h"
#include "ui/console_pane.h"
#include "utility/system_hooks.h"

namespace
{

struct Seen
{
	int type;
	int data1;
};

std::vector<Seen> GameSaw;
// Key codes the game responder takes; everything else it refuses.
std::vector<int> GameTakes;
bool HookConsumes = false;
int HookCalls = 0;

bool GameResponder(event_t* event)
{
	GameSaw.push_back({ event->type, event->data1 });
	for (int key : GameTakes)
	{
		if (key == event->data1) return true;
	}
	return false;
}

bool PostHook(event_t*)
{
	HookCalls++;
	return HookConsumes;
}

event_t Key(int type, int key)
{
	event_t event;
	event.type = uint8_t(type);
	event.data1 = int16_t(key);
	return event;
}

class EventQueue : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedHooks = SystemHooks;
		savedState = gamestate;
		savedConsole = ConsoleState;
		SystemHooks.G_Responder = &GameResponder;
		SystemHooks.DispatchEvent = &PostHook;
		gamestate = GS_LEVEL;
		ConsoleState = c_up;
		GameSaw.clear();
		GameTakes.clear();
		HookConsumes = false;
		HookCalls = 0;
		D_ClearEvents();
	}
	void TearDown() override
	{
		D_ClearEvents();
		SystemHooks = savedHooks;
		gamestate = savedState;
		ConsoleState = savedConsole;
	}

	void Post(event_t event) { D_PostEvent(&event); }

	// Drains and returns what the game saw.
	std::vector<Seen> Drain()
	{
		GameSaw.clear();
		D_ProcessEvents();
		return GameSaw;
	}

	SystemCallbacks savedHooks {};
	gamestate_t savedState = GS_LEVEL;
	uint8_t savedConsole = 0;
};

bool operator==(const Seen& a, const Seen& b)
{
	return a.type == b.type && a.data1 == b.data1;
}

TEST_F(EventQueue, MouseMotionIsScaledAndFlipped)
{
	struct Case
	{
		float sensitivityX, sensitivityY;
		bool invertY, invertX;
		int dx, dy;
		bool queued;
		float x, y;
	};
	const Case cases[] = {
		{ 1, 2, false, false, 0, 5, true, 0, -10 },
		{ 1, 2, true, false, 0, 5, true, 0, 10 },
		{ 3, 1, false, true, 2, 0, true, -6, 0 },
		{ 0, 0, false, false, 7, 9, false, 0, 0 },
	};
	const float savedX = m_sensitivity_x, savedY = m_sensitivity_y;
	const bool savedInvert = invertmouse, savedInvertX = invertmousex;
	static event_t lastMotion;
	SystemHooks.G_Responder = [](event_t* event) {
		lastMotion = *event;
		GameSaw.push_back({ event->type, 0 });
		return false;
	};
	for (const Case& test : cases)
	{
		m_sensitivity_x = test.sensitivityX;
		m_sensitivity_y = test.sensitivityY;
		invertmouse = test.invertY;
		invertmousex = test.invertX;
		HookCalls = 0;
		PostMouseMove(test.dx, test.dy);
		EXPECT_EQ(HookCalls, test.queued ? 1 : 0) << "the hook sees only what would be queued";
		const std::vector<Seen> saw = Drain();
		ASSERT_EQ(saw.size(), test.queued ? 1u : 0u) << test.dx << "," << test.dy;
		if (test.queued)
		{
			EXPECT_EQ(lastMotion.type, EV_Mouse);
			EXPECT_FLOAT_EQ(lastMotion.x, test.x);
			EXPECT_FLOAT_EQ(lastMotion.y, test.y);
		}
	}
	m_sensitivity_x = savedX;
	m_sensitivity_y = savedY;
	invertmouse = savedInvert;
	invertmousex = savedInvertX;
}

TEST_F(EventQueue, KeyReleaseAfterAUsedPressWaitsForTheNextDrain)
{
	GameTakes = { 30 };
	Post(Key(EV_KeyDown, 30));
	Post(Key(EV_KeyUp, 30));
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_KeyDown, 30 } }));
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_KeyUp, 30 } }));
	EXPECT_TRUE(Drain().empty());

	// A press the game refuses does not hold its release back.
	Post(Key(EV_KeyDown, 31));
	Post(Key(EV_KeyUp, 31));
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_KeyDown, 31 }, { EV_KeyUp, 31 } }));
}

TEST_F(EventQueue, IntroStateSkipsConsoleAndMenus)
{
	ConsoleState = c_down;
	event_t character;
	character.type = EV_GUI_Event;
	character.subtype = EV_GUI_Char;
	character.data1 = 'x';
	Post(character);
	EXPECT_TRUE(Drain().empty()) << "the open console takes the character";

	gamestate = GS_INTRO;
	Post(character);
	Post(Key(EV_KeyDown, 40));
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_GUI_Event, 'x' }, { EV_KeyDown, 40 } }));
}

TEST_F(EventQueue, HookConsumesBeforeQueueing)
{
	HookConsumes = true;
	Post(Key(EV_KeyDown, 20));
	EXPECT_EQ(HookCalls, 1);
	EXPECT_TRUE(Drain().empty());
}

TEST_F(EventQueue, AFullRingDropsTheNewestAndKeepsTheRest)
{
	// Key codes from 2: Escape (1) would open the main menu instead.
	for (int i = 1; i <= 127; i++)
	{
		Post(Key(EV_KeyDown, i + 1));
	}
	EXPECT_EQ(D_DroppedEventCount(), 0u);
	Post(Key(EV_KeyDown, 200));
	EXPECT_EQ(D_DroppedEventCount(), 1u);
	const std::vector<Seen> saw = Drain();
	ASSERT_EQ(saw.size(), 127u);
	for (int i = 0; i < 127; i++)
	{
		EXPECT_EQ(saw[size_t(i)].data1, i + 2);
	}
}

TEST_F(EventQueue, KeyCodesOutsideTheKeyTablesAreRefused)
{
	Post(Key(EV_KeyDown, 464));
	Post(Key(EV_KeyUp, -3));
	Post(Key(EV_KeyDown, 451));
	EXPECT_EQ(HookCalls, 1) << "refused before the hook sees them";
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_KeyDown, 451 } }));
}

TEST_F(EventQueue, DeviceChangeIsMergedWithTheNewestQueuedOne)
{
	event_t change;
	change.type = EV_DeviceChange;
	Post(change);
	Post(change);
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_DeviceChange, 0 } }));

	// The slot at the head still holds the drained device change; the empty
	// ring must not be mistaken for one that already has it.
	Post(change);
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_DeviceChange, 0 } }));

	Post(change);
	Post(Key(EV_KeyDown, 5));
	Post(change);
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_DeviceChange, 0 }, { EV_KeyDown, 5 }, { EV_DeviceChange, 0 } }));
}

TEST_F(EventQueue, RemoveNextCharEventClearsKeyDownsUpToTheCharacter)
{
	auto gui = [](int subtype, int data1) {
		event_t event;
		event.type = EV_GUI_Event;
		event.subtype = uint8_t(subtype);
		event.data1 = int16_t(data1);
		return event;
	};
	Post(gui(EV_GUI_KeyDown, 'A'));
	Post(gui(EV_GUI_Char, 'a'));
	Post(gui(EV_GUI_Char, 'b'));
	D_RemoveNextCharEvent();
	EXPECT_EQ(Drain(), (std::vector<Seen> { { EV_GUI_Event, 'b' } }));

	Post(gui(EV_GUI_KeyUp, 'A'));
	Post(gui(EV_GUI_Char, 'a'));
	D_RemoveNextCharEvent();
	EXPECT_EQ(Drain().size(), 2u) << "a key up at the front stops the removal";
}

TEST(ScriptEvents, ViewsOfAnEvent)
{
	event_t character;
	character.type = EV_GUI_Event;
	character.subtype = EV_GUI_Char;
	character.data1 = 0xE9;
	character.data2 = 1;
	character.data3 = GKM_SHIFT;
	const FUiEvent ui(&character);
	EXPECT_EQ(ui.Type, EV_GUI_Char);
	EXPECT_STREQ(ui.KeyString.GetChars(), "\xC3\xA9");
	EXPECT_EQ(ui.KeyChar, 0xE9);
	EXPECT_TRUE(ui.IsAlt);
	EXPECT_FALSE(ui.IsShift) << "a character event's modifiers are not read";

	character.data1 = int16_t(0x9000);
	EXPECT_STREQ(FUiEvent(&character).KeyString.GetChars(), "\xE9\x80\x80") << "characters above U+7FFF";

	event_t click;
	click.type = EV_GUI_Event;
	click.subtype = EV_GUI_LButtonDown;
	click.data1 = 120;
	click.data2 = 80;
	click.data3 = GKM_CTRL | GKM_ALT;
	const FUiEvent clicked(&click);
	EXPECT_EQ(clicked.MouseX, 120);
	EXPECT_EQ(clicked.MouseY, 80);
	EXPECT_TRUE(clicked.IsCtrl && clicked.IsAlt && !clicked.IsShift);
	EXPECT_TRUE(clicked.KeyString.IsEmpty());

	event_t key = Key(EV_KeyDown, 0x141);
	key.data2 = 'a';
	const FInputEvent input(&key);
	EXPECT_EQ(input.KeyScan, 0x141);
	EXPECT_EQ(input.KeyChar, 'a');
	EXPECT_STREQ(input.KeyString.GetChars(), "A") << "the low byte of the key code";

	event_t motion;
	motion.type = EV_Mouse;
	motion.x = 2.9f;
	motion.y = -4.5f;
	const FInputEvent moved(&motion);
	EXPECT_EQ(moved.MouseX, 2);
	EXPECT_EQ(moved.MouseY, -4);
	EXPECT_TRUE(moved.KeyString.IsEmpty());
}

}
