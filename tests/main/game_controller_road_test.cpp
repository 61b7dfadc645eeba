// A game pad's road into the engine: SDL's events through the controller
// handler and the adapter the application installs at start-up into the
// event ring, the engine's joystick code leaving the pad alone, and the
// engine's per-frame controller call.

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "controls/game_controller_handler.h"
#include "controls/input_holders.h"
#include "platform/app_bridge.h"
#include "platform/application.h"
#include "platform/posted_events.h"

namespace
{

struct PadKey
{
	bool down;
	int code;
	bool operator==(const PadKey&) const = default;
};

TEST(GameControllerRoad, PadButtonsReachTheEventRingAndTheJoystickCodeSkipsThePad)
{
	ASSERT_NE(SharedGameControllerInput(), nullptr) << "the application installs the engine's adapter";
	posted::Scope sdl(SDL_INIT_JOYSTICK);
	NotificationCenter& center = NotificationCenter::defaultCenter();
	GameControllers controllers(center);
	if (!sdl.started || !controllers.start())
		GTEST_SKIP() << "SDL's game-controller layer does not start here: " << SDL_GetError();
	int didInput = 0;
	Cancellable observer = center.addObserver(
		VLMNotificationName::gameControllerDidInput, nullptr, [&](const Notification&) { didInput++; });
	GameControllerHandler handler(controllers, center);

	SDL_VirtualJoystickDesc desc{};
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = 4;
	desc.name = "Road Pad";
	const int index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0) << SDL_GetError();
	const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
	auto pump = [&] {
		SDL_JoystickUpdate();
		SDL_PumpEvents();
		SDL_Event event;
		while (SDL_PollEvent(&event))
			controllers.handle(event);
	};
	testing::internal::CaptureStdout();
	pump();
	testing::internal::GetCapturedStdout();
	ASSERT_TRUE(handler.drives(instance));

	SDL_Joystick* device = SDL_JoystickFromInstanceID(instance);
	ASSERT_NE(device, nullptr);
	SDL_JoystickSetVirtualButton(device, 0, SDL_PRESSED);
	pump();
	SDL_JoystickSetVirtualButton(device, 0, SDL_RELEASED);
	pump();
	std::vector<PadKey> keys;
	for (const event_t& event : posted::Events())
		keys.push_back({event.type == EV_KeyDown, event.data1});
	EXPECT_EQ(keys, (std::vector<PadKey>{{true, 448}, {false, 448}}));
	EXPECT_EQ(didInput, 2) << "the adapter tells the application after each button";

	// The engine's per-frame call changes nothing.
	posted::Events().clear();
	IOS_HandleInput();
	EXPECT_TRUE(posted::Events().empty());

	SDL_JoystickDetachVirtual(index);
	pump();
	EXPECT_FALSE(handler.drives(instance));
}

// The application answers the engine's joystick question from the one
// handler of the process.
TEST(GameControllerRoad, TheApplicationAnswersFromTheSharedHandler)
{
	EXPECT_FALSE(I_Application().DrivesJoystick(0));
	EXPECT_EQ(GameControllerHandler::shared().controller(), nullptr);
}

}
