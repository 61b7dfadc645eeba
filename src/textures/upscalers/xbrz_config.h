#pragma once
// The xBRZ scaler's configuration record and colour formats, as the front end
// fills and passes them.

#include <cstdint>

namespace xbrz
{

// How the scaler measures the distance of two colours, reads pixels beyond
// the image and mixes colours. The front end passes Alpha when
// xbrz_colorformat is 0 and AlphaUnbuffered otherwise.
enum class ColorFormat : int32_t
{
	// A buffered distance over colour only; the image's edge pixels repeat
	// beyond it.
	Opaque = 0,
	// The buffered distance weighted by alpha; transparent black beyond the
	// image.
	Alpha = 1,
	// As Alpha, with the distance computed for each pair, so that the
	// luminance weight applies.
	AlphaUnbuffered = 2,
};

// Only read by the scaler; a changed record takes effect at the next call.
// The front end fills the first five from the xbrz_* settings.
struct ScalerCfg
{
	double luminanceWeight = 1.0;
	double equalColorTolerance = 30.0;
	double centerDirectionBias = 4.0;
	double dominantDirectionThreshold = 3.6;
	double steepDirectionThreshold = 2.2;
	// Kept zero; the record's size and layout include it.
	double reserved = 0.0;
};

} // namespace xbrz
