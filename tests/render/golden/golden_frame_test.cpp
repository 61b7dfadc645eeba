// The engine program draws MAP01 of the freedoom base game from player 1's
// start, headless on SDL's offscreen video driver and Mesa's software
// rasteriser, and the picture matches the approved one: at least 99.9 % of
// its pixels within 2 per channel, compared at an eighth of the size (the
// approved picture stays small, and single-pixel rasterisation differences
// average out). The traversal's worker and the main thread alone draw the
// same picture. The far room's blinking wall, straight ahead of the start,
// is left out: texture animations run on the wall clock, so its frame
// depends on how long the machine took to load the level.
//
// VELMOR_UPDATE_GOLDEN=1 writes the approved picture anew from this run.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WRITE
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int Reduction = 8;
const char* const FreedoomWad = "/usr/share/games/doom/freedoom2.wad";

struct Picture
{
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;
};

// Each output pixel is the mean of a Reduction-square block.
Picture Reduce(const Picture& full)
{
	Picture small;
	small.width = full.width / Reduction;
	small.height = full.height / Reduction;
	small.rgb.resize(size_t(small.width) * size_t(small.height) * 3);
	for (int y = 0; y < small.height; y++)
	{
		for (int x = 0; x < small.width; x++)
		{
			for (int c = 0; c < 3; c++)
			{
				int sum = 0;
				for (int dy = 0; dy < Reduction; dy++)
				{
					for (int dx = 0; dx < Reduction; dx++)
					{
						sum += full.rgb[(size_t(y * Reduction + dy) * size_t(full.width) + size_t(x * Reduction + dx)) * 3 + size_t(c)];
					}
				}
				small.rgb[(size_t(y) * size_t(small.width) + size_t(x)) * 3 + size_t(c)] =
					uint8_t((sum + Reduction * Reduction / 2) / (Reduction * Reduction));
			}
		}
	}
	return small;
}

bool ReadPPM(const fs::path& path, Picture& picture)
{
	std::ifstream in(path, std::ios::binary);
	std::string magic;
	int maximum = 0;
	if (!(in >> magic >> picture.width >> picture.height >> maximum) || magic != "P6" || maximum != 255) return false;
	in.get();
	picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
	return bool(in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size())));
}

void WritePPM(const fs::path& path, const Picture& picture)
{
	std::ofstream out(path, std::ios::binary);
	out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
	out.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
}

