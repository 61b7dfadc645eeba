#pragma once
// Gyroscope aiming: the rotation rate of the device (here a game pad's gyro
// sensor) becomes the gyroscope look deltas that the engine applies on
// every input pass, unscaled by the aim sensitivity. The game is played in
// landscape, so only the two landscape orientations are told apart; their
// signs are opposite. Switched by the control option gyroEnabled, scaled by
// gyroSensitivity. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "controls/control_options.h"
#include "controls/game_controllers.h"
#include "notifications/notification_center.h"
#include "runloop/run_loop.h"

// What a gyro source delivers: a sample, a delivery without one (an error),
// or the end of the source (its sensor went away; updates have stopped).
struct GyroDelivery
{
	enum class Kind
	{
		sample,
		error,
		lost,
	};
	Kind kind = Kind::sample;
	RotationRate rate;
};

class GyroSource
{
public:
	using Handler = std::function<void(const GyroDelivery&)>;

	virtual ~GyroSource() = default;
	virtual bool isGyroAvailable() const = 0;
	virtual bool isGyroActive() const = 0;
	virtual void setGyroUpdateInterval(TimeInterval seconds) = 0;
	// Deliveries on the main run loop until stopped or lost.
	virtual void startGyroUpdates(Handler handler) = 0;
	virtual void stopGyroUpdates() = 0;
};

// The first connected pad with a gyro sensor, read on a run-loop timer.
class ControllerGyroSource final : public GyroSource
{
public:
	explicit ControllerGyroSource(
		GameControllers& controllers = GameControllers::shared(), RunLoop& loop = RunLoop::main());
	~ControllerGyroSource() override;
	ControllerGyroSource(const ControllerGyroSource&) = delete;
	ControllerGyroSource& operator=(const ControllerGyroSource&) = delete;

	bool isGyroAvailable() const override { return controllers.firstWithGyroscope() != nullptr; }
	bool isGyroActive() const override { return timer != nullptr; }
	void setGyroUpdateInterval(TimeInterval seconds) override { interval = seconds; }
	void startGyroUpdates(Handler handler) override;
	void stopGyroUpdates() override;

private:
	void tick();

	GameControllers& controllers;
	RunLoop& loop;
	TimeInterval interval = 0.06;
	std::shared_ptr<Timer> timer;
	std::shared_ptr<GameController> pad;
	Handler deliver;
};

class GyroscopeHandler : public std::enable_shared_from_this<GyroscopeHandler>
{
public:
	static constexpr std::string_view orientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
	static constexpr TimeInterval updateInterval = 0.06;

	using OrientationQuery = std::function<int()>;

	// The orientation comes from the launcher's screen layout unless given.
	static std::shared_ptr<GyroscopeHandler> make(GyroSource& source,
		ControlOptionsViewModel& options = ControlOptionsViewModel::shared(),
		NotificationCenter& center = NotificationCenter::defaultCenter(), OrientationQuery currentOrientation = {});

	// Rates whose magnitude is not above this (radians per second) give 0.
	double deadZone = 0.05;
	// 3 landscape left, 4 landscape right, 0 not yet known.
	int orientation = 0;

	// Starts the updates if the gyroscope is there, idle and enabled.
	void startIfEnabled();
	void handleGyroUpdate(const GyroDelivery& delivery);
	void applyRotationRate(const RotationRate& rate);

	bool isSubscribed() const { return cancellable.isActive(); }

	GyroscopeHandler(GyroSource& source, ControlOptionsViewModel& options, NotificationCenter& center,
		OrientationQuery currentOrientation);

private:
	// Updates have stopped: deltas left standing would turn the view for
	// ever.
	static void clearDeltas();

	GyroSource& motionManager;
	ControlOptionsViewModel& options;
	NotificationCenter& center;
	OrientationQuery currentOrientation;
	Cancellable cancellable;
};
