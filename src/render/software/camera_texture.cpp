#include "render/software/camera_texture.h"

#include <algorithm>

#include "textures/color_tables.h"
#include "textures/palette.h"

namespace
{

// Every camera software texture by its canvas texture. Never destroyed: the
// game textures that own the camera textures go at process exit too, in no
// order this file could rely on.
TMap<FCanvasTexture*, FSWCanvasTexture*>& CameraTextures()
{
	static TMap<FCanvasTexture*, FSWCanvasTexture*>& textures = *new TMap<FCanvasTexture*, FSWCanvasTexture*>;
	return textures;
}

}

FSWCanvasTexture::FSWCanvasTexture(FGameTexture* texture) : FSoftwareTexture(texture)
{
	CameraTextures()[CanvasSource()] = this;
}

FSWCanvasTexture::~FSWCanvasTexture()
{
	canvas.reset();
	canvasBgra.reset();
	CameraTextures().Remove(CanvasSource());
}

FCanvasTexture* FSWCanvasTexture::CanvasSource() const
{
	return static_cast<FCanvasTexture*>(sourceTexture);
}

uint8_t* FSWCanvasTexture::GetPixelsLocked(int /*style*/)
{
	CanvasSource()->needsUpdate = true;
	if (canvas == nullptr)
	{
		MakeTexture();
	}
	return pixels.Data();
}

uint32_t* FSWCanvasTexture::GetPixelsBgraLocked()
{
	CanvasSource()->needsUpdate = true;
	if (canvasBgra == nullptr)
	{
		MakeTextureBgra();
	}
	return pixelsBgra.Data();
}

void FSWCanvasTexture::MakeTexture()
{
	const int width = gameTexture->GetTexelWidth();
	const int height = gameTexture->GetTexelHeight();
	canvas = std::make_unique<DCanvas>(width, height, false);
	const unsigned count = unsigned(width * height);
	pixels.Resize(count);
	std::fill(pixels.begin(), pixels.begin() + count / 2, uint8_t(0));
	std::fill(pixels.begin() + count / 2, pixels.end(), uint8_t(255));
}

void FSWCanvasTexture::MakeTextureBgra()
{
	const int width = gameTexture->GetTexelWidth();
	const int height = gameTexture->GetTexelHeight();
	canvasBgra = std::make_unique<DCanvas>(width, height, true);
	const unsigned count = unsigned(width * height);
	pixelsBgra.Resize(count);
	std::fill(pixelsBgra.begin(), pixelsBgra.begin() + count / 2, 0u);
	std::fill(pixelsBgra.begin() + count / 2, pixelsBgra.end(), 0xFFFFFFFFu);
}

void FSWCanvasTexture::UpdatePixels(bool truecolor)
{
	const int width = gameTexture->GetTexelWidth();
	const int height = gameTexture->GetTexelHeight();
	if (truecolor)
	{
		if (canvasBgra == nullptr)
		{
			MakeTextureBgra();
		}
		const uint32_t* source = reinterpret_cast<const uint32_t*>(canvasBgra->GetPixels());
		const int pitch = canvasBgra->GetPitch();
		for (int x = 0; x < width; x++)
		{
			for (int y = 0; y < height; y++)
			{
				pixelsBgra[unsigned(x * height + y)] = source[y * pitch + x];
			}
		}
		FSoftwareTexture::UpdatePixels(PixelsNormal);
		FSoftwareTexture::UpdatePixels(PixelsBgra);
		for (unsigned i = 0; i < pixels.Size() && i < pixelsBgra.Size(); i++)
		{
			const uint32_t color = pixelsBgra[i];
			const int red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
			pixels[i] = RGB32k[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
		}
	}
	else
	{
		if (canvas == nullptr)
		{
			MakeTexture();
		}
		const uint8_t* source = canvas->GetPixels();
		const int pitch = canvas->GetPitch();
		for (int x = 0; x < width; x++)
		{
			for (int y = 0; y < height; y++)
			{
				pixels[unsigned(x * height + y)] = GPalette.IndexRemap[source[y * pitch + x]];
			}
		}
	}
	FCanvasTexture* source = CanvasSource();
	source->needsUpdate = false;
	source->firstUpdate = false;
}

void FSWCanvasTexture::Unload()
{
	canvas.reset();
	canvasBgra.reset();
	pixels.Reset();
	pixelsBgra.Reset();
	ResetPixelSets();
}

FSWCanvasTexture* GetSWCamTex(FCanvasTexture* texture)
{
	FSWCanvasTexture** found = CameraTextures().CheckKey(texture);
	return found != nullptr ? *found : nullptr;
}
