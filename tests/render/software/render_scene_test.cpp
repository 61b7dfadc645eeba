// The scene's render threads: the thread count the settings ask for, the
// column slice of every thread, workers replaced when the count changes,
// frames in a row each drawing every slice once, a slice's error reaching
// the caller with the workers still usable, the canvas clear and the copy
// into the video buffer, and the statistics.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "draw2d/software_canvas.h"
#include "level/mapload/map_records.h"
#include "render/scene/render_stats.h"
#include "render/scene/view_settings.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/drawer_threads.h"
#include "render/software/render_scene.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "support/console_commands.h"
#include "support/fake_frame_buffer.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/stats.h"
#include "world/viewpoint.h"

namespace
{

using swrenderer::RenderScene;
using swrenderer::RenderThread;

// Records which columns each thread object drew, on which OS thread, and
// throws from the slice it is told to.
class RecordingScene : public RenderScene
{
public:
	struct Slice
	{
		int start;
		int end;
		int osThread;
	};

	// A number of its own for every OS thread: identifiers of joined
	// threads are given to new ones.
	static int ThreadSerial()
	{
		static std::atomic<int> next{0};
		thread_local const int serial = ++next;
		return serial;
	}

	std::map<const RenderThread*, Slice> Take()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return std::exchange(slices, {});
	}

	// The slices drawn since the last Take, a thread object drawing twice
	// counted twice.
	int TakeRuns()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return std::exchange(runs, 0);
	}

	// The slice starting at this column throws a recoverable error, once.
	int failingStart = -1;

protected:
	void RenderThreadSlice(RenderThread* thread) override
	{
		RenderScene::RenderThreadSlice(thread);
		{
			std::lock_guard<std::mutex> lock(mutex);
			slices[thread] = {thread->sliceStart, thread->sliceEnd, ThreadSerial()};
			runs++;
		}
		if (thread->sliceStart == failingStart)
		{
			failingStart = -1;
			throw CRecoverableError("RenderSubsector: subsector out of range");
		}
	}

private:
	std::mutex mutex;
	std::map<const RenderThread*, Slice> slices;
	int runs = 0;
};

class RenderSceneTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedScene = *r_scene_multithreaded;
		savedDrawers = *r_multithreaded;
		savedWidth = ViewWidth;
		r_multithreaded = 1;
	}
	void TearDown() override
	{
		r_scene_multithreaded = savedScene;
		r_multithreaded = savedDrawers;
		ViewWidth = savedWidth;
	}

	int savedScene = 1;
	int savedDrawers = 1;
	int savedWidth = 0;
};

std::vector<std::pair<int, int>> Ranges(const std::map<const RenderThread*, RecordingScene::Slice>& slices)
{
	std::vector<std::pair<int, int>> ranges;
	for (const auto& [thread, slice] : slices) ranges.emplace_back(slice.start, slice.end);
	std::sort(ranges.begin(), ranges.end());
	return ranges;
}

} // namespace

TEST(RenderSceneCount, SettingsGiveTheThreadCount)
{
	struct Case
	{
		int scene;
		int drawers;
		int processors;
		int expected;
	};
	const Case cases[] = {
		{0, 1, 8, 1},       // the main thread alone
		{3, 0, 8, 1},       // no drawer threads: no render threads either
		{1, 1, 8, 8},       // one per processor
		{1, 1, 1, 1},       // one processor
		{3, 1, 8, 3},       // an explicit count
		{-5, 1, 8, 1},      // negative counts as one
		{100000, 1, 8, 64}, // at most 64
		{1, 1, 500, 64},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(RenderScene::WantedThreadCount(c.scene, c.drawers, c.processors), c.expected)
			<< c.scene << " " << c.drawers << " " << c.processors;
	}
}

