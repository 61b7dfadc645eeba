#pragma once
// Small images for the xBRZ tests, and the band routines run with their test
// hooks: each pixel's BlendInfo captured, and CornerRowBuffer kept in the
// target or in an array apart.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "textures/upscalers/xbrz_band_routine.h"
#include "textures/upscalers/xbrz_color_formats.h"
#include "textures/upscalers/xbrz_config.h"

namespace xbrztest
{

using Pixels = std::vector<uint32_t>;
using xbrz::BlendInfo;
using xbrz::ColorFormat;

constexpr ColorFormat AllFormats[] = {ColorFormat::Opaque, ColorFormat::Alpha, ColorFormat::AlphaUnbuffered};

inline std::string FormatName(ColorFormat format)
{
	switch (format)
	{
	case ColorFormat::Opaque:
		return "Opaque";
	case ColorFormat::Alpha:
		return "Alpha";
	case ColorFormat::AlphaUnbuffered:
		return "AlphaUnbuffered";
	}
	return "format " + std::to_string(int(format));
}

struct Image
{
	Image(int width, int height, uint32_t fill = 0) : width(width), height(height), pixels(size_t(width) * height, fill) {}

	uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
	uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }

	int width;
	int height;
	Pixels pixels;
};

// Areas and strokes of a few colours, as pixel art has them, with some
// translucent and transparent pixels: every kind of corner occurs. The same
// seed gives the same image.
inline Image PixelArt(int width, int height, uint32_t seed)
{
	static constexpr uint32_t palette[] = {0xFF202020, 0xFFE0C080, 0xFF3060C0, 0xFFC03030, 0x80FFFFFF, 0x00000000,
		0xFF21201F, 0xFF30A040};
	Image image(width, height);
	uint32_t state = seed * 2654435761u + 1;
	const auto next = [&state]
	{
		state = state * 1664525u + 1013904223u;
		return state >> 16;
	};
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			// Mostly the colour of the pixel above or to the left, so areas form.
			const uint32_t roll = next() % 8;
			if (roll < 3 && x > 0)
			{
				image.at(x, y) = image.at(x - 1, y);
			}
			else if (roll < 6 && y > 0)
			{
				image.at(x, y) = image.at(x, y - 1);
			}
			else
			{
				image.at(x, y) = palette[next() % 8];
			}
		}
	}
	return image;
}

// Runs body.template operator()<Format, N>() for the band routine of a
// format and factor given at run time.
template<class Format, class Body>
void WithFactor(int factor, Body& body)
{
	switch (factor)
	{
	case 2:
		body.template operator()<Format, 2>();
		return;
	case 3:
		body.template operator()<Format, 3>();
		return;
	case 4:
		body.template operator()<Format, 4>();
		return;
	case 5:
		body.template operator()<Format, 5>();
		return;
	case 6:
		body.template operator()<Format, 6>();
		return;
	}
	throw std::invalid_argument("no band routine of factor " + std::to_string(factor));
}

template<class Body>
void WithBandRoutine(ColorFormat format, int factor, Body&& body)
{
	switch (format)
	{
	case ColorFormat::Opaque:
		WithFactor<xbrz::OpaqueFormat>(factor, body);
		return;
	case ColorFormat::Alpha:
		WithFactor<xbrz::AlphaFormat>(factor, body);
		return;
	case ColorFormat::AlphaUnbuffered:
		WithFactor<xbrz::AlphaUnbufferedFormat>(factor, body);
		return;
	}
	throw std::invalid_argument("no band routines of " + FormatName(format));
}

// A value no BlendInfo takes (a corner is never 3): the pixel was not seen.
constexpr BlendInfo NotSeen = 0xFF;

struct BlendInfoCapture
{
	explicit BlendInfoCapture(const Image& image) : width(image.width), infos(image.pixels.size(), NotSeen) {}

	void blendInfo(int x, int y, BlendInfo info) { infos.at(size_t(y) * width + x) = info; }

	int width;
	std::vector<BlendInfo> infos;
};

// The same, with CornerRowBuffer in an array of its own, filled with a
// pattern before each band, so that nothing depends on what it held.
struct SeparateRowBufferCapture : BlendInfoCapture
{
	using BlendInfoCapture::BlendInfoCapture;

	uint8_t* rowBuffer(int bufferWidth)
	{
		rowBufferBytes.assign(size_t(bufferWidth), 0xA5);
		return rowBufferBytes.data();
	}

	std::vector<uint8_t> rowBufferBytes;
};

// Every pixel never written by a scaler in the tests.
constexpr uint32_t Canary = 0x5A5A5A5A;

struct ScaledImage
{
	Pixels target;
	std::vector<BlendInfo> infos;
};

// Scales the image in bands of bandHeight rows (0: one whole-image call of
// rows 0 to INT_MAX) into a target of canaries, capturing each BlendInfo.
template<class Capture = BlendInfoCapture>
ScaledImage ScaleCapturing(ColorFormat format, int factor, const Image& image, int bandHeight = 0,
	const xbrz::ScalerCfg& config = xbrz::ScalerCfg{})
{
	ScaledImage result;
	result.target.assign(image.pixels.size() * size_t(factor * factor), Canary);
	Capture capture(image);
	WithBandRoutine(format, factor,
		[&]<class Format, int N>()
		{
			if (bandHeight == 0)
			{
				xbrz::scaleBand<Format, N>(image.pixels.data(), result.target.data(), image.width, image.height,
					config, 0, 0x7FFFFFFF, capture);
				return;
			}
			for (int first = 0; first < image.height; first += bandHeight)
			{
				xbrz::scaleBand<Format, N>(image.pixels.data(), result.target.data(), image.width, image.height,
					config, first, first + bandHeight, capture);
			}
		});
	result.infos = std::move(capture.infos);
	return result;
}

// Each pixel as an N × N block: the output of a scaler that blends nothing.
inline Pixels Replicated(const Image& image, int factor)
{
	const int targetWidth = image.width * factor;
	Pixels target(image.pixels.size() * size_t(factor * factor));
	for (int y = 0; y < image.height * factor; y++)
	{
		for (int x = 0; x < targetWidth; x++)
		{
			target[size_t(y) * targetWidth + x] = image.at(x / factor, y / factor);
		}
	}
	return target;
}

} // namespace xbrztest
