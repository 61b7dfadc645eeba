// Whole views of freedoom2's MAP01 drawn by the software renderer into
// 8-bit and 32-bit canvases: the same frame twice gives the same pixels,
// and the pixels are the approved ones; the savegame picture is that view
// as a paletted picture of the size asked for.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "textures/color_tables.h"
#include "../../game/freedoom_map_fixture.h"
#include "console/cvars.h"
#include "draw2d/software_canvas.h"
#include "filesystem/files.h"
#include "objects/class_registry.h"
#include "render/software/colormaps.h"
#include "render/software/render_scene.h"
#include "render/software/shade_tables.h"
#include "render/software/software_renderer.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/png_file.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/truecolor_drawers.h"

namespace
{

class SoftwareSceneFrame : public gametest::FreedoomMapFixture
{
protected:
	void TearDown() override
	{
		DeinitSWColorMaps();
		R_DeinitColormaps();
		FreedoomMapFixture::TearDown();
		TexMan.Init();
	}

	// MAP01 loaded with its textures, the palette and the colormaps; false
	// when the game data is not installed.
	bool LoadMap01()
	{
		if (!MountFreedoom2())
			return false;
		PrintSilence quiet;
		TexMan.Init();
		TexMan.AddTextures(nullptr, nullptr, nullptr);
		InitPalette();
		// The drawers read the colour tables, which a drawing start builds at once.
		EnsureTransTables();
		swrenderer::R_InitShadeMaps();
		InitSWColorMaps();
		level.MapName = "MAP01";
		P_SetupLevel(&level, 0, true);
		return true;
	}

	// A bare actor standing at player 1's start, looking along its angle.
	AActor* ViewerAtPlayerStart()
	{
		// Player 1's start (thing type 1) from the map's THINGS lump, which
		// follows its label.
		double startX = 0, startY = 0, startAngle = 0;
		const int label = fileSystem.CheckNumForName("MAP01");
		const FileSys::FileData things = fileSystem.ReadFile(label + 1);
		const uint8_t* bytes = things.bytes();
		for (size_t at = 0; at + 10 <= things.size(); at += 10)
		{
			auto field = [&](int i) { return int16_t(bytes[at + i * 2] | (bytes[at + i * 2 + 1] << 8)); };
			if (field(3) == 1)
			{
				startX = field(0);
				startY = field(1);
				startAngle = field(2);
				break;
			}
		}
		return CameraAt(startX, startY, startAngle, 0);
	}

	static uint32_t CanvasCrc(DCanvas& canvas)
	{
		const int bytes = canvas.IsBgra() ? 4 : 1;
		uLong crc = crc32(0L, Z_NULL, 0);
		for (int y = 0; y < canvas.GetHeight(); y++)
		{
			const uint8_t* row = canvas.GetPixels() + size_t(y) * canvas.GetPitch() * bytes;
			crc = crc32(crc, row, uInt(canvas.GetWidth() * bytes));
		}
		return uint32_t(crc);
	}

	// A bare actor with its eyes that high above the floor at that spot,
	// looking along the yaw in degrees.
	AActor* CameraAt(double x, double y, double yaw, double eyeHeight)
	{
		auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		mobj->Level = &level;
		mobj->radius = 16;
		mobj->Height = 56;
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->Alpha = 1;
		mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		mobj->pos.X = x;
		mobj->pos.Y = y;
		mobj->Angles.Yaw = DAngle::fromDeg(yaw);
		mobj->LinkToWorld(nullptr);
		mobj->pos.Z = mobj->Sector->floorplane.ZatPoint(mobj->pos.X, mobj->pos.Y) + eyeHeight;
		mobj->Prev = mobj->pos;
		return mobj;
	}

