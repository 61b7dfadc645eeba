// The input pump: key tables, GUI key and character events, mouse buttons,
// the wheel, joystick buttons and pointer capture, fed through SDL's own
// queue on its offscreen driver.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_frame_buffer.h"
#include "console/cvars.h"
#include "support/fake_application.h"
#include "draw2d/video.h"
#include "platform/app_bridge.h"
#include "platform/input.h"
#include "runloop/run_loop.h"
#include "posted_events.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{

bool GuiWanted = false;
bool WantGui()
{
	return GuiWanted;
}
bool InGame()
{
	return true;
}

class InputTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!sdl.started)
			GTEST_SKIP() << "SDL's offscreen video does not start here: " << SDL_GetError();
		SystemHooks.System_WantGuiCapture = WantGui;
		SystemHooks.System_CaptureModeInGame = InGame;
		SDL_SetModState(KMOD_NONE);
		SetGui(false);
	}
	void TearDown() override
	{
		use_mouse = true;
		SetGui(false);
		SDL_SetModState(KMOD_NONE);
	}

	void SetGui(bool on)
	{
		GuiWanted = on;
		I_StartTic();
		posted::Events().clear();
	}

	static void PushKey(Uint32 type, SDL_Keycode keycode, SDL_Scancode scancode, bool repeat = false)
	{
		SDL_Event event{};
		event.type = type;
		event.key.type = type;
		event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
		event.key.repeat = repeat;
		event.key.keysym.sym = keycode;
		event.key.keysym.scancode = scancode;
		SDL_PushEvent(&event);
	}

	// Runs the pump and returns what it posted.
	std::vector<event_t> Pump()
	{
		posted::Events().clear();
		I_GetEvent();
		return posted::Events();
	}

	posted::Scope sdl{SDL_INIT_VIDEO};
};

TEST(KeyTables, KeycodeFirstThenScancode)
{
	struct Case
	{
		SDL_Keycode keycode;
		SDL_Scancode scancode;
		int expected;
	};
	const Case cases[] = {
		{SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 42},
		{SDLK_RCTRL, SDL_SCANCODE_RCTRL, 29},
		{SDLK_RALT, SDL_SCANCODE_RALT, 56},
		{SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 183},
		{SDLK_a, SDL_SCANCODE_A, 30},
		{SDLK_AT, SDL_SCANCODE_UNKNOWN, 145},
		{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 156},
		{SDLK_F24, SDL_SCANCODE_F24, 111},
		{SDLK_MEDIASELECT, SDL_SCANCODE_MEDIASELECT, 237},
		// A key typing 'é' on a French layout sits where '2' is.
		{0xe9, SDL_SCANCODE_2, 3},
		{0x10ffff, SDL_SCANCODE_UNKNOWN, 0},
		{0, SDL_SCANCODE_UNKNOWN, 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(I_TranslateSDLKey(c.keycode, c.scancode), c.expected) << std::hex << c.keycode;
}

TEST_F(InputTest, GameKeysUseTheTablesAndSkipRepeats)
{
	PushKey(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
	PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
	PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, true);
	PushKey(SDL_KEYUP, 0xe9, SDL_SCANCODE_2);
	PushKey(SDL_KEYDOWN, 0x10ffff, SDL_SCANCODE_UNKNOWN);
	PushKey(SDL_KEYDOWN, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN);
	const std::vector<event_t> events = Pump();
	ASSERT_EQ(events.size(), 4u);
	EXPECT_EQ(events[0].type, EV_KeyDown);
	EXPECT_EQ(events[0].data1, 42);
	EXPECT_EQ(events[0].data2, 0);
	EXPECT_EQ(events[1].data1, 30);
	EXPECT_EQ(events[1].data2, 'a');
	EXPECT_EQ(events[2].type, EV_KeyUp);
	EXPECT_EQ(events[2].data1, 3);
	EXPECT_EQ(events[2].data2, 0xe9);
	EXPECT_EQ(events[3].data1, 183);
}

TEST_F(InputTest, GuiKeysAndCharacters)
{
	SetGui(true);
	ASSERT_TRUE(I_GUICaptured());
	// Without text input (a device whose on-screen keyboard is hidden) the
	// key itself brings the character.
	SDL_StopTextInput();
	SDL_SetModState(KMOD_LSHIFT);
	PushKey(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2);
	PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
	std::vector<event_t> events = Pump();
	ASSERT_EQ(events.size(), 4u);
	EXPECT_EQ(events[0].type, EV_GUI_Event);
	EXPECT_EQ(events[0].subtype, EV_GUI_KeyDown);
	EXPECT_EQ(events[0].data1, '2');
	EXPECT_EQ(events[0].data3, GKM_SHIFT);
	EXPECT_EQ(events[1].subtype, EV_GUI_Char);
	EXPECT_EQ(events[1].data1, '@');
	EXPECT_EQ(events[2].data1, 'A');
	EXPECT_EQ(events[3].subtype, EV_GUI_Char);
	EXPECT_EQ(events[3].data1, 'A');

	SDL_SetModState(KMOD_LCTRL);
	PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
	events = Pump();
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0].subtype, EV_GUI_KeyDown);
	EXPECT_EQ(events[0].data3, GKM_CTRL);

	SDL_SetModState(KMOD_NONE);
	PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
	PushKey(SDL_KEYDOWN, SDLK_F3, SDL_SCANCODE_F3, true);
	PushKey(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
	events = Pump();
	ASSERT_EQ(events.size(), 3u);
	EXPECT_EQ(events[0].subtype, EV_GUI_KeyUp);
	EXPECT_EQ(events[0].data1, 'A');
	EXPECT_EQ(events[1].subtype, EV_GUI_KeyRepeat);
	EXPECT_EQ(events[1].data1, GK_F1 + 2);
	EXPECT_EQ(events[2].data1, GK_RETURN);
	SDL_StartTextInput();
}

TEST_F(InputTest, WithTextInputOnTheTextEventAloneBringsTheCharacter)
{
	SetGui(true);
	SDL_StartTextInput();
	ASSERT_TRUE(SDL_IsTextInputActive());
	PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
	SDL_Event text{};
	text.type = SDL_TEXTINPUT;
	strncpy(text.text.text, "a", sizeof(text.text.text) - 1);
	SDL_PushEvent(&text);
	const std::vector<event_t> events = Pump();
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].subtype, EV_GUI_KeyDown);
	EXPECT_EQ(events[0].data1, 'A');
	EXPECT_EQ(events[1].subtype, EV_GUI_Char);
	EXPECT_EQ(events[1].data1, 'a');
}