std::string ReadText(const fs::path& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// One start of the engine program: the pictures it took, by name, and what
// it printed.
struct EngineRun
{
	int status = 0;
	std::string log;
	std::map<std::string, Picture> pictures;
};

// A picture a run takes: the console commands that lead to it from the
// previous one (settings, moves, waits), then the screenshot.
struct Shot
{
	std::string name;
	std::string commands;
};

// Each start of the engine costs most of the program's time, so the cases
// share the pictures of a few runs, each started once per process: one run
// takes every picture of the pictures whose settings take effect while it
// plays.
class GoldenFrame : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		if (!fs::exists(FreedoomWad)) return;
		scratch = fs::temp_directory_path() / ("velmor_golden_" + std::to_string(::getpid()));
		fs::remove_all(scratch);
		fs::create_directories(scratch);
	}

	static void TearDownTestSuite()
	{
		if (!scratch.empty()) fs::remove_all(scratch);
		runs.clear();
	}

	void SetUp() override
	{
		if (!fs::exists(FreedoomWad)) GTEST_SKIP() << "freedoom2.wad not installed (" << FreedoomWad << ")";
	}

	// The run of that name, started the first time it is asked for. The
	// level is started by "+map MAP01" on the command line, or, with a road,
	// by the road's console commands while the title loop runs; each shot's
	// commands then change the settings or move the player (none: the
	// picture of the start).
	// A display names the X server program and its screen that the run gets
	// instead of SDL's offscreen driver (which has no Vulkan).
	static const EngineRun& Run(const std::string& name, const std::string& settings, const std::vector<Shot>& shots,
		const std::string& road = "", const std::string& display = "")
	{
		const auto known = runs.find(name);
		if (known != runs.end()) return known->second;
		EngineRun& run = runs[name];
		const fs::path log = scratch / (name + ".txt");
		const fs::path commands = scratch / (name + ".cfg");
		// The first wait outlasts the catch-up of the tics that loading the
		// level took, so the pictures are ones the main loop drew after the
		// spawn. Each screenshot's "Captured" line would show on the next
		// picture: messages are off from the first one on.
		std::ofstream script(commands);
		script << road << (road.empty() ? "" : "; ") << "wait 150; show_messages 0; ";
		for (const Shot& shot : shots)
			script << shot.commands << "screenshot " << (scratch / (name + "_" + shot.name + ".png")).string() << "; wait 5; ";
		script << "quit\n";
		script.close();
		// A home of its own: the settings a run keeps in its configuration
		// file reach no other run.
		const fs::path homeFolder = scratch / (name + "_home");
		fs::create_directories(homeFolder);
		const std::string home = homeFolder.string();
		// Monsters would wake and move. Things and the weapon are left out
		// unless the settings switch them back on: the plain pictures hold
		// the level's walls and flats.
		const std::string command = "cd '" + scratch.string() + "' && " + display + " env HOME='" + home +
			"' XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" + home +
			"/cache' SDL_VIDEODRIVER=" + (display.empty() ? "offscreen" : "x11") + " SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2" +
			" ASAN_OPTIONS=detect_leaks=0 '" + VELMOR_PROGRAM + "' -iwad " + FreedoomWad +
			(road.empty() ? " +map MAP01" : "") + " -nomonsters +vid_activeinbackground 1 +gl_render_things 0 +r_drawplayersprites 0" +
			" +screenblocks 12 " + settings + " -exec '" + commands.string() + "' > '" + log.string() + "' 2>&1";
		run.status = std::system(command.c_str());
		run.log = ReadText(log);
		for (const Shot& shot : shots)
		{
			const fs::path file = scratch / (name + "_" + shot.name + ".png");
			Picture picture;
			int channels = 0;
			uint8_t* pixels = fs::exists(file) ? stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, 3) : nullptr;
			if (pixels == nullptr) continue;
			picture.rgb.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 3);
			stbi_image_free(pixels);
			run.pictures[shot.name] = std::move(picture);
		}
		return run;
	}

	// The shot's picture, or a reason why there is none.
	static Picture Take(const EngineRun& run, const std::string& shot, std::string& reason)
	{
		const auto found = run.pictures.find(shot);
		if (found != run.pictures.end()) return found->second;
		reason = "no picture " + shot + " (exit status " + std::to_string(run.status) + "):\n" + run.log;
		return {};
	}

	// Started by the console from the title loop: both traversal paths at
	// the start, then the sky above the north yard.
	static const EngineRun& ConsoleRun()
	{
		return Run("console", "+gl_multithread 1",
			{
				{"worker", ""},
				{"alone", "gl_multithread 0; wait 5; "},
				{"sky", "gl_multithread 1; warp 620 1440; wait 70; "},
			},
			"wait 35; map MAP01");
	}

	// Started through the menus' own steps, after the title loop has shown
	// its pages and passed over its demo: the main menu, New Game (the
	// player class menu, which goes on to the skill menu by itself for a
	// game of one class and one episode), then the start a chosen skill
	// makes.
	static const EngineRun& MenusRun()
	{
		return Run("menus", "", {{"start", ""}},
			"wait 400; menu_main; wait 5; openmenu PlayerclassMenu; wait 5; openmenu Startgame");
	}

	// Started by "+map MAP01": things and the weapon at 320 x 200, at the
	// start and in the hall of the bonuses east of it. The view's scale mode is set before the first
	// frame: switched while the level plays, the view is drawn at the
	// window's size, not at 320 x 200.
	static const EngineRun& SpritesRun()
	{
		return Run("sprites", "+gl_multithread 1 +gl_render_things 1 +r_drawplayersprites 1 +vid_scalemode 6",
			{
				{"weapon", ""},
				{"things", "warp 900 -180; wait 70; "},
			});
	}

	// Started by "+map MAP01" with the software renderer: its 8-bit frame
	// drawn by the main thread alone and by four render threads, a savegame
	// with its picture, then the true-colour frame.
	static const EngineRun& SoftwareRun()
	{
		return Run("software", "+vid_rendermode 0 +r_scene_multithreaded 0",
			{
				{"alone", ""},
				{"threads", "r_scene_multithreaded 4; wait 5; "},
				{"saved", "save swpicture; wait 10; "},
				{"truecolor", "vid_rendermode 1; wait 10; "},
			});
	}

	// Started by "+map MAP01" on the Vulkan device (lavapipe) in a window of
	// a private X server, at the size the OpenGL runs draw at.
	static const EngineRun& VulkanRun()
	{
		return Run("vulkan", "+vid_preferbackend 1 +vid_fullscreen 0 +vid_defwidth 640 +vid_defheight 480",
			{{"start", ""}}, "", std::string("VK_ICD_FILENAMES='") + VELMOR_LAVAPIPE_ICD + "' xvfb-run -a -s '-screen 0 1024x768x24'");
	}

	static inline fs::path scratch;
	static inline std::map<std::string, EngineRun> runs;
};