TEST_F(RenderSceneTest, ThreeThreadsDrawThreeSlicesOfTheView)
{
	RecordingScene scene;
	ViewWidth = 640;
	r_scene_multithreaded = 3;
	scene.RenderThreadSlices();
	ASSERT_EQ(scene.ThreadCount(), 3u);
	const auto slices = scene.Take();
	EXPECT_EQ(Ranges(slices), (std::vector<std::pair<int, int>>{{0, 213}, {213, 426}, {426, 640}}));
	// The main thread object draws slice 0 on the calling thread; the
	// workers run on threads of their own.
	EXPECT_EQ(slices.at(scene.MainThread()).start, 0);
	EXPECT_EQ(slices.at(scene.MainThread()).osThread, RecordingScene::ThreadSerial());
	std::set<int> osThreads;
	for (const auto& [thread, slice] : slices) osThreads.insert(slice.osThread);
	EXPECT_EQ(osThreads.size(), 3u);
	// After the frame the main thread object covers the whole view again,
	// and the frame counter reached the software textures.
	EXPECT_EQ(scene.MainThread()->sliceStart, 0);
	EXPECT_EQ(scene.MainThread()->sliceEnd, 640);
	EXPECT_EQ(FSoftwareTexture::CurrentUpdate, scene.RunId());
}

TEST_F(RenderSceneTest, ZeroSettingsDrawOnTheCallingThreadAlone)
{
	for (const auto& [sceneSetting, drawerSetting] : {std::pair{0, 1}, std::pair{4, 0}})
	{
		RecordingScene scene;
		ViewWidth = 320;
		r_scene_multithreaded = sceneSetting;
		r_multithreaded = drawerSetting;
		scene.RenderThreadSlices();
		EXPECT_EQ(scene.ThreadCount(), 1u);
		const auto slices = scene.Take();
		ASSERT_EQ(slices.size(), 1u);
		EXPECT_EQ(slices.begin()->second.start, 0);
		EXPECT_EQ(slices.begin()->second.end, 320);
		EXPECT_EQ(slices.begin()->second.osThread, RecordingScene::ThreadSerial());
		EXPECT_FALSE(scene.MainThread()->osThread.joinable());
	}
}

TEST_F(RenderSceneTest, ACountChangeReplacesTheWorkersBeforeTheSlices)
{
	RecordingScene scene;
	ViewWidth = 600;
	r_scene_multithreaded = 3;
	scene.RenderThreadSlices();
	const auto first = scene.Take();
	std::set<int> oldWorkers;
	for (const auto& [thread, slice] : first)
	{
		if (thread != scene.MainThread()) oldWorkers.insert(slice.osThread);
	}

	r_scene_multithreaded = 2;
	scene.RenderThreadSlices();
	EXPECT_EQ(scene.ThreadCount(), 2u);
	const auto second = scene.Take();
	EXPECT_EQ(Ranges(second), (std::vector<std::pair<int, int>>{{0, 300}, {300, 600}}));
	for (const auto& [thread, slice] : second)
	{
		if (thread != scene.MainThread())
		{
			EXPECT_EQ(oldWorkers.count(slice.osThread), 0u) << "a worker of the old count drew";
		}
	}

	// The same count again keeps the workers.
	const RenderThread* worker = scene.Thread(1);
	scene.RenderThreadSlices();
	EXPECT_EQ(scene.Thread(1), worker);
}

TEST_F(RenderSceneTest, ASliceErrorReachesTheCallerAndTheWorkersDrawTheNextFrame)
{
	RecordingScene scene;
	ViewWidth = 640;
	r_scene_multithreaded = 4;
	for (const int failing : {320, 0})
	{
		// A worker's slice (2 of 4), then the main thread's own.
		scene.failingStart = failing;
		try
		{
			scene.RenderThreadSlices();
			ADD_FAILURE() << "no error from slice at " << failing;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), "RenderSubsector: subsector out of range");
		}
		EXPECT_EQ(scene.Take().size(), 4u) << "every slice still ran";

		scene.RenderThreadSlices();
		EXPECT_EQ(scene.ThreadCount(), 4u);
		EXPECT_EQ(Ranges(scene.Take()),
			(std::vector<std::pair<int, int>>{{0, 160}, {160, 320}, {320, 480}, {480, 640}}));
	}
}

