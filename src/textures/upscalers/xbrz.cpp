#include "textures/upscalers/xbrz.h"

#include <algorithm>
#include <cstring>

#include "textures/upscalers/xbrz_band_routine.h"
#include "textures/upscalers/xbrz_color_formats.h"

namespace xbrz
{

namespace
{

using BandRoutine = void (*)(const uint32_t* source, uint32_t* target, int width, int height, const ScalerCfg& config,
	int rowBegin, int rowEnd);

template<class Format, int N>
void runBandRoutine(const uint32_t* source, uint32_t* target, int width, int height, const ScalerCfg& config,
	int rowBegin, int rowEnd)
{
	scaleBand<Format, N>(source, target, width, height, config, rowBegin, rowEnd);
}

template<class Format>
constexpr BandRoutine BandRoutinesOf[5] = {runBandRoutine<Format, 2>, runBandRoutine<Format, 3>,
	runBandRoutine<Format, 4>, runBandRoutine<Format, 5>, runBandRoutine<Format, 6>};

// By colour format, then by factor from 2.
constexpr const BandRoutine* BandRoutines[3] = {
	BandRoutinesOf<OpaqueFormat>, BandRoutinesOf<AlphaFormat>, BandRoutinesOf<AlphaUnbufferedFormat>};

// The band's rows land on the same rows of the target, offsets in size_t:
// a whole-image call (0, INT_MAX) is clamped like any other band.
void copyBand(const uint32_t* source, uint32_t* target, int width, int height, int rowBegin, int rowEnd)
{
	const int first = std::max(rowBegin, 0);
	const int end = std::min(rowEnd, height);
	if (width < 1 || first >= end)
	{
		return;
	}
	const size_t offset = size_t(first) * size_t(width);
	std::memmove(target + offset, source + offset, size_t(end - first) * size_t(width) * sizeof(uint32_t));
}

} // namespace

void scale(size_t factor, const uint32_t* source, uint32_t* target, int width, int height, ColorFormat format,
	const ScalerCfg& config, int rowBegin, int rowEnd)
{
	if (factor == 1)
	{
		copyBand(source, target, width, height, rowBegin, rowEnd);
		return;
	}
	const auto formatIndex = uint32_t(format);
	if (factor < 2 || factor > 6 || formatIndex > 2)
	{
		return;
	}
	BandRoutines[formatIndex][factor - 2](source, target, width, height, config, rowBegin, rowEnd);
}

bool equalColorTest(uint32_t p, uint32_t q, ColorFormat format, double luminanceWeight, double tolerance)
{
	ScalerCfg config;
	config.luminanceWeight = luminanceWeight;
	switch (format)
	{
	case ColorFormat::Opaque:
		return OpaqueFormat(config).distance(p, q) < tolerance;
	case ColorFormat::Alpha:
		return AlphaFormat(config).distance(p, q) < tolerance;
	case ColorFormat::AlphaUnbuffered:
		return AlphaUnbufferedFormat(config).distance(p, q) < tolerance;
	}
	return false;
}

} // namespace xbrz