// A rectangle of the reduced picture, bounds included, that is not compared.
struct Region
{
	int left, top, right, bottom;

	bool Holds(int x, int y, int scale) const
	{
		return x >= left * scale && x < (right + 1) * scale && y >= top * scale && y < (bottom + 1) * scale;
	}
};

// The animated wall of MAP01's far room as seen from player 1's start.
constexpr Region StartAnimatedWall = {24, 26, 27, 37};
// The same wall in the 320 x 200 view, whose picture is 640 x 400.
constexpr Region StartAnimatedWallLowResolution = {24, 21, 27, 30};
// The view down the hall of the bonuses east of the start: the lit edge of
// the ledge over the left passage changes with the flickering light of the
// room behind it, which depends on the tic the picture is taken at.
constexpr Region BonusHallFlickeringLedge = {16, 19, 22, 23};
// The health bonuses on the hall's floor cycle through their frames; the
// tic the picture is taken at varies by a few between runs on a loaded
// machine, so their frame does too. The barrels and the lamp stay compared.
constexpr Region BonusHallBonuses = {29, 36, 51, 39};

using Regions = std::vector<Region>;

// The share of compared pixels whose channels all lie within tolerance; the
// pixels of the left-out regions (in reduced coordinates, scaled to the
// picture's own) count neither way.
double Matching(const Picture& a, const Picture& b, int tolerance, const Regions& leftOut = {}, int scale = 1)
{
	size_t count = 0;
	size_t matching = 0;
	for (size_t i = 0; i < a.rgb.size() / 3; i++)
	{
		const int x = int(i % size_t(a.width));
		const int y = int(i / size_t(a.width));
		if (std::any_of(leftOut.begin(), leftOut.end(), [&](const Region& region) { return region.Holds(x, y, scale); }))
			continue;
		count++;
		bool same = true;
		for (size_t c = 0; c < 3; c++) same &= std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c])) <= tolerance;
		matching += same;
	}
	return count > 0 ? double(matching) / double(count) : 0;
}

// Compares the reduced picture with the approved one of that name, or
// writes it anew with VELMOR_UPDATE_GOLDEN=1.
void CompareWithApproved(const Picture& picture, const std::string& name, const Regions& leftOut = {})
{
	const Picture small = Reduce(picture);
	const fs::path approved = fs::path(VELMOR_GOLDEN_DIR) / name;
	if (std::getenv("VELMOR_UPDATE_GOLDEN") != nullptr)
	{
		WritePPM(approved, small);
		GTEST_SKIP() << "approved picture written: " << approved;
	}
	Picture expected;
	ASSERT_TRUE(ReadPPM(approved, expected)) << "no approved picture at " << approved;
	ASSERT_EQ(small.width, expected.width);
	ASSERT_EQ(small.height, expected.height);
	const double share = Matching(small, expected, 2, leftOut);
	if (share < 0.999)
	{
		const fs::path kept = fs::temp_directory_path() / ("velmor_golden_" + name);
		WritePPM(kept, small);
		ADD_FAILURE() << "only " << share * 100 << " % of the pixels match; this run's picture: " << kept;
	}
}

