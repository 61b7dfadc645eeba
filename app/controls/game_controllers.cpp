#include "controls/game_controllers.h"

#include <SDL.h>

#include <algorithm>

namespace
{

// SDL's buttons as the elements of an extended gamepad; the guide and the
// extra paddles have no element.
std::optional<GamepadElement> ElementOfButton(int button)
{
	switch (button)
	{
	case SDL_CONTROLLER_BUTTON_A: return GamepadElement::ButtonA;
	case SDL_CONTROLLER_BUTTON_B: return GamepadElement::ButtonB;
	case SDL_CONTROLLER_BUTTON_X: return GamepadElement::ButtonX;
	case SDL_CONTROLLER_BUTTON_Y: return GamepadElement::ButtonY;
	case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadElement::LeftShoulder;
	case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadElement::RightShoulder;
	case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadElement::DPadUp;
	case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadElement::DPadDown;
	case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadElement::DPadLeft;
	case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadElement::DPadRight;
	case SDL_CONTROLLER_BUTTON_BACK: return GamepadElement::ButtonOptions;
	case SDL_CONTROLLER_BUTTON_START: return GamepadElement::ButtonMenu;
	case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadElement::LeftThumbstickButton;
	case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadElement::RightThumbstickButton;
	default: return std::nullopt;
	}
}

}

GameController::GameController(SDL_GameController* device, int32_t instanceId) : device(device), instance(instanceId)
{
	if (device == nullptr)
		return;
	if (const char* sdlName = SDL_GameControllerName(device); sdlName != nullptr && *sdlName != '\0')
		name = sdlName;
}

GameController::~GameController()
{
	if (device != nullptr)
		SDL_GameControllerClose(device);
}

void GameController::disconnect()
{
	if (device == nullptr)
		return;
	SDL_GameControllerClose(device);
	device = nullptr;
	if (std::function<void()> handler = std::move(onDisconnect))
		handler();
}

void GameController::detachHandlers()
{
	for (ElementHandler& handler : handlers)
		handler = nullptr;
	leftStick = nullptr;
	rightStick = nullptr;
	onDisconnect = nullptr;
}

