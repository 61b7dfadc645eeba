#include "textures/anim_texture.h"

#include <cstddef>
#include <cstring>

#include <vpx/vpx_image.h>

#include "textures/color_tables.h"

namespace
{

inline uint8_t UnitToByte(float c)
{
	if (c > 1.0f) c = 1.0f;
	c *= 255.0f;
	if (c < 0.0f) c = 0.0f;
	return uint8_t(c);
}

inline void StoreBGRA(uint8_t* out, uint8_t r, uint8_t g, uint8_t b)
{
	out[0] = b;
	out[1] = g;
	out[2] = r;
	out[3] = 255;
}

}

void YUVToBGRA(int yByte, int uByte, int vByte, uint8_t* out)
{
	const float y = (float(yByte) * (1.0f / 255.0f) - 0.0625f) * 1.1643f;
	const float u = float(uByte) * (1.0f / 255.0f) - 0.5f;
	const float v = float(vByte) * (1.0f / 255.0f) - 0.5f;
	const float red = y + 1.5958f * v;
	const float green = (y + u * -0.39173f) + v * -0.8129f;
	const float blue = y + 2.017f * u;
	StoreBGRA(out, UnitToByte(red), UnitToByte(green), UnitToByte(blue));
}

void AnimTexture::SetFrameSize(int format, int width, int height)
{
	FrameFormat = format;
	Width = uint16_t(width);
	Height = uint16_t(height);
	FramePixels.Resize(unsigned(Width) * unsigned(Height) * 4);
	if (FramePixels.Size() > 0)
	{
		memset(FramePixels.Data(), 0, FramePixels.Size());
	}
}

void AnimTexture::SetFrame(const uint8_t* palette, const void* data)
{
	if (data == nullptr)
	{
		return;
	}
	const int w = Width;
	const int h = Height;
	const int count = w * h;
	uint8_t* out = FramePixels.Data();
	const uint8_t* in = static_cast<const uint8_t*>(data);
	switch (FrameFormat)
	{
	case AnimFrame_Paletted:
		if (palette == nullptr)
		{
			return;
		}
		for (int n = 0; n < count; n++, out += 4)
		{
			const uint8_t* color = palette + 3 * in[n];
			StoreBGRA(out, color[0], color[1], color[2]);
		}
		break;

	case AnimFrame_RGB:
		for (int n = 0; n < count; n++, out += 4, in += 3)
		{
			StoreBGRA(out, in[0], in[1], in[2]);
		}
		break;

	case AnimFrame_PackedYUV:
		for (int n = 0; n < count; n++, out += 4, in += 4)
		{
			YUVToBGRA(in[0], in[1], in[2], out);
		}
		break;

	case AnimFrame_VpxImage:
	{
		const vpx_image_t* image = static_cast<const vpx_image_t*>(data);
		int rowShift;
		int columnShift;
		switch (image->fmt)
		{
		case VPX_IMG_FMT_I420: rowShift = 1; columnShift = 1; break;
		case VPX_IMG_FMT_I422: rowShift = 0; columnShift = 1; break;
		case VPX_IMG_FMT_I444: rowShift = 0; columnShift = 0; break;
		case VPX_IMG_FMT_I440: rowShift = 1; columnShift = 0; break;
		default: return;
		}
		const uint8_t* yPlane = image->planes[0];
		const uint8_t* uPlane = image->planes[1];
		const uint8_t* vPlane = image->planes[2];
		const int yStride = image->stride[0];
		const int uStride = image->stride[1];
		const int vStride = image->stride[2];
		for (int y = 0; y < h; y++)
		{
			const uint8_t* yRow = yPlane + ptrdiff_t(y) * yStride;
			const uint8_t* uRow = uPlane + ptrdiff_t(y >> rowShift) * uStride;
			const uint8_t* vRow = vPlane + ptrdiff_t(y >> rowShift) * vStride;
			for (int x = 0; x < w; x++, out += 4)
			{
				YUVToBGRA(yRow[x], uRow[x >> columnShift], vRow[x >> columnShift], out);
			}
		}
		break;
	}

	default:
		break;
	}
}

