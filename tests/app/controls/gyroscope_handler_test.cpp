// Gyroscope aiming on a fake gyro source: the dead zone and truncation,
// the signs by orientation, starting only when available, idle and enabled,
// stopping (and clearing) when the option goes off or the sensor goes,
// broken samples; and the pad-backed source without a gyro sensor.

#include <gtest/gtest.h>

#include <SDL.h>

#include <limits>

#include "controls/gyroscope_handler.h"
#include "controls/input_holders.h"
#include "defaults/user_defaults.h"
#include "support/tempdir.h"

namespace
{

class FakeGyroSource final : public GyroSource
{
public:
	bool isGyroAvailable() const override { return available; }
	bool isGyroActive() const override { return handler != nullptr; }
	void setGyroUpdateInterval(TimeInterval seconds) override { interval = seconds; }
	void startGyroUpdates(Handler deliver) override
	{
		starts++;
		handler = std::move(deliver);
	}
	void stopGyroUpdates() override { handler = nullptr; }

	void Deliver(double x, double y, double z = 0)
	{
		Send(GyroDelivery{GyroDelivery::Kind::sample, {x, y, z}});
	}
	void Deliver(GyroDelivery::Kind kind)
	{
		Send(GyroDelivery{kind, {}});
	}
	// A copy: the handler may stop the updates.
	void Send(const GyroDelivery& delivery)
	{
		Handler copy = handler;
		if (copy)
			copy(delivery);
	}

	bool available = true;
	TimeInterval interval = 0;
	int starts = 0;
	Handler handler;
};

class GyroTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		options.gyroSensitivity.set(5.0f);
		Clear();
	}
	void TearDown() override { Clear(); }

	static void Clear()
	{
		MouseInputHolder::shared().gyroDeltaX = 0;
		MouseInputHolder::shared().gyroDeltaY = 0;
	}

	std::shared_ptr<GyroscopeHandler> Make()
	{
		return GyroscopeHandler::make(source, options, center, [this]() {
			orientationQueries++;
			return deviceOrientation;
		});
	}

	static int64_t DeltaX() { return MouseInputHolder::shared().gyroDeltaX; }
	static int64_t DeltaY() { return MouseInputHolder::shared().gyroDeltaY; }

	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "defaults").string()};
	ControlOptionsViewModel options{store};
	NotificationCenter center;
	FakeGyroSource source;
	int deviceOrientation = 3;
	int orientationQueries = 0;
};

TEST_F(GyroTest, RatesBecomeTruncatedDeltasWithTheOrientationsSign)
{
	auto handler = Make();
	handler->startIfEnabled();
	ASSERT_TRUE(source.isGyroActive());
	EXPECT_EQ(source.interval, 0.06);
	EXPECT_EQ(handler->orientation, 3);

	struct Case
	{
		double x, y;
		int orientation;
		int64_t deltaX, deltaY;
	};
	const Case cases[] = {
		{0.05, -0.05, 3, 0, 0},  // exactly the dead zone
		{0.15, -0.15, 3, 0, 0},  // 0.75 truncated
		{0.3, 0.3, 3, -1, 1},    // 1.5 truncated
		{0.3, 0.3, 4, 1, -1},    // the other landscape
		{-2.0, 1.0, 3, 10, 5},   // -(x s) and y s
		{-2.0, 1.0, 0, -10, -5}, // not yet known counts as the other
		{0.0, 0.04, 3, 0, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " in " << c.orientation);
		handler->orientation = c.orientation;
		MouseInputHolder::shared().gyroDeltaX = MouseInputHolder::shared().gyroDeltaY = 99;
		source.Deliver(c.x, c.y, 7.0);
		EXPECT_EQ(DeltaX(), c.deltaX);
		EXPECT_EQ(DeltaY(), c.deltaY);
	}
}

TEST_F(GyroTest, OrientationFollowsTheNotificationWhileSubscribed)
{
	auto handler = Make();
	handler->startIfEnabled();
	ASSERT_TRUE(handler->isSubscribed());
	deviceOrientation = 4;
	center.post(GyroscopeHandler::orientationDidChangeNotification);
	EXPECT_EQ(handler->orientation, 4);
	source.Deliver(0.3, 0.0);
	EXPECT_EQ(DeltaX(), 1);

	// The subscription holds the handler weakly.
	handler.reset();
	deviceOrientation = 3;
	const int queries = orientationQueries;
	center.post(GyroscopeHandler::orientationDidChangeNotification);
	source.Deliver(0.3, 0.0);
	EXPECT_EQ(orientationQueries, queries);
	EXPECT_EQ(DeltaX(), 1);
}

