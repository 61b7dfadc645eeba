#pragma once
// The software renderer's picture as the back ends' tests of its one pass
// to the window draw it: a palette of four colours, the picture's texels in
// quadrants with a patch of index 0, and the settings whose steps read the
// picture (each turns the one pass off), put back after a test.

#include <cstdint>
#include <cstring>

#include "console/cvars.h"
#include "textures/bitmap.h"
#include "textures/image.h"

EXTERN_CVAR(Float, vid_gamma)
EXTERN_CVAR(Float, vid_brightness)
EXTERN_CVAR(Int, gl_dither_bpc)
EXTERN_CVAR(Bool, gl_bloom)
EXTERN_CVAR(Bool, gl_lens)
EXTERN_CVAR(Int, gl_fxaa)
EXTERN_CVAR(Int, gl_tonemap)
EXTERN_CVAR(Int, vr_mode)

namespace testsupport
{

// Entries 1 to 4 red, green, blue and white, the colours of the true-colour
// picture's quadrants; entry 0 red as well, the other entries grey.
class FourColourPalette : public FImageSource
{
public:
	FourColourPalette()
	{
		Width = 256;
		Height = 1;
	}
	int CopyPixels(FBitmap* bitmap, int, int) override
	{
		auto* pixels = reinterpret_cast<PalEntry*>(bitmap->GetPixels());
		for (int i = 0; i < 256; i++) pixels[i] = PalEntry(255, 40, 40, 40);
		pixels[0] = PalEntry(255, 255, 0, 0);
		pixels[1] = PalEntry(255, 255, 0, 0);
		pixels[2] = PalEntry(255, 0, 255, 0);
		pixels[3] = PalEntry(255, 0, 0, 255);
		pixels[4] = PalEntry(255, 255, 255, 255);
		return 0;
	}
};

// The side of the patch of index 0 in the 8-bit picture's top left corner
// (the 2D layer's paletted material would leave it transparent).
constexpr int PicturePatchSize = 20;

// The picture as the software renderer leaves it in its buffer, rows top
// down, pitch texels apart, in quadrants: true colour (BGRA) red, green,
// blue and white from the top left, or palette indices 1 to 4 around the
// patch of index 0.
inline void FillSoftwarePicture(uint8_t* buffer, int pitch, int width, int height, bool paletted)
{
	const uint8_t colours[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const int quadrant = (y >= height / 2) * 2 + (x >= width / 2);
			if (paletted)
				buffer[size_t(y) * pitch + x] = x < PicturePatchSize && y < PicturePatchSize ? 0 : uint8_t(quadrant + 1);
			else
				memcpy(buffer + (size_t(y) * pitch + x) * 4, colours[quadrant], 4);
		}
	}
}

// Each setting that gives the picture a step on its way to the window.
struct PictureStepSetting
{
	const char* name;
	void (*set)();
};
inline constexpr PictureStepSetting PictureStepSettings[] = {
	{"gamma", [] { vid_gamma = 1.4f; }},
	{"brightness", [] { vid_brightness = 0.2f; }},
	{"dither", [] { gl_dither_bpc = 6; }},
	{"bloom", [] { gl_bloom = true; }},
	{"lens distortion", [] { gl_lens = true; }},
	{"FXAA", [] { gl_fxaa = 1; }},
	{"tonemap", [] { gl_tonemap = 1; }},
	{"side-by-side stereo", [] { vr_mode = 3; }},
};

inline void ResetPictureStepSettings()
{
	vid_gamma = 1.0f;
	vid_brightness = 0.0f;
	gl_dither_bpc = 0;
	gl_bloom = false;
	gl_lens = false;
	gl_fxaa = 0;
	gl_tonemap = 0;
	vr_mode = 0;
}

} // namespace testsupport
