// Every scaler against its reference model on one small image: the first
// byte gives the width (1-6), the second the height (1-6), the third the
// xBRZ luminance weight and tolerance; the rest are palette indices, read
// cyclically (missing ones are 0), into the colours around the hqNx
// visibility thresholds followed by colours near and far under the xBRZ
// distances (translucent and transparent ones among them). Any difference
// from a model stops the run.

#include <climits>
#include <cstdint>
#include <iterator>
#include <vector>

#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/hqx_coverage_palette.h"
#include "textures/upscalers/simple_scalers.h"
#include "textures/upscalers/upscale_reference_models.h"
#include "textures/upscalers/xbrz.h"
#include "textures/upscalers/yuv_table.h"

// The models are test sources of their own; the fuzz program compiles them
// with its entry.
#include "textures/upscalers/upscale_reference_models.cpp"
#include "textures/upscalers/xbrz_reference_model.cpp"

namespace
{
constexpr uint32_t UpscalerFuzzXbrzColours[] = {0xFF808080, 0xFF8A8A8A, 0xFF949494, 0xFFA6A6A6, 0xFF80808F,
	0xFF70809A, 0xFF202020, 0xFFF0F0F0, 0xFFC03030, 0xFFB83838, 0xFF3060C0, 0x80808080, 0x808A8A8A, 0x40C03030,
	0x00000000, 0x00FFFFFF};

uint32_t UpscalerFuzzColour(uint8_t index)
{
	constexpr size_t hqx = std::size(upref::ThresholdPalette);
	const size_t at = index % (hqx + std::size(UpscalerFuzzXbrzColours));
	return at < hqx ? upref::ThresholdPalette[at].word : UpscalerFuzzXbrzColours[at - hqx];
}

void UpscalerFuzzCheck(bool same)
{
	if (!same)
	{
		__builtin_trap();
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 3)
	{
		return 0;
	}
	const int width = 1 + data[0] % 6;
	const int height = 1 + data[1] % 6;
	const uint8_t settings = data[2];
	std::vector<uint32_t> image(size_t(width) * size_t(height));
	for (size_t i = 0; i < image.size(); i++)
	{
		image[i] = size > 3 ? UpscalerFuzzColour(data[3 + i % (size - 3)]) : 0;
	}
	RequireYuvTable();

	for (int factor = 2; factor <= 6; factor++)
	{
		std::vector<uint32_t> out(image.size() * size_t(factor * factor));
		replicatePixels(image.data(), out.data(), width, height, factor);
		UpscalerFuzzCheck(out == upref::Replicate(image, width, height, factor));
	}
	{
		std::vector<uint32_t> out(image.size() * 4);
		edgeScale2x(image.data(), out.data(), width, height);
		UpscalerFuzzCheck(out == upref::Scale2x(image, width, height));
		out.assign(image.size() * 9, 0);
		edgeScale3x(image.data(), out.data(), width, height);
		UpscalerFuzzCheck(out == upref::Scale3x(image, width, height));
		out.assign(image.size() * 16, 0);
		edgeScale4x(image.data(), out.data(), width, height);
		UpscalerFuzzCheck(out == upref::Scale4x(image, width, height));
	}
	for (const int factor : {2, 3, 4})
	{
		std::vector<uint32_t> out(image.size() * size_t(factor * factor));
		(factor == 2 ? hq2x_32 : factor == 3 ? hq3x_32 : hq4x_32)(image.data(), out.data(), width, height);
		UpscalerFuzzCheck(out == upref::Hqx(factor, image, width, height));
	}

	xbrz::ScalerCfg config;
	config.luminanceWeight = 0.5 + (settings & 3) * 0.5;
	config.equalColorTolerance = 10.0 + (settings >> 2 & 7) * 5.0;
	const upref::XbrzSettings model{config.luminanceWeight, config.equalColorTolerance, config.centerDirectionBias,
		config.dominantDirectionThreshold, config.steepDirectionThreshold};
	for (const auto format : {xbrz::ColorFormat::Opaque, xbrz::ColorFormat::Alpha, xbrz::ColorFormat::AlphaUnbuffered})
	{
		for (int factor = 2; factor <= 6; factor++)
		{
			std::vector<uint32_t> out(image.size() * size_t(factor * factor));
			xbrz::scale(size_t(factor), image.data(), out.data(), width, height, format, config, 0, INT_MAX);
			UpscalerFuzzCheck(out == upref::Xbrz(factor, image, width, height, upref::XbrzFormat(int(format)), model).target);
		}
	}
	return 0;
}