bool GameController::hasElement(GamepadElement element) const
{
	if (device == nullptr || element == GamepadElement::Other)
		return false;
	switch (element)
	{
	case GamepadElement::ButtonOptions: return SDL_GameControllerHasButton(device, SDL_CONTROLLER_BUTTON_BACK);
	case GamepadElement::LeftThumbstickButton:
		return SDL_GameControllerHasButton(device, SDL_CONTROLLER_BUTTON_LEFTSTICK);
	case GamepadElement::RightThumbstickButton:
		return SDL_GameControllerHasButton(device, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
	default: return true;
	}
}

bool GameController::isPressed(GamepadElement element) const
{
	const size_t index = size_t(element);
	return index < pressed.size() && pressed[index];
}

void GameController::setValueChangedHandler(GamepadElement element, ElementHandler handler)
{
	const size_t index = size_t(element);
	if (index < handlers.size())
		handlers[index] = std::move(handler);
}

bool GameController::hasGyroscope() const
{
	return device != nullptr && SDL_GameControllerHasSensor(device, SDL_SENSOR_GYRO);
}

bool GameController::setGyroscopeEnabled(bool enabled)
{
	if (!hasGyroscope())
		return false;
	if (!enabled)
		rotation.reset();
	return SDL_GameControllerSetSensorEnabled(device, SDL_SENSOR_GYRO, enabled ? SDL_TRUE : SDL_FALSE) == 0;
}

float GameController::AxisFraction(int16_t raw)
{
	return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
}

bool GameController::TriggerPressed(int16_t raw)
{
	return AxisFraction(raw) >= 0.5f;
}

void GameController::setPressed(GamepadElement element, bool isDown)
{
	const size_t index = size_t(element);
	// SDL repeats a trigger's state with every motion; only a change of
	// the pressed state is a change of the element.
	if (pressed[index] == isDown)
		return;
	pressed[index] = isDown;
	// A copy: the handler may replace itself.
	if (ElementHandler handler = handlers[index])
		handler(element, isDown);
}

void GameController::stickMoved(bool right)
{
	const StickHandler& handler = right ? rightStick : leftStick;
	if (!handler)
		return;
	const size_t first = right ? 2 : 0;
	// SDL's y grows downwards; up is positive here.
	const float x = AxisFraction(sticks[first]);
	const float y = -AxisFraction(sticks[first + 1]);
	StickHandler copy = handler;
	copy(x, y);
}

void GameController::handle(const SDL_Event& event)
{
	if (device == nullptr)
		return;
	switch (event.type)
	{
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		if (const auto element = ElementOfButton(event.cbutton.button))
			setPressed(*element, event.cbutton.state == SDL_PRESSED);
		break;
	case SDL_CONTROLLERAXISMOTION:
	{
		const int16_t value = event.caxis.value;
		switch (event.caxis.axis)
		{
		case SDL_CONTROLLER_AXIS_TRIGGERLEFT: setPressed(GamepadElement::LeftTrigger, TriggerPressed(value)); break;
		case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: setPressed(GamepadElement::RightTrigger, TriggerPressed(value)); break;
		case SDL_CONTROLLER_AXIS_LEFTX:
		case SDL_CONTROLLER_AXIS_LEFTY:
		case SDL_CONTROLLER_AXIS_RIGHTX:
		case SDL_CONTROLLER_AXIS_RIGHTY:
		{
			int16_t& stored = sticks[size_t(event.caxis.axis)];
			if (stored == value)
				break;
			stored = value;
			stickMoved(event.caxis.axis >= SDL_CONTROLLER_AXIS_RIGHTX);
			break;
		}
		default: break;
		}
		break;
	}
	case SDL_CONTROLLERSENSORUPDATE:
		if (event.csensor.sensor == SDL_SENSOR_GYRO)
		{
			// SDL gives pitch, yaw and roll; held in landscape, the yaw turns
			// the view left and right and the pitch tilts it.
			const float* data = event.csensor.data;
			rotation = RotationRate{double(data[1]), double(data[0]), double(data[2])};
		}
		break;
	default: break;
	}
}

GameControllers::GameControllers(NotificationCenter& center) : center(center)
{
}

bool GameControllers::start()
{
	if (!started)
		started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
	return started;
}

GameControllers::~GameControllers()
{
	// Closing SDL's devices at the end of the process is no unplugging: the
	// holders are left as they are.
	for (auto& [instance, pad] : pads)
		pad->detachHandlers();
	pads.clear();
	if (started)
		SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

GameControllers& GameControllers::shared()
{
	static GameControllers controllers;
	return controllers;
}

bool GameControllers::handle(const SDL_Event& event)
{
	switch (event.type)
	{
	case SDL_CONTROLLERDEVICEADDED: added(event.cdevice.which); return true;
	case SDL_CONTROLLERDEVICEREMOVED: removed(event.cdevice.which); return true;
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		if (auto pad = find(event.cbutton.which))
			pad->handle(event);
		return true;
	case SDL_CONTROLLERAXISMOTION:
		if (auto pad = find(event.caxis.which))
			pad->handle(event);
		return true;
	case SDL_CONTROLLERSENSORUPDATE:
		if (auto pad = find(event.csensor.which))
			pad->handle(event);
		return true;
	case SDL_CONTROLLERDEVICEREMAPPED:
	case SDL_CONTROLLERTOUCHPADDOWN:
	case SDL_CONTROLLERTOUCHPADMOTION:
	case SDL_CONTROLLERTOUCHPADUP: return true;
	default: return false;
	}
}

void GameControllers::added(int deviceIndex)
{
	if (!started)
		return;
	const int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
	if (instance < 0)
		return;
	std::shared_ptr<GameController> pad = find(instance);
	if (pad == nullptr)
	{
		SDL_GameController* device = SDL_GameControllerOpen(deviceIndex);
		if (device == nullptr)
			return;
		pad = std::make_shared<GameController>(device, instance);
		pads.emplace(instance, pad);
	}
	center.post(didConnectNotification, pad.get());
}

void GameControllers::removed(int32_t instanceId)
{
	const auto found = pads.find(instanceId);
	if (found == pads.end())
		return;
	// The pad stays alive for the observers (and for whoever keeps it), but
	// leaves the set and lets SDL's device go.
	std::shared_ptr<GameController> pad = found->second;
	pads.erase(found);
	center.post(didDisconnectNotification, pad.get());
	pad->disconnect();
}

std::shared_ptr<GameController> GameControllers::find(int32_t instanceId) const
{
	const auto found = pads.find(instanceId);
	return found == pads.end() ? nullptr : found->second;
}

std::shared_ptr<GameController> GameControllers::find(const void* object) const
{
	for (const auto& [instance, pad] : pads)
		if (pad.get() == object)
			return pad;
	return nullptr;
}

std::shared_ptr<GameController> GameControllers::firstWithGyroscope() const
{
	for (const auto& [instance, pad] : pads)
		if (pad->hasGyroscope())
			return pad;
	return nullptr;
}
