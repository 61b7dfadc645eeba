#include "controls/gyroscope_handler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "controls/input_holders.h"
#include "controls/screen_orientation.h"

namespace
{

constexpr int LandscapeLeft = int(DeviceOrientation::landscapeLeft);

// Truncated toward zero, within the 32 bits the engine reads.
int64_t WholeDelta(double value)
{
	constexpr double Lowest = double(std::numeric_limits<int32_t>::min());
	constexpr double Highest = double(std::numeric_limits<int32_t>::max());
	return int64_t(std::clamp(std::trunc(value), Lowest, Highest));
}

}

ControllerGyroSource::ControllerGyroSource(GameControllers& controllers, RunLoop& loop)
	: controllers(controllers), loop(loop)
{
}

ControllerGyroSource::~ControllerGyroSource()
{
	stopGyroUpdates();
}

void ControllerGyroSource::startGyroUpdates(Handler handler)
{
	stopGyroUpdates();
	pad = controllers.firstWithGyroscope();
	if (pad == nullptr || !pad->setGyroscopeEnabled(true))
	{
		pad = nullptr;
		return;
	}
	deliver = std::move(handler);
	timer = loop.scheduleTimer(interval, true, [this](Timer&) { tick(); });
}

void ControllerGyroSource::stopGyroUpdates()
{
	if (timer != nullptr)
		timer->invalidate();
	timer = nullptr;
	if (pad != nullptr)
		pad->setGyroscopeEnabled(false);
	pad = nullptr;
	deliver = nullptr;
}

void ControllerGyroSource::tick()
{
	// A copy: the handler may stop the updates.
	Handler handler = deliver;
	if (pad == nullptr || !pad->isConnected())
	{
		stopGyroUpdates();
		if (handler)
			handler({GyroDelivery::Kind::lost, {}});
		return;
	}
	const std::optional<RotationRate> rate = pad->latestRotationRate();
	// No reading yet since the sensor was switched on.
	if (!rate)
		return;
	if (handler)
		handler({GyroDelivery::Kind::sample, *rate});
}

std::shared_ptr<GyroscopeHandler> GyroscopeHandler::make(GyroSource& source, ControlOptionsViewModel& options,
	NotificationCenter& center, OrientationQuery currentOrientation)
{
	if (!currentOrientation)
		currentOrientation = []() { return int(currentLandscapeOrientation()); };
	return std::make_shared<GyroscopeHandler>(source, options, center, std::move(currentOrientation));
}

GyroscopeHandler::GyroscopeHandler(
	GyroSource& source, ControlOptionsViewModel& options, NotificationCenter& center, OrientationQuery currentOrientation)
	: motionManager(source), options(options), center(center), currentOrientation(std::move(currentOrientation))
{
}

void GyroscopeHandler::startIfEnabled()
{
	if (!motionManager.isGyroAvailable() || motionManager.isGyroActive())
		return;
	if (!options.gyroEnabled.get())
		return;
	orientation = currentOrientation();
	std::weak_ptr<GyroscopeHandler> weak = weak_from_this();
	cancellable = center.addObserver(orientationDidChangeNotification, nullptr, [weak](const Notification&) {
		if (auto handler = weak.lock())
			handler->orientation = handler->currentOrientation();
	});
	motionManager.setGyroUpdateInterval(updateInterval);
	motionManager.startGyroUpdates([weak](const GyroDelivery& delivery) {
		if (auto handler = weak.lock())
			handler->handleGyroUpdate(delivery);
	});
}

void GyroscopeHandler::handleGyroUpdate(const GyroDelivery& delivery)
{
	if (delivery.kind == GyroDelivery::Kind::lost)
	{
		clearDeltas();
		return;
	}
	if (!options.gyroEnabled.get())
	{
		motionManager.stopGyroUpdates();
		clearDeltas();
		return;
	}
	if (delivery.kind == GyroDelivery::Kind::sample)
		applyRotationRate(delivery.rate);
}

void GyroscopeHandler::applyRotationRate(const RotationRate& rate)
{
	// A broken sensor reading must not become an undefined conversion, nor
	// a sudden turn.
	if (!std::isfinite(rate.x) || !std::isfinite(rate.y))
		return;
	const double sensitivity = double(options.gyroSensitivity.get());
	const double sign = orientation == LandscapeLeft ? 1.0 : -1.0;
	const double dx = std::fabs(rate.x) > deadZone ? -(rate.x * sensitivity) * sign : 0.0;
	const double dy = std::fabs(rate.y) > deadZone ? (rate.y * sensitivity) * sign : 0.0;
	if (std::isnan(dx) || std::isnan(dy))
		return;
	MouseInputHolder& holder = MouseInputHolder::shared();
	holder.gyroDeltaX = WholeDelta(dx);
	holder.gyroDeltaY = WholeDelta(dy);
}

void GyroscopeHandler::clearDeltas()
{
	MouseInputHolder& holder = MouseInputHolder::shared();
	holder.gyroDeltaX = 0;
	holder.gyroDeltaY = 0;
}