TEST_F(GyroTest, StartsOnlyWhenAvailableIdleAndEnabled)
{
	{
		SCOPED_TRACE("disabled");
		options.gyroEnabled.set(false);
		auto handler = Make();
		handler->startIfEnabled();
		EXPECT_EQ(source.starts, 0);
		EXPECT_FALSE(handler->isSubscribed());
		EXPECT_EQ(handler->orientation, 0);
		options.gyroEnabled.set(true);
	}
	{
		SCOPED_TRACE("no gyroscope");
		source.available = false;
		auto handler = Make();
		handler->startIfEnabled();
		EXPECT_EQ(source.starts, 0);
		EXPECT_EQ(DeltaX(), 0);
		EXPECT_EQ(DeltaY(), 0);
		source.available = true;
	}
	{
		SCOPED_TRACE("already running");
		auto handler = Make();
		handler->startIfEnabled();
		const int queries = orientationQueries;
		handler->startIfEnabled();
		EXPECT_EQ(source.starts, 1);
		EXPECT_EQ(orientationQueries, queries) << "neither restarted nor resubscribed";
	}
}

TEST_F(GyroTest, StoppingClearsTheDeltasAndALaterStartResumes)
{
	auto handler = Make();
	handler->startIfEnabled();
	source.Deliver(1.0, 1.0);
	EXPECT_EQ(DeltaX(), -5);

	options.gyroEnabled.set(false);
	source.Deliver(1.0, 1.0);
	EXPECT_FALSE(source.isGyroActive());
	EXPECT_EQ(DeltaX(), 0);
	EXPECT_EQ(DeltaY(), 0);

	// The options screen closes with the option back on.
	options.gyroEnabled.set(true);
	handler->startIfEnabled();
	EXPECT_EQ(source.starts, 2);
	source.Deliver(1.0, 1.0);
	EXPECT_EQ(DeltaY(), 5);

	// An error delivery is ignored; the sensor going away clears.
	source.Deliver(GyroDelivery::Kind::error);
	EXPECT_EQ(DeltaY(), 5);
	source.Deliver(GyroDelivery::Kind::lost);
	EXPECT_EQ(DeltaX(), 0);
	EXPECT_EQ(DeltaY(), 0);
}

TEST_F(GyroTest, BrokenSamplesLeaveTheDeltasAlone)
{
	auto handler = Make();
	handler->startIfEnabled();
	source.Deliver(0.6, -0.6);
	ASSERT_EQ(DeltaX(), -3);
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double infinity = std::numeric_limits<double>::infinity();
	for (auto [x, y] : {std::pair{nan, 0.0}, {0.0, nan}, {infinity, 0.0}, {0.0, -infinity}})
	{
		source.Deliver(x, y);
		EXPECT_EQ(DeltaX(), -3);
		EXPECT_EQ(DeltaY(), -3);
	}
	// Huge rates and sensitivities stay within what the engine reads.
	source.Deliver(-1e300, 1e300);
	EXPECT_EQ(DeltaX(), std::numeric_limits<int32_t>::max());
	EXPECT_EQ(DeltaY(), std::numeric_limits<int32_t>::max());
	options.gyroSensitivity.set(std::numeric_limits<float>::quiet_NaN());
	source.Deliver(1.0, 1.0);
	EXPECT_EQ(DeltaX(), std::numeric_limits<int32_t>::max());
}

TEST(ControllerGyroSourceTest, APadWithoutAGyroIsNoSource)
{
	NotificationCenter center;
	GameControllers controllers(center);
	if (!controllers.start())
		GTEST_SKIP() << "SDL's game-controller layer did not start: " << SDL_GetError();
	SDL_VirtualJoystickDesc desc{};
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = 4;
	desc.name = "No Gyro";
	const int index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0) << SDL_GetError();
	SDL_PumpEvents();
	SDL_Event event;
	while (SDL_PollEvent(&event))
		controllers.handle(event);
	ASSERT_EQ(controllers.count(), 1u);
	const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);

	// A pad's gyro reports pitch, yaw and roll: the yaw is the turning rate.
	SDL_Event sample{};
	sample.type = SDL_CONTROLLERSENSORUPDATE;
	sample.csensor.which = instance;
	sample.csensor.sensor = SDL_SENSOR_GYRO;
	sample.csensor.data[0] = 0.25f;
	sample.csensor.data[1] = -0.5f;
	sample.csensor.data[2] = 2.0f;
	controllers.handle(sample);
	const std::optional<RotationRate> rate = controllers.find(instance)->latestRotationRate();
	ASSERT_TRUE(rate.has_value());
	EXPECT_EQ(rate->x, -0.5);
	EXPECT_EQ(rate->y, 0.25);
	EXPECT_EQ(rate->z, 2.0);

	FakeClock clock;
	RunLoop loop(clock);
	ControllerGyroSource gyro(controllers, loop);
	EXPECT_FALSE(gyro.isGyroAvailable());
	int deliveries = 0;
	gyro.startGyroUpdates([&](const GyroDelivery&) { deliveries++; });
	EXPECT_FALSE(gyro.isGyroActive());
	EXPECT_EQ(loop.timerCount(), 0u);
	SDL_JoystickDetachVirtual(index);
	SDL_PumpEvents();
	while (SDL_PollEvent(&event))
		controllers.handle(event);
	EXPECT_EQ(deliveries, 0);
}

}
