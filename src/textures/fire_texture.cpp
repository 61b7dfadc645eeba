#include "textures/fire_texture.h"

#include <cstring>

#include "textures/color_tables.h"
#include "utility/engine_errors.h"
#include "utility/random.h"

namespace
{
// The flames move with the display, not with the play simulation, so they
// draw from a generator that no game state depends on.
FRandom pr_firetexture(true);
} // namespace

FireTexture::FireTexture() : FTexture(64, 128, -1)
{
	Image.Resize(64 * 128);
	memset(Image.Data(), 0, Image.Size());
}

void FireTexture::SetPalette(const TArray<PalEntry>& colors)
{
	if (colors.Size() > 256)
	{
		I_FatalError("Fire palette too big!");
	}
	Palette = colors;
	if (Palette.Size() == 0)
	{
		return;
	}
	const uint8_t hottest = uint8_t(Palette.Size() - 1);
	memset(&Image[unsigned(Width) * unsigned(Height - 1)], hottest, Width);
}

void FireTexture::Update()
{
	const int width = Width;
	for (int y = 1; y < Height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const uint8_t heat = Image[unsigned(x + y * width)];
			if (heat == 0)
			{
				Image[unsigned(x + (y - 1) * width)] = 0;
				continue;
			}
			const uint32_t drift = pr_firetexture.GenRand32();
			const uint32_t cooling = pr_firetexture.GenRand32();
			const int target = ((x - int(drift & 3) + 1) % width + width) % width;
			Image[unsigned(target + (y - 1) * width)] = uint8_t(heat - (cooling & 1));
		}
	}
}

FBitmap FireTexture::GetBgraBitmap(const PalEntry* /*remap*/, int* trans)
{
	FBitmap bitmap(Width, Height);
	uint32_t* pixels = reinterpret_cast<uint32_t*>(bitmap.GetPixels());
	for (unsigned i = 0; i < Image.Size(); i++)
	{
		// A heat value beyond the palette (none set yet) shows nothing.
		pixels[i] = Image[i] < Palette.Size() ? Palette[Image[i]].d : 0;
	}
	if (trans != nullptr)
	{
		*trans = -1;
	}
	return bitmap;
}

TArray<uint8_t> FireTexture::Get8BitPixels(bool alphatex)
{
	FBitmap bitmap = GetBgraBitmap(nullptr);
	const uint8_t* pixels = bitmap.GetPixels();
	TArray<uint8_t> result;
	result.Resize(unsigned(Width) * unsigned(Height));
	for (int y = 0; y < Height; y++)
	{
		for (int x = 0; x < Width; x++)
		{
			const uint8_t* p = pixels + size_t(y) * size_t(bitmap.GetPitch()) + size_t(x) * 4;
			uint8_t value = 0;
			if (p[3] >= 128)
			{
				value = alphatex ? uint8_t((p[2] * 77 + p[1] * 143 + p[0] * 37) >> 8)
								 : ColorCube256k()[(p[2] >> 2) * 4096 + (p[1] >> 2) * 64 + (p[0] >> 2)];
			}
			result[unsigned(x * Height + y)] = value;
		}
	}
	return result;
}
