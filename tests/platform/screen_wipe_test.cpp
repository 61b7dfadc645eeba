// The frame loop of a screen wipe on a fake clock: sound effects and the
// game clock are held for exactly the wipe's frames, whole tics are paced at
// 40 a second, and a wipe that cannot run gives its captures back at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/audio/sound/recording_renderer.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "platform/screen_wipe.h"
#include "utility/clock.h"
#include "support/fake_frame_buffer.h"

namespace
{

// The clock moves on by a millisecond at every read and by the length of
// every sleep, so wipes run their frames without waiting.
int64_t FakeNanoseconds = 0;
const ClockSource FakeMillisecondClock = {[] { return FakeNanoseconds += 1000000; },
	[](uint64_t milliseconds) { FakeNanoseconds += int64_t(milliseconds) * 1000000; }};

std::vector<std::string> Events;

// Notes each pause and resume of the effects, and whether any slot holds them.
class RecordingSound : public soundtest::RecordingRenderer
{
public:
	void SetSfxPaused(bool paused, int slot) override
	{
		Events.push_back(std::string(paused ? "pause " : "resume ") + std::to_string(slot));
		pausedSlots = paused ? (pausedSlots | (1u << slot)) : (pausedSlots & ~(1u << slot));
	}
	bool SfxPaused() const { return pausedSlots != 0; }

private:
	unsigned pausedSlots = 0;
};

RecordingSound* Sound = nullptr;

// Counts the frames a wipe presents.
class PresentingFrameBuffer : public testsupport::FakeFrameBuffer
{
public:
	PresentingFrameBuffer() : FakeFrameBuffer(640, 400) {}
	void Update() override { Events.push_back("present"); }
};

class ScreenWipe : public testing::Test
{
protected:
	void SetUp() override
	{
		savedClock = I_SetClockSource(&FakeMillisecondClock);
		savedSound = soundRenderer;
		soundRenderer = &sound;
		Sound = &sound;
		savedDevice = activeFrameBuffer;
		activeFrameBuffer = &device;
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		Events.clear();
	}

	void TearDown() override
	{
		drawer.Clear();
		drawer2D = savedDrawer;
		activeFrameBuffer = savedDevice;
		soundRenderer = savedSound;
		Sound = nullptr;
		I_SetClockSource(&savedClock);
		I_ResetClock();
	}

	ClockSource savedClock{};
	RecordingSound sound;
	SoundRenderer* savedSound = nullptr;
	PresentingFrameBuffer device;
	DFrameBuffer* savedDevice = nullptr;
	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
};

}

TEST_F(ScreenWipe, HoldsSoundAndClockForItsFramesOnly)
{
	I_SetFrameTime();
	const int ticBefore = I_GetTime();
	PerformWipe(new FTexture(64, 40), new FTexture(64, 40), wipe_Fade, false, [] {
		Events.push_back(Sound->SfxPaused() ? "overlay paused" : "overlay playing");
	});
	ASSERT_GE(Events.size(), 4u);
	EXPECT_EQ(Events.front(), "pause 1");
	EXPECT_EQ(Events.back(), "resume 1");
	int presents = 0;
	for (size_t i = 1; i + 1 < Events.size(); i++)
	{
		if (Events[i] == "present")
		{
			presents++;
			continue;
		}
		EXPECT_EQ(Events[i], "overlay paused") << i;
	}
	EXPECT_GT(presents, 0);
	EXPECT_FALSE(drawer.inFrame);
	I_SetFrameTime();
	EXPECT_EQ(I_GetTime(), ticBefore) << "the wipe's time is kept out of the game's";

	// Whole tics at 40 a second when the wiper cannot interpolate.
	Events.clear();
	PerformWipe(new FTexture(64, 40), new FTexture(64, 40), wipe_Burn, false, nullptr);
	int burnFrames = 0;
	for (const std::string& event : Events)
	{
		burnFrames += event == "present";
	}
	EXPECT_GT(burnFrames, 0);
	EXPECT_LE(burnFrames, 33);
}

TEST_F(ScreenWipe, UnknownTypeReleasesTheScreensAndDoesNothingElse)
{
	PerformWipe(new FTexture(64, 40), new FTexture(64, 40), 7, false, [] { Events.push_back("overlay"); });
	EXPECT_TRUE(Events.empty());
	EXPECT_FALSE(Sound->SfxPaused());
	PerformWipe(new FTexture(64, 40), nullptr, wipe_Melt, false, nullptr);
	EXPECT_TRUE(Events.empty()) << "a missing capture is no wipe either";
}