TEST_F(InputTest, TextInputOnlyWithCaptureAndWithinSixteenBits)
{
	auto pushText = [](const char* text) {
		SDL_Event event{};
		event.type = SDL_TEXTINPUT;
		strncpy(event.text.text, text, sizeof(event.text.text) - 1);
		SDL_PushEvent(&event);
	};
	pushText("x");
	EXPECT_TRUE(Pump().empty());
	SetGui(true);
	pushText("\xc3\xa9");
	pushText("\xf0\x9f\x98\x80");
	const std::vector<event_t> events = Pump();
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0].subtype, EV_GUI_Char);
	EXPECT_EQ(events[0].data1, 0xe9);
}

TEST_F(InputTest, MouseButtonsWheelAndJoystickButtons)
{
	auto pushButton = [](Uint32 type, int button) {
		SDL_Event event{};
		event.type = type;
		event.button.type = type;
		event.button.button = Uint8(button);
		SDL_PushEvent(&event);
	};
	auto pushWheel = [](int x, int y) {
		SDL_Event event{};
		event.type = SDL_MOUSEWHEEL;
		event.wheel.x = x;
		event.wheel.y = y;
		SDL_PushEvent(&event);
	};
	auto pushJoyButton = [](Uint32 type, int button) {
		SDL_Event event{};
		event.type = type;
		event.jbutton.type = type;
		event.jbutton.button = Uint8(button);
		SDL_PushEvent(&event);
	};
	pushButton(SDL_MOUSEBUTTONDOWN, 3);
	pushButton(SDL_MOUSEBUTTONUP, 8);
	testing::internal::CaptureStdout();
	pushButton(SDL_MOUSEBUTTONDOWN, 9);
	pushWheel(0, 0);
	pushWheel(0, -2);
	pushJoyButton(SDL_JOYBUTTONDOWN, 127);
	// Button 128 would post the key of the first hat direction.
	pushJoyButton(SDL_JOYBUTTONDOWN, 128);
	std::vector<event_t> events = Pump();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "SDL mouse button down 9\n");
	const int expected[][2] = {{EV_KeyDown, 257}, {EV_KeyUp, 263}, {EV_KeyDown, 411}, {EV_KeyUp, 411},
		{EV_KeyDown, 409}, {EV_KeyUp, 409}, {EV_KeyDown, 391}};
	ASSERT_EQ(events.size(), std::size(expected));
	for (size_t i = 0; i < events.size(); i++)
	{
		EXPECT_EQ(events[i].type, expected[i][0]) << i;
		EXPECT_EQ(events[i].data1, expected[i][1]) << i;
	}

	SetGui(true);
	pushWheel(0, 0);
	pushWheel(3, 0);
	pushButton(SDL_MOUSEBUTTONDOWN, 2);
	pushButton(SDL_MOUSEBUTTONUP, 6);
	events = Pump();
	ASSERT_EQ(events.size(), 3u);
	EXPECT_EQ(events[0].subtype, EV_GUI_WheelLeft);
	EXPECT_EQ(events[1].subtype, EV_GUI_WheelRight);
	EXPECT_EQ(events[2].subtype, EV_GUI_MButtonDown);
}

