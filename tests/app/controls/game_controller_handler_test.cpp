// Game controllers through SDL's virtual pads: connect and disconnect
// reports, the keys of buttons, triggers and the d-pad through the held-key
// ledger, the sticks into the input holders, the right stick's aim
// formula, and what an unplugged pad leaves behind.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "controls/control_options.h"
#include "controls/game_controller_handler.h"
#include "controls/input_holders.h"
#include "defaults/user_defaults.h"
#include "support/tempdir.h"

namespace
{

using Calls = std::vector<std::string>;

// The engine's adapter: keys are the pad keys, calls recorded.
class RecordingControllerInput final : public GameControllerInput
{
public:
	RecordingControllerInput() { SetGameControllerInput(this); }
	~RecordingControllerInput() override { SetGameControllerInput(nullptr); }

	int keyForElement(GamepadElement element) const override
	{
		static const int keys[] = {448, 449, 450, 451, 444, 445, 447, 446, 436, 437, 438, 439, 441, 440, 442, 443};
		return element < GamepadElement::Other ? keys[size_t(element)] : 0;
	}
	void handleGameControllerInput(GamepadElement element, bool pressed) override
	{
		calls.push_back((pressed ? "down " : "up ") + std::to_string(keyForElement(element)));
	}

	Calls calls;
};

class CountingDelegate final : public GameControllerHandlerDelegate
{
public:
	void controllerDidConnect() override { connects++; }
	void controllerDidDisconnect() override { disconnects++; }
	int connects = 0;
	int disconnects = 0;
};

// The buttons of a full pad.
constexpr uint32_t AllButtons = (1u << SDL_CONTROLLER_BUTTON_MISC1) - 1;
constexpr uint32_t AllAxes = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;

class GameControllerTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
		SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
	}

	void SetUp() override
	{
		if (!controllers.start())
			GTEST_SKIP() << "SDL's game-controller layer did not start: " << SDL_GetError();
		Pump();
		ClearHolders();
	}

	void TearDown() override
	{
		for (const Pad& pad : pads)
			if (pad.attached)
				SDL_JoystickDetachVirtual(IndexOf(pad.instance));
		Pump();
		ClearHolders();
	}

	static void ClearHolders()
	{
		JoystickInputHolder::shared().axisX = JoystickInputHolder::shared().axisY = 0;
		MouseInputHolder::shared().clearTouchAimDeltas();
	}

	struct Pad
	{
		int32_t instance = -1;
		uint32_t buttonMask = 0;
		bool attached = true;
	};

	// A virtual pad with the buttons of the mask; its connection is handled.
	Pad& Attach(const char* name, uint32_t buttonMask = AllButtons)
	{
		SDL_VirtualJoystickDesc desc{};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		desc.nbuttons = uint16_t(std::popcount(buttonMask));
		desc.button_mask = buttonMask;
		desc.axis_mask = AllAxes;
		desc.name = name;
		const int index = SDL_JoystickAttachVirtualEx(&desc);
		EXPECT_GE(index, 0) << SDL_GetError();
		pads.push_back({SDL_JoystickGetDeviceInstanceID(index), buttonMask});
		Pump();
		return pads.back();
	}

	void Detach(Pad& pad)
	{
		SDL_JoystickDetachVirtual(IndexOf(pad.instance));
		pad.attached = false;
		Pump();
	}

	static int IndexOf(int32_t instance)
	{
		for (int i = 0; i < SDL_NumJoysticks(); i++)
			if (SDL_JoystickGetDeviceInstanceID(i) == instance)
				return i;
		return -1;
	}

	// The virtual pad numbers only the buttons of its mask, in order.
	void Button(const Pad& pad, SDL_GameControllerButton button, bool down)
	{
		ASSERT_TRUE(pad.buttonMask & (1u << button));
		const int virtualIndex = std::popcount(pad.buttonMask & ((1u << button) - 1));
		SDL_Joystick* stick = SDL_JoystickFromInstanceID(pad.instance);
		ASSERT_NE(stick, nullptr);
		SDL_JoystickSetVirtualButton(stick, virtualIndex, down ? SDL_PRESSED : SDL_RELEASED);
		Pump();
	}

	void Axis(const Pad& pad, SDL_GameControllerAxis axis, int16_t value)
	{
		SDL_Joystick* stick = SDL_JoystickFromInstanceID(pad.instance);
		ASSERT_NE(stick, nullptr);
		SDL_JoystickSetVirtualAxis(stick, axis, value);
		Pump();
	}

	// SDL maps a trigger's whole raw range onto 0..32767.
	void Trigger(const Pad& pad, SDL_GameControllerAxis axis, int travel)
	{
		Axis(pad, axis, int16_t(std::clamp(travel * 2 - 32768, -32768, 32767)));
	}

	void Pump()
	{
		SDL_JoystickUpdate();
		SDL_PumpEvents();
		SDL_Event event;
		while (SDL_PollEvent(&event))
			controllers.handle(event);
	}

	int DidInputPosts() const { return didInput; }

	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "defaults").string()};
	ControlOptionsViewModel options{store};
	NotificationCenter center;
	HeldKeyLedger ledger;
	RecordingControllerInput input;
	GameControllers controllers{center};
	// Pads keep their places as more are attached.
	std::deque<Pad> pads;
	int didInput = 0;
	Cancellable didInputObserver =
		center.addObserver(VLMNotificationName::gameControllerDidInput, nullptr, [this](const Notification&) { didInput++; });
};

