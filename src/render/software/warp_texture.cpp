#include "render/software/warp_texture.h"

#include <algorithm>
#include <vector>

#include "draw2d/frame_buffer.h"

namespace
{

uint64_t FrameTime()
{
	return activeFrameBuffer != nullptr ? uint64_t(activeFrameBuffer->frameTime) : 0;
}

// The remainder of a division that is never negative.
int Modulo(int value, int divisor)
{
	const int remainder = value % divisor;
	return remainder < 0 ? remainder + divisor : remainder;
}

uint32_t WaveTime(uint64_t time, float speed, float scale)
{
	// Through a signed integer: a negative speed must not turn the float
	// into an unsigned value it cannot hold.
	return uint32_t(int64_t(float(time) * speed * scale / 28.0f));
}

template<typename T>
void WarpPixels(T* destination, const T* source, int width, int height, int xMultiplier, int yMultiplier, uint64_t time,
	int warpType, float speed)
{
	const int16_t* sine = TexMan.GetWarpSineTable();
	auto wave = [&](uint32_t angle) { return int(sine[angle & 2047]); };
	auto at = [height](int x, int y) { return size_t(x) * height + y; };
	const uint32_t xMul = uint32_t(xMultiplier);
	const uint32_t yMul = uint32_t(yMultiplier);

	if (warpType == 1)
	{
		const uint32_t phase = WaveTime(time, speed, 32.0f);
		for (int y = height - 1; y >= 0; y--)
		{
			const int shift = Modulo(wave((uint32_t(y) * yMul + phase) >> 2) >> 11, width);
			for (int x = 0; x < width; x++)
			{
				destination[at(x, y)] = source[at((shift + x) % width, y)];
			}
		}
		std::vector<T> column(size_t(std::max(width, height)));
		for (int x = width - 1; x >= 0; x--)
		{
			const int shift =
				Modulo(wave((uint32_t(x + 17) * xMul + uint32_t(time)) >> 2) >> 11, height);
			for (int y = 0; y < height; y++)
			{
				column[size_t(y)] = destination[at(x, (shift + y) % height)];
			}
			std::copy(column.begin(), column.begin() + height, destination + at(x, 0));
		}
		return;
	}
	if (warpType == 2)
	{
		const uint32_t phase = WaveTime(time, speed, 40.0f);
		for (int x = 0; x < width; x++)
		{
			const uint32_t column = uint32_t(x) * xMul;
			const int a = wave((column + 4 * phase + 300) >> 2) >> 13;
			const int b = (wave((column + 4 * phase + 1200) >> 2) >> 13) + 128;
			const uint32_t p = 5 * phase + 900;
			const uint32_t q = 3 * phase + 700;
			for (int y = 0; y < height; y++)
			{
				const uint32_t row = uint32_t(y) * yMul;
				const int sx = Modulo(x + 128 + (wave((p + row) >> 2) >> 13) + a, width);
				const int sy = Modulo(b + y + (wave((q + row) >> 2) >> 13), height);
				destination[at(x, y)] = source[at(sx, sy)];
			}
		}
		return;
	}
	std::copy(source, source + size_t(width) * height, destination);
}

}

FWarpTexture::FWarpTexture(FGameTexture* texture, int type) : FSoftwareTexture(texture), warpType(type)
{
	SetupMultipliers(128, 128);
}

int FWarpTexture::NextPo2(int value)
{
	uint32_t v = uint32_t(std::max(value, 1)) - 1;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	return int(v + 1);
}

void FWarpTexture::SetupMultipliers(int width, int height)
{
	widthOffsetMultiplier = width;
	heightOffsetMultiplier = height;
	const int texelWidth = std::max(gameTexture->GetTexelWidth(), 1);
	const int texelHeight = std::max(gameTexture->GetTexelHeight(), 1);
	if (NextPo2(texelWidth) != texelWidth)
	{
		widthOffsetMultiplier = int(float(NextPo2(texelWidth)) / float(texelWidth) * float(width));
	}
	if (NextPo2(texelHeight) != texelHeight)
	{
		heightOffsetMultiplier = int(float(NextPo2(texelHeight)) / float(texelHeight) * float(height));
	}
}