TEST_F(RenderSceneTest, FramesInARowDrawEverySliceOnce)
{
	// Between frames drawn back to back the workers and the main thread wait
	// on the processor; after a longer pause, or with more threads than
	// processors, they sleep. A start or finish signal lost or taken twice
	// leaves a slice undrawn, drawn twice or drawn with another frame's
	// columns.
	struct Case
	{
		int threads;
		std::chrono::microseconds pause;
	};
	for (const Case& c : {Case{3, std::chrono::microseconds(0)}, Case{3, std::chrono::microseconds(2000)},
			 Case{64, std::chrono::microseconds(0)}, Case{64, std::chrono::microseconds(2000)}})
	{
		RecordingScene scene;
		r_scene_multithreaded = c.threads;
		for (int frame = 0; frame < 40; frame++)
		{
			// The width changes every frame, so that stale columns show.
			ViewWidth = 640 + frame;
			std::vector<std::pair<int, int>> expected;
			for (int i = 0; i < c.threads; i++)
				expected.emplace_back(ViewWidth * i / c.threads, ViewWidth * (i + 1) / c.threads);
			scene.RenderThreadSlices();
			ASSERT_EQ(scene.TakeRuns(), c.threads) << c.threads << " threads, frame " << frame;
			ASSERT_EQ(Ranges(scene.Take()), expected) << c.threads << " threads, frame " << frame;
			std::this_thread::sleep_for(c.pause);
		}
	}
}

TEST_F(RenderSceneTest, TheCanvasIsClearedOnlyWhenAsked)
{
	const int savedClear = *r_clearbuffer;
	const int savedDebug = *r_debug_draw;
	RenderScene scene;
	scene.SetClearColor(0x2A);
	struct Case
	{
		int clear;
		int debug;
		bool cleared;
	};
	for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}})
	{
		r_clearbuffer = c.clear;
		r_debug_draw = c.debug;
		DCanvas canvas(40, 3, false);
		memset(canvas.GetPixels(), 7, size_t(canvas.GetPitch()) * 3);
		scene.ClearTarget(&canvas);
		const uint8_t expected = c.cleared ? 0x2A : 7;
		for (int y = 0; y < 3; y++)
		{
			for (int x = 0; x < canvas.GetPitch(); x++)
			{
				ASSERT_EQ(canvas.GetPixels()[y * canvas.GetPitch() + x], expected) << x << "," << y;
			}
		}
	}
	r_clearbuffer = savedClear;
	r_debug_draw = savedDebug;
}

TEST_F(RenderSceneTest, TheCanvasIsCopiedRowByRowIntoASeparateBuffer)
{
	RenderScene scene;
	// The copy is the same whatever the drawer threads' setting.
	testsupport::FakeFrameBuffer screen(1920, 4);
	screen.ForceSize(1920, 4);
	DFrameBuffer* savedScreen = std::exchange(activeFrameBuffer, &screen);
	for (const int drawers : {0, 2})
	{
		r_multithreaded = drawers;
		// A wide canvas pads its rows; the buffer's rows are packed.
		DCanvas canvas(1920, 4, false);
		ASSERT_GT(canvas.GetPitch(), canvas.GetWidth());
		for (int y = 0; y < 4; y++)
		{
			for (int x = 0; x < canvas.GetPitch(); x++)
			{
				canvas.GetPixels()[y * canvas.GetPitch() + x] = uint8_t(x < 1920 ? (x * 7 + y) & 0xFF : 0xEE);
			}
		}
		EXPECT_FALSE(scene.CopyToVideoBuffer(&canvas, canvas.GetPixels(), canvas.GetPitch()));
		EXPECT_FALSE(scene.CopyToVideoBuffer(&canvas, nullptr, 1920));

		std::vector<uint8_t> buffer(1920 * 4, 0);
		EXPECT_TRUE(scene.CopyToVideoBuffer(&canvas, buffer.data(), 1920));
		for (int y = 0; y < 4; y++)
		{
			for (int x = 0; x < 1920; x++)
			{
				ASSERT_EQ(buffer[size_t(y) * 1920 + size_t(x)], uint8_t((x * 7 + y) & 0xFF))
					<< x << "," << y << " with r_multithreaded " << drawers;
			}
		}
	}
	DrawerThreads::WaitForWorkers();
	activeFrameBuffer = savedScreen;
}