FBitmap AnimTexture::GetBgraBitmap(const PalEntry* /*remap*/, int* /*trans*/)
{
	return FBitmap(FramePixels.Data(), Width * 4, Width, Height);
}

bool AnimTexture::DetermineTranslucency()
{
	// Every frame brings new pixels, so the answer is never kept.
	const FBitmap bitmap = GetBgraBitmap(nullptr);
	for (int y = 0; y < bitmap.GetHeight(); y++)
	{
		const uint8_t* row = bitmap.GetPixels() + y * bitmap.GetPitch();
		for (int x = 0; x < bitmap.GetWidth(); x++)
		{
			if (row[x * 4 + 3] != 255)
			{
				return true;
			}
		}
	}
	return false;
}

TArray<uint8_t> AnimTexture::Get8BitPixels(bool alphatex)
{
	const FBitmap bitmap = GetBgraBitmap(nullptr);
	TArray<uint8_t> pixels;
	pixels.Resize(unsigned(bitmap.GetWidth() * bitmap.GetHeight()));
	unsigned n = 0;
	for (int y = 0; y < bitmap.GetHeight(); y++)
	{
		const uint8_t* pixel = bitmap.GetPixels() + y * bitmap.GetPitch();
		for (int x = 0; x < bitmap.GetWidth(); x++, pixel += 4, n++)
		{
			const int b = pixel[0];
			const int g = pixel[1];
			const int r = pixel[2];
			if (alphatex)
			{
				pixels[n] = uint8_t((r * 77 + g * 143 + b * 36) >> 8);
			}
			else
			{
				pixels[n] = pixel[3] < 128 ? 0 : ColorCube256k()[(r >> 2) * 4096 + (g >> 2) * 64 + (b >> 2)];
			}
		}
	}
	return pixels;
}

AnimTextures::AnimTextures()
{
	FrameTextures[0] = TexMan.FindGameTexture("AnimTextureFrame1", ETextureType::Override, TEXMAN_TryAny);
	FrameTextures[1] = TexMan.FindGameTexture("AnimTextureFrame2", ETextureType::Override, TEXMAN_TryAny);
}

AnimTextures::~AnimTextures()
{
	Clean();
}

void AnimTextures::Clean()
{
	for (FGameTexture*& texture : FrameTextures)
	{
		if (texture != nullptr)
		{
			texture->CleanHardwareData(true);
		}
		texture = nullptr;
	}
}

namespace
{

// The frame textures are made by the texture manager with AnimTexture
// bases; anything else under those names is left alone.
AnimTexture* FrameOf(FGameTexture* texture)
{
	return texture != nullptr ? dynamic_cast<AnimTexture*>(texture->GetTexture()) : nullptr;
}

}

void AnimTextures::SetSize(int format, int width, int height)
{
	for (FGameTexture* texture : FrameTextures)
	{
		AnimTexture* frame = FrameOf(texture);
		if (frame == nullptr)
		{
			continue;
		}
		frame->SetFrameSize(format, width, height);
		texture->SetSize(frame->GetTexelWidth(), frame->GetTexelHeight());
	}
	for (FGameTexture* texture : FrameTextures)
	{
		if (texture != nullptr)
		{
			texture->CleanHardwareData(true);
		}
	}
}

void AnimTextures::SetFrame(const uint8_t* palette, const void* data)
{
	ActiveFrame = 1 - ActiveFrame;
	FGameTexture* texture = FrameTextures[ActiveFrame];
	AnimTexture* frame = FrameOf(texture);
	if (frame == nullptr)
	{
		return;
	}
	frame->SetFrame(palette, data);
	texture->CleanHardwareData(true);
}
