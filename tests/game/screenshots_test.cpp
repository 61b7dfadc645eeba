// Screenshots: the folder and names of shots, the choice of format, the PCX
// encoding and a PNG that the engine's own reader gives back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_frame_buffer.h"
#include "console/cvars.h"
#include "draw2d/video.h"
#include "filesystem/files.h"
#include "game/configuration/configuration.h"
#include "game/flow/game_ticker.h"
#include "game/display/screenshots.h"
#include "world/world_state.h"
#include "textures/png_file.h"
#include "utility/arguments.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "game/savegame/savegame.h"

namespace
{

namespace fs = std::filesystem;

// A frame buffer that hands out a fixed RGB picture.
class PictureFrameBuffer : public testsupport::FakeFrameBuffer
{
public:
	PictureFrameBuffer(int width, int height) : FakeFrameBuffer(width, height)
	{
		ForceSize(width, height);
		for (int y = 0; y < height; y++)
		{
			for (int x = 0; x < width; x++)
			{
				pixels.Push(uint8_t(x * 3 + y));
				pixels.Push(uint8_t(x ^ (y * 5)));
				pixels.Push(uint8_t(200 + (x + y) % 50));
			}
		}
	}

	TArray<uint8_t> GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma) override
	{
		pitch = GetWidth() * 3;
		colorType = SST_RGB;
		gamma = 1.f;
		return pixels;
	}

	TArray<uint8_t> pixels;
};

tm ShotClockValue;
bool ShotClockWorks = true;

bool FixedShotClock(tm& now)
{
	now = ShotClockValue;
	return ShotClockWorks;
}

class Screenshots : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedScreen = activeFrameBuffer;
		activeFrameBuffer = &frameBuffer;
		savedArgs = Args;
		args.AppendArg("velmor");
		Args = &args;
		savedConfig = GameConfigName;
		GameConfigName = "Doom";
		ShotClockValue = tm{};
		ShotClockValue.tm_year = 2026 - 1900;
		ShotClockValue.tm_mon = 11;
		ShotClockValue.tm_mday = 15;
		ShotClockValue.tm_hour = 13;
		ShotClockValue.tm_min = 4;
		ShotClockValue.tm_sec = 5;
		ShotClockWorks = true;
		ScreenshotLocalTime = &FixedShotClock;
		folder = (temp.path() / "shots").string();
		screenshot_dir = folder.c_str();
		screenshot_type = "png";
		screenshot_quiet = false;
		longsavemessages = false;
	}
	void TearDown() override
	{
		activeFrameBuffer = savedScreen;
		Args = savedArgs;
		GameConfigName = savedConfig;
		screenshot_dir = "";
		screenshot_type = "png";
		screenshot_quiet = false;
		longsavemessages = false;
		gameaction = ga_nothing;
		shotfile = "";
	}

	std::vector<std::string> FilesInFolder() const
	{
		std::vector<std::string> names;
		for (const auto& entry : fs::directory_iterator(folder))
		{
			names.push_back(entry.path().filename().string());
		}
		std::sort(names.begin(), names.end());
		return names;
	}

	PictureFrameBuffer frameBuffer{ 5, 3 };
	DFrameBuffer* savedScreen = nullptr;
	FArgs args;
	FArgs* savedArgs = nullptr;
	FString savedConfig;
	testsupport::TempDir temp;
	std::string folder;
};

TEST_F(Screenshots, AutomaticNamesCountUpWithinOneSecond)
{
	PrintCapture prints;
	M_ScreenShot(nullptr);
	M_ScreenShot("");
	M_ScreenShot(nullptr);
	const std::vector<std::string> expected = { "Screenshot_Doom_20261215_130405.png",
		"Screenshot_Doom_20261215_130405_01.png", "Screenshot_Doom_20261215_130405_02.png" };
	EXPECT_EQ(FilesInFolder(), expected);
	EXPECT_EQ(prints.Take(),
		"Captured Screenshot_Doom_20261215_130405.png\nCaptured Screenshot_Doom_20261215_130405_01.png\n"
		"Captured Screenshot_Doom_20261215_130405_02.png\n");

	// Without a clock the counter alone tells the shots apart; the long
	// message names the whole path.
	ShotClockWorks = false;
	longsavemessages = true;
	M_ScreenShot(nullptr);
	M_ScreenShot(nullptr);
	EXPECT_TRUE(fs::exists(fs::path(folder) / "Screenshot_Doom_0000.png"));
	EXPECT_TRUE(fs::exists(fs::path(folder) / "Screenshot_Doom_0001.png"));
	EXPECT_EQ(prints.Take(), "Captured " + folder + "/Screenshot_Doom_0000.png\nCaptured " + folder +
		"/Screenshot_Doom_0001.png\n");
}

