#pragma once
// The software renderer's picture as the back ends' tests of its one pass
// to the window draw it: a palette of four colours, the picture's texels in
// quadrants with a patch of index 0, the 2D layer drawn over it, the frame
// the full way, and the settings whose steps read the picture (each turns
// the one pass off), put back after a test.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_buffer.h"
#include "render/postprocess/bloom.h"
#include "render/postprocess/final_passes.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/stereo_modes.h"
#include "textures/bitmap.h"
#include "textures/image.h"
#include "textures/material.h"
#include "textures/textures.h"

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

// The pictures a test makes, with their palette; kept until it ends.
class SoftwarePictures
{
public:
	SoftwarePictures()
		: palette(std::make_unique<FGameTexture>(new FImageTexture(new FourColourPalette), "palette", ETextureType(15)))
	{
	}

	// A picture of that size as the software renderer leaves it (see
	// FillSoftwarePicture), its palette beside an 8-bit one.
	FGameTexture* Make(int width, int height, bool paletted)
	{
		auto picture =
			std::make_unique<FGameTexture>(new FWrapperTexture(width, height, paletted ? 0 : 1), "", TexUse_SWCanvas);
		auto* wrapper = static_cast<FWrapperTexture*>(picture->GetTexture());
		IHardwareTexture* hardware = wrapper->GetHardwareTexture(0, 0);
		hardware->AllocateBuffer(width, height, paletted ? 1 : 4);
		FMaterial* material = FMaterial::ValidateTexture(picture.get(), 0, true);
		if (material != nullptr && paletted)
			material->AddTextureLayer(palette->GetTexture(), 0);
		FillSoftwarePicture(hardware->MapBuffer(), hardware->GetBufferPitch(), width, height, paletted);
		hardware->CreateTexture(nullptr, width, height, 0, false, "swbuffer");
		pictures.push_back(std::move(picture));
		return pictures.back().get();
	}

private:
	std::unique_ptr<FGameTexture> palette;
	std::vector<std::unique_ptr<FGameTexture>> pictures;
};

// What the software scene drawer queues over a picture of that size, then
// the rest of the frame's 2D layer: an opaque and a translucent rectangle.
inline void DrawWeaponAndHud(DFrameBuffer* frameBuffer, F2DDrawer& drawer, int width, int height)
{
	Dim(&drawer, PalEntry(255, 255, 255, 0), 1.0f, width / 2 - 40, height - 100, 80, 100);
	frameBuffer->Draw2D();
	drawer.Clear();
	Dim(&drawer, PalEntry(255, 0, 255, 255), 0.5f, 0, height - 40, width, 40);
}

// The picture and the 2D layer the full way, as on a device without the
// one pass.
inline void DrawFullWay(DFrameBuffer* frameBuffer, F2DDrawer& drawer, FGameTexture* picture, int width, int height)
{
	const float* ramp = nullptr;
	DrawTexture(&drawer, picture, 0, 0, DrawTag_SpecialColormap, ramp);
	frameBuffer->Draw2D();
	drawer.Clear();
	frameBuffer->PostProcessScene(true, 0, 1.f,
		[frameBuffer, &drawer, width, height] { DrawWeaponAndHud(frameBuffer, drawer, width, height); });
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
