// The render threads on freedoom2's MAP01: every thread count the settings
// can ask for (negative and huge ones too) draws exactly the picture one
// thread draws, and a camera canvas wider than the renderer's arrays gets
// its first 12000 columns drawn and nothing written past them.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <cstring>

#include "textures/color_tables.h"
#include "../../game/freedoom_map_fixture.h"
#include "console/cvars.h"
#include "draw2d/software_canvas.h"
#include "objects/class_registry.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_threads.h"
#include "render/software/render_scene.h"
#include "render/software/shade_tables.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/viewpoint.h"
#include "render/software/pixel_format_drawers.h"

namespace
{

class SoftwareSceneThreads : public gametest::FreedoomMapFixture
{
protected:
	void TearDown() override
	{
		r_scene_multithreaded = savedThreads;
		r_dynlights = savedDynLights;
		DeinitSWColorMaps();
		R_DeinitColormaps();
		FreedoomMapFixture::TearDown();
		TexMan.Init();
	}

	// MAP01 with its textures, palette and colormaps, and a bare actor at
	// player 1's start (the first thing of type 1, whose angle is 90); false
	// without the game data.
	bool LoadMap01()
	{
		if (!MountFreedoom2())
			return false;
		savedThreads = *r_scene_multithreaded;
		savedDynLights = r_dynlights;
		r_dynlights = false;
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

		const int label = fileSystem.CheckNumForName("MAP01");
		const FileSys::FileData things = fileSystem.ReadFile(label + 1);
		const uint8_t* bytes = things.bytes();
		viewer = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		viewer->Level = &level;
		viewer->radius = 16;
		viewer->Height = 56;
		viewer->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		viewer->Alpha = 1;
		viewer->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		for (size_t at = 0; at + 10 <= things.size(); at += 10)
		{
			auto field = [&](int i) { return int16_t(bytes[at + i * 2] | (bytes[at + i * 2 + 1] << 8)); };
			if (field(3) == 1)
			{
				viewer->pos.X = field(0);
				viewer->pos.Y = field(1);
				viewer->Angles.Yaw = DAngle::fromDeg(field(2));
				break;
			}
		}
		viewer->LinkToWorld(nullptr);
		viewer->pos.Z = viewer->Sector->floorplane.ZatPoint(viewer->pos.X, viewer->pos.Y);
		viewer->Prev = viewer->pos;
		return true;
	}

	AActor* viewer = nullptr;
	int savedThreads = 1;
	bool savedDynLights = true;
};

} // namespace

TEST_F(SoftwareSceneThreads, EveryThreadCountDrawsThePictureOfOneThread)
{
	if (!LoadMap01())
		GTEST_SKIP() << "freedoom2.wad is not installed";
	for (const bool bgra : {false, true})
	{
		swrenderer::RenderScene scene;
		const int bytes = bgra ? 4 : 1;
		std::vector<uint8_t> single;
		std::vector<unsigned> singleMapped;
		struct Case
		{
			int setting;
			size_t threads;
		};
		for (const Case& c : {Case{0, 1}, Case{2, 2}, Case{3, 3}, Case{7, 7}, Case{-5, 1}, Case{100000, 64}})
		{
			r_scene_multithreaded = c.setting;
			for (line_t& line : level.lines)
				line.flags &= ~ML_MAPPED;
			DCanvas canvas(640, 400, bgra);
			scene.RenderViewToCanvas(viewer, &canvas, 0, 0, 640, 400);
			EXPECT_EQ(scene.ThreadCount(), c.threads) << c.setting;
			// The threads leave the lines they draw to the main thread to
			// mark for the automap, before the frame returns.
			std::vector<unsigned> mapped;
			for (unsigned i = 0; i < level.lines.Size(); i++)
			{
				if (level.lines[i].flags & ML_MAPPED)
					mapped.push_back(i);
			}
			std::vector<uint8_t> pixels;
			for (int y = 0; y < 400; y++)
			{
				const uint8_t* row = canvas.GetPixels() + size_t(y) * size_t(canvas.GetPitch()) * bytes;
				pixels.insert(pixels.end(), row, row + 640 * bytes);
			}
			if (c.setting == 0)
			{
				single = pixels;
				singleMapped = mapped;
				EXPECT_FALSE(mapped.empty());
				continue;
			}
			EXPECT_EQ(mapped, singleMapped) << "r_scene_multithreaded " << c.setting;
			// Walls, spans and pictures cut at a slice's edge map every
			// column as the uncut ones do: not one pixel differs.
			size_t differing = 0;
			int firstX = -1;
			for (size_t i = 0; i < pixels.size(); i += size_t(bytes))
			{
				if (memcmp(&pixels[i], &single[i], size_t(bytes)) != 0)
				{
					if (differing++ == 0)
						firstX = int(i / size_t(bytes) % 640);
				}
			}
			EXPECT_EQ(differing, 0u) << "r_scene_multithreaded " << c.setting << (bgra ? " in 32-bit" : " in 8-bit")
									 << ", first at column " << firstX;
		}
	}
}

TEST_F(SoftwareSceneThreads, ACanvasWiderThanTheArraysDrawsTheirWidth)
{
	if (!LoadMap01())
		GTEST_SKIP() << "freedoom2.wad is not installed";
	r_scene_multithreaded = 4;
	swrenderer::RenderScene scene;
	DCanvas canvas(13000, 200, false);
	std::fill(canvas.GetPixels(), canvas.GetPixels() + size_t(canvas.GetPitch()) * 200, uint8_t(0xEE));
	scene.RenderViewToCanvas(viewer, &canvas, 0, 0, 13000, 200, true);
	size_t drawn = 0;
	for (int y = 0; y < 200; y++)
	{
		const uint8_t* row = canvas.GetPixels() + size_t(y) * canvas.GetPitch();
		drawn += size_t(std::count_if(row, row + swrenderer::MaxViewWidth, [](uint8_t p) { return p != 0xEE; }));
		ASSERT_TRUE(std::all_of(row + swrenderer::MaxViewWidth, row + canvas.GetPitch(), [](uint8_t p) { return p == 0xEE; }))
			<< "row " << y << " written past column 12000";
	}
	EXPECT_GT(drawn, size_t(swrenderer::MaxViewWidth) * 200 / 2) << "the view's columns were drawn";
}
