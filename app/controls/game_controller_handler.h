#pragma once
// Physical game controllers as an alternative to the touch controls. The
// one handler sets up every pad that connects: its buttons, triggers and
// d-pad become the engine's pad keys, its left stick writes the on-screen
// stick's axes and its right stick the aiming deltas, scaled by the aim
// sensitivity. It asks its delegate (the on-screen keyboard's controller) to
// hide the touch controls when a pad connects and to show them again when
// one goes.
//
// Buttons hold their keys through the held-key ledger, so a pad that is
// unplugged with a button down lets the key go, and a key the touch overlay
// also holds stays down until both let go. Main thread only.
//
// The right stick's deltas are current values that the engine applies on
// every input pass, as the touch aim area's are, so a stick held still
// turns at a rate that follows the pass rate: at full right with the
// default sensitivity 1.4 the delta is 4, which makes 140, 240 and 576 units
// a second at 35, 60 and 144 passes (measured through the bridge by
// bench/controls/controller_turning_bench.cpp).

#include <cstdint>
#include <memory>
#include <set>

#include "controls/control_options.h"
#include "controls/game_controllers.h"
#include "controls/held_key_ledger.h"
#include "notifications/notification_center.h"
#include "platform/input_adapter.h"

class GameControllerHandlerDelegate
{
public:
	virtual ~GameControllerHandlerDelegate() = default;
	virtual void controllerDidConnect() = 0;
	virtual void controllerDidDisconnect() = 0;
};

// The engine's input adapter as the controller handler reaches it; the
// engine's side installs it at start-up (src/main/application.cpp). Until
// it does there is none, and a pad that connects is not set up.
class GameControllerInput
{
public:
	virtual ~GameControllerInput() = default;
	// The engine key of an element (448 for A ...), 0 for none.
	virtual int keyForElement(GamepadElement element) const = 0;
	// Posts the element's key and tells the application a pad was used.
	virtual void handleGameControllerInput(GamepadElement element, bool pressed) = 0;
};

GameControllerInput* SharedGameControllerInput();
void SetGameControllerInput(GameControllerInput* input);

// The look delta of one right-stick axis: the product (sensitivity times
// the stick's position, then times 3, in single precision) truncated toward
// zero; within the 32 bits the engine reads, and 0 when it is no number.
int64_t ControllerAimDelta(float sensitivity, float position);

class GameControllerHandler
{
public:
	// The elements that post keys, in the order they are set up.
	static constexpr GamepadElement keyElements[] = {GamepadElement::ButtonA, GamepadElement::ButtonB,
		GamepadElement::ButtonX, GamepadElement::ButtonY, GamepadElement::RightShoulder, GamepadElement::LeftShoulder,
		GamepadElement::RightTrigger, GamepadElement::LeftTrigger, GamepadElement::DPadUp, GamepadElement::DPadDown,
		GamepadElement::DPadLeft, GamepadElement::DPadRight, GamepadElement::ButtonOptions, GamepadElement::ButtonMenu,
		GamepadElement::LeftThumbstickButton, GamepadElement::RightThumbstickButton};

	// Observes the connect and disconnect posts of the pads' set; pads
	// already connected are not looked for.
	explicit GameControllerHandler(GameControllers& controllers = GameControllers::shared(),
		NotificationCenter& center = NotificationCenter::defaultCenter(),
		ControlOptionsViewModel& options = ControlOptionsViewModel::shared(),
		HeldKeyLedger& ledger = HeldKeyLedger::shared());
	~GameControllerHandler();
	GameControllerHandler(const GameControllerHandler&) = delete;
	GameControllerHandler& operator=(const GameControllerHandler&) = delete;

	// The one handler of the process, made by its first user.
	static GameControllerHandler& shared();

	// The engine's per-frame call: all input arrives through the elements'
	// handlers, so there is nothing to do.
	void handleInput() {}

	// The pad most recently set up; a disconnect does not change it.
	const std::shared_ptr<GameController>& controller() const { return current; }
	GameControllerHandlerDelegate* delegate() const { return delegateRef.lock().get(); }
	// Held weakly.
	void setDelegate(std::weak_ptr<GameControllerHandlerDelegate> newDelegate) { delegateRef = std::move(newDelegate); }

	// Whether a pad of this instance id is set up and connected, so the
	// engine's own joystick code leaves it alone.
	bool drives(int32_t instanceId) const;

	void gameControllerConnected(const Notification& notification);
	void gameControllerDisconnected(const Notification& notification);

private:
	void setUp(const std::shared_ptr<GameController>& pad);

	GameControllers& controllers;
	NotificationCenter& center;
	ControlOptionsViewModel& options;
	HeldKeyLedger& ledger;
	std::shared_ptr<GameController> current;
	std::weak_ptr<GameControllerHandlerDelegate> delegateRef;
	// The pads set up and still connected.
	std::set<std::shared_ptr<GameController>> setUpPads;
	Cancellable connectObserver;
	Cancellable disconnectObserver;
};
