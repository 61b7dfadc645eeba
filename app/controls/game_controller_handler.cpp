#include "controls/game_controller_handler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "controls/input_holders.h"

namespace
{
GameControllerInput* Installed = nullptr;

// What a pad last wrote into the shared holders, so that its disconnect
// clears only values nobody has replaced since.
struct WrittenValues
{
	bool stick = false;
	float axisX = 0;
	float axisY = 0;
	bool aim = false;
	int64_t deltaX = 0;
	int64_t deltaY = 0;
};
}

GameControllerInput* SharedGameControllerInput()
{
	return Installed;
}

void SetGameControllerInput(GameControllerInput* input)
{
	Installed = input;
}

int64_t ControllerAimDelta(float sensitivity, float position)
{
	const float product = std::trunc(sensitivity * position * 3.0f);
	if (std::isnan(product))
		return 0;
	constexpr float Lowest = float(std::numeric_limits<int32_t>::min());
	// The largest float below 2^31.
	constexpr float Highest = 2147483520.0f;
	return int64_t(std::clamp(product, Lowest, Highest));
}

GameControllerHandler::GameControllerHandler(
	GameControllers& controllers, NotificationCenter& center, ControlOptionsViewModel& options, HeldKeyLedger& ledger)
	: controllers(controllers), center(center), options(options), ledger(ledger)
{
	connectObserver = center.addObserver(GameControllers::didConnectNotification, nullptr,
		[this](const Notification& notification) { gameControllerConnected(notification); });
	disconnectObserver = center.addObserver(GameControllers::didDisconnectNotification, nullptr,
		[this](const Notification& notification) { gameControllerDisconnected(notification); });
}

GameControllerHandler::~GameControllerHandler()
{
	// The pads may outlive the handler (the set keeps them); their handlers
	// point into it. Keys still held are not posted up: the one handler of
	// the process goes only when the process ends, after the engine.
	for (const auto& pad : setUpPads)
		pad->detachHandlers();
	if (current != nullptr)
		current->detachHandlers();
}

GameControllerHandler& GameControllerHandler::shared()
{
	static GameControllerHandler handler;
	return handler;
}

bool GameControllerHandler::drives(int32_t instanceId) const
{
	return std::any_of(setUpPads.begin(), setUpPads.end(), [instanceId](const auto& pad) {
		return pad->instanceId() == instanceId && pad->isConnected();
	});
}

void GameControllerHandler::gameControllerConnected(const Notification& notification)
{
	const std::shared_ptr<GameController> pad = controllers.find(notification.object);
	if (pad == nullptr)
		return;
	printf("GCController connected: %s\n",
		pad->vendorName() ? pad->vendorName()->c_str() : "Controller of Unknown Vendor");
	if (current == pad)
	{
		printf("Controller already connected, skipping setup\n");
		return;
	}
	setUp(pad);
	if (auto held = delegateRef.lock())
		held->controllerDidConnect();
}

void GameControllerHandler::gameControllerDisconnected(const Notification& notification)
{
	const auto found = std::find_if(setUpPads.begin(), setUpPads.end(),
		[&](const auto& pad) { return pad.get() == notification.object; });
	if (found != setUpPads.end())
	{
		// A pad pulled out with a button down, the stick pushed or the view
		// turning would otherwise keep the player firing, moving or turning.
		ledger.releaseAll(found->get());
		setUpPads.erase(found);
	}
	if (auto held = delegateRef.lock())
		held->controllerDidDisconnect();
}

void GameControllerHandler::setUp(const std::shared_ptr<GameController>& pad)
{
	if (SharedGameControllerInput() == nullptr)
	{
		printf("GameControllerHandler: no controller to setup!\n");
		return;
	}
	if (!pad->hasExtendedGamepad())
		return;

	auto written = std::make_shared<WrittenValues>();
	NotificationCenter* posts = &center;
	ControlOptionsViewModel* aimOptions = &options;

	pad->setLeftThumbstickHandler([written, posts](float x, float y) {
		JoystickInputHolder& holder = JoystickInputHolder::shared();
		holder.axisX = x;
		holder.axisY = -y;
		*written = {true, holder.axisX, holder.axisY, written->aim, written->deltaX, written->deltaY};
		posts->post(VLMNotificationName::gameControllerDidInput);
	});
	pad->setRightThumbstickHandler([written, posts, aimOptions](float x, float y) {
		const float sensitivity = aimOptions->aimSensitivity.get();
		const bool invert = aimOptions->controllerInvertYAxis.get();
		MouseInputHolder& holder = MouseInputHolder::shared();
		holder.deltaX = ControllerAimDelta(sensitivity, x);
		holder.deltaY = ControllerAimDelta(sensitivity, y) * (invert ? 1 : -1);
		written->aim = true;
		written->deltaX = holder.deltaX;
		written->deltaY = holder.deltaY;
		posts->post(VLMNotificationName::gameControllerDidInput);
	});

	HeldKeyLedger* keys = &ledger;
	const GameController* source = pad.get();
	for (GamepadElement element : keyElements)
	{
		if (!pad->hasElement(element))
			continue;
		pad->setValueChangedHandler(element, [keys, source](GamepadElement changed, bool pressed) {
			GameControllerInput* input = SharedGameControllerInput();
			if (input == nullptr)
				return;
			const HeldKeyLedger::Holder holder{source, uintptr_t(changed)};
			if (!pressed)
			{
				keys->release(holder);
				return;
			}
			const int key = input->keyForElement(changed);
			if (key == 0)
				return;
			keys->press(holder, key, [changed](bool down) {
				if (GameControllerInput* adapter = SharedGameControllerInput())
					adapter->handleGameControllerInput(changed, down);
			});
		});
	}

	// The stick's axes and the aiming deltas this pad wrote go back to rest
	// when it goes, unless someone has written over them since.
	pad->setDisconnectHandler([written]() {
		if (written->stick)
		{
			JoystickInputHolder& holder = JoystickInputHolder::shared();
			if (holder.axisX == written->axisX && holder.axisY == written->axisY)
				holder.axisX = holder.axisY = 0;
		}
		if (written->aim)
		{
			MouseInputHolder& holder = MouseInputHolder::shared();
			if (holder.deltaX == written->deltaX && holder.deltaY == written->deltaY)
				holder.clearTouchAimDeltas();
		}
		*written = {};
	});

	setUpPads.insert(pad);
	current = pad;
}
