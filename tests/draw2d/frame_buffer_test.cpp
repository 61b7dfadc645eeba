// The frame buffer base: viewports and letterbox, window coordinates, the
// frame-rate limiter, the base answers of the device operations and the
// software canvas.

#include <gtest/gtest.h>

#include <chrono>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/software_canvas.h"
#include "draw2d/video.h"
#include "support/fake_frame_buffer.h"
#include "textures/material.h"
#include "utility/cpu_info.h"

namespace
{

int64_t NowMicroseconds()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

// vid_maxfps and cl_capfps for one test.
class LimiterSettings
{
public:
	LimiterSettings(int maxFps, bool capFps) : savedMaxFps(vid_maxfps), savedCapFps(cl_capfps)
	{
		vid_maxfps = maxFps;
		cl_capfps = capFps;
	}
	~LimiterSettings()
	{
		vid_maxfps = savedMaxFps;
		cl_capfps = savedCapFps;
	}
	LimiterSettings(const LimiterSettings&) = delete;
	LimiterSettings& operator=(const LimiterSettings&) = delete;

private:
	int savedMaxFps;
	bool savedCapFps;
};

}

TEST(FrameBuffer, ViewportsAndLetterbox)
{
	testsupport::FakeFrameBuffer device(1920, 1080);
	device.SetViewportRects(nullptr);
	EXPECT_EQ(device.outputLetterbox.left, 0);
	EXPECT_EQ(device.outputLetterbox.top, 0);
	EXPECT_EQ(device.outputLetterbox.width, 1920);
	EXPECT_EQ(device.outputLetterbox.height, 1080);
	EXPECT_EQ(device.gameScreenWidth, 1920);
	EXPECT_EQ(device.ScreenToWindowY(0), device.screenViewport.top + device.screenViewport.height);
	EXPECT_EQ(device.ScreenToWindowY(1080), device.screenViewport.top);
	EXPECT_EQ(device.ScreenToWindowX(960), 960);

	// A window not shown yet counts as 160 x 120.
	testsupport::FakeFrameBuffer hidden(0, 0);
	hidden.SetViewportRects(nullptr);
	EXPECT_EQ(hidden.outputLetterbox.width, 160);
	EXPECT_EQ(hidden.outputLetterbox.height, 100);
	EXPECT_EQ(hidden.outputLetterbox.top, 10);

	IntRect bounds{10, 20, 300, 200};
	device.SetViewportRects(&bounds);
	EXPECT_EQ(device.sceneViewport.left, 10);
	EXPECT_EQ(device.outputLetterbox.height, 200);
	EXPECT_EQ(device.gameScreenWidth, 300);
}

TEST(FrameBuffer, BaseOperations)
{
	testsupport::FakeFrameBuffer device(640, 400);
	EXPECT_EQ(device.uniformBufferAlignment, 256u);
	EXPECT_EQ(device.maxUniformBlockSize, 65536u);
	EXPECT_EQ(device.frameCount, 1);
	EXPECT_EQ(device.GetShaderCount(), int(UserShaderList.Size()) * 2 + 52);
	EXPECT_TRUE(device.CompileNextShader());
	EXPECT_TRUE(device.CanvasTextureIsFlipped());
	EXPECT_EQ(device.BackendKind(), 0);
	EXPECT_STREQ(device.DeviceName(), "Unknown");
	EXPECT_EQ(device.WipeStartScreen(), nullptr);
	uint8_t buffer[12];
	memset(buffer, 0xff, sizeof(buffer));
	device.CopyScreenToBuffer(2, 5, buffer);
	EXPECT_EQ(buffer[9], 0);
	EXPECT_EQ(buffer[10], 0xff) << "only width x height bytes";
	bool called = false;
	device.PostProcessScene(false, 0, 0, [&] { called = true; });
	EXPECT_TRUE(called);

	// The device's Update follows a changed client size.
	device.clientWidth = 1280;
	device.clientHeight = 720;
	device.Update();
	EXPECT_EQ(device.GetWidth(), 1280);
	EXPECT_EQ(CleanXfac, 3);
}

TEST(FrameBuffer, FrameRateLimiter)
{
	testsupport::FakeFrameBuffer device(640, 400);
	{
		LimiterSettings sixty(60, false);
		device.FPSLimit();
		int64_t previous = device.lastFrameTime;
		for (int frame = 0; frame < 4; frame++)
		{
			device.FPSLimit();
			EXPECT_GE(device.lastFrameTime - previous, 16666) << frame;
			previous = device.lastFrameTime;
		}

		// After a long pause the next frame is due at once.
		device.lastFrameTime = NowMicroseconds() - 2000000;
		const int64_t before = NowMicroseconds();
		device.FPSLimit();
		EXPECT_LT(NowMicroseconds() - before, 16666);
	}
	{
		LimiterSettings capped(60, true);
		device.lastFrameTime = NowMicroseconds();
		const int64_t mark = device.lastFrameTime;
		device.FPSLimit();
		EXPECT_EQ(device.lastFrameTime, mark) << "cl_capfps: the limiter is off";
	}
	{
		LimiterSettings unlimited(0, false);
		device.lastFrameTime = NowMicroseconds();
		const int64_t mark = device.lastFrameTime;
		device.FPSLimit();
		EXPECT_EQ(device.lastFrameTime, mark);
	}
}

TEST(FrameBuffer, SoftwareCanvasPadsWideRows)
{
	CheckCPUID(&CPU);
	const DCanvas wide(1280, 720, false);
	EXPECT_EQ(wide.GetPitch(), 1304);
	const DCanvas narrow(640, 400, true);
	EXPECT_EQ(narrow.GetPitch(), 640);
}
