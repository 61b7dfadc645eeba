// The application's input adapter: GUI-aware keys of the on-screen
// keyboard, the overlay's controls, the d-pad and controller elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/app_bridge.h"
#include "platform/input_adapter.h"
#include "platform/posted_events.h"
#include "controls/input_holders.h"
#include "notifications/notification_center.h"

namespace
{

struct Posted
{
	int type;
	int subtype;
	int data1;
	int data3;
	bool operator==(const Posted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Posted& p)
{
	return out << "{" << p.type << "," << p.subtype << "," << p.data1 << "," << p.data3 << "}";
}

class AdapterTest : public ::testing::Test
{
protected:
	void TearDown() override { InputUpdateGUICapture(false); }

	std::vector<Posted> Take()
	{
		std::vector<Posted> result;
		for (const event_t& event : posted::Events())
			result.push_back({event.type, event.subtype, event.data1, event.data3});
		posted::Events().clear();
		return result;
	}

	posted::Scope scope{0};
	IOSUtils adapter;
};

constexpr int Down = EV_KeyDown;
constexpr int Up = EV_KeyUp;
constexpr int Gui = EV_GUI_Event;

TEST_F(AdapterTest, KeysWithoutCaptureArePlainScanCodes)
{
	adapter.keyDownInternal(30, "A");
	adapter.keyUpInternal(30);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Down, 0, 30, 0}, {Up, 0, 30, 0}}));
}

TEST_F(AdapterTest, CapturedKeysBecomeGuiKeysAndCharacters)
{
	InputUpdateGUICapture(true);
	adapter.keyDownInternal(30, "A");
	adapter.keyDownInternal(30, "a");
	EXPECT_EQ(Take(), (std::vector<Posted>{{Gui, EV_GUI_KeyDown, 65, 0}, {Gui, EV_GUI_Char, 65, 0},
						  {Gui, EV_GUI_KeyDown, 65, 0}, {Gui, EV_GUI_Char, 97, 0}}));

	adapter.keyDownInternal(14, "BSP");
	adapter.keyUpInternal(14);
	adapter.keyDownInternal(211, "DEL");
	adapter.keyUpInternal(211);
	adapter.keyDownInternal(15, "TAB");
	EXPECT_EQ(Take(), (std::vector<Posted>{{Gui, EV_GUI_KeyDown, 8, 0}, {Gui, EV_GUI_KeyUp, 14, 0},
						  {Gui, EV_GUI_KeyDown, 211, 0}, {Gui, EV_GUI_KeyUp, 8, 0}, {Gui, EV_GUI_KeyDown, 15, 0}}));

	// A latched Shift shifts characters; its own key event carries no bit.
	adapter.modifierPressed({42, "SHIFT"}, true);
	EXPECT_TRUE(adapter.isModifierEnabled({42, "SHIFT"}));
	adapter.keyDownInternal(3, "2");
	adapter.keyDownInternal(57, " ");
	adapter.keyDownInternal(37, "k");
	adapter.modifierPressed({42, "SHIFT"}, false);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Gui, EV_GUI_KeyDown, 42, 0}, {Gui, EV_GUI_KeyDown, 50, 1},
						  {Gui, EV_GUI_Char, '@', 1}, {Gui, EV_GUI_KeyDown, 32, 1}, {Gui, EV_GUI_Char, ' ', 1},
						  {Gui, EV_GUI_KeyDown, 'K', 1}, {Gui, EV_GUI_Char, 'K', 1}, {Gui, EV_GUI_KeyUp, 42, 0}}));
	EXPECT_FALSE(adapter.isModifierEnabled({42, "SHIFT"}));

	// A missing label types nothing visible.
	adapter.keyDownInternal(30, nullptr);
	EXPECT_EQ(Take().back(), (Posted{Gui, EV_GUI_Char, 0, 0}));
}