TEST_F(GameControllerTest, ButtonsPostTheirPadKeysOnceEach)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Virtual Pad");
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(printed, "GCController connected: Virtual Pad\n");
	ASSERT_NE(handler.controller(), nullptr);
	EXPECT_EQ(handler.controller()->instanceId(), pad.instance);
	EXPECT_TRUE(handler.drives(pad.instance));

	struct Case
	{
		SDL_GameControllerButton button;
		const char* key;
	};
	const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, "448"}, {SDL_CONTROLLER_BUTTON_B, "449"},
		{SDL_CONTROLLER_BUTTON_X, "450"}, {SDL_CONTROLLER_BUTTON_Y, "451"}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "444"},
		{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "445"}, {SDL_CONTROLLER_BUTTON_DPAD_UP, "436"},
		{SDL_CONTROLLER_BUTTON_DPAD_DOWN, "437"}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "438"},
		{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "439"}, {SDL_CONTROLLER_BUTTON_BACK, "441"},
		{SDL_CONTROLLER_BUTTON_START, "440"}, {SDL_CONTROLLER_BUTTON_LEFTSTICK, "442"},
		{SDL_CONTROLLER_BUTTON_RIGHTSTICK, "443"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.key);
		input.calls.clear();
		Button(pad, c.button, true);
		Button(pad, c.button, false);
		EXPECT_EQ(input.calls, (Calls{std::string("down ") + c.key, std::string("up ") + c.key}));
	}
	// The guide button is no element.
	input.calls.clear();
	Button(pad, SDL_CONTROLLER_BUTTON_GUIDE, true);
	Button(pad, SDL_CONTROLLER_BUTTON_GUIDE, false);
	EXPECT_TRUE(input.calls.empty());
}

TEST_F(GameControllerTest, APadWithoutBackOrStickButtonsSendsTheRest)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	const uint32_t mask = AllButtons & ~((1u << SDL_CONTROLLER_BUTTON_BACK) | (1u << SDL_CONTROLLER_BUTTON_LEFTSTICK) |
											(1u << SDL_CONTROLLER_BUTTON_RIGHTSTICK));
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Small Pad", mask);
	testing::internal::GetCapturedStdout();
	const GameController& controller = *handler.controller();
	EXPECT_FALSE(controller.hasElement(GamepadElement::ButtonOptions));
	EXPECT_FALSE(controller.hasElement(GamepadElement::LeftThumbstickButton));
	EXPECT_TRUE(controller.hasElement(GamepadElement::ButtonMenu));

	for (SDL_GameControllerButton button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START})
	{
		Button(pad, button, true);
		Button(pad, button, false);
	}
	EXPECT_EQ(input.calls, (Calls{"down 448", "up 448", "down 440", "up 440"}));
}

TEST_F(GameControllerTest, TriggersPressFromHalfTravelOnce)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Virtual Pad");
	testing::internal::GetCapturedStdout();

	// Below half travel nothing; then ten values above it, then back.
	Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16000);
	EXPECT_TRUE(input.calls.empty());
	for (int i = 0; i < 10; i++)
		Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 17000 + i * 1500);
	Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
	EXPECT_EQ(input.calls, (Calls{"down 447", "up 447"}));

	input.calls.clear();
	Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
	Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000);
	Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 100);
	EXPECT_EQ(input.calls, (Calls{"down 446", "up 446"}));
	EXPECT_TRUE(GameController::TriggerPressed(16384));
	EXPECT_FALSE(GameController::TriggerPressed(16383));
}