bool FWarpTexture::CheckModified(int style)
{
	return FrameTime() != genTime[std::clamp(style, 0, 2)];
}

void FWarpTexture::Warp(uint8_t* destination, const uint8_t* source, int width, int height, int xMultiplier,
	int yMultiplier, uint64_t time, int type, float speed)
{
	WarpPixels(destination, source, width, height, xMultiplier, yMultiplier, time, type, speed);
}

void FWarpTexture::Warp(uint32_t* destination, const uint32_t* source, int width, int height, int xMultiplier,
	int yMultiplier, uint64_t time, int type, float speed)
{
	WarpPixels(destination, source, width, height, xMultiplier, yMultiplier, time, type, speed);
}

uint32_t* FWarpTexture::GetPixelsBgraLocked()
{
	const uint64_t time = FrameTime();
	if (time == genTime[PixelsBgra] && warpedPixelsBgra.Size() > 0)
	{
		return warpedPixelsBgra.Data();
	}
	const uint32_t* source = FSoftwareTexture::GetPixelsBgraLocked();
	// Room for the whole mip chain behind level 0.
	warpedPixelsBgra.Resize(unsigned(MipmapPixelCount()));
	Warp(warpedPixelsBgra.Data(), source, physicalWidth, physicalHeight, widthOffsetMultiplier,
		heightOffsetMultiplier, time, warpType, gameTexture->GetShaderSpeed());
	GenerateBgraMipmapsFast();
	FreeAllSpans();
	genTime[PixelsBgra] = time;
	return warpedPixelsBgra.Data();
}

uint8_t* FWarpTexture::GetPixelsLocked(int style)
{
	style = style == PixelsAlpha ? PixelsAlpha : PixelsNormal;
	const uint64_t time = FrameTime();
	if (time == genTime[style] && warpedPixels[style].Size() > 0)
	{
		return warpedPixels[style].Data();
	}
	const uint8_t* source = FSoftwareTexture::GetPixelsLocked(style);
	warpedPixels[style].Resize(unsigned(physicalWidth * physicalHeight));
	Warp(warpedPixels[style].Data(), source, physicalWidth, physicalHeight, widthOffsetMultiplier,
		heightOffsetMultiplier, time, warpType, gameTexture->GetShaderSpeed());
	FreeAllSpans();
	genTime[style] = time;
	return warpedPixels[style].Data();
}

void FWarpTexture::GenerateBgraMipmapsFast()
{
	uint32_t* pixels = warpedPixelsBgra.Data();
	size_t sourceOffset = 0;
	int sourceWidth = physicalWidth;
	int sourceHeight = physicalHeight;
	for (int level = 1; level < MipmapLevels(); level++)
	{
		const size_t offset = sourceOffset + size_t(sourceWidth) * sourceHeight;
		const int width = std::max(physicalWidth >> level, 1);
		const int height = std::max(physicalHeight >> level, 1);
		const uint32_t* source = pixels + sourceOffset;
		uint32_t* target = pixels + offset;
		for (int x = 0; x < width; x++)
		{
			const int x0 = 2 * x;
			const int x1 = std::min(2 * x + 2, sourceWidth - 1);
			for (int y = 0; y < height; y++)
			{
				const int y0 = 2 * y;
				const int y1 = std::min(2 * y + 2, sourceHeight - 1);
				const uint32_t c00 = source[x0 * sourceHeight + y0];
				const uint32_t c10 = source[x1 * sourceHeight + y0];
				const uint32_t c01 = source[x0 * sourceHeight + y1];
				const uint32_t c11 = source[x1 * sourceHeight + y1];
				uint32_t result = 0;
				for (int shift = 0; shift < 32; shift += 8)
				{
					const uint32_t sum = ((c00 >> shift) & 0xFF) + ((c10 >> shift) & 0xFF) +
						((c01 >> shift) & 0xFF) + ((c11 >> shift) & 0xFF);
					result |= ((sum + 2) >> 2) << shift;
				}
				target[x * height + y] = result;
			}
		}
		sourceOffset = offset;
		sourceWidth = width;
		sourceHeight = height;
	}
}
