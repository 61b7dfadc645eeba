#pragma once
// A small world for the drawer tests: a made-up palette with its blend
// tables and colour cubes, a colormap whose level shows in every pixel, and
// a render thread drawing into a canvas of 8-bit or 32-bit pixels.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "draw2d/software_canvas.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_args.h"
#include "render/software/drawer_tables.h"
#include "render/software/palette_drawers.h"
#include "render/software/render_thread.h"
#include "render/software/truecolor_drawers.h"
#include "render/software/viewport.h"
#include "textures/color_tables.h"
#include "textures/palette.h"
#include "world/viewpoint.h"

namespace swtest
{

// Palette colour i: red i, green 7i, blue 255 − i (mod 256).
inline void BuildFixturePalette()
{
	static bool built = false;
	if (built)
		return;
	built = true;
	uint8_t colors[768];
	for (int i = 0; i < 256; i++)
	{
		colors[i * 3] = uint8_t(i);
		colors[i * 3 + 1] = uint8_t(i * 7);
		colors[i * 3 + 2] = uint8_t(255 - i);
	}
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(colors, -1);
	PalEntry palette[256];
	memcpy(palette, GPalette.GameColors, sizeof(palette));
	BuildTransTable(palette);
}

// Level l maps index i to (i + l) mod 256, so each pixel shows its level.
struct FixtureColormap
{
	FixtureColormap()
	{
		for (int level = 0; level < 32; level++)
			for (int i = 0; i < 256; i++)
				maps[size_t(level * 256 + i)] = uint8_t(i + level);
		colormap.maps = maps.data();
		colormap.lightColor = 0x00FFFFFF;
		colormap.fadeColor = 0;
		colormap.desaturation = 0;
	}
	std::vector<uint8_t> maps = std::vector<uint8_t>(32 * 256);
	FSWColormap colormap;
};

class DrawerTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite() { BuildFixturePalette(); }

	void SetUp() override
	{
		savedWindow[0] = ViewWindowX;
		savedWindow[1] = ViewWindowY;
		savedWindow[2] = ViewWidth;
		savedWindow[3] = ViewHeight;
	}
	void TearDown() override
	{
		ViewWindowX = savedWindow[0];
		ViewWindowY = savedWindow[1];
		ViewWidth = savedWindow[2];
		ViewHeight = savedWindow[3];
		thread.viewport->renderTarget = nullptr;
	}

	void MakeCanvas(int width, int height, bool bgra)
	{
		canvas = std::make_unique<DCanvas>(width, height, bgra);
		thread.viewport->renderTarget = canvas.get();
		ViewWindowX = 0;
		ViewWindowY = 0;
		ViewWidth = width;
		ViewHeight = height;
	}
	uint8_t& Pixel8(int x, int y) { return canvas->GetPixels()[size_t(y) * canvas->GetPitch() + size_t(x)]; }
	uint32_t& Pixel32(int x, int y)
	{
		return reinterpret_cast<uint32_t*>(canvas->GetPixels())[size_t(y) * canvas->GetPitch() + size_t(x)];
	}
	void Fill8(uint8_t value) { memset(canvas->GetPixels(), value, size_t(canvas->GetPitch()) * canvas->GetHeight()); }
	void Fill32(uint32_t value)
	{
		for (int y = 0; y < canvas->GetHeight(); y++)
			for (int x = 0; x < canvas->GetWidth(); x++)
				Pixel32(x, y) = value;
	}

	swrenderer::RenderThread thread{nullptr, true};
	std::unique_ptr<DCanvas> canvas;
	FixtureColormap fixtureColormap;
	int savedWindow[4] = {};
};

}
