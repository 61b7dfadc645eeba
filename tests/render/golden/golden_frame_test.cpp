// The engine program (with the test commands: velmor_probe, whose first
// key press hides the touch controls as a keyboard player's does) draws
// MAP01 of the freedoom base game from player 1's start, headless on SDL's offscreen video driver and Mesa's software
// rasteriser, and the picture matches the approved one: at least 99.9 % of
// its pixels within 2 per channel, compared at an eighth of the size (the
// approved picture stays small, and single-pixel rasterisation differences
// average out). The traversal's worker and the main thread alone draw the
// same picture. The far room's blinking wall, straight ahead of the start,
// is left out: texture animations run on the wall clock, so its frame
// depends on how long the machine took to load the level.
//
// The route demo's view at the same level time is drawn by each renderer
// (OpenGL, the software renderer paletted and in true colour, Vulkan): each
// matches its own approved picture, and all agree on what stands where.
//
// VELMOR_UPDATE_GOLDEN=1 writes the approved picture anew from this run.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WRITE
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/tempdir.h"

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

// Each output pixel is the mean of a square block of the factor's side.
Picture Reduce(const Picture& full, int factor = Reduction)
{
	Picture small;
	small.width = full.width / factor;
	small.height = full.height / factor;
	small.rgb.resize(size_t(small.width) * size_t(small.height) * 3);
	for (int y = 0; y < small.height; y++)
	{
		for (int x = 0; x < small.width; x++)
		{
			for (int c = 0; c < 3; c++)
			{
				int sum = 0;
				for (int dy = 0; dy < factor; dy++)
				{
					for (int dx = 0; dx < factor; dx++)
					{
						sum += full.rgb[(size_t(y * factor + dy) * size_t(full.width) + size_t(x * factor + dx)) * 3 + size_t(c)];
					}
				}
				small.rgb[(size_t(y) * size_t(small.width) + size_t(x)) * 3 + size_t(c)] =
					uint8_t((sum + factor * factor / 2) / (factor * factor));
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
	// picture of the start). The display is Start's. Runs that name the same home share their configuration file: the
	// later one starts with what the earlier one kept.
	static const EngineRun& Run(const std::string& name, const std::string& settings, const std::vector<Shot>& shots,
		const std::string& road = "", const std::string& display = "", const std::string& homeName = "")
	{
		const auto known = runs.find(name);
		if (known != runs.end()) return known->second;
		EngineRun& run = runs[name];
		const fs::path commands = scratch / (name + ".cfg");
		// The first wait outlasts the catch-up of the tics that loading the
		// level took, so the pictures are ones the main loop drew after the
		// spawn. Each screenshot's "Captured" line would show on the next
		// picture: messages are off from the first one on.
		// A key pressed first hides the touch controls, as a keyboard
		// player's first key does: the pictures hold the game alone.
		std::ofstream script(commands);
		script << "keypress; " << road << (road.empty() ? "" : "; ") << "wait 150; show_messages 0; ";
		for (const Shot& shot : shots)
			script << shot.commands << "screenshot " << (scratch / (name + "_" + shot.name + ".png")).string() << "; wait 5; ";
		// The last screenshot is written by the frame after it.
		script << "wait 35; quit\n";
		script.close();
		// Monsters would wake and move. Things and the weapon are left out
		// unless the settings switch them back on: the plain pictures hold
		// the level's walls and flats.
		Start(run, name, VELMOR_PROBE_PROGRAM, display,
			std::string(road.empty() ? " +map MAP01" : "") + " -nomonsters +gl_render_things 0 +r_drawplayersprites 0" +
				" +screenblocks 12 " + settings + " -exec '" + commands.string() + "'",
			homeName);
		for (const Shot& shot : shots) Load(run, name, shot.name);
		return run;
	}

	// Starts the program for the run of that name and waits for it, in a
	// home of its own: the settings a run keeps in its configuration file
	// reach no other run. A display names the X server program and its
	// screen that the run gets instead of SDL's offscreen driver (which has
	// no Vulkan). The window is the application's screen size that the
	// approved pictures were taken at: windowed, since full screen takes the
	// display's size (1024 x 768 on the offscreen driver).
	static void Start(EngineRun& run, const std::string& name, const std::string& program,
		const std::string& display, const std::string& arguments, const std::string& homeName = "")
	{
		const fs::path log = scratch / (name + ".txt");
		const fs::path homeFolder = scratch / ((homeName.empty() ? name : homeName) + "_home");
		fs::create_directories(homeFolder);
		const std::string home = homeFolder.string();
		const std::string command = "cd '" + scratch.string() + "' && " + display + " env HOME='" + home +
			"' XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" + home +
			"/cache' SDL_VIDEODRIVER=" + (display.empty() ? "offscreen" : "x11") + " SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2" +
			" ASAN_OPTIONS=detect_leaks=0 '" + program + "' -iwad " + FreedoomWad +
			" +vid_activeinbackground 1 +vid_fullscreen 0 " + arguments + " > '" + log.string() + "' 2>&1";
		run.status = std::system(command.c_str());
		run.log = ReadText(log);
	}

	// The run's screenshot of that name, when it took one.
	static void Load(EngineRun& run, const std::string& name, const std::string& shot)
	{
		const fs::path file = scratch / (name + "_" + shot + ".png");
		Picture picture;
		int channels = 0;
		uint8_t* pixels = fs::exists(file) ? stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, 3) : nullptr;
		if (pixels == nullptr) return;
		picture.rgb.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 3);
		stbi_image_free(pixels);
		run.pictures[shot] = std::move(picture);
	}

	// The shot's picture, or a reason why there is none. A run that crashed
	// or that a sanitizer reported on gives no picture to compare, even one
	// it wrote before: its pictures prove nothing.
	static Picture Take(const EngineRun& run, const std::string& shot, std::string& reason)
	{
		static const char* const sanitizerReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
			"WARNING: ThreadSanitizer", "runtime error: "};
		const auto found = run.pictures.find(shot);
		const bool reported = std::any_of(std::begin(sanitizerReports), std::end(sanitizerReports),
			[&](const char* report) { return run.log.find(report) != std::string::npos; });
		if (found != run.pictures.end() && run.status == 0 && !reported) return found->second;
		reason = (NoOpenGLDevice(run) ? NoOpenGLDeviceReason : "") + std::string(reported ? "a sanitizer report, " : "") +
			"no picture " + shot + " (exit status " + std::to_string(run.status) + "):\n" + run.log;
		return {};
	}

	// Whether the run stopped because the machine has no OpenGL 3.3 device:
	// the one reason a missing picture skips instead of failing.
	static bool NoOpenGLDevice(const EngineRun& run)
	{
		return run.log.find("Could not create OpenGL window") != std::string::npos ||
			run.log.find("At least OpenGL 3.3 is required") != std::string::npos;
	}

	static bool SkipsForNoOpenGLDevice(const std::string& reason)
	{
		return reason.rfind(NoOpenGLDeviceReason, 0) == 0;
	}

	static constexpr const char* NoOpenGLDeviceReason = "no OpenGL 3.3 device: ";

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
	// with its picture and the automap; then the true-colour frame, its
	// savegame and automap.
	static const EngineRun& SoftwareRun()
	{
		return Run("software", "+vid_rendermode 0 +r_scene_multithreaded 0",
			{
				{"alone", ""},
				{"threads", "r_scene_multithreaded 4; wait 5; "},
				{"saved", "save swpicture; wait 10; "},
				{"automap", "togglemap; wait 35; "},
				{"truecolor", "togglemap; vid_rendermode 1; wait 35; "},
				{"truecolor_automap", "save tcpicture; wait 35; togglemap; wait 35; "},
			});
	}

	// The view of the start on OpenGL (SDL's offscreen driver has no
	// Vulkan), a savegame and the automap.
	static const EngineRun& OpenGLRun()
	{
		return Run("opengl", "+vid_preferbackend 0", {{"start", ""}, {"automap", "save glpicture; wait 35; togglemap; wait 35; "}});
	}

	// Started by "+map MAP01" on the Vulkan device (lavapipe) in a window of
	// a private X server, at the size the OpenGL runs draw at.
	static const EngineRun& VulkanRun()
	{
		return Run("vulkan", "+vid_preferbackend 1 +vid_fullscreen 0 +vid_defwidth 640 +vid_defheight 480",
			{{"start", ""}, {"automap", "save vkpicture; wait 35; togglemap; wait 35; "}}, "", VulkanDisplay());
	}

	static std::string VulkanDisplay()
	{
		return std::string("VK_ICD_FILENAMES='") + VELMOR_LAVAPIPE_ICD + "' xvfb-run -a -s '-screen 0 1024x768x24'";
	}

	static bool HasVulkan()
	{
		const std::string icd = VELMOR_LAVAPIPE_ICD;
		return !icd.empty() && icd.find("NOTFOUND") == std::string::npos && std::system("command -v xvfb-run > /dev/null") == 0;
	}

	// The renderers the comparisons run, by the settings that choose them:
	// OpenGL and the software renderer, paletted and true colour, and Vulkan
	// on lavapipe where the machine has both it and xvfb-run.
	struct RendererChoice
	{
		const char* name;
		const char* settings;
	};

	static std::vector<RendererChoice> RendererChoices()
	{
		std::vector<RendererChoice> renderers = {
			{"opengl", "+vid_preferbackend 0 +vid_rendermode 4"},
			{"software", "+vid_preferbackend 0 +vid_rendermode 0"},
			{"truecolor", "+vid_preferbackend 0 +vid_rendermode 1"},
		};
		if (HasVulkan())
			renderers.push_back({"vulkan", "+vid_preferbackend 1"});
		else
			std::printf("Vulkan left out: no lavapipe (mesa-vulkan-drivers) or no xvfb-run\n");
		return renderers;
	}

	// The picture kept in the savegame of that name in the run's home.
	static Picture SavegamePicture(const std::string& home, const std::string& name, std::string& reason)
	{
		std::string savegame;
		for (const auto& entry : fs::recursive_directory_iterator(scratch / (home + "_home")))
			if (entry.path().filename() == name + ".qvs") savegame = ReadText(entry.path());
		const size_t start = savegame.find("\x89PNG");
		Picture picture;
		int channels = 0;
		uint8_t* pixels = start == std::string::npos ? nullptr :
			stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(savegame.data() + start), int(savegame.size() - start),
				&picture.width, &picture.height, &channels, 3);
		if (pixels == nullptr)
		{
			reason = savegame.empty() ? "no savegame " + name : "no picture in savegame " + name;
			return {};
		}
		picture.rgb.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 3);
		stbi_image_free(pixels);
		return picture;
	}

	// A renderer the route demo's view is drawn by: the settings that choose
	// it, the display it needs (empty: SDL's offscreen driver; see Start),
	// its approved picture and the share of reduced pixels that must lie
	// within its tolerance per channel.
	struct Renderer
	{
		const char* name;
		std::string settings;
		std::string display;
		std::string approved;
		int tolerance;
		double share;
	};

	// The level time of the demo's picture: through the east door of the
	// start room's hall, the player looks down a room with a lamp, barrels
	// and two zombies, one of them on the stairs ahead.
	static constexpr int DemoShotTime = 230;

	// The route demo played by the engine with the test commands as a timed
	// demo that draws (one tic, then a frame), so the picture is of the same
	// level time on every renderer however loaded the machine; cl_capfps
	// draws each tic's own positions, not ones moved on by the clock's
	// share of the next tic. Things, monsters, the weapon and the status bar
	// are drawn. The renderers' runs share nothing but the demo and run side
	// by side: one after the other they took four minutes on a loaded
	// machine.
	static std::vector<const EngineRun*> DemoRuns(const std::vector<Renderer>& renderers)
	{
		fs::copy_file(VELMOR_ROUTE_DEMO, scratch / "route.lmp", fs::copy_options::skip_existing);
		std::vector<Launch> launches;
		for (const Renderer& renderer : renderers)
		{
			const std::string name = std::string("demo_") + renderer.name;
			const std::string picture = (scratch / (name + "_view.png")).string();
			const std::string arguments = std::string("-timedemo route +keypress +cl_capfps 1 +show_messages 0 +screenblocks 10 ") +
				renderer.settings + " +'attime " + std::to_string(DemoShotTime) + " \"screenshot " + picture +
				"\"' +'attime " + std::to_string(DemoShotTime + 5) + " quit'";
			launches.push_back({name, renderer.display, arguments, {"view"}});
		}
		return RunSideBySide(launches);
	}

	// A run started beside others: its name, the display and arguments
	// Start takes and the shots it takes.
	struct Launch
	{
		std::string name;
		std::string display;
		std::string arguments;
		std::vector<std::string> shots;
	};

	// Starts the launches that have not run yet side by side, waits for
	// them and loads their shots.
	static std::vector<const EngineRun*> RunSideBySide(const std::vector<Launch>& launches)
	{
		std::vector<std::thread> started;
		std::vector<const EngineRun*> done;
		for (const Launch& launch : launches)
		{
			const bool known = runs.count(launch.name) > 0;
			EngineRun& run = runs[launch.name];
			done.push_back(&run);
			if (known) continue;
			started.emplace_back([&run, &launch] { Start(run, launch.name, VELMOR_PROBE_PROGRAM, launch.display, launch.arguments); });
		}
		for (std::thread& thread : started) thread.join();
		for (const Launch& launch : launches)
			for (const std::string& shot : launch.shots) Load(runs[launch.name], launch.name, shot);
		return done;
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

// The share of the pixels that have the picture's commonest colour.
double CommonestColourShare(const Picture& picture)
{
	std::map<uint32_t, size_t> counts;
	size_t commonest = 0;
	for (size_t i = 0; i < picture.rgb.size(); i += 3)
		commonest = std::max(commonest,
			++counts[uint32_t(picture.rgb[i]) << 16 | uint32_t(picture.rgb[i + 1]) << 8 | picture.rgb[i + 2]]);
	return picture.rgb.empty() ? 0 : double(commonest) / double(picture.rgb.size() / 3);
}

// The share of pixels brighter than the threshold (the sum of the channels).
double LitShare(const Picture& picture, int threshold = 24)
{
	size_t lit = 0;
	for (size_t i = 0; i < picture.rgb.size(); i += 3)
		lit += picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2] > threshold;
	return picture.rgb.empty() ? 0 : double(lit) / double(picture.rgb.size() / 3);
}

