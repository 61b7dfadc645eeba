#pragma once
// Fixture textures for the software renderer's tests: pixels a function of
// the texel position, masked or not, counting how often their pixels are
// asked for.

#include <functional>
#include <memory>

#include "textures/bitmap.h"
#include "textures/textures.h"

namespace swtest
{

// BGRA colour of texel (x, y); the 8-bit form is the colour's low byte.
using TexelFunction = std::function<uint32_t(int x, int y)>;

class FixtureTexture : public FTexture
{
public:
	FixtureTexture(int width, int height, TexelFunction texel, bool masked = false)
		: FTexture(width, height), texel(std::move(texel))
	{
		Masked = masked;
	}

	TArray<uint8_t> Get8BitPixels(bool alpha) override
	{
		eightBitRequests++;
		lastAlpha = alpha;
		TArray<uint8_t> pixels;
		pixels.Resize(unsigned(Width * Height));
		for (int x = 0; x < Width; x++)
		{
			for (int y = 0; y < Height; y++)
			{
				pixels[unsigned(x * Height + y)] = uint8_t(texel(x, y));
			}
		}
		return pixels;
	}

	FBitmap GetBgraBitmap(const PalEntry*, int* = nullptr) override
	{
		bgraRequests++;
		FBitmap bitmap(Width, Height);
		for (int y = 0; y < Height; y++)
		{
			for (int x = 0; x < Width; x++)
			{
				const uint32_t color = texel(x, y);
				memcpy(bitmap.GetPixels() + size_t(y) * bitmap.GetPitch() + size_t(x) * 4, &color, 4);
			}
		}
		return bitmap;
	}

	TexelFunction texel;
	int eightBitRequests = 0;
	int bgraRequests = 0;
	bool lastAlpha = false;
};

// A game texture of its own over a fixture texture.
struct FixtureGameTexture
{
	FixtureGameTexture(int width, int height, TexelFunction texel, bool masked = false, int warpKind = 0)
		: pixels(new FixtureTexture(width, height, std::move(texel), masked)),
		  game(std::make_unique<FGameTexture>(pixels, "FIXTURE", TexUse_Wall))
	{
		game->SetWarpKind(warpKind);
	}
	FixtureTexture* pixels;
	std::unique_ptr<FGameTexture> game;
};

}
