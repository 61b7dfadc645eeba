// The hardware renderer's settings and statistics: the corrections of the
// console variables, "bumpgamma", the once-a-second render-times page and
// the "bench" snapshot with its wait.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/cvars.h"
#include "utility/clock.h"
#include "render/scene/render_stats.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/stats.h"
#include "utility/system_hooks.h"
#include "utility/user_paths.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/scene/draw_info.h"
#include "render/scene/hardware_settings.h"

TEST(RenderSettings, ValuesOutsideTheirRangeAreCorrected)
{
	FBaseCVar::EnableCallbacks();
	struct IntCase
	{
		FIntCVarRef* variable;
		int set, expected, restore;
	};
	IntCase intCases[] = {
		{&gl_shadowmap_quality, 300, 128, 512},
		{&gl_ssao_portals, -3, 0, 1},
		{&gl_ssao_portals, 2, 2, 1},
		{&gl_shadowmap_quality, 1024, 1024, 512},
		{&gl_texture_filter, -1, 4, 4},
		{&gl_texture_filter, 7, 4, 4},
		{&gl_texture_filter, 6, 6, 4},
		{&r_mirror_recursions, 20, 10, 4},
		{&r_mirror_recursions, -3, 0, 4},
		{&gl_fogmode, 5, 2, 2},
		{&gl_shadowmap_filter, 9, 1, 1},
	};
	for (IntCase& c : intCases)
	{
		*c.variable = c.set;
		EXPECT_EQ(int(**c.variable), c.expected) << c.set;
		*c.variable = c.restore;
	}
	vid_gamma = -0.5f;
	EXPECT_EQ(float(vid_gamma), 1.0f);
	vid_gamma = 4.5f;
	EXPECT_EQ(float(vid_gamma), 4.0f);
	vid_saturation = -20.f;
	EXPECT_EQ(float(vid_saturation), -3.0f);
	vid_saturation = 1.f;
	vid_gamma = 1.f;
	FBaseCVar::DisableCallbacks();
}

TEST(RenderSettings, BumpGammaStepsAndWrapsAboveFour)
{
	PrintCapture capture;
	vid_gamma = 3.95f;
	testsupport::RunCommand("bumpgamma");
	EXPECT_EQ(float(vid_gamma), 1.0f);
	EXPECT_EQ(capture.Take(), "Gamma correction level 1\n");
	vid_gamma = 3.9f;
	testsupport::RunCommand("bumpgamma");
	EXPECT_EQ(float(vid_gamma), 4.0f);
	vid_gamma = 1.f;
}

TEST(RenderStatistics, PagesAndTheirTexts)
{
	FStat* times = FStat::FindStat("rendertimes");
	FStat* stats = FStat::FindStat("renderstats");
	FStat* lights = FStat::FindStat("lightstats");
	ASSERT_NE(times, nullptr);
	ASSERT_NE(stats, nullptr);
	ASSERT_NE(lights, nullptr);

	const FString first = times->GetStats();
	EXPECT_EQ(first.IndexOf("BSP = "), 0);
	// Asked again within a second: the same text, whatever the timers did.
	glcycle_t::active = true;
	twoDTime.Clock();
	std::this_thread::sleep_for(std::chrono::milliseconds(2));
	twoDTime.Unclock();
	glcycle_t::active = false;
	EXPECT_STREQ(times->GetStats().GetChars(), first.GetChars());
	twoDTime.Reset();

	wallCount = 5;
	spriteCount = 2;
	flatLightsRendered = 9;
	EXPECT_EQ(stats->GetStats().IndexOf("Walls: 5 (0 splits, 0 t-splits, 0 vertices)\n"), 0);
	EXPECT_NE(stats->GetStats().IndexOf("Sprites: 2, Decals=0"), -1);
	EXPECT_STREQ(lights->GetStats().GetChars(),
		"DLight - Walls: 0 processed, 0 rendered - Flats: 0 processed, 9 rendered\n");
	ResetProfilingData();
	EXPECT_EQ(wallCount, 0);
	EXPECT_EQ(spriteCount, 0);
	// The light counters belong to their owners.
	EXPECT_EQ(flatLightsRendered, 9);
	flatLightsRendered = 0;

	benchPending = false;
	checkBenchActive();
	EXPECT_FALSE(glcycle_t::active);
	times->ToggleStat();
	checkBenchActive();
	EXPECT_TRUE(glcycle_t::active);
	times->ToggleStat();
	glcycle_t::active = false;
}

namespace
{

// A home of its own for the benchmark file, and the game's location text.
class BenchSnapshot : public testing::Test
{
protected:
	void SetUp() override
	{
		const char* home = getenv("VELMOR_HOME");
		savedHome = home != nullptr ? home : "";
		hadHome = home != nullptr;
		setenv("VELMOR_HOME", folder.path().c_str(), 1);
		savedHook = SystemHooks.System_GetLocationDescription;
		SystemHooks.System_GetLocationDescription = [] { return FString("Map MAP01: \"Entryway\",\n"); };
		vid_fps = false;
	}
	void TearDown() override
	{
		if (hadHome)
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
		SystemHooks.System_GetLocationDescription = savedHook;
		vid_fps = false;
		benchPending = false;
		benchWaitStart = 0;
	}

	std::string BenchFile() const
	{
		std::ifstream file(std::filesystem::path(M_GetDocumentsPath().GetChars()) / "benchmarks.txt");
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	}

	testsupport::TempDir folder;
	std::string savedHome;
	bool hadHome = false;
	FString (*savedHook)() = nullptr;
};

} // namespace

TEST_F(BenchSnapshot, WaitsThenWritesOneSnapshotIntoTheDocumentsFolder)
{
	PrintCapture capture;
	testsupport::RunCommand("bench");
	EXPECT_TRUE(benchPending);
	EXPECT_TRUE(vid_fps);
	EXPECT_TRUE(benchSwitchedFps);

	CheckBench();
	EXPECT_TRUE(benchPending);
	EXPECT_EQ(BenchFile(), "");

	benchWaitStart = int64_t(I_msTime()) - 5001;
	CheckBench();
	EXPECT_FALSE(benchPending);
	EXPECT_FALSE(vid_fps);
	EXPECT_EQ(capture.Take(), "Benchmark info saved\n");
	const std::string written = BenchFile();
	EXPECT_EQ(written.find("Map MAP01: \"Entryway\",\nWalls: "), 0u) << written;
	EXPECT_NE(written.find("BSP = "), std::string::npos);
	EXPECT_EQ(written.substr(written.size() - 4), "\n\n\n\n");

	// With the frame rate already shown it stays on afterwards.
	vid_fps = true;
	testsupport::RunCommand("bench");
	EXPECT_FALSE(benchSwitchedFps);
	benchWaitStart = 0;
	CheckBench();
	EXPECT_TRUE(vid_fps);
	const std::string both = BenchFile();
	EXPECT_NE(both.find("Map MAP01", written.size()), std::string::npos);
}

TEST_F(BenchSnapshot, AFailedWriteIsReportedAsSuch)
{
	// A folder where the file should be: the open fails.
	std::filesystem::create_directories(std::filesystem::path(M_GetDocumentsPath().GetChars()) / "benchmarks.txt");
	PrintCapture capture;
	testsupport::RunCommand("bench");
	benchWaitStart = 0;
	CheckBench();
	EXPECT_EQ(capture.Take(), "Could not write benchmarks.txt\n");
	EXPECT_FALSE(benchPending);
}