	uint32_t RenderFrame(AActor* viewer, bool bgra)
	{
		DCanvas canvas(640, 400, bgra);
		std::fill(canvas.GetPixels(), canvas.GetPixels() + size_t(canvas.GetPitch()) * 400 * (bgra ? 4 : 1), uint8_t(0));
		// One render thread: every count draws the same frame, one keeps
		// the test light on a shared machine.
		const int savedThreads = *r_scene_multithreaded;
		r_scene_multithreaded = 0;
		swrenderer::RenderScene scene;
		scene.RenderViewToCanvas(viewer, &canvas, 0, 0, 640, 400);
		r_scene_multithreaded = savedThreads;
		return CanvasCrc(canvas);
	}
};

// Approved from the runs after flats and wall columns took their texture
// positions from fixed anchors (the same frame at any thread count); a
// change to any part of the walk, the walls, the planes or the drawers
// shows here. The 8-bit frame was approved again when the colormaps took
// the palette's black (247) for the transparent index 0: the old frame with
// every 0 made 247 is this one.
constexpr uint32_t ApprovedCrc8Bit = 0xe0748c35;
constexpr uint32_t ApprovedCrc32Bit = 0x57936264;

TEST_F(SoftwareSceneFrame, Map01FromPlayerOneStartIsStableInBothFormats)
{
	if (!LoadMap01())
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	AActor* viewer = ViewerAtPlayerStart();
	const bool savedDynLights = r_dynlights;
	r_dynlights = false;

	const uint32_t first8 = RenderFrame(viewer, false);
	const uint32_t second8 = RenderFrame(viewer, false);
	const uint32_t first32 = RenderFrame(viewer, true);
	const uint32_t second32 = RenderFrame(viewer, true);
	r_dynlights = savedDynLights;

	EXPECT_EQ(first8, second8);
	EXPECT_EQ(first32, second32);
	EXPECT_EQ(first8, ApprovedCrc8Bit);
	EXPECT_EQ(first32, ApprovedCrc32Bit);
}

// The paletted picture as the present pass shows it (index 0 is the
// transparent index: the last frame's pixel shows through it) and the
// true-colour one, both sampling the nearest texel, differ by no more than
// the 8-bit light's own rounding: its 32 light rows are COLORMAP's picks of
// palette colours (on these views at most 20 of 255 in luminance). Where
// the darkest rows took COLORMAP's colour 0 as it is, whole dark walls and
// flats were holes.
TEST_F(SoftwareSceneFrame, ThePalettedPictureAgreesWithTheTrueColourOneInEveryPixel)
{
	if (!LoadMap01())
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	struct View
	{
		const char* what;
		double x, y, yaw;
	};
	// Spots of the route demo: its start and where it stands at level times
	// 100 and 1000.
	const View views[] = {
		{ "the start hall facing the computer panel, dark rooms on both sides", -192, -160, 0 },
		{ "the far door and its dark pillars", 153.6, -160, 0 },
		{ "a dark room (light 96)", 392, -370, -40 },
	};
	const bool savedDynLights = r_dynlights, savedMipmap = r_mipmap;
	const bool savedMinFilter = r_minfilter, savedMagFilter = r_magfilter;
	const int savedThreads = *r_scene_multithreaded;
	r_dynlights = false;
	r_mipmap = false;
	r_minfilter = false;
	r_magfilter = false;
	r_scene_multithreaded = 0;
	constexpr double Tolerance = 32;
	for (const View& view : views)
	{
		SCOPED_TRACE(view.what);
		AActor* camera = CameraAt(view.x, view.y, view.yaw, 41);
		DCanvas paletted(640, 400, false), truecolor(640, 400, true);
		swrenderer::RenderScene scene;
		scene.RenderViewToCanvas(camera, &paletted, 0, 0, 640, 400);
		scene.RenderViewToCanvas(camera, &truecolor, 0, 0, 640, 400);
		auto luminance = [](int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b; };
		int holes = 0, differing = 0;
		double largest = 0;
		for (int y = 0; y < 400; y++)
		{
			for (int x = 0; x < 640; x++)
			{
				const uint8_t index = paletted.GetPixels()[size_t(y) * paletted.GetPitch() + size_t(x)];
				const uint8_t* bgra = truecolor.GetPixels() + (size_t(y) * truecolor.GetPitch() + size_t(x)) * 4;
				if (index == 0)
				{
					holes++;
					continue;
				}
				const PalEntry color = GPalette.GameColors[index];
				const double difference =
					std::abs(luminance(color.r, color.g, color.b) - luminance(bgra[2], bgra[1], bgra[0]));
				largest = std::max(largest, difference);
				differing += difference > Tolerance;
			}
		}
		EXPECT_EQ(holes, 0) << "pixels of the transparent index";
		EXPECT_EQ(differing, 0) << "the largest difference in luminance: " << largest;
	}
	r_scene_multithreaded = savedThreads;
	r_dynlights = savedDynLights;
	r_mipmap = savedMipmap;
	r_minfilter = savedMinFilter;
	r_magfilter = savedMagFilter;
}

TEST_F(SoftwareSceneFrame, TheSavePictureIsThePalettedViewAtTheAskedSize)
{
	if (!LoadMap01())
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	player_t player;
	player.mo = ViewerAtPlayerStart();
	const bool savedDynLights = r_dynlights;
	r_dynlights = false;
	const int savedThreads = *r_scene_multithreaded;
	r_scene_multithreaded = 0;
	FSoftwareRenderer renderer;
	for (const auto& [width, height] : { std::pair { 216, 162 }, std::pair { 101, 77 } })
	{
		FileSys::BufferWriter file;
		renderer.WriteSavePic(&player, &file, width, height);
		M_FinishPNG(&file);
		std::vector<uint8_t> bytes = *file.GetBuffer();
		FileSys::FileReader reader;
		reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
		PNGHandle* png = M_VerifyPNG(reader);
		ASSERT_NE(png, nullptr);
		ASSERT_GE(M_FindPNGChunk(png, ID_IHDR), 13u);
		uint8_t header[13];
		png->File.Read(header, 13);
		EXPECT_EQ(int(header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3]), width);
		EXPECT_EQ(int(header[4] << 24 | header[5] << 16 | header[6] << 8 | header[7]), height);
		EXPECT_EQ(header[9], 3) << "a paletted picture";
		std::vector<uint8_t> indices(size_t(width) * size_t(height));
		const unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
		ASSERT_TRUE(M_ReadIDAT(png->File, indices.data(), width, height, width, header[8], header[9], header[12], length));
		M_FreePNG(png);

		DCanvas canvas(width, height, false);
		swrenderer::RenderScene scene;
		scene.RenderViewToCanvas(player.mo, &canvas, 0, 0, width, height);
		size_t differing = 0;
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++)
				differing += indices[size_t(y) * width + x] != canvas.GetPixels()[size_t(y) * canvas.GetPitch() + x];
		EXPECT_EQ(differing, 0u) << width << " x " << height;
	}
	r_scene_multithreaded = savedThreads;
	r_dynlights = savedDynLights;
}

}