TEST_F(GameControllerTest, SticksWriteTheHolders)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Virtual Pad");
	testing::internal::GetCapturedStdout();
	const JoystickInputHolder& stick = JoystickInputHolder::shared();
	const MouseInputHolder& aim = MouseInputHolder::shared();

	// SDL's up is negative; the stick's axisY is minus the pad's up.
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);
	EXPECT_EQ(stick.axisY, -1.0f);
	EXPECT_EQ(stick.axisX, 0.0f);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
	EXPECT_EQ(stick.axisX, -1.0f) << "the lowest raw value is clamped";
	EXPECT_EQ(DidInputPosts(), 2);

	struct Case
	{
		int16_t x, y;
		bool invert;
		int64_t deltaX, deltaY;
	};
	// Sensitivity 1.4: 1.4 * 1 * 3 = 4.2 -> 4.
	const Case cases[] = {{32767, 0, false, 4, 0}, {0, -32767, false, 0, -4}, {0, -32767, true, 0, 4},
		{0, 32767, false, 0, 4}, {0, 0, false, 0, 0}};
	options.aimSensitivity.set(1.4f);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.invert ? " inverted" : ""));
		options.controllerInvertYAxis.set(c.invert);
		const int before = DidInputPosts();
		// A value the stick already has is no change; a detour through 1
		// makes each case a change of both axes.
		Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 1);
		Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 1);
		Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, c.x);
		Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY, c.y);
		EXPECT_EQ(aim.deltaX, c.deltaX);
		EXPECT_EQ(aim.deltaY, c.deltaY);
		EXPECT_EQ(DidInputPosts(), before + 4) << "each change posts";
	}
	options.controllerInvertYAxis.set(false);
}

TEST(ControllerAimDelta, TruncatesInSinglePrecisionAndStaysInRange)
{
	EXPECT_EQ(ControllerAimDelta(1.4f, 1.0f), 4);
	EXPECT_EQ(ControllerAimDelta(1.4f, -1.0f), -4);
	EXPECT_EQ(ControllerAimDelta(0.25f, 0.5f), 0);
	EXPECT_EQ(ControllerAimDelta(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0);
	EXPECT_EQ(ControllerAimDelta(std::numeric_limits<float>::infinity(), 1.0f), 2147483520);
	EXPECT_EQ(ControllerAimDelta(1e30f, -1.0f), std::numeric_limits<int32_t>::min());
}

TEST_F(GameControllerTest, ConnectingTwiceSetsUpOnceAndASecondPadTakesOver)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	auto delegate = std::make_shared<CountingDelegate>();
	handler.setDelegate(delegate);
	testing::internal::CaptureStdout();
	Pad& first = Attach("Virtual Pad");
	// SDL reports a pad again (the layer restarting, say): the same object.
	center.post(GameControllers::didConnectNotification, controllers.find(first.instance).get());
	// A post whose object is no pad of the set is ignored.
	int stranger = 0;
	center.post(GameControllers::didConnectNotification, &stranger);
	center.post(GameControllers::didConnectNotification, nullptr);
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(printed,
		"GCController connected: Virtual Pad\nGCController connected: Virtual Pad\n"
		"Controller already connected, skipping setup\n");
	EXPECT_EQ(delegate->connects, 1);

	testing::internal::CaptureStdout();
	Pad& second = Attach("");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "GCController connected: Controller of Unknown Vendor\n");
	EXPECT_EQ(delegate->connects, 2);
	EXPECT_EQ(handler.controller()->instanceId(), second.instance);

	// Both drive the game; one key held by both goes up with the last.
	Button(first, SDL_CONTROLLER_BUTTON_A, true);
	Button(second, SDL_CONTROLLER_BUTTON_A, true);
	Button(first, SDL_CONTROLLER_BUTTON_A, false);
	Button(second, SDL_CONTROLLER_BUTTON_B, true);
	Button(second, SDL_CONTROLLER_BUTTON_A, false);
	Button(second, SDL_CONTROLLER_BUTTON_B, false);
	EXPECT_EQ(input.calls, (Calls{"down 448", "down 449", "up 448", "up 449"}));

	// Any disconnect shows the touch controls again.
	Detach(first);
	EXPECT_EQ(delegate->disconnects, 1);
	EXPECT_TRUE(handler.drives(second.instance));
}

