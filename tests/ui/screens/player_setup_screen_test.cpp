// The engine program's player set-up over Freedoom's title, headless on
// SDL's offscreen video driver: the player's picture beside the settings
// walks and turns, in the player's colour.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const char* const FreedoomWad = "/usr/share/games/doom/freedoom2.wad";

struct Picture
{
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;
	const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

struct Box
{
	int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
	bool Empty() const { return right < left; }
};

Picture Load(const fs::path& path)
{
	Picture picture;
	int channels = 0;
	uint8_t* pixels = stbi_load(path.string().c_str(), &picture.width, &picture.height, &channels, 3);
	if (pixels != nullptr)
	{
		picture.rgb.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 3);
		stbi_image_free(pixels);
	}
	return picture;
}

// Pixels in the box where one channel (0 red, 1 green, 2 blue) clearly
// outweighs the other two.
int StrongPixels(const Picture& picture, const Box& box, int channel)
{
	int count = 0;
	for (int y = box.top; y <= box.bottom; y++)
	{
		for (int x = box.left; x <= box.right; x++)
		{
			const uint8_t* p = picture.At(x, y);
			const int other1 = p[(channel + 1) % 3], other2 = p[(channel + 2) % 3];
			if (p[channel] > 100 && p[channel] > other1 + 50 && p[channel] > other2 + 50) count++;
		}
	}
	return count;
}

class PlayerSetupScreen : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!fs::exists(FreedoomWad)) GTEST_SKIP() << "freedoom2.wad not installed (" << FreedoomWad << ")";
		scratch = fs::temp_directory_path() / ("velmor_player_setup_" + std::to_string(::getpid()));
		fs::remove_all(scratch);
		fs::create_directories(scratch / "home");
	}

	void TearDown() override
	{
		if (!scratch.empty()) fs::remove_all(scratch);
	}

	// Runs the program over the title with the settings and console
	// commands; the log. A screenshot takes the last frame drawn, and on a
	// loaded machine the clock runs several tics between two frames: the
	// program draws a frame after every tic instead, so that "wait" counts
	// frames too.
	std::string Run(const std::string& settings, const std::string& commands)
	{
		const fs::path script = scratch / "commands.cfg";
		const fs::path log = scratch / "log.txt";
		// The first key press hides the touch controls and their guide, which
		// would otherwise lie over the picture until they fade.
		std::ofstream(script) << "everytic; keypress; " << commands << "; wait 2; quit\n";
		const std::string home = (scratch / "home").string();
		const std::string command = "cd '" + scratch.string() + "' && HOME='" + home + "' XDG_CONFIG_HOME='" + home +
			"/config' XDG_DATA_HOME='" + home + "/data' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2" +
			" ASAN_OPTIONS=detect_leaks=0 '" + VELMOR_PROGRAM + "' -iwad " + FreedoomWad +
			" +vid_activeinbackground 1 " + settings + " -exec '" + script.string() + "' > '" + log.string() + "' 2>&1";
		const int status = std::system(command.c_str());
		std::ifstream in(log);
		std::stringstream text;
		text << in.rdbuf();
		return "exit status " + std::to_string(status) + "\n" + text.str();
	}

	fs::path scratch;
};

TEST_F(PlayerSetupScreen, ThePlayerTurnsInTheBoxInThePlayersColour)
{
	const fs::path first = scratch / "first.png";
	const fs::path turned = scratch / "turned.png";
	// A third of a second apart the picture shows another view. The suit of
	// Freedoom's player sprite is green; the player's colour is blue.
	const std::string log = Run("+color \"00 00 ff\"", "wait 60; menu_player; wait 10; screenshot " + first.string() +
		"; wait 24; screenshot " + turned.string());
	const Picture a = Load(first), b = Load(turned);
	if (a.rgb.empty() && log.find("OpenGL") != std::string::npos) GTEST_SKIP() << log;
	ASSERT_FALSE(a.rgb.empty()) << log;
	ASSERT_FALSE(b.rgb.empty()) << log;
	ASSERT_EQ(a.width, b.width);
	EXPECT_EQ(log.find("Script error"), std::string::npos) << log;

	// Right of the middle only the picture moves (the cursor blinks left of
	// the labels).
	Box moved;
	for (int y = 0; y < a.height; y++)
	{
		for (int x = a.width / 2; x < a.width; x++)
		{
			if (!std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y)))
			{
				moved.left = std::min(moved.left, x);
				moved.right = std::max(moved.right, x);
				moved.top = std::min(moved.top, y);
				moved.bottom = std::max(moved.bottom, y);
			}
		}
	}
	ASSERT_FALSE(moved.Empty()) << "the picture stands still";
	EXPECT_LT(moved.right - moved.left, a.width / 4) << "more than the picture changed";
	EXPECT_LT(moved.bottom - moved.top, a.height / 4) << "more than the picture changed";
	EXPECT_LT(StrongPixels(b, moved, 1), 5) << "the suit keeps the sprite's own green";
	EXPECT_GT(StrongPixels(b, moved, 2), 40) << "the suit is not in the player's blue";
}

} // namespace