TEST_F(Screenshots, ScreenshotTypeChoosesTheFormat)
{
	struct Case
	{
		const char* type;
		const char* extension;
		uint8_t firstByte;
	};
	const Case cases[] = {
		{ "png", ".png", 0x89 },
		{ "PCX", ".pcx", 10 },
		{ "pcx", ".pcx", 10 },
		{ "jpg", ".png", 0x89 },
		{ "", ".png", 0x89 },
	};
	int index = 0;
	for (const Case& c : cases)
	{
		screenshot_type = c.type;
		// A given name is taken as it is: no folder is made for it.
		const std::string base = (temp.path() / ("kind" + std::to_string(index++))).string();
		M_ScreenShot(base.c_str());
		const std::vector<uint8_t> bytes = testsupport::readFile(base + c.extension);
		ASSERT_FALSE(bytes.empty()) << c.type;
		EXPECT_EQ(bytes[0], c.firstByte) << c.type;
	}
}

TEST_F(Screenshots, NamedShotFromTheCommandReplacesAnExistingFile)
{
	const fs::path shot = temp.write("named/shot.png", std::string_view("old contents"));
	const std::string typed = "screenshot " + (temp.path() / "named" / "shot").string();
	testsupport::RunCommand(typed.c_str());
	EXPECT_EQ(gameaction, ga_screenshot);
	EXPECT_EQ(std::string(shotfile.GetChars()), (temp.path() / "named" / "shot").string());

	PrintCapture prints;
	M_ScreenShot(shotfile.GetChars());
	const std::vector<uint8_t> bytes = testsupport::readFile(shot);
	ASSERT_GE(bytes.size(), 8u);
	EXPECT_EQ(memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
	EXPECT_EQ(prints.Take(), "Captured shot.png\n");
	EXPECT_EQ(fs::directory_iterator(temp.path() / "named")->path().filename(), "shot.png")
		<< "no counter is added to a given name";

	// Untrusted text may ask for a shot but not name its file.
	gameaction = ga_nothing;
	shotfile = "";
	UnsafeContext = true;
	testsupport::RunCommand(typed.c_str());
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_EQ(prints.Take(), "\x1cGCannot execute unsafe command \x1c" "Fscreenshot\n");
	testsupport::RunCommand("screenshot");
	UnsafeContext = false;
	EXPECT_EQ(gameaction, ga_screenshot);
	EXPECT_EQ(shotfile, "");
}

TEST_F(Screenshots, FolderComesFromShotdirThenTheSettingWithATrailingSlash)
{
	struct Case
	{
		const char* shotdir;
		const char* setting;
		const char* expected;
	};
	const std::string root = temp.path().string();
	const Case cases[] = {
		{ "cmdline", "setting", "cmdline/" },
		{ nullptr, "setting", "setting/" },
		{ "", "setting", "setting/" },
		{ nullptr, "slashed/", "slashed/" },
		{ "both\\", "setting", "both\\" },
	};
	for (const Case& c : cases)
	{
		FArgs caseArgs;
		caseArgs.AppendArg("velmor");
		if (c.shotdir != nullptr)
		{
			caseArgs.AppendArg("-shotdir");
			caseArgs.AppendArg(c.shotdir[0] != 0 ? FString((root + "/" + c.shotdir).c_str()) : FString());
		}
		Args = &caseArgs;
		screenshot_dir = (root + "/" + c.setting).c_str();
		const FString result = G_GetScreenshotFolder();
		EXPECT_EQ(std::string(result.GetChars()), root + "/" + c.expected) << c.expected;
		EXPECT_TRUE(fs::is_directory(result.GetChars())) << c.expected;
	}
	Args = &args;
}

TEST_F(Screenshots, FailuresPrintTheirMessagesUnlessQuiet)
{
	PrintCapture prints;
	frameBuffer.pixels.Clear();
	M_ScreenShot(nullptr);
	EXPECT_EQ(prints.Take(), "Could not create screenshot.\n");
	screenshot_quiet = true;
	M_ScreenShot(nullptr);
	EXPECT_EQ(prints.Take(), "");

	// A picture shorter than its rows is no picture either.
	frameBuffer.pixels.Resize(20);
	screenshot_quiet = false;
	M_ScreenShot(nullptr);
	EXPECT_EQ(prints.Take(), "Could not create screenshot.\n");
	EXPECT_TRUE(FilesInFolder().empty());

	// An unwritable file is reported even when quiet, with the system's
	// reason.
	frameBuffer.pixels = PictureFrameBuffer(5, 3).pixels;
	screenshot_quiet = true;
	const std::string unwritable = folder + "/missing/folder/shot";
	M_ScreenShot(unwritable.c_str());
	EXPECT_EQ(prints.Take(), "Could not open " + unwritable + ".png: No such file or directory\n");

	// A picture the disk has no room for is no screenshot: a file that
	// opens but takes no bytes (/dev/full) is reported, not "Captured".
	if (std::filesystem::exists("/dev/full"))
	{
		const std::string full = folder + "/full";
		std::filesystem::create_symlink("/dev/full", full + ".png");
		M_ScreenShot(full.c_str());
		EXPECT_EQ(prints.Take(), "Could not write " + full + ".png: " + strerror(ENOSPC) + "\n");
		EXPECT_FALSE(std::filesystem::is_symlink(full + ".png")) << "what was written is removed";
	}
}

std::vector<uint8_t> WritePCX(const std::vector<uint8_t>& pixels, ESSType type, int width, int height, int pitch,
	const PalEntry* palette = nullptr)
{
	FileSys::BufferWriter writer;
	WritePCXfile(&writer, pixels.data(), palette, type, width, height, pitch);
	return *writer.GetBuffer();
}

int PCXShortAt(const std::vector<uint8_t>& bytes, size_t at)
{
	return bytes[at] | (bytes[at + 1] << 8);
}

TEST(PCXWriter, RunsAreCutAtSixtyThreeAndHighBytesAreMarked)
{
	struct Case
	{
		const char* what;
		std::vector<uint8_t> row;
		std::vector<uint8_t> encoded;
	};
	const Case cases[] = {
		{ "100 equal bytes", std::vector<uint8_t>(100, 9), { 255, 9, 229, 9 } },
		{ "126 equal bytes", std::vector<uint8_t>(126, 4), { 255, 4, 255, 4 } },
		{ "a lone low byte", { 5, 6 }, { 5, 6 } },
		{ "a lone high byte", { 200, 191 }, { 193, 200, 191 } },
		{ "a pair", { 7, 7, 1, 2 }, { 194, 7, 1, 2 } },
	};
	for (const Case& c : cases)
	{
		const int width = int(c.row.size());
		const std::vector<uint8_t> file = WritePCX(c.row, SST_Paletted, width, 1, width);
		ASSERT_EQ(file.size(), 128 + c.encoded.size() + 769) << c.what;
		const std::vector<uint8_t> body(file.begin() + 128, file.begin() + 128 + ptrdiff_t(c.encoded.size()));
		EXPECT_EQ(body, c.encoded) << c.what;
		EXPECT_EQ(file[128 + c.encoded.size()], 12) << c.what;
	}
}

TEST(PCXWriter, HeaderAndPaletteOfAnIndexedPicture)
{
	PalEntry palette[256];
	for (int i = 0; i < 256; i++)
	{
		palette[i] = PalEntry(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
	}
	const std::vector<uint8_t> pixels = { 1, 2, 3, 4, 5, 6 };
	const std::vector<uint8_t> file = WritePCX(pixels, SST_Paletted, 3, 2, 3, palette);
	const uint8_t start[] = { 10, 5, 1, 8, 0, 0, 0, 0, 2, 0, 1, 0, 75, 0, 75, 0 };
	EXPECT_EQ(memcmp(file.data(), start, sizeof(start)), 0);
	EXPECT_EQ(file[65], 1);
	EXPECT_EQ(PCXShortAt(file, 66), 4);
	EXPECT_EQ(PCXShortAt(file, 68), 1);
	for (size_t i = 16; i < 128; i++)
	{
		if (i != 65 && i != 66 && i != 68)
		{
			EXPECT_EQ(file[i], 0) << i;
		}
	}
	// An odd width pads each plane line with a zero.
	const std::vector<uint8_t> rows = { 1, 2, 3, 0, 4, 5, 6, 0 };
	EXPECT_TRUE(std::equal(rows.begin(), rows.end(), file.begin() + 128));
	const size_t trailer = 128 + rows.size();
	ASSERT_EQ(file.size(), trailer + 769);
	EXPECT_EQ(file[trailer], 12);
	EXPECT_EQ(file[trailer + 1 + 3 * 10], 10);
	EXPECT_EQ(file[trailer + 2 + 3 * 10], 245);
	EXPECT_EQ(file[trailer + 3 + 3 * 10], 5);

	// An unknown layout writes the header alone.
	EXPECT_EQ(WritePCX(pixels, ESSType(3), 3, 2, 3).size(), 128u);
}

// Decodes one row's run-length stream of count bytes starting at at.
std::vector<uint8_t> DecodePCXRow(const std::vector<uint8_t>& file, size_t& at, size_t count)
{
	std::vector<uint8_t> row;
	while (row.size() < count && at < file.size())
	{
		const uint8_t byte = file[at++];
		if (byte >= 0xC0)
		{
			row.insert(row.end(), size_t(byte - 0xC0), file[at++]);
		}
		else
		{
			row.push_back(byte);
		}
	}
	return row;
}

TEST(PCXWriter, ColourPlanesDecodeToTheHeaderLineLength)
{
	struct Case
	{
		ESSType type;
		int width;
	};
	for (const Case c : { Case{ SST_RGB, 1125 }, Case{ SST_BGRA, 1125 }, Case{ SST_RGB, 64 }, Case{ SST_BGRA, 6 } })
	{
		const int pixelSize = c.type == SST_RGB ? 3 : 4;
		const int height = 2;
		// Rows wider than the picture: the pitch decides where a row starts.
		const int pitch = c.width * pixelSize + 8;
		std::vector<uint8_t> pixels(size_t(pitch) * height, 0xEE);
		for (int y = 0; y < height; y++)
		{
			for (int x = 0; x < c.width; x++)
			{
				uint8_t* p = &pixels[size_t(y) * size_t(pitch) + size_t(x) * size_t(pixelSize)];
				// Long runs of equal red, changing green and a blue above
				// the marker value.
				const uint8_t red = uint8_t(x / 100 + y), green = uint8_t(x * 7), blue = uint8_t(192 + x % 3);
				if (c.type == SST_RGB)
				{
					p[0] = red, p[1] = green, p[2] = blue;
				}
				else
				{
					p[0] = blue, p[1] = green, p[2] = red, p[3] = 0x55;
				}
			}
		}
		const std::vector<uint8_t> file = WritePCX(pixels, c.type, c.width, height, pitch);
		const int lineLength = c.width + (c.width & 1);
		EXPECT_EQ(file[65], 3);
		EXPECT_EQ(PCXShortAt(file, 66), lineLength) << c.width;
		EXPECT_EQ(PCXShortAt(file, 8), c.width - 1);
		size_t at = 128;
		for (int y = 0; y < height; y++)
		{
			const std::vector<uint8_t> row = DecodePCXRow(file, at, size_t(lineLength) * 3);
			ASSERT_EQ(row.size(), size_t(lineLength) * 3) << c.width << " row " << y;
			for (int plane = 0; plane < 3; plane++)
			{
				for (int x = 0; x < c.width; x++)
				{
					const uint8_t expected = plane == 0 ? uint8_t(x / 100 + y) : plane == 1 ? uint8_t(x * 7)
						: uint8_t(192 + x % 3);
					ASSERT_EQ(row[size_t(plane * lineLength + x)], expected) << c.width << " plane " << plane;
				}
				if (c.width & 1)
				{
					EXPECT_EQ(row[size_t(plane * lineLength + c.width)], 0) << "padding of plane " << plane;
				}
			}
		}
		EXPECT_EQ(at, file.size()) << "no palette follows colour planes";
	}
}

TEST_F(Screenshots, WrittenPNGReadsBackWithTheSamePixels)
{
	const std::string base = (temp.path() / "roundtrip").string();
	M_ScreenShot(base.c_str());
	std::vector<uint8_t> bytes = testsupport::readFile(base + ".png");
	ASSERT_FALSE(bytes.empty());

	FileSys::FileReader reader;
	ASSERT_TRUE(reader.OpenMemory(bytes.data(), int64_t(bytes.size())));
	PNGHandle* png = M_VerifyPNG(reader);
	ASSERT_NE(png, nullptr);
	char software[128] = {};
	ASSERT_TRUE(M_GetPNGText(png, "Software", software, sizeof(software)));
	EXPECT_EQ(strncmp(software, "Velmor ", 7), 0) << software;
	ASSERT_EQ(M_FindPNGChunk(png, ID_IHDR), 13u);
	uint8_t header[13];
	ASSERT_EQ(png->File.Read(header, 13), 13);
	EXPECT_EQ(header[3], 5);
	EXPECT_EQ(header[7], 3);
	EXPECT_EQ(header[9], 2) << "true colour";
	const unsigned length = M_FindPNGChunk(png, ID_IDAT);
	std::vector<uint8_t> pixels(5 * 3 * 3);
	ASSERT_TRUE(M_ReadIDAT(png->File, pixels.data(), 5, 3, 15, header[8], header[9], header[12], length));
	M_FreePNG(png);
	const std::vector<uint8_t> expected(frameBuffer.pixels.begin(), frameBuffer.pixels.end());
	EXPECT_EQ(pixels, expected);
}

} // namespace