TEST(SoftwareStatistics, FramePartsAndTheShortestWallTime)
{
	FStat* swfps = FStat::FindStat("swfps");
	FStat* accumulated = FStat::FindStat("swfps_accumulated");
	FStat* wallcycles = FStat::FindStat("wallcycles");
	ASSERT_NE(swfps, nullptr);
	ASSERT_NE(accumulated, nullptr);
	ASSERT_NE(wallcycles, nullptr);

	const std::regex frameLine(R"(frame=\d+\.\d ms  walls=\d+\.\d ms  planes=\d+\.\d ms  masked=\d+\.\d ms)");
	EXPECT_TRUE(std::regex_match(swfps->GetStats().GetChars(), frameLine)) << swfps->GetStats().GetChars();

	{
		PrintCapture printed;
		const std::string line = accumulated->GetStats().GetChars();
		EXPECT_TRUE(std::regex_match(line,
			std::regex(R"(frame=\d+\.\d ms  walls=\d+\.\d ms  planes=\d+\.\d ms  masked=\d+\.\d ms  \d+ counts)")))
			<< line;
		ASSERT_EQ(printed.levels.size(), 1u);
		EXPECT_EQ(printed.levels[0], PRINT_LOG);
		EXPECT_EQ(printed.Take(), line + "\n");
	}

	// No frame with wall time yet since the clear: infinity.
	testsupport::RunCommand("clearwallcycles");
	swrenderer::WallCycles.Reset();
	EXPECT_STREQ(wallcycles->GetStats().GetChars(), "inf");
	swrenderer::WallCycles.Clock();
	std::this_thread::sleep_for(std::chrono::milliseconds(1));
	swrenderer::WallCycles.Unclock();
	const std::string measured = wallcycles->GetStats().GetChars();
	EXPECT_NE(measured, "inf");
	EXPECT_GT(std::stod(measured), 0.0);
	// A frame without wall time keeps the minimum.
	swrenderer::WallCycles.Reset();
	EXPECT_EQ(wallcycles->GetStats().GetChars(), measured);
	testsupport::RunCommand("clearwallcycles");
	EXPECT_STREQ(wallcycles->GetStats().GetChars(), "inf");
}

// The renderer's shut-down frees the 3D-floor heights and clip snapshots
// the main thread's last frame left.
TEST(RenderSceneShutdown, DeinitFreesTheMainThreadsThreeDFloorState)
{
	RenderScene scene;
	swrenderer::Clip3DFloors* clip = scene.MainThread()->clip3D.get();
	sector_t sector;
	sector.floorplane.SetAtHeight(0, sector_t::floor);
	sector.ceilingplane.SetAtHeight(128, sector_t::ceiling);
	secplane_t slab;
	slab.SetAtHeight(64, sector_t::floor);
	clip->AddHeight(&slab, &sector);
	clip->EnterSkybox();
	clip->AddHeight(&slab, &sector);
	ASSERT_TRUE(clip->heightsUsed);
	ASSERT_EQ(clip->skyboxDepth, 1);

	scene.Deinit();
	EXPECT_FALSE(clip->heightsUsed);
	EXPECT_EQ(clip->skyboxDepth, 0);
	EXPECT_EQ(clip->heightFirst, nullptr);
	EXPECT_EQ(clip->highestIndex, -1);
}