TEST_F(InputTest, QuitEventEndsTheEngine)
{
	SDL_Event event{};
	event.type = SDL_QUIT;
	SDL_PushEvent(&event);
	EXPECT_THROW(I_GetEvent(), CExitEvent);
}

TEST_F(InputTest, InputPassTurnsTheApplicationsRunLoop)
{
	int ran = 0;
	RunLoop::main().post([&] { ran++; });
	Pump();
	EXPECT_EQ(ran, 1);
	Pump();
	EXPECT_EQ(ran, 1);
}

TEST(SpinRunLoop, RunsTheApplicationsQueuedWorkAlsoWithoutVideo)
{
	std::vector<int> ran;
	RunLoop::main().post([&] { ran.push_back(1); });
	RunLoop::main().post([&] { ran.push_back(2); });
	IOS_SpinRunLoop();
	EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(InputTest, NoPointerCaptureWithoutUseMouse)
{
	SDL_Window* window = SDL_CreateWindow("input", 0, 0, 320, 200, SDL_WINDOW_INPUT_FOCUS);
	ASSERT_NE(window, nullptr) << SDL_GetError();
	SDL_RaiseWindow(window);
	SDL_PumpEvents();
	testsupport::FakeApplication application;
	application.aimX = 5;
	application.gyroY = 7;
	use_mouse = false;
	posted::Events().clear();
	I_StartTic();
	// Not even the touch and gyroscope deltas arrive.
	EXPECT_TRUE(I_NativeMouse());
	EXPECT_TRUE(posted::Events().empty());
	// Capture itself needs a window with focus: see the X server tests.
	SDL_DestroyWindow(window);
}

TEST_F(InputTest, ColourCursorAtMostThirtyTwoPixels)
{
	FGameTexture small(std::make_unique<FTexture>(16, 16), "SMALL", ETextureType::MiscPatch);
	FGameTexture wide(std::make_unique<FTexture>(33, 16), "WIDE", ETextureType::MiscPatch);
	FGameTexture empty("EMPTY", ETextureType::MiscPatch);
	FGameTexture none("-", ETextureType::Null);
	ASSERT_TRUE(I_SetCursor(&small));
	// The offscreen driver makes no cursors, so installed may be null there.
	SDL_Cursor* installed = SDL_GetCursor();
	EXPECT_FALSE(I_SetCursor(&wide));
	EXPECT_EQ(SDL_GetCursor(), installed);
	EXPECT_FALSE(I_SetCursor(&empty));
	EXPECT_EQ(SDL_GetCursor(), installed);
	EXPECT_TRUE(I_SetCursor(&none));
	EXPECT_TRUE(I_SetCursor(nullptr));
}

TEST_F(InputTest, GuiPointerMotionInFrameBufferCoordinates)
{
	// A window twice the frame buffer's size.
	testsupport::FakeFrameBuffer frameBuffer(640, 400);
	frameBuffer.ForceSize(320, 200);
	frameBuffer.SetViewportRects(nullptr);
	DFrameBuffer* savedScreen = activeFrameBuffer;
	activeFrameBuffer = &frameBuffer;
	SDL_Event motion{};
	motion.type = SDL_MOUSEMOTION;
	motion.motion.x = 100;
	motion.motion.y = 50;
	SDL_PushEvent(&motion);
	EXPECT_TRUE(Pump().empty());

	SetGui(true);
	SDL_SetModState(KMOD_RALT);
	SDL_PushEvent(&motion);
	const std::vector<event_t> events = Pump();
	activeFrameBuffer = savedScreen;
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0].subtype, EV_GUI_MouseMove);
	EXPECT_EQ(events[0].data1, 50);
	EXPECT_EQ(events[0].data2, 25);
	EXPECT_EQ(events[0].data3, GKM_ALT);
}

}