// The level is the one the console starts from the title loop, which draws
// the same picture as one started by "+map".
TEST_F(GoldenFrame, Map01FromPlayerOneStartMatchesTheApprovedPictureOnBothTraversalPaths)
{
	std::string reason;
	const Picture worker = Take(ConsoleRun(), "worker", reason);
	// A machine without an OpenGL 3.3 context draws nothing to compare.
	if (worker.rgb.empty() && reason.find("OpenGL") != std::string::npos) GTEST_SKIP() << reason;
	ASSERT_FALSE(worker.rgb.empty()) << reason;
	const Picture alone = Take(ConsoleRun(), "alone", reason);
	ASSERT_FALSE(alone.rgb.empty()) << reason;
	ASSERT_EQ(worker.width, alone.width);
	ASSERT_EQ(worker.height, alone.height);
	EXPECT_GE(Matching(worker, alone, 2, {StartAnimatedWall}, Reduction), 0.999)
		<< "the worker and the main thread alone draw the same picture";

	CompareWithApproved(worker, "map01_start.ppm", {StartAnimatedWall});
}

// Things and the weapon at the classic 320 x 200 (scaled up twice on the
// picture): the pistol from player 1's start; then the hall east of it,
// with a row of health bonuses, barrels and a lamp. State animations run on
// the game's tics, but the picture's tic varies by one or two between runs:
// the bonuses, a few pixels each, stay within the reduced comparison.
TEST_F(GoldenFrame, Map01ThingsAndTheWeaponAt320x200MatchTheApprovedPictures)
{
	std::string reason;
	const Picture start = Take(SpritesRun(), "weapon", reason);
	if (start.rgb.empty() && reason.find("OpenGL") != std::string::npos) GTEST_SKIP() << reason;
	ASSERT_FALSE(start.rgb.empty()) << reason;
	EXPECT_EQ(start.width * 10, start.height * 16) << "a 16:10 picture of the 320 x 200 view";
	CompareWithApproved(start, "map01_start_weapon.ppm", {StartAnimatedWallLowResolution});

	const Picture hall = Take(SpritesRun(), "things", reason);
	ASSERT_FALSE(hall.rgb.empty()) << reason;
	CompareWithApproved(hall, "map01_bonus_hall.ppm", {BonusHallFlickeringLedge, BonusHallBonuses});
}

// On a ledge of the plant's north yard, looking east: the sky above the
// walls fills half the view.
TEST_F(GoldenFrame, Map01SkyAboveTheYardMatchesTheApprovedPicture)
{
	std::string reason;
	const Picture picture = Take(ConsoleRun(), "sky", reason);
	if (picture.rgb.empty() && reason.find("OpenGL") != std::string::npos) GTEST_SKIP() << reason;
	ASSERT_FALSE(picture.rgb.empty()) << reason;
	CompareWithApproved(picture, "map01_sky.ppm");
}

// A new player does not start with "+map": the level is started from the
// title loop, by the console or through the menus, after the loop has shown
// its pages and passed over a demo it cannot play. The title leaves no state
// behind that changes the level's picture.
TEST_F(GoldenFrame, Map01StartedFromTheTitleLoopDrawsTheApprovedPicture)
{
	struct Road
	{
		const char* name;
		const EngineRun& run;
		const char* shot;
	};
	const Road roads[] = {
		{"console", ConsoleRun(), "worker"},
		{"menus", MenusRun(), "start"},
	};
	Picture expected;
	ASSERT_TRUE(ReadPPM(fs::path(VELMOR_GOLDEN_DIR) / "map01_start.ppm", expected));
	for (const Road& road : roads)
	{
		SCOPED_TRACE(road.name);
		std::string reason;
		const Picture picture = Take(road.run, road.shot, reason);
		if (picture.rgb.empty() && reason.find("OpenGL") != std::string::npos) GTEST_SKIP() << reason;
		ASSERT_FALSE(picture.rgb.empty()) << reason;
		const Picture small = Reduce(picture);
		ASSERT_EQ(small.width, expected.width);
		ASSERT_EQ(small.height, expected.height);
		const double share = Matching(small, expected, 2, {StartAnimatedWall});
		if (share < 0.999)
		{
			const fs::path kept = fs::temp_directory_path() / ("velmor_golden_from_title_" + std::string(road.name) + ".ppm");
			WritePPM(kept, small);
			ADD_FAILURE() << "only " << share * 100 << " % of the pixels match; this run's picture: " << kept;
		}
	}
	const std::string& menusLog = MenusRun().log;
	EXPECT_NE(menusLog.find("Skipped demo DEMO1: not a Velmor demo\n"), std::string::npos) << menusLog;
	EXPECT_EQ(menusLog.find("Unknown texture"), std::string::npos) << menusLog;
}

} // namespace