TEST_F(AdapterTest, OverlayControls)
{
	// Each control pressed and released: its key down and up, or nothing.
	struct Case
	{
		intptr_t control;
		int key;
	};
	const Case cases[] = {{0, 448}, {7, 447}, {11, 440}, {13, 256}, {14, 257}, {15, 1}, {19, 62}, {27, 88},
		{28, 41}, {67, 28}, {91, 211}, {12, 0}, {92, 0}, {-1, 0}, {500, 0}, {INTPTR_MIN, 0}};
	for (const Case& c : cases)
	{
		adapter.handleGameControl(c.control, true);
		adapter.handleGameControl(c.control, false);
		const std::vector<Posted> expected =
			c.key != 0 ? std::vector<Posted>{{Down, 0, c.key, 0}, {Up, 0, c.key, 0}} : std::vector<Posted>{};
		EXPECT_EQ(Take(), expected) << c.control;
		// The key the overlay's ledger counts holders of is the one posted.
		EXPECT_EQ(IOSUtils::keyForControl(c.control), c.key) << c.control;
	}

	InputUpdateGUICapture(true);
	adapter.handleGameControl(63, true);
	adapter.handleGameControl(67, true);
	adapter.handleGameControl(13, true);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Gui, EV_GUI_KeyDown, 'K', 0}, {Gui, EV_GUI_Char, 'K', 0},
						  {Gui, EV_GUI_KeyDown, 13, 0}, {Down, 0, 256, 0}}));

	adapter.handleOverlayButtonName("MENU", true);
	adapter.handleOverlayButtonName("OTHER", true);
	adapter.handleOverlayButtonName(nullptr, true);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Gui, EV_GUI_KeyDown, 27, 0}}));
}

TEST_F(AdapterTest, DPadSticksAndButtons)
{
	adapter.handleOverlayDPad(1);
	adapter.handleOverlayDPad(5);
	adapter.handleOverlayDPad(4);
	adapter.handleOverlayDPad(0);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Down, 0, 436, 0}, {Down, 0, 439, 0}, {Up, 0, 436, 0}, {Up, 0, 438, 0},
						  {Up, 0, 439, 0}, {Up, 0, 437, 0}}));

	adapter.handleLeftThumbstickDirectionalInput(0, true);
	adapter.handleLeftThumbstickDirectionalInput(3, false);
	adapter.handleLeftThumbstickDirectionalInput(7, true);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Down, 0, 431, 0}, {Up, 0, 428, 0}, {Down, 0, 0, 0}}));

	// Joystick buttons stop before the hat keys at 392.
	for (intptr_t button : {intptr_t(-264), intptr_t(0), intptr_t(127), intptr_t(128), intptr_t(65272)})
		adapter.handleGamepadWithJoyButton(button, true);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Down, 0, 264, 0}, {Down, 0, 391, 0}}));
}

TEST_F(AdapterTest, ControllerElementsPostKeysAndNotify)
{
	int Notified = 0;
	Cancellable token = NotificationCenter::defaultCenter().addObserver(
		VLMNotificationName::gameControllerDidInput, nullptr, [&](const Notification&) { Notified++; });
	adapter.handleGameControllerInput(GamepadElement::RightTrigger, true);
	adapter.handleGameControllerInput(GamepadElement::DPadLeft, false);
	adapter.handleGameControllerInput(GamepadElement::Other, true);
	token.cancel();
	EXPECT_EQ(Notified, 2);
	EXPECT_EQ(Take(), (std::vector<Posted>{{Down, 0, 447, 0}, {Up, 0, 438, 0}}));

	// The key the controller handler holds in the ledger is the key posted.
	const int expected[] = {448, 449, 450, 451, 444, 445, 447, 446, 436, 437, 438, 439, 441, 440, 442, 443};
	for (int element = 0; element < int(GamepadElement::Other); element++)
	{
		EXPECT_EQ(IOSUtils::keyForElement(GamepadElement(element)), expected[element]) << element;
		adapter.handleGameControllerInput(GamepadElement(element), true);
		EXPECT_EQ(Take(), (std::vector<Posted>{{Down, 0, expected[element], 0}})) << element;
	}
	EXPECT_EQ(IOSUtils::keyForElement(GamepadElement::Other), 0);
}

}
