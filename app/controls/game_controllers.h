#pragma once
// Physical game controllers as SDL's game-controller layer opens them. Each
// connected pad is one GameController, known by its SDL instance id; its
// elements report their changes to handlers that the controller handler
// attaches. GameControllers turns SDL's device events into the notification
// centre's connect and disconnect posts (the controller as the post's
// object) and SDL's button, axis and sensor events into those handlers.
//
// Main thread only: SDL's events are handled where the engine pumps them.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "notifications/notification_center.h"
#include "platform/input_adapter.h"

union SDL_Event;
struct _SDL_GameController;

// A rotation rate in radians per second about the device's three axes.
struct RotationRate
{
	double x = 0;
	double y = 0;
	double z = 0;
};

class GameController
{
public:
	using ElementHandler = std::function<void(GamepadElement element, bool pressed)>;
	// x to the right and y up, each -1 to 1.
	using StickHandler = std::function<void(float x, float y)>;

	GameController(_SDL_GameController* device, int32_t instanceId);
	~GameController();
	GameController(const GameController&) = delete;
	GameController& operator=(const GameController&) = delete;

	int32_t instanceId() const { return instance; }
	// Nothing when SDL knows no name for the pad.
	const std::optional<std::string>& vendorName() const { return name; }
	// Every pad SDL opens as a game controller has a full mapping; the
	// optional buttons (back, the stick clicks) are asked for one by one.
	bool hasExtendedGamepad() const { return device != nullptr; }
	bool hasElement(GamepadElement element) const;
	bool isPressed(GamepadElement element) const;

	// Called on every change of the element's pressed state.
	void setValueChangedHandler(GamepadElement element, ElementHandler handler);
	void setLeftThumbstickHandler(StickHandler handler) { leftStick = std::move(handler); }
	void setRightThumbstickHandler(StickHandler handler) { rightStick = std::move(handler); }
	// Called once when the pad is unplugged, before it goes quiet.
	void setDisconnectHandler(std::function<void()> handler) { onDisconnect = std::move(handler); }
	// Drops every handler above.
	void detachHandlers();

	// The pad's gyroscope: its latest rate (yaw about the screen's vertical
	// as x, pitch as y), once enabled.
	bool hasGyroscope() const;
	bool setGyroscopeEnabled(bool enabled);
	std::optional<RotationRate> latestRotationRate() const { return rotation; }

	// One SDL event of this pad (button, axis or sensor).
	void handle(const SDL_Event& event);
	// The pad was unplugged: SDL's handle is closed, and the pad reports
	// nothing more.
	void disconnect();
	bool isConnected() const { return device != nullptr; }

	// A stick axis of SDL (down and right positive, -32768 to 32767) as a
	// fraction, clamped to -1..1.
	static float AxisFraction(int16_t raw);
	// A trigger counts as pressed from half its travel on.
	static bool TriggerPressed(int16_t raw);

private:
	void setPressed(GamepadElement element, bool pressed);
	void stickMoved(bool right);

	_SDL_GameController* device;
	int32_t instance;
	std::optional<std::string> name;
	std::array<bool, size_t(GamepadElement::Other)> pressed{};
	std::array<ElementHandler, size_t(GamepadElement::Other)> handlers;
	StickHandler leftStick;
	StickHandler rightStick;
	std::function<void()> onDisconnect;
	// Raw SDL axis values: left x, left y, right x, right y.
	std::array<int16_t, 4> sticks{};
	std::optional<RotationRate> rotation;
};

class GameControllers
{
public:
	static constexpr std::string_view didConnectNotification = "GCControllerDidConnectNotification";
	static constexpr std::string_view didDisconnectNotification = "GCControllerDidDisconnectNotification";

	explicit GameControllers(NotificationCenter& center = NotificationCenter::defaultCenter());
	~GameControllers();
	GameControllers(const GameControllers&) = delete;
	GameControllers& operator=(const GameControllers&) = delete;

	// The one set of the process.
	static GameControllers& shared();

	// Starts SDL's game-controller layer, which then reports every pad
	// present as added; false when SDL refuses.
	bool start();

	// True when the event was one of a game controller. A device added that
	// is open already is announced again; a removal of a device never
	// opened is ignored.
	bool handle(const SDL_Event& event);

	// The open pad of an instance id, or null (also for a notification's
	// object that is no pad of this set).
	std::shared_ptr<GameController> find(int32_t instanceId) const;
	std::shared_ptr<GameController> find(const void* object) const;
	// Whether the engine's own joystick code must leave the device alone.
	bool isOpen(int32_t instanceId) const { return pads.count(instanceId) != 0; }
	// The first open pad with a gyroscope, or null.
	std::shared_ptr<GameController> firstWithGyroscope() const;
	size_t count() const { return pads.size(); }

private:
	void added(int deviceIndex);
	void removed(int32_t instanceId);

	NotificationCenter& center;
	std::map<int32_t, std::shared_ptr<GameController>> pads;
	bool started = false;
};