// The software renderer's frame reaches the screen through the hardware
// device (OpenGL here): a level view in both colour modes, and the column
// slices of four render threads join into the picture one thread draws.
TEST_F(GoldenFrame, SoftwareRendererShowsTheLevelAndItsSlicesJoinSeamlessly)
{
	std::string reason;
	const Picture alone = Take(SoftwareRun(), "alone", reason);
	if (alone.rgb.empty() && reason.find("OpenGL") != std::string::npos) GTEST_SKIP() << reason;
	ASSERT_FALSE(alone.rgb.empty()) << reason;
	const Picture threads = Take(SoftwareRun(), "threads", reason);
	ASSERT_FALSE(threads.rgb.empty()) << reason;
	const Picture truecolor = Take(SoftwareRun(), "truecolor", reason);
	ASSERT_FALSE(truecolor.rgb.empty()) << reason;

	// Walls, floor and ceiling cover the view: most pixels are not black.
	for (const auto& [name, picture] : {std::pair{"8-bit", &alone}, std::pair{"true-colour", &truecolor}})
	{
		size_t lit = 0;
		for (size_t i = 0; i < picture->rgb.size(); i += 3)
			lit += picture->rgb[i] + picture->rgb[i + 1] + picture->rgb[i + 2] > 24;
		EXPECT_GT(double(lit) / double(picture->rgb.size() / 3), 0.5) << name << " picture is mostly black";
	}
	ASSERT_EQ(threads.width, alone.width);
	ASSERT_EQ(threads.height, alone.height);
	EXPECT_GE(Matching(threads, alone, 0, {StartAnimatedWall}, Reduction), 0.999)
		<< "four render threads draw the picture one thread draws";

	// The savegame's picture is the software renderer's paletted view at the
	// picture's size, not the 1 x 1 stand-in of a renderer that drew none.
	std::string savegame;
	for (const auto& entry : fs::recursive_directory_iterator(scratch / "software_home"))
		if (entry.path().filename() == "swpicture.qvs") savegame = ReadText(entry.path());
	ASSERT_FALSE(savegame.empty()) << "no savegame written";
	const size_t header = savegame.find("IHDR");
	ASSERT_NE(header, std::string::npos);
	auto word = [&](size_t at) {
		return (uint32_t(uint8_t(savegame[at])) << 24) | (uint32_t(uint8_t(savegame[at + 1])) << 16) |
			(uint32_t(uint8_t(savegame[at + 2])) << 8) | uint32_t(uint8_t(savegame[at + 3]));
	};
	EXPECT_EQ(word(header + 4), 216u);
	EXPECT_EQ(word(header + 8), 162u);
	EXPECT_EQ(uint8_t(savegame[header + 13]), 3) << "a paletted picture";
}

// The Vulkan device draws the level's walls, flats and lights as OpenGL
// does: its picture of the start matches OpenGL's approved one. Formats
// without vertex colours once fed positions in as colours, tinting every
// wall and flat.
TEST_F(GoldenFrame, VulkanDrawsMap01AsTheApprovedPicture)
{
	const std::string icd = VELMOR_LAVAPIPE_ICD;
	if (icd.empty() || icd.find("NOTFOUND") != std::string::npos || std::system("command -v xvfb-run > /dev/null") != 0)
		GTEST_SKIP() << "no lavapipe (mesa-vulkan-drivers) or no xvfb-run";
	std::string reason;
	const Picture start = Take(VulkanRun(), "start", reason);
	ASSERT_FALSE(start.rgb.empty()) << reason;
	EXPECT_NE(VulkanRun().log.find("Vulkan device: "), std::string::npos) << "the run fell back to OpenGL:\n"
		<< VulkanRun().log;
	EXPECT_EQ(start.width, 640);
	EXPECT_EQ(start.height, 480);
	CompareWithApproved(start, "map01_start.ppm", {StartAnimatedWall});
}