TEST_F(GameControllerTest, WithoutTheEngineAdapterNothingIsSetUp)
{
	SetGameControllerInput(nullptr);
	GameControllerHandler handler(controllers, center, options, ledger);
	auto delegate = std::make_shared<CountingDelegate>();
	handler.setDelegate(delegate);
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Virtual Pad");
	const std::string printed = testing::internal::GetCapturedStdout();
	SetGameControllerInput(&input);
	EXPECT_NE(printed.find("GameControllerHandler: no controller to setup!\n"), std::string::npos) << printed;
	EXPECT_EQ(handler.controller(), nullptr);
	EXPECT_EQ(delegate->connects, 1) << "the touch controls still hide";
	EXPECT_FALSE(handler.drives(pad.instance));
	Button(pad, SDL_CONTROLLER_BUTTON_A, true);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
	EXPECT_TRUE(input.calls.empty());
	EXPECT_EQ(JoystickInputHolder::shared().axisX, 0.0f);
}

TEST_F(GameControllerTest, UnpluggingLetsGoOfWhatThePadHeld)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	auto delegate = std::make_shared<CountingDelegate>();
	handler.setDelegate(delegate);
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Virtual Pad");
	testing::internal::GetCapturedStdout();
	const int32_t instance = pad.instance;

	// The touch overlay holds 447 too: it stays down until the overlay lets go.
	const int overlay = 0;
	ledger.press({&overlay, 7}, 447, [this](bool down) { input.calls.push_back(down ? "down 447" : "up 447"); });
	input.calls.clear();
	Button(pad, SDL_CONTROLLER_BUTTON_A, true);
	Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
	Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
	EXPECT_EQ(MouseInputHolder::shared().deltaX, 4);

	// Reported alone, without SDL's own centring of the pad's controls on
	// its way out, so what is let go is the handler's doing.
	SDL_Event unplugged{};
	unplugged.type = SDL_CONTROLLERDEVICEREMOVED;
	unplugged.cdevice.which = instance;
	EXPECT_TRUE(controllers.handle(unplugged));
	EXPECT_EQ(input.calls, (Calls{"down 448", "up 448"}));
	EXPECT_EQ(ledger.holderCount(447), 1);
	EXPECT_EQ(JoystickInputHolder::shared().axisX, 0.0f);
	EXPECT_EQ(MouseInputHolder::shared().deltaX, 0);
	EXPECT_EQ(delegate->disconnects, 1);
	EXPECT_FALSE(handler.drives(instance));
	EXPECT_EQ(handler.controller()->instanceId(), instance) << "a disconnect keeps the controller";
	ledger.release({&overlay, 7});

	// A removal of a device never opened changes nothing.
	SDL_Event removal{};
	removal.type = SDL_CONTROLLERDEVICEREMOVED;
	removal.cdevice.which = 987654;
	EXPECT_TRUE(controllers.handle(removal));
	EXPECT_EQ(delegate->disconnects, 1);
}

TEST_F(GameControllerTest, UnpluggingLeavesValuesOthersWroteSince)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Virtual Pad");
	testing::internal::GetCapturedStdout();
	Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
	Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
	// The on-screen stick and the aim area took over. (SDL centres a real
	// pad's axes as it goes, which the holders take as the stick's last
	// move; a removal reported alone shows the handler's own clearing.)
	JoystickInputHolder::shared().axisX = 0.5f;
	MouseInputHolder::shared().deltaY = 7;
	SDL_Event removal{};
	removal.type = SDL_CONTROLLERDEVICEREMOVED;
	removal.cdevice.which = pad.instance;
	controllers.handle(removal);
	EXPECT_EQ(JoystickInputHolder::shared().axisX, 0.5f);
	EXPECT_EQ(MouseInputHolder::shared().deltaY, 7);
	EXPECT_FALSE(controllers.isOpen(pad.instance));
}

TEST_F(GameControllerTest, HandleInputChangesNothing)
{
	GameControllerHandler handler(controllers, center, options, ledger);
	handler.handleInput();
	testing::internal::CaptureStdout();
	Pad& pad = Attach("Virtual Pad");
	testing::internal::GetCapturedStdout();
	Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
	const int posts = DidInputPosts();
	handler.handleInput();
	EXPECT_EQ(MouseInputHolder::shared().deltaX, 4);
	EXPECT_EQ(DidInputPosts(), posts);
	EXPECT_TRUE(input.calls.empty());
}

}
