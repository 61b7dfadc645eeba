#pragma once
// How the front end runs an xBRZ scaler: the configuration record filled
// from the settings, the colour format, and the image cut into bands of
// source rows that run on the worker threads.
//
// An xBRZ scaler entry enlarges the source rows [rowBegin, rowEnd) into the
// layout of the whole enlarged image, clipping the band to the image and
// writing only that band's target rows, so disjoint bands of one image may
// run at the same time. xbrz::scale (textures/upscalers/xbrz.h) is such an
// entry; the older xBRZ, which this build does not have, runs as it.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <dispatch/dispatch.h>

#include "console/cvars.h"
#include "textures/upscalers/upscale.h"
#include "textures/upscalers/xbrz_config.h"

template<class Config>
using XbrzScalerEntry = void (*)(size_t factor, const uint32_t* source, uint32_t* target, int width, int height,
	xbrz::ColorFormat format, const Config& config, int rowBegin, int rowEnd);

// Copies the xbrz_* settings, widened to double, into a configuration
// record: the current scaler's, or the older one's, which has no centre
// bias. Other fields keep their values.
template<class Config>
void xbrzSetupConfig(Config& config)
{
	config.luminanceWeight = xbrz_luminanceweight;
	config.equalColorTolerance = xbrz_equalcolortolerance;
	if constexpr (requires { config.centerDirectionBias; })
	{
		config.centerDirectionBias = xbrz_centerdirectionbias;
	}
	config.dominantDirectionThreshold = xbrz_dominantdirectionthreshold;
	config.steepDirectionThreshold = xbrz_steepdirectionthreshold;
}

// The thresholds of the banded run keep to 2..1024. Their settings'
// callbacks hold them there; a run reads them through this as well, so that
// a value that reached the setting while callbacks were off never makes an
// empty band.
inline int ClampBandThreshold(int value)
{
	return std::clamp(value, 2, 1024);
}

// What every band of one run shares, only read by the bands; it lives on
// the stack of the call that runs them.
template<class Config>
struct XbrzBandJob
{
	const Config& config;
	XbrzScalerEntry<Config> scaler;
	int factor;
	const uint32_t* source;
	uint32_t* target;
	int width;
	int height;
	int colorFormat;
	int bandHeight;

	// Band index covers source rows index·bandHeight up to, not including,
	// (index + 1)·bandHeight; the scaler clips the last band to the image.
	void RunBand(size_t index) const
	{
		const int64_t first = int64_t(index) * bandHeight;
		const auto rowAt = [](int64_t row) { return int(std::min<int64_t>(row, INT_MAX)); };
		scaler(size_t(factor), source, target, width, height, xbrz::ColorFormat(colorFormat), config, rowAt(first),
			rowAt(first + bandHeight));
	}
};

// Runs the scaler over the whole image. With gl_texture_hqresize_multithread
// on and the image wider than gl_texture_hqresize_mt_width and taller than
// gl_texture_hqresize_mt_height, in bands of that many rows on the worker
// threads, otherwise in one call of rows 0 to INT_MAX. Returns when every
// band is done; an exception of a band reaches the caller after the other
// bands have finished.
template<class Config>
void RunXbrzBands(XbrzScalerEntry<Config> scaler, const Config& config, int factor, const uint32_t* source,
	uint32_t* target, int width, int height, xbrz::ColorFormat format)
{
	const int bandHeight = ClampBandThreshold(gl_texture_hqresize_mt_height);
	if (!gl_texture_hqresize_multithread || width <= ClampBandThreshold(gl_texture_hqresize_mt_width) ||
		height <= bandHeight)
	{
		scaler(size_t(factor), source, target, width, height, format, config, 0, INT_MAX);
		return;
	}
	const XbrzBandJob<Config> job{config, scaler, factor, source, target, width, height, int(format), bandHeight};
	dispatch_apply(size_t(height / bandHeight) + 1, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
		[&job](size_t index) { job.RunBand(index); });
}

// The colour format of a run: the buffered Alpha while xbrz_colorformat is
// 0, AlphaUnbuffered otherwise.
inline xbrz::ColorFormat XbrzColorFormat()
{
	return xbrz_colorformat == 0 ? xbrz::ColorFormat::Alpha : xbrz::ColorFormat::AlphaUnbuffered;
}

// The xBRZ run of a buffer: a new array of the enlarged image (as
// NewEnlargedPixels makes it), filled by the scaler with the settings'
// configuration and colour format. The array is freed again when the
// scaler fails.
template<class Config>
uint8_t* RunXbrzScaler(XbrzScalerEntry<Config> scaler, const uint32_t* source, int width, int height, int factor)
{
	std::unique_ptr<uint8_t[]> target(NewEnlargedPixels(width, height, factor));
	Config config{};
	xbrzSetupConfig(config);
	RunXbrzBands(scaler, config, factor, source, reinterpret_cast<uint32_t*>(target.get()), width, height,
		XbrzColorFormat());
	return target.release();
}
