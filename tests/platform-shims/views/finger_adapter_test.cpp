// SDL's fingers as touches on a window of 844 x 390 points: places in
// window points (clamped), one touch per finger from down to up, and every
// touch cancelled when the window loses the focus or a device goes away.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "views/finger_adapter.h"

namespace
{

// Records what reaches it, as "began 422,195".
class RecordingView final : public View
{
public:
	using View::View;
	void touchesBegan(const TouchSet& touches, const Event*) override { Record("began", touches); }
	void touchesMoved(const TouchSet& touches, const Event*) override { Record("moved", touches); }
	void touchesEnded(const TouchSet& touches, const Event*) override { Record("ended", touches); }
	void touchesCancelled(const TouchSet& touches, const Event*) override { Record("cancelled", touches); }

	std::vector<std::string> seen;

private:
	void Record(const char* what, const TouchSet& touches)
	{
		const Point at = touches.front()->locationIn(nullptr);
		seen.push_back(std::string(what) + " " + std::to_string(int(std::round(at.x))) + "," +
			std::to_string(int(std::round(at.y))) +
			(touches.front()->type() == TouchType::direct ? "" : " not a finger"));
	}
};

SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y)
{
	SDL_Event event{};
	event.type = type;
	event.tfinger.touchId = device;
	event.tfinger.fingerId = finger;
	event.tfinger.x = x;
	event.tfinger.y = y;
	return event;
}

struct FingerAdapterTest : testing::Test
{
	FakeClock clock;
	std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 844, 390), clock);
	std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>(Rect(0, 0, 844, 390));
	std::vector<int64_t> devices{7};
	FingerAdapter fingers{window, [this] { return devices; }};

	void SetUp() override { window->addSubview(view); }
};

TEST_F(FingerAdapterTest, FingersBecomeDirectTouchesInWindowPoints)
{
	EXPECT_TRUE(fingers.handle(Finger(SDL_FINGERDOWN, 7, 1, 0.5f, 0.5f)));
	EXPECT_TRUE(fingers.handle(Finger(SDL_FINGERDOWN, 7, 2, 0.25f, 0.1f)));
	EXPECT_TRUE(fingers.handle(Finger(SDL_FINGERMOTION, 7, 1, 0.75f, 0.5f)));
	EXPECT_TRUE(fingers.handle(Finger(SDL_FINGERUP, 7, 2, 0.25f, 0.2f)));
	EXPECT_EQ(fingers.activeFingerCount(), 1u);
	// Past the edges (SDL reports a little beyond them), and no number.
	fingers.handle(Finger(SDL_FINGERMOTION, 7, 1, 1.2f, -0.1f));
	fingers.handle(Finger(SDL_FINGERMOTION, 7, 1, std::nanf(""), 0.5f));
	// An up of a finger that is not down, a motion of one that never was.
	fingers.handle(Finger(SDL_FINGERUP, 7, 9, 0.5f, 0.5f));
	fingers.handle(Finger(SDL_FINGERMOTION, 8, 1, 0.5f, 0.5f));
	fingers.handle(Finger(SDL_FINGERUP, 7, 1, 0.5f, 0.5f));
	EXPECT_EQ(view->seen, (std::vector<std::string>{"began 422,195", "began 211,39", "moved 633,195", "ended 211,78",
							  "moved 844,0", "moved 0,195", "ended 422,195"}));
	EXPECT_EQ(window->activeTouchCount(), 0u);

	// Other events are not the tree's.
	SDL_Event key{};
	key.type = SDL_KEYDOWN;
	EXPECT_FALSE(fingers.handle(key));
	SDL_Event shown{};
	shown.type = SDL_WINDOWEVENT;
	shown.window.event = SDL_WINDOWEVENT_SHOWN;
	EXPECT_FALSE(fingers.handle(shown));
}

TEST_F(FingerAdapterTest, FocusLossAndAVanishedDeviceCancelEveryTouch)
{
	fingers.handle(Finger(SDL_FINGERDOWN, 7, 1, 0.5f, 0.5f));
	SDL_Event focus{};
	focus.type = SDL_WINDOWEVENT;
	focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	EXPECT_TRUE(fingers.handle(focus));
	EXPECT_EQ(view->seen.back(), "cancelled 422,195");
	fingers.handle(Finger(SDL_FINGERUP, 7, 1, 0.5f, 0.5f));
	EXPECT_EQ(view->seen.size(), 2u) << "the lift after the cancel reaches nobody";

	// A device goes away with a finger on it; the next event notices.
	fingers.handle(Finger(SDL_FINGERDOWN, 7, 1, 0.1f, 0.5f));
	devices.clear();
	SDL_Event other{};
	other.type = SDL_MOUSEMOTION;
	EXPECT_FALSE(fingers.handle(other));
	EXPECT_EQ(view->seen.back(), "cancelled 84,195");
	EXPECT_EQ(fingers.activeFingerCount(), 0u);
	EXPECT_EQ(window->activeTouchCount(), 0u);

	// A finger that goes down twice without its up ends the first touch.
	devices = {7};
	fingers.handle(Finger(SDL_FINGERDOWN, 7, 4, 0.5f, 0.5f));
	fingers.handle(Finger(SDL_FINGERDOWN, 7, 4, 0.25f, 0.5f));
	EXPECT_EQ(window->activeTouchCount(), 1u);

	// Touches come on this machine once a finger came, from a device SDL
	// lists or not (SDL's video is not started here: it lists none).
	EXPECT_TRUE(FingerAdapter::touchesAvailable());

	// A mouse can drive the tree: SDL is told to report it as a finger.
	FingerAdapter::enableMouseTouches();
	EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "1");

	// Without its window the adapter takes nothing.
	window.reset();
	view->removeFromSuperview();
	EXPECT_FALSE(fingers.handle(Finger(SDL_FINGERUP, 7, 4, 0.5f, 0.5f)));
}

}