// The share of compared pixels whose channels all lie within tolerance; the
// pixels of the left-out regions (in reduced coordinates, scaled to the
// picture's own) count neither way, and with `within` only its pixels are
// compared. Pictures of different sizes match nowhere.
double Matching(const Picture& a, const Picture& b, int tolerance, const Regions& leftOut = {}, int scale = 1,
	std::optional<Region> within = std::nullopt)
{
	if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
	{
		ADD_FAILURE() << "a " << a.width << " x " << a.height << " picture compared with a " << b.width << " x "
					  << b.height << " one";
		return 0;
	}
	size_t count = 0;
	size_t matching = 0;
	for (size_t i = 0; i < a.rgb.size() / 3; i++)
	{
		const int x = int(i % size_t(a.width));
		const int y = int(i / size_t(a.width));
		if (within && !within->Holds(x, y, scale))
			continue;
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
void CompareWithApproved(const Picture& picture, const std::string& name, const Regions& leftOut = {},
	int tolerance = 2, double required = 0.999)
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
	const double share = Matching(small, expected, tolerance, leftOut);
	if (share < required)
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
	// A machine without an OpenGL 3.3 device draws nothing to compare.
	if (worker.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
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
	if (start.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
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
	if (picture.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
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
		if (picture.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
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
	if (alone.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
	ASSERT_FALSE(alone.rgb.empty()) << reason;
	const Picture threads = Take(SoftwareRun(), "threads", reason);
	ASSERT_FALSE(threads.rgb.empty()) << reason;
	const Picture truecolor = Take(SoftwareRun(), "truecolor", reason);
	ASSERT_FALSE(truecolor.rgb.empty()) << reason;

	// Walls, floor and ceiling cover the view: most pixels are not black.
	for (const auto& [name, picture] : {std::pair{"8-bit", &alone}, std::pair{"true-colour", &truecolor}})
		EXPECT_GT(LitShare(*picture), 0.5) << name << " picture is mostly black";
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
	if (!HasVulkan()) GTEST_SKIP() << "no lavapipe (mesa-vulkan-drivers) or no xvfb-run";
	std::string reason;
	const Picture start = Take(VulkanRun(), "start", reason);
	ASSERT_FALSE(start.rgb.empty()) << reason;
	EXPECT_NE(VulkanRun().log.find("Vulkan device: "), std::string::npos) << "the run fell back to OpenGL:\n"
		<< VulkanRun().log;
	EXPECT_EQ(start.width, 640);
	EXPECT_EQ(start.height, 480);
	CompareWithApproved(start, "map01_start.ppm", {StartAnimatedWall});
}

namespace
{

// Where things stand in a picture, without the texture detail, filtering
// and light levels that differ between renderers: the luminance averaged
// over blocks of a sixty-fourth of the picture's width, and the strength of
// its changes between neighbouring blocks (the edges of walls, openings,
// sky line, monsters and the status bar).
struct Layout
{
	std::vector<double> luminance;
	std::vector<double> edges;
};

Layout LayoutOf(const Picture& picture)
{
	const int block = std::max(1, picture.width / 64);
	const int width = picture.width / block;
	const int height = picture.height / block;
	Layout layout;
	layout.luminance.assign(size_t(width) * size_t(height), 0.0);
	for (int y = 0; y < height * block; y++)
	{
		for (int x = 0; x < width * block; x++)
		{
			const uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
			layout.luminance[size_t(y / block) * size_t(width) + size_t(x / block)] +=
				(0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]) / double(block * block);
		}
	}
	for (int y = 0; y + 1 < height; y++)
	{
		for (int x = 0; x + 1 < width; x++)
		{
			const double here = layout.luminance[size_t(y) * size_t(width) + size_t(x)];
			layout.edges.push_back(std::hypot(layout.luminance[size_t(y) * size_t(width) + size_t(x + 1)] - here,
				layout.luminance[size_t(y + 1) * size_t(width) + size_t(x)] - here));
		}
	}
	return layout;
}

// Pearson's correlation: one where the two follow each other, whatever
// their brightness and contrast.
double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
	const double meanA = std::accumulate(a.begin(), a.end(), 0.0) / double(a.size());
	const double meanB = std::accumulate(b.begin(), b.end(), 0.0) / double(b.size());
	double product = 0, squaresA = 0, squaresB = 0;
	for (size_t i = 0; i < a.size(); i++)
	{
		product += (a[i] - meanA) * (b[i] - meanB);
		squaresA += (a[i] - meanA) * (a[i] - meanA);
		squaresB += (b[i] - meanB) * (b[i] - meanB);
	}
	return squaresA > 0 && squaresB > 0 ? product / std::sqrt(squaresA * squaresB) : 0;
}

// The least correlation of luminance and of edges two renderers' pictures
// of the same view keep (the software renderer's against OpenGL's measured
// 0.997 and 0.99; 0.84 and 0.65 while the hardware scene pressed the view
// into the rows above the status bar); the view mirrored, with the same
// colours and detail in other places, falls below (0.44 to 0.56 of
// luminance).
constexpr double SameLuminance = 0.95;
constexpr double SameEdges = 0.9;

Picture Mirrored(const Picture& picture)
{
	Picture mirrored = picture;
	for (int y = 0; y < picture.height; y++)
		for (int x = 0; x < picture.width; x++)
			for (size_t c = 0; c < 3; c++)
				mirrored.rgb[(size_t(y) * size_t(picture.width) + size_t(picture.width - 1 - x)) * 3 + c] =
					picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3 + c];
	return mirrored;
}

class RenderersAgree : public GoldenFrame
{
protected:
	// OpenGL and the software renderer on SDL's offscreen driver; Vulkan on
	// lavapipe in a window of a private X server, where the machine has both.
	static std::vector<Renderer> Renderers()
	{
		std::vector<Renderer> renderers;
		for (const RendererChoice& choice : RendererChoices())
		{
			// Vulkan's window keeps the offscreen pictures' size.
			const bool vulkan = std::string(choice.name) == "vulkan";
			renderers.push_back({choice.name,
				std::string(choice.settings) + (vulkan ? " +vid_fullscreen 0 +vid_defwidth 640 +vid_defheight 480" : ""),
				vulkan ? VulkanDisplay() : "", std::string("map01_demo_") + choice.name + ".ppm", 2, 0.995});
		}
		return renderers;
	}
};

// The route demo's view at the same level time: each renderer matches its
// own approved picture, and each agrees with the first (OpenGL) on where
// walls, openings, sky, monsters and the status bar stand.
TEST_F(RenderersAgree, TheDemoViewMatchesEachRenderersApprovedPictureAndTheirLayoutsAgree)
{
	const std::vector<Renderer> renderers = Renderers();
	std::map<std::string, Picture> pictures;
	const std::vector<const EngineRun*> demoRuns = DemoRuns(renderers);
	for (size_t i = 0; i < renderers.size(); i++)
	{
		const Renderer& renderer = renderers[i];
		SCOPED_TRACE(renderer.name);
		const EngineRun& run = *demoRuns[i];
		std::string reason;
		const Picture picture = Take(run, "view", reason);
		if (picture.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(picture.rgb.empty()) << reason;
		if (std::string(renderer.name) == "vulkan")
		{
			EXPECT_NE(run.log.find("Vulkan device: "), std::string::npos) << "the run fell back to OpenGL:\n" << run.log;
		}
		CompareWithApproved(picture, renderer.approved, {}, renderer.tolerance, renderer.share);
		pictures[renderer.name] = picture;
	}
	const Picture& first = pictures[renderers[0].name];
	const Layout reference = LayoutOf(first);
	for (const Renderer& renderer : renderers)
	{
		SCOPED_TRACE(renderer.name);
		const Picture& picture = pictures[renderer.name];
		ASSERT_EQ(picture.width, first.width);
		ASSERT_EQ(picture.height, first.height);
		const Layout layout = LayoutOf(picture);
		const double luminance = Correlation(layout.luminance, reference.luminance);
		const double edges = Correlation(layout.edges, reference.edges);
		EXPECT_GE(luminance, SameLuminance) << "luminance correlation with " << renderers[0].name;
		EXPECT_GE(edges, SameEdges) << "edge correlation with " << renderers[0].name;

		// The check sees a difference of layout: the mirrored view fails it.
		const Layout mirrored = LayoutOf(Mirrored(picture));
		const double mirroredLuminance = Correlation(mirrored.luminance, reference.luminance);
		const double mirroredEdges = Correlation(mirrored.edges, reference.edges);
		EXPECT_FALSE(mirroredLuminance >= SameLuminance && mirroredEdges >= SameEdges)
			<< "the mirrored view agrees with " << renderers[0].name;
		std::printf("%s against %s: luminance %.3f, edges %.3f; mirrored: luminance %.3f, edges %.3f\n",
			renderer.name, renderers[0].name, luminance, edges, mirroredLuminance, mirroredEdges);
	}
}

// What stands where on a 4:3 and on a 16:9 screen, on every renderer: one
// run each in a window of a private X server of 1280 x 720, started at
// 640 x 480 and made 1280 x 720 on the title page (vid_setsize, as a window
// manager that grants the full screen resizes the window), then 640 x 480
// again on the level. SDL's offscreen driver keeps its first surface size.
class AtEachAspect : public GoldenFrame
{
protected:
	// The title page at both sizes, the start of MAP01 at 1280 x 720, then
	// on a ledge of MAP01's north yard (nothing there moves or blinks near
	// the weapon) the view with and without the weapon at both sizes, and
	// the start again at 640 x 480; the status bar is shown. The runs go
	// side by side.
	static std::vector<const EngineRun*> SizeRuns(const std::vector<RendererChoice>& renderers)
	{
		std::vector<Launch> launches;
		for (const RendererChoice& renderer : renderers)
		{
			const std::string name = std::string("sizes_") + renderer.name;
			auto shot = [&](const char* picture) { return "screenshot " + (scratch / (name + "_" + picture + ".png")).string() + "; "; };
			const fs::path commands = scratch / (name + ".cfg");
			std::ofstream script(commands);
			// A screenshot is taken by the next frame drawn, which on a loaded
			// machine may come tics later: each waits a second before the
			// next change.
			script << "keypress; show_messages 0; wait 35; " << shot("title480") << "wait 35; vid_setsize 1280 720; wait 35; "
				   << shot("title720") << "wait 35; map MAP01; wait 150; " << shot("start720") << "wait 35; warp 620 1440; wait 70; "
				   << shot("weapon720")
				   << "wait 35; r_drawplayersprites 0; wait 35; " << shot("bare720")
				   << "wait 35; r_drawplayersprites 1; vid_setsize 640 480; wait 35; " << shot("weapon480")
				   << "wait 35; r_drawplayersprites 0; wait 35; " << shot("bare480")
				   << "wait 35; r_drawplayersprites 1; vid_setsize 640 512; wait 35; " << shot("weapon512")
				   << "wait 35; r_drawplayersprites 0; wait 35; " << shot("bare512")
				   << "wait 35; r_drawplayersprites 1; vid_setsize 640 480; wait 35; give BlurSphere; wait 35; " << shot("blurred480")
				   << "wait 35; map MAP01; wait 150; " << shot("start480")
				   << "wait 35; quit\n";
			script.close();
			launches.push_back({name,
				std::string("VK_ICD_FILENAMES='") + VELMOR_LAVAPIPE_ICD + "' xvfb-run -a -s '-screen 0 1280x720x24'",
				std::string("-nomonsters +screenblocks 10 ") + renderer.settings + " -exec '" + commands.string() + "'",
				{"title480", "title720", "start720", "weapon720", "bare720", "weapon480", "bare480", "weapon512", "bare512",
					"blurred480", "start480"}});
		}
		return RunSideBySide(launches);
	}
};

// The bounds of what differs between two pictures, [left, right) and
// [top, bottom), searched within the middle half of the columns and the
// lower half of the rows, where the weapon stands.
struct Bounds
{
	int left = 0, top = 0, right = 0, bottom = 0;
};

Bounds Difference(const Picture& a, const Picture& b)
{
	Bounds bounds{a.width, a.height, 0, 0};
	for (int y = a.height / 2; y < a.height; y++)
	{
		for (int x = a.width / 4; x < a.width * 3 / 4; x++)
		{
			const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
			int change = 0;
			for (size_t c = 0; c < 3; c++) change += std::abs(int(a.rgb[at + c]) - int(b.rgb[at + c]));
			if (change <= 48) continue;
			bounds.left = std::min(bounds.left, x);
			bounds.top = std::min(bounds.top, y);
			bounds.right = std::max(bounds.right, x + 1);
			bounds.bottom = std::max(bounds.bottom, y + 1);
		}
	}
	return bounds;
}

// The first and one past the last column that has a pixel brighter than
// black.
std::pair<int, int> LitColumns(const Picture& picture)
{
	int first = picture.width, end = 0;
	for (int y = 0; y < picture.height; y++)
	{
		for (int x = 0; x < picture.width; x++)
		{
			const uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
			if (pixel[0] + pixel[1] + pixel[2] <= 12) continue;
			first = std::min(first, x);
			end = std::max(end, x + 1);
		}
	}
	return {first, end};
}

// The columns [left, left + width) of the picture.
Picture Columns(const Picture& picture, int left, int width)
{
	Picture part;
	part.width = width;
	part.height = picture.height;
	for (int y = 0; y < picture.height; y++)
	{
		const auto row = picture.rgb.begin() + std::ptrdiff_t((size_t(y) * size_t(picture.width) + size_t(left)) * 3);
		part.rgb.insert(part.rgb.end(), row, row + width * 3);
	}
	return part;
}

// The pistol stands where OpenGL puts it on every renderer, at 4:3 and at
// 16:9: its left, right and top edges (of the pixels the weapon changes)
// within a few pixels of OpenGL's, and it is 1.5 times as wide at 720 rows
// as at 480 on each. Its bottom is the status bar's top, below which the
// face looks about between the pictures. The software renderers once
// scaled it by half the view's width, a third larger at 16:9 and about 90
// pixels lower, its hand behind the status bar, and left out the weapon's
// own scale: 25 pixels lower at 640 x 480, its pixels square.
TEST_F(AtEachAspect, TheWeaponStandsWhereOpenGLPutsItOnEveryRenderer)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> sizeRuns = SizeRuns(renderers);
	std::map<std::string, Bounds> reference;
	for (size_t i = 0; i < renderers.size(); i++)
	{
		SCOPED_TRACE(renderers[i].name);
		std::map<std::string, Bounds> weapon;
		for (const char* size : {"720", "480"})
		{
			SCOPED_TRACE(size);
			std::string reason;
			const Picture with = Take(*sizeRuns[i], std::string("weapon") + size, reason);
			if (with.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
			ASSERT_FALSE(with.rgb.empty()) << reason;
			const Picture without = Take(*sizeRuns[i], std::string("bare") + size, reason);
			ASSERT_FALSE(without.rgb.empty()) << reason;
			EXPECT_EQ(with.height, std::atoi(size));
			ASSERT_EQ(with.width, without.width);
			ASSERT_EQ(with.height, without.height);
			const Bounds bounds = Difference(with, without);
			ASSERT_LT(bounds.left, bounds.right) << "no weapon drawn";
			std::printf("%s at %s rows: weapon columns %d to %d, rows %d to %d\n", renderers[i].name, size, bounds.left,
				bounds.right, bounds.top, bounds.bottom);
			weapon[size] = bounds;
			if (i == 0)
			{
				reference[size] = bounds;
				continue;
			}
			const Bounds& expected = reference[size];
			EXPECT_NEAR(bounds.left, expected.left, 3);
			EXPECT_NEAR(bounds.right, expected.right, 3);
			EXPECT_NEAR(bounds.top, expected.top, 3);
		}
		EXPECT_NEAR((weapon["720"].right - weapon["720"].left) * 2, (weapon["480"].right - weapon["480"].left) * 3, 8);
	}
}

// Under the blur sphere's partial invisibility the pistol is drawn in its
// owner's blur on every renderer: of the pixels the solid pistol covers
// above the status bar, at most a quarter still show it (its darkest parts
// look alike in its shadow), and they are darker than the bare view behind
// it (the fuzz, or the shadow a hardware renderer draws it as). It was
// drawn solid.
TEST_F(AtEachAspect, TheBlurSphereBlursTheWeaponOnEveryRenderer)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> sizeRuns = SizeRuns(renderers);
	auto luminance = [](const Picture& picture, size_t at) {
		return 0.299 * picture.rgb[at] + 0.587 * picture.rgb[at + 1] + 0.114 * picture.rgb[at + 2];
	};
	for (size_t i = 0; i < renderers.size(); i++)
	{
		SCOPED_TRACE(renderers[i].name);
		std::string reason;
		const Picture solid = Take(*sizeRuns[i], "weapon480", reason);
		if (solid.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(solid.rgb.empty()) << reason;
		const Picture bare = Take(*sizeRuns[i], "bare480", reason);
		ASSERT_FALSE(bare.rgb.empty()) << reason;
		const Picture blurred = Take(*sizeRuns[i], "blurred480", reason);
		ASSERT_FALSE(blurred.rgb.empty()) << reason;
		ASSERT_EQ(blurred.width, solid.width);
		ASSERT_EQ(blurred.height, solid.height);
		int covered = 0, stillSolid = 0;
		double blurredLight = 0, bareLight = 0;
		for (int y = 0; y < solid.height * 85 / 100; y++)
		{
			for (int x = 0; x < solid.width; x++)
			{
				const size_t at = (size_t(y) * size_t(solid.width) + size_t(x)) * 3;
				int weapon = 0, shown = 0;
				for (size_t c = 0; c < 3; c++)
				{
					weapon += std::abs(int(solid.rgb[at + c]) - int(bare.rgb[at + c]));
					shown += std::abs(int(blurred.rgb[at + c]) - int(solid.rgb[at + c]));
				}
				if (weapon <= 48) continue;
				covered++;
				stillSolid += shown <= 24 ? 1 : 0;
				blurredLight += luminance(blurred, at);
				bareLight += luminance(bare, at);
			}
		}
		ASSERT_GT(covered, 1000) << "no weapon drawn";
		std::printf("%s: of %d weapon pixels %d solid, light %.1f blurred against %.1f bare\n", renderers[i].name,
			covered, stillSolid, blurredLight / covered, bareLight / covered);
		EXPECT_LE(stillSolid * 4, covered) << "the weapon is drawn solid";
		EXPECT_LT(blurredLight, bareLight * 0.95) << "the blur darkens nothing behind the weapon";
	}
}

// The rows of a column's horizontal edges, in the view above the status
// bar: where the luminance of a strip of eight columns around the column
// at that share of the width changes by at least the step between the rows
// above and below, more than at both neighbours.
std::vector<int> EdgeRows(const Picture& picture, double share, double step)
{
	const int left = int(picture.width * share) - 4;
	const int bottom = picture.height * 9 / 10;
	std::vector<double> strip(size_t(picture.height), 0.0);
	for (int y = 0; y < picture.height; y++)
	{
		for (int x = left; x < left + 8; x++)
		{
			const uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
			strip[size_t(y)] += (0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]) / 8;
		}
	}
	auto change = [&](int y) { return y < 1 || y + 1 >= bottom ? 0.0 : std::fabs(strip[size_t(y + 1)] - strip[size_t(y - 1)]); };
	std::vector<int> rows;
	for (int y = 1; y + 1 < bottom; y++)
		if (change(y) >= step && change(y) >= change(y - 1) && change(y) > change(y + 1)) rows.push_back(y);
	return rows;
}

// The view of MAP01's start, above the status bar, has its walls' edges on
// the same rows on every renderer, at 4:3 and at 16:9: each strong edge of
// OpenGL's picture (the ceiling's grey band, the doorway ahead, the floor's
// lines), in three columns clear of the weapon, has an edge of each
// renderer's picture within two rows. The hardware scene once pressed the
// whole picture into the rows above the status bar, a sixteenth lower than
// the software renderers' view, which shows fewer rows of the picture a
// full screen shows: the grey band's top 17 rows apart.
TEST_F(AtEachAspect, TheViewsWallEdgesStandOnTheSameRowsOnEveryRenderer)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> sizeRuns = SizeRuns(renderers);
	for (const char* size : {"720", "480"})
	{
		SCOPED_TRACE(size);
		std::string reason;
		const Picture reference = Take(*sizeRuns[0], std::string("start") + size, reason);
		if (reference.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(reference.rgb.empty()) << reason;
		ASSERT_EQ(reference.height, std::atoi(size));
		for (size_t i = 1; i < renderers.size(); i++)
		{
			SCOPED_TRACE(renderers[i].name);
			const Picture picture = Take(*sizeRuns[i], std::string("start") + size, reason);
			ASSERT_FALSE(picture.rgb.empty()) << reason;
			ASSERT_EQ(picture.width, reference.width);
			ASSERT_EQ(picture.height, reference.height);
			for (const double column : {0.2, 0.38, 0.7})
			{
				SCOPED_TRACE(column);
				const std::vector<int> strong = EdgeRows(reference, column, 24);
				const std::vector<int> found = EdgeRows(picture, column, 8);
				ASSERT_FALSE(strong.empty()) << "no edge in OpenGL's column";
				std::string rows;
				for (const int row : strong)
				{
					rows += " " + std::to_string(row);
					EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](int other) { return std::abs(other - row) <= 2; }))
						<< "no edge near row " << row;
				}
				std::printf("%s at %s rows, column %.2f: OpenGL's edges at%s found\n", renderers[i].name, size, column,
					rows.c_str());
			}
		}
	}
}

// At 640 x 512 (5:4) the world shows what 640 x 480 shows across and more
// above and below; the pistol, scaled like the world, is as wide as at
// 640 x 480 on every renderer (OpenGL once drew it a fifteenth wider, its
// sides cut) and stands where OpenGL puts it.
TEST_F(AtEachAspect, TheWeaponScalesWithTheWorldAtFiveByFour)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> sizeRuns = SizeRuns(renderers);
	Bounds reference;
	for (size_t i = 0; i < renderers.size(); i++)
	{
		SCOPED_TRACE(renderers[i].name);
		Bounds bounds[2];
		for (int k = 0; k < 2; k++)
		{
			const std::string size = k == 0 ? "480" : "512";
			std::string reason;
			const Picture with = Take(*sizeRuns[i], "weapon" + size, reason);
			if (with.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
			ASSERT_FALSE(with.rgb.empty()) << reason;
			const Picture without = Take(*sizeRuns[i], "bare" + size, reason);
			ASSERT_FALSE(without.rgb.empty()) << reason;
			ASSERT_EQ(with.width, 640);
			ASSERT_EQ(with.height, k == 0 ? 480 : 512);
			ASSERT_EQ(with.width, without.width);
			bounds[k] = Difference(with, without);
			ASSERT_LT(bounds[k].left, bounds[k].right) << "no weapon drawn at " << size;
		}
		std::printf("%s at 640 x 512: weapon columns %d to %d, rows %d to %d\n", renderers[i].name, bounds[1].left,
			bounds[1].right, bounds[1].top, bounds[1].bottom);
		EXPECT_NEAR(bounds[1].right - bounds[1].left, bounds[0].right - bounds[0].left, 3);
		if (i == 0)
		{
			reference = bounds[1];
			continue;
		}
		EXPECT_NEAR(bounds[1].left, reference.left, 3);
		EXPECT_NEAR(bounds[1].right, reference.right, 3);
		EXPECT_NEAR(bounds[1].top, reference.top, 3);
	}
}

// The title page keeps its 4:3 shape: at 1280 x 720 it is 960 columns wide,
// centred between black bars, and shows what the 640 x 480 screen shows,
// which it fills. It was once stretched over the whole screen.
TEST_F(AtEachAspect, TheTitlePageKeepsItsShapeOnEveryRenderer)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> sizeRuns = SizeRuns(renderers);
	for (size_t i = 0; i < renderers.size(); i++)
	{
		SCOPED_TRACE(renderers[i].name);
		std::string reason;
		const Picture narrow = Take(*sizeRuns[i], "title480", reason);
		if (narrow.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(narrow.rgb.empty()) << reason;
		const Picture wide = Take(*sizeRuns[i], "title720", reason);
		ASSERT_FALSE(wide.rgb.empty()) << reason;
		ASSERT_EQ(narrow.width, 640);
		ASSERT_EQ(narrow.height, 480);
		ASSERT_EQ(wide.width, 1280);
		ASSERT_EQ(wide.height, 720);
		const std::pair<int, int> filled = LitColumns(narrow);
		EXPECT_LE(filled.first, 1);
		EXPECT_GE(filled.second, 639);
		const std::pair<int, int> boxed = LitColumns(wide);
		EXPECT_NEAR(boxed.first, 160, 2) << "the left bar";
		EXPECT_NEAR(boxed.second, 1120, 2) << "the right bar";
		// Reduced to 80 x 60 both show the page's blocks alike.
		const Picture small = Reduce(narrow);
		const Picture large = Reduce(Columns(wide, 160, 960), 12);
		const double share = Matching(small, large, 24);
		std::printf("%s: title page lit from column %d to %d at 1280 x 720, %.3f of its blocks as at 640 x 480\n",
			renderers[i].name, boxed.first, boxed.second, share);
		EXPECT_GE(share, 0.95) << "the page at 1280 x 720 shows the 640 x 480 picture";
	}
}

// A game's GAMEINFO chooses how full-screen pictures fill the screen: with
// "fullscreenautoaspect" 4 (stretch to the screen) the title page covers the
// whole 16:9 screen. A fixture file of one MAPINFO lump says so.
TEST_F(AtEachAspect, TheGamesFullScreenModeIsTheOneTitlePagesAreDrawnIn)
{
	const std::string mapinfo = "gameinfo\n{\n\tfullscreenautoaspect = 4\n}\n";
	const testsupport::TempDir fixture;
	const fs::path wad = fixture.write("stretch.wad", testsupport::WadBuilder().lump("MAPINFO", mapinfo).build());
	const fs::path commands = scratch / "stretch.cfg";
	std::ofstream(commands) << "keypress; show_messages 0; wait 35; vid_setsize 1280 720; wait 35; screenshot "
							<< (scratch / "stretch_title720.png").string() << "; wait 35; quit\n";
	const std::vector<const EngineRun*> done = RunSideBySide({{"stretch",
		std::string("xvfb-run -a -s '-screen 0 1280x720x24'"),
		"+vid_preferbackend 0 -file '" + wad.string() + "' -exec '" + commands.string() + "'", {"title720"}}});
	std::string reason;
	const Picture title = Take(*done[0], "title720", reason);
	if (title.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
	ASSERT_FALSE(title.rgb.empty()) << reason;
	ASSERT_EQ(title.width, 1280);
	const std::pair<int, int> lit = LitColumns(title);
	EXPECT_LE(lit.first, 1);
	EXPECT_GE(lit.second, 1279);
}

} // namespace

// Each renderer as a player meets it: the screenshot of the view, the
// picture a savegame keeps, and the automap over the view, each a picture
// of something. The automap draws the level's lines over a background of
// one colour (am_backcolor): mostly that colour, with lines, and unlike the
// view it covers. The waits are long: a screenshot takes the last frame
// drawn, and a loaded machine runs the tics after a save without drawing.
TEST_F(GoldenFrame, EachRendererTakesScreenshotsSavegamePicturesAndTheAutomap)
{
	struct Renderer
	{
		const char* name;
		std::function<const EngineRun&()> run;
		const char* home;
		const char* view;
		const char* automap;
		const char* savegame;
	};
	std::vector<Renderer> renderers = {
		{"OpenGL", OpenGLRun, "opengl", "start", "automap", "glpicture"},
		{"software 8-bit", SoftwareRun, "software", "alone", "automap", "swpicture"},
		{"software true colour", SoftwareRun, "software", "truecolor", "truecolor_automap", "tcpicture"},
	};
	if (HasVulkan())
		renderers.push_back({"Vulkan", VulkanRun, "vulkan", "start", "automap", "vkpicture"});
	else
		std::printf("Vulkan left out: no lavapipe (mesa-vulkan-drivers) or no xvfb-run\n");
	for (const Renderer& renderer : renderers)
	{
		SCOPED_TRACE(renderer.name);
		std::string reason;
		const EngineRun& run = renderer.run();
		const Picture view = Take(run, renderer.view, reason);
		if (view.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(view.rgb.empty()) << reason;
		const Picture automap = Take(run, renderer.automap, reason);
		ASSERT_FALSE(automap.rgb.empty()) << reason;
		const Picture saved = SavegamePicture(renderer.home, renderer.savegame, reason);
		ASSERT_FALSE(saved.rgb.empty()) << reason;

		EXPECT_GT(LitShare(view), 0.5) << "the view is mostly black";
		EXPECT_EQ(saved.width * 3, saved.height * 4) << "a 4:3 picture";
		EXPECT_GT(LitShare(saved), 0.5) << "the savegame's picture is mostly black";
		ASSERT_EQ(automap.width, view.width);
		ASSERT_EQ(automap.height, view.height);
		const double background = CommonestColourShare(automap);
		EXPECT_GT(background, 0.6) << "the automap's background";
		EXPECT_LT(background, 0.995) << "the automap draws lines";
		EXPECT_LT(Matching(Reduce(view), Reduce(automap), 16), 0.5) << "the automap is drawn over the view";
	}
}

// The renderer a player chooses is kept in the configuration file, and the
// next start draws with it: software true colour on OpenGL, chosen while
// the title loop runs, is what the next start of the same home reports.
TEST_F(GoldenFrame, TheChosenRendererIsKeptAcrossARestart)
{
	const EngineRun& chosen = Run("choose", "", {}, "vid_rendermode 1; vid_preferbackend 0", "", "keep");
	const EngineRun& restarted = Run("restart", "", {{"start", ""}}, "vid_rendermode; vid_preferbackend; map MAP01", "", "keep");
	const std::string configuration = ReadText(scratch / "keep_home" / "config" / "velmor" / "velmor.ini");
	EXPECT_NE(configuration.find("\nvid_rendermode=1\n"), std::string::npos) << chosen.log << configuration;
	EXPECT_NE(configuration.find("\nvid_preferbackend=0\n"), std::string::npos) << configuration;
	EXPECT_NE(restarted.log.find("\"vid_rendermode\" is \"1\""), std::string::npos) << restarted.log;
	EXPECT_NE(restarted.log.find("\"vid_preferbackend\" is \"0\""), std::string::npos) << restarted.log;
	// The software renderer's picture of the start, not a black screen.
	std::string reason;
	const Picture start = Take(restarted, "start", reason);
	ASSERT_FALSE(start.rgb.empty()) << reason;
	EXPECT_GT(LitShare(start), 0.5);
}

// Each upscaling mode that scales enlarges MAP01's walls when the level's
// precache makes their hardware textures, and the view of the start drawn
// with them stays within the approved picture's tolerance. One run: each
// mode is set, then the level is started again, which precaches anew.
TEST_F(GoldenFrame, EachUpscalingModeEnlargesTheWallsWhenPrecachedAndKeepsTheView)
{
	const std::vector<std::string> modes = {"1", "2", "4", "5", "6"};
	std::vector<Shot> shots;
	for (const std::string& mode : modes)
		shots.push_back({"mode" + mode, "gl_texture_hqresizemode " + mode + "; map MAP01; wait 150; upscaledtexture A-BRICK3; "});
	const EngineRun& run = Run("upscaling", "+gl_texture_hqresizemult 2", shots);
	std::vector<std::string> reports;
	for (size_t at = run.log.find("upscaledtexture A-BRICK3: "); at != std::string::npos;
		 at = run.log.find("upscaledtexture A-BRICK3: ", at + 1))
		reports.push_back(run.log.substr(at, run.log.find('\n', at) - at));
	Picture expected;
	ASSERT_TRUE(ReadPPM(fs::path(VELMOR_GOLDEN_DIR) / "map01_start.ppm", expected));
	for (size_t index = 0; index < modes.size(); index++)
	{
		SCOPED_TRACE("gl_texture_hqresizemode " + modes[index]);
		std::string reason;
		const Picture picture = Take(run, "mode" + modes[index], reason);
		if (picture.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(picture.rgb.empty()) << reason;
		ASSERT_LT(index, reports.size()) << run.log;
		int width = 0, height = 0, mark = 0, bufferWidth = 0, bufferHeight = 0;
		char precached[8] = {};
		ASSERT_EQ(std::sscanf(reports[index].c_str(), "upscaledtexture A-BRICK3: %dx%d texels, mark %d, precached upscaled %7[a-z], buffer %dx%d",
					  &width, &height, &mark, precached, &bufferWidth, &bufferHeight), 6) << reports[index];
		EXPECT_EQ(mark, 1) << "the texture may be upscaled";
		EXPECT_STREQ(precached, "yes") << "the precache made the upscaled hardware texture";
		EXPECT_EQ(bufferWidth, width * 2);
		EXPECT_EQ(bufferHeight, height * 2);
		// Enlarged texels are filtered over half the distance: the walls and
		// flats near the view are sharper than in the approved picture, which
		// moves a reduced pixel by up to 4 levels where the unscaled view
		// moves it by 2. Texels shifted by one drop the share to 95 %.
		const double share = Matching(Reduce(picture), expected, 4, {StartAnimatedWall});
		EXPECT_GE(share, 0.999) << "only " << share * 100 << " % of the pixels match";
	}
}

namespace
{

// The pixels of the view above the status bar (the top 85 % of the rows)
// whose one channel stands out over both others by more than 40.
size_t StandingOut(const Picture& picture, int channel)
{
	size_t count = 0;
	for (int y = 0; y < picture.height * 85 / 100; y++)
	{
		for (int x = 0; x < picture.width; x++)
		{
			const uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
			const int own = pixel[channel], first = pixel[(channel + 1) % 3], second = pixel[(channel + 2) % 3];
			count += own > first + 40 && own > second + 40;
		}
	}
	return count;
}

// A map of two rooms made by hand (tests/data/render/line_portal.textmap,
// UDMF without nodes): room A, where player 1 starts looking north, and
// room B far east of it, joined by an interactive line portal (special 156,
// type 2) on A's north wall and B's south wall, each with a sector 16 units
// deep behind it. B has a blue floor, a lamp (green) and a barrel. Each run
// looks through the portal from the start, walks north for about a second
// and a half, prints where the player stands and looks again once the
// player has stopped: on a loaded machine the walk's commands reach the
// game some tics after the console gives them.
class LinePortal : public GoldenFrame
{
protected:
	static std::vector<const EngineRun*> PortalRuns(const std::vector<RendererChoice>& renderers)
	{
		const fs::path wad = scratch / "line_portal.wad";
		if (!fs::exists(wad))
		{
			const std::string textmap = ReadText(fs::path(VELMOR_GOLDEN_DIR) / "line_portal.textmap");
			const std::vector<uint8_t> bytes =
				testsupport::WadBuilder().marker("MAP01").lump("TEXTMAP", textmap).marker("ENDMAP").build();
			std::ofstream(wad, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
		}
		const std::string common = "-file '" + wad.string() + "' +map MAP01 -nomonsters +r_drawplayersprites 0 +screenblocks 10 ";
		auto script = [&](const std::string& name, bool draws) {
			const fs::path commands = scratch / (name + ".cfg");
			auto shot = [&](const char* picture) {
				return draws ? "screenshot " + (scratch / (name + "_" + picture + ".png")).string() + "; wait 5; " : std::string();
			};
			std::ofstream(commands) << "keypress; wait 70; show_messages 0; " << shot("through")
									<< "+forward; wait 60; -forward; wait 35; currentpos; " << shot("inside") << "wait 35; quit\n";
			return " -exec '" + commands.string() + "'";
		};
		std::vector<Launch> launches = {{"portal_headless", "", common + "-nodraw" + script("portal_headless", false), {}}};
		for (const RendererChoice& renderer : renderers)
		{
			const std::string name = std::string("portal_") + renderer.name;
			const bool vulkan = std::string(renderer.name) == "vulkan";
			launches.push_back({name, vulkan ? VulkanDisplay() : "",
				common + renderer.settings + (vulkan ? " +vid_defwidth 640 +vid_defheight 480" : "") + script(name, true),
				{"through", "inside"}});
		}
		return RunSideBySide(launches);
	}
};

// Whether a player passes a portal is the simulation's: headless and on
// every renderer the player walks from A into B (the portal's destination
// keeps the x, 1152 in B for 128 in A). The thin sector behind A's portal
// line once stopped the player with the line at its centre, its far wall
// in the player's reach.
TEST_F(LinePortal, ThePlayerWalksThroughItHeadlessAndOnEveryRenderer)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> runs = PortalRuns(renderers);
	for (size_t i = 0; i < runs.size(); i++)
	{
		const std::string name = i == 0 ? "headless" : renderers[i - 1].name;
		SCOPED_TRACE(name);
		const EngineRun& run = *runs[i];
		if (i > 0 && NoOpenGLDevice(run)) GTEST_SKIP() << NoOpenGLDeviceReason << run.log;
		ASSERT_EQ(run.status, 0) << run.log;
		const size_t at = run.log.rfind("Current player position: (");
		ASSERT_NE(at, std::string::npos) << run.log;
		double x = 0, y = 0;
		int sector = -1;
		const std::string line = run.log.substr(at, run.log.find('\n', at) - at);
		ASSERT_EQ(std::sscanf(line.c_str(), "Current player position: (%lf,%lf", &x, &y), 2) << line;
		const size_t sectorAt = line.find("sector:");
		ASSERT_NE(sectorAt, std::string::npos) << line;
		sector = std::atoi(line.c_str() + sectorAt + 7);
		std::printf("%s: %s\n", name.c_str(), line.c_str());
		EXPECT_EQ(sector, 1) << "the player is still in room A: " << line;
		EXPECT_NEAR(x, 1152, 1);
		EXPECT_GT(y, 16);
		EXPECT_LE(y, 241) << "beyond B's north wall";
	}
}

// The far room is drawn through the portal, its things with it, and after
// walking in: its blue floor and the lamp's green stand out in the view on
// every renderer. The hardware scene once cut its pictures by the portal's
// line on the wrong side: OpenGL, which cuts only the sorted translucent
// things by it, drew B without the lamp and the barrel, and Vulkan, which
// cuts everything by every distance the vertex program writes, drew
// nothing of B, leaving the wall of the thin sector behind the portal in
// its place.
TEST_F(LinePortal, TheFarRoomAndItsThingsShowThroughItOnEveryRenderer)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> runs = PortalRuns(renderers);
	for (size_t i = 0; i < renderers.size(); i++)
	{
		SCOPED_TRACE(renderers[i].name);
		std::string reason;
		const Picture through = Take(*runs[i + 1], "through", reason);
		if (through.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(through.rgb.empty()) << reason;
		const Picture inside = Take(*runs[i + 1], "inside", reason);
		ASSERT_FALSE(inside.rgb.empty()) << reason;
		const size_t floor = StandingOut(through, 2), lamp = StandingOut(through, 1), lampInside = StandingOut(inside, 1);
		std::printf("%s: through the portal %zu blue and %zu green pixels, inside B %zu green\n", renderers[i].name, floor,
			lamp, lampInside);
		EXPECT_GE(floor, 2000u) << "B's floor through the portal";
		EXPECT_GE(lamp, 50u) << "the lamp through the portal";
		EXPECT_GE(lampInside, 500u) << "the lamp inside B";
	}
}

} // namespace

namespace
{

// What a player's state shows on the screen, as the player meets it in the
// running program: the power-ups picked up one after the other, a barrel
// exploding beside the player, the give cheat, a death, and the alternative
// HUD at three screen sizes.
class PlayerScreen : public GoldenFrame
{
protected:
	// The plain view; a barrel shot beside the player, and the view once
	// the pain has faded; then each power-up walked onto where the summon
	// command set it down (ahead of the player) and the view a second after
	// its power ran out, the time between passed without drawing. The
	// weapon and the HUD are left out: each picture is the view alone. The
	// runs go side by side.
	static std::vector<const EngineRun*> PowerRuns(const std::vector<RendererChoice>& renderers)
	{
		std::vector<Launch> launches;
		for (const RendererChoice& renderer : renderers)
		{
			const std::string name = std::string("powers_") + renderer.name;
			auto shot = [&](const char* picture) { return "screenshot " + (scratch / (name + "_" + picture + ".png")).string() + "; "; };
			auto pickUp = [](const char* item) {
				return "summon " + std::string(item) + "; wait 3; +forward; wait 20; -forward; wait 10; ";
			};
			auto pass = [](int tics) { return "fastticks; wait " + std::to_string(tics) + "; everytic; wait 5; "; };
			const char* back = "+back; wait 20; -back; wait 5; ";
			const fs::path commands = scratch / (name + ".cfg");
			std::ofstream script(commands);
			// Invulnerability lasts 30 seconds, the suit 60, the visor 120; the
			// berserk pack's red is gone after 1024 tics.
			script << "keypress; wait 150; show_messages 0; everytic; wait 3; " << shot("plain")
				   << "summon ExplosiveBarrel; wait 2; +back; wait 6; -back; wait 10; mdk; wait 25; " << shot("pain")
				   << "wait 120; " << shot("pain_over")
				   << pickUp("InvulnerabilitySphere") << shot("invulnerable") << pass(1060) << shot("invulnerable_over") << back
				   << pickUp("Berserk") << shot("berserk") << pass(1030) << shot("berserk_over") << back
				   << pickUp("RadSuit") << shot("suit") << pass(2110) << shot("suit_over") << back
				   << pickUp("Infrared") << shot("visor") << pass(4210) << shot("visor_over") << "wait 35; quit\n";
			script.close();
			const bool vulkan = std::string(renderer.name) == "vulkan";
			launches.push_back({name, vulkan ? VulkanDisplay() : "",
				std::string("+map MAP01 -nomonsters +r_drawplayersprites 0 +screenblocks 12 ") + renderer.settings +
					(vulkan ? " +vid_defwidth 640 +vid_defheight 480" : "") + " -exec '" + commands.string() + "'",
				{"plain", "invulnerable", "invulnerable_over", "berserk", "berserk_over", "suit", "suit_over", "visor",
					"visor_over", "pain", "pain_over"}});
		}
		return RunSideBySide(launches);
	}
};

// A picture's colour as the tints change it: the mean of each channel, the
// shares of red and green in their sum, the mean of each pixel's brightest
// channel, and the share of grey pixels (channels within 6 of each other).
struct Tint
{
	double red = 0, green = 0, blue = 0, bright = 0, grey = 0;

	double RedShare() const { return red / std::max(red + green + blue, 1.0); }
	double GreenShare() const { return green / std::max(red + green + blue, 1.0); }
};

Tint TintOf(const Picture& picture)
{
	Tint tint;
	const size_t count = picture.rgb.size() / 3;
	for (size_t i = 0; i < count; i++)
	{
		const uint8_t* pixel = &picture.rgb[i * 3];
		tint.red += pixel[0];
		tint.green += pixel[1];
		tint.blue += pixel[2];
		const int high = std::max({pixel[0], pixel[1], pixel[2]});
		tint.bright += high;
		tint.grey += high - std::min({pixel[0], pixel[1], pixel[2]}) <= 6;
	}
	if (count == 0) return tint;
	for (double* value : {&tint.red, &tint.green, &tint.blue, &tint.bright, &tint.grey}) *value /= double(count);
	return tint;
}

} // namespace

// Each power-up a player walks onto changes the view on every renderer, and
// the view comes back when the power ends: invulnerability shows the view
// inverted in grey, the berserk pack a red that fades, the radiation suit a
// green tint, the light-amplification visor a brighter view; the pain of an
// explosion flashes the view red until it fades. The powers once started
// nothing the screen showed: their items held no colour and set no fixed
// colormap or light level, the pawn had no pain flash colour and the flash
// counters never ran down; the software renderer showed invulnerability at
// half its brightness.
TEST_F(PlayerScreen, PowerUpsAndPainTintTheViewOnEveryRendererUntilTheyEnd)
{
	const std::vector<RendererChoice> renderers = RendererChoices();
	const std::vector<const EngineRun*> runs = PowerRuns(renderers);
	for (size_t i = 0; i < renderers.size(); i++)
	{
		SCOPED_TRACE(renderers[i].name);
		std::map<std::string, Tint> tints;
		for (const char* shot : {"plain", "invulnerable", "invulnerable_over", "berserk", "berserk_over", "suit",
				 "suit_over", "visor", "visor_over", "pain", "pain_over"})
		{
			std::string reason;
			const Picture picture = Take(*runs[i], shot, reason);
			if (picture.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
			ASSERT_FALSE(picture.rgb.empty()) << reason;
			tints[shot] = TintOf(picture);
			const Tint& tint = tints[shot];
			std::printf("%s %s: mean %.0f %.0f %.0f, brightest %.0f, red %.2f, green %.2f, grey %.3f\n", renderers[i].name,
				shot, tint.red, tint.green, tint.blue, tint.bright, tint.RedShare(), tint.GreenShare(), tint.grey);
		}
		const Tint& plain = tints["plain"];
		// The dark start room inverted: a bright grey view.
		EXPECT_GT(tints["invulnerable"].grey, 0.98);
		EXPECT_GT(tints["invulnerable"].bright, plain.bright * 3);
		EXPECT_GT(tints["berserk"].RedShare(), plain.RedShare() + 0.15);
		EXPECT_GT(tints["suit"].GreenShare(), plain.GreenShare() + 0.1);
		EXPECT_GT(tints["visor"].bright, plain.bright * 1.3);
		EXPECT_GT(tints["pain"].RedShare(), plain.RedShare() + 0.15);
		// Each back to the plain view's colours and brightness.
		for (const char* over : {"invulnerable_over", "berserk_over", "suit_over", "visor_over", "pain_over"})
		{
			SCOPED_TRACE(over);
			EXPECT_LT(tints[over].grey, 0.9);
			EXPECT_NEAR(tints[over].RedShare(), plain.RedShare(), 0.04);
			EXPECT_NEAR(tints[over].GreenShare(), plain.GreenShare(), 0.04);
			EXPECT_NEAR(tints[over].bright, plain.bright, plain.bright * 0.25);
		}
	}
}

// A player who dies sees the weapon go down out of view, and the status
// bar's AMMO box keeps its count: three seconds after the death the view
// with the weapon layer drawn is the view without it, and the box shows
// what it showed alive. The dying pawn once dropped its weapon as an item
// and kept the raised pistol on the screen, with the box blank.
TEST_F(PlayerScreen, TheDeadPlayersWeaponGoesDownAndTheAmmoStaysShown)
{
	const std::string name = "death";
	auto shot = [&](const char* picture) { return "screenshot " + (scratch / (name + "_" + picture + ".png")).string() + "; "; };
	const fs::path commands = scratch / (name + ".cfg");
	std::ofstream(commands) << "keypress; wait 150; show_messages 0; everytic; wait 3; " << shot("alive")
							<< "kill; wait 105; " << shot("dead") << "r_drawplayersprites 0; wait 5; " << shot("dead_bare")
							<< "wait 35; quit\n";
	const std::vector<const EngineRun*> done = RunSideBySide({{name, "",
		"+map MAP01 -nomonsters +screenblocks 10 +st_scale 1 +vid_preferbackend 0 -exec '" + commands.string() + "'",
		{"alive", "dead", "dead_bare"}}});
	std::string reason;
	const Picture alive = Take(*done[0], "alive", reason);
	if (alive.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
	ASSERT_FALSE(alive.rgb.empty()) << reason;
	const Picture dead = Take(*done[0], "dead", reason);
	ASSERT_FALSE(dead.rgb.empty()) << reason;
	const Picture bare = Take(*done[0], "dead_bare", reason);
	ASSERT_FALSE(bare.rgb.empty()) << reason;
	ASSERT_EQ(alive.width, 640);
	ASSERT_EQ(alive.height, 480);
	EXPECT_NE(done[0]->log.find("Player killed himself."), std::string::npos) << done[0]->log;
	// The status bar at its own size takes the bottom 32 rows of the middle
	// 320 columns: the view above it, where the raised pistol stood, holds
	// no weapon.
	// (Regions hold their right and bottom edges.)
	EXPECT_GE(Matching(dead, bare, 8, {}, 1, Region{160, 200, 479, 447}), 0.999)
		<< "a weapon is drawn over the dead player's view";
	// The AMMO box, the bar's left 48 columns.
	EXPECT_GE(Matching(alive, dead, 8, {}, 1, Region{160, 448, 207, 479}), 0.99) << "the AMMO box changed";
}

// The give cheat gives an item as touching it does: a power-up's giver
// starts its power at once (invulnerability greys the view), and "all"
// gives armour too. The givers were once held as items, above their
// maximum, and "all" left the armour at 0.
TEST_F(PlayerScreen, TheGiveCheatUsesWhatItGives)
{
	const std::string name = "give";
	const fs::path commands = scratch / (name + ".cfg");
	std::ofstream(commands) << "keypress; wait 150; show_messages 0; everytic; wait 3; give InvulnerabilitySphere; wait 5; "
							<< "screenshot " << (scratch / (name + "_given.png")).string() << "; wait 5; give Berserk; "
							<< "give Berserk; give Infrared; give all; wait 5; printinv; wait 35; quit\n";
	const std::vector<const EngineRun*> done = RunSideBySide({{name, "",
		"+map MAP01 -nomonsters +screenblocks 12 +r_drawplayersprites 0 +vid_preferbackend 0 -exec '" + commands.string() + "'",
		{"given"}}});
	std::string reason;
	const Picture given = Take(*done[0], "given", reason);
	if (given.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
	ASSERT_FALSE(given.rgb.empty()) << reason;
	const std::string& log = done[0]->log;
	const size_t listed = log.find("Inventory for Player");
	ASSERT_NE(listed, std::string::npos) << log;
	const std::string inventory = log.substr(listed);
	for (const char* power : {"PowerStrength #", "PowerInvulnerable #", "PowerLightAmp #"})
		EXPECT_NE(inventory.find(power), std::string::npos) << power << " not held:\n" << inventory;
	for (const char* giver : {"Berserk #", "InvulnerabilitySphere #", "Infrared #"})
		EXPECT_EQ(inventory.find(giver), std::string::npos) << giver << " held:\n" << inventory;
	EXPECT_NE(inventory.find("(200/200)"), std::string::npos) << "no armour of 200:\n" << inventory;
	EXPECT_GT(TintOf(given).grey, 0.98) << "invulnerability does not show";
}

namespace
{

// Whether the HUD drew the pixel: it differs from the view without the HUD
// by more than 24, the channels summed.
bool Drawn(const Picture& drawn, const Picture& bare, int x, int y)
{
	const size_t at = (size_t(y) * size_t(drawn.width) + size_t(x)) * 3;
	int change = 0;
	for (size_t c = 0; c < 3; c++) change += std::abs(int(drawn.rgb[at + c]) - int(bare.rgb[at + c]));
	return change > 24;
}

// The runs of columns [first, end) of the rectangle [left, right) x [top,
// bottom) that hold a pixel the HUD drew, runs less than two columns apart
// joined: what a HUD drew over the same view, part by part from left to
// right.
std::vector<std::pair<int, int>> DrawnColumns(const Picture& drawn, const Picture& bare, int left, int top, int right, int bottom)
{
	std::vector<std::pair<int, int>> parts;
	for (int x = left; x < right; x++)
	{
		bool changed = false;
		for (int y = top; y < bottom && !changed; y++) changed = Drawn(drawn, bare, x, y);
		if (!changed) continue;
		if (!parts.empty() && x - parts.back().second < 2)
			parts.back().second = x + 1;
		else
			parts.push_back({x, x + 1});
	}
	return parts;
}

// The rows of the picture's bottom band [top, bottom) that hold a pixel the
// HUD changed: [first, end), empty when none.
std::pair<int, int> DrawnRows(const Picture& drawn, const Picture& bare, int top, int bottom)
{
	std::pair<int, int> rows{bottom, top};
	for (int y = top; y < bottom; y++)
	{
		for (int x = 0; x < drawn.width; x++)
		{
			if (!Drawn(drawn, bare, x, y)) continue;
			rows.first = std::min(rows.first, y);
			rows.second = std::max(rows.second, y + 1);
		}
	}
	return rows;
}

} // namespace

// The alternative HUD fits the screen at 4:3, 16:9 and 21:9 as the
// full-screen HUD does: in the bottom corners (compared with the view
// without a HUD) its rows end above the screen's lower edge, the health
// and armour icons stand apart from their numbers, and the ammunition's
// count has its icon beside it. It once drew its bottom row past the edge,
// the health number over the medkit and the ammunition without an icon.
TEST_F(PlayerScreen, TheAlternativeHudFitsTheScreenAtEachShape)
{
	struct Size
	{
		int width, height;
	};
	const Size sizes[] = {{640, 480}, {1280, 720}, {2560, 1080}};
	const std::string name = "althud";
	auto shot = [&](const std::string& picture) { return "screenshot " + (scratch / (name + "_" + picture + ".png")).string() + "; "; };
	const fs::path commands = scratch / (name + ".cfg");
	std::ofstream script(commands);
	script << "keypress; wait 150; show_messages 0; everytic; give GreenArmor; wait 3; ";
	std::vector<std::string> shots;
	for (const Size& size : sizes)
	{
		const std::string suffix = std::to_string(size.width);
		script << "vid_setsize " << size.width << " " << size.height << "; wait 35; screenblocks 11; hud_althud 1; wait 5; "
			   << shot("alternative" + suffix) << "wait 5; hud_althud 0; wait 5; " << shot("fullscreen" + suffix)
			   << "wait 5; screenblocks 12; wait 5; " << shot("bare" + suffix) << "wait 5; ";
		for (const char* kind : {"alternative", "fullscreen", "bare"}) shots.push_back(kind + suffix);
	}
	script << "wait 35; quit\n";
	script.close();
	const std::vector<const EngineRun*> done = RunSideBySide({{name, "xvfb-run -a -s '-screen 0 2560x1080x24'",
		"+map MAP01 -nomonsters +r_drawplayersprites 0 +vid_preferbackend 0 -exec '" + commands.string() + "'", shots}});
	for (const Size& size : sizes)
	{
		const std::string suffix = std::to_string(size.width);
		std::string reason;
		const Picture bare = Take(*done[0], "bare" + suffix, reason);
		if (bare.rgb.empty() && SkipsForNoOpenGLDevice(reason)) GTEST_SKIP() << reason;
		ASSERT_FALSE(bare.rgb.empty()) << reason;
		ASSERT_EQ(bare.width, size.width);
		ASSERT_EQ(bare.height, size.height);
		for (const char* kind : {"alternative", "fullscreen"})
		{
			SCOPED_TRACE(std::string(kind) + " HUD at " + suffix + " x " + std::to_string(size.height));
			const Picture hud = Take(*done[0], kind + suffix, reason);
			ASSERT_FALSE(hud.rgb.empty()) << reason;
			// The band of the bottom rows: health and armour on the left,
			// the ammunition on the right.
			const int top = size.height * 5 / 6;
			const std::pair<int, int> rows = DrawnRows(hud, bare, top, size.height);
			ASSERT_LT(rows.first, rows.second) << "nothing drawn at the bottom";
			EXPECT_LE(rows.second, size.height - 2) << "the bottom row reaches the screen's edge";
			const auto left = DrawnColumns(hud, bare, 0, top, size.width / 3, size.height);
			const auto right = DrawnColumns(hud, bare, size.width * 2 / 3, top, size.width, size.height);
			std::printf("%s HUD at %d x %d: rows %d to %d; %zu parts on the left, %zu on the right\n", kind, size.width,
				size.height, rows.first, rows.second, left.size(), right.size());
			ASSERT_GE(left.size(), 2u) << "the health icon and its number touch";
			EXPECT_GE(left.front().first, 2) << "the left edge cuts the icons";
			ASSERT_GE(right.size(), 2u) << "the ammunition's count stands without its icon";
			EXPECT_LE(right.back().second, size.width - 2) << "the right edge cuts the icon";
		}
	}
}
