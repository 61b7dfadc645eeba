#pragma once
// Slow, literal models of the Scale2x family, pixel replication and the
// hqNx scalers, written from their descriptions and sharing no code or table
// data with the scalers they check: each output pixel is worked out from its
// clamped 3 × 3 window through rule tables held as text, relabelled windows
// made at run time and kernels computed channel by channel.

#include <cstdint>
#include <vector>

namespace upref
{

using Pixels = std::vector<uint32_t>;

// The luma/chroma triple of a colour's low 24 bits (alpha plays no part).
struct Yuv
{
	int y;
	int u;
	int v;
};
Yuv YuvOf(uint32_t colour);

// The hqNx visibility test: |ΔY| > 48, |ΔU| > 7 or |ΔV| > 6.
bool Differs(uint32_t a, uint32_t b);

// Per channel, alpha included: ⌊(Σ weight · channel) / Σ weight⌋.
uint32_t WeightedMean(const int* weights, const uint32_t* colours, int count);

Pixels Replicate(const Pixels& source, int width, int height, int factor);
Pixels Scale2x(const Pixels& source, int width, int height);
Pixels Scale3x(const Pixels& source, int width, int height);
Pixels Scale4x(const Pixels& source, int width, int height);

// What one source pixel of an hqNx scaler looked at: its pattern, and which
// of the four side pairs (P2,P4) bit 0, (P2,P6) bit 1, (P4,P8) bit 2,
// (P6,P8) bit 3 its rules consulted, with their outcomes (bit set: differ).
struct HqxProbe
{
	unsigned pattern = 0;
	unsigned consulted = 0;
	unsigned outcomes = 0;
};

// factor 2, 3 or 4; `probes`, when given, receives one record per source
// pixel in reading order.
Pixels Hqx(int factor, const Pixels& source, int width, int height, std::vector<HqxProbe>* probes = nullptr);

} // namespace upref

namespace upref
{

// xBRZ, literally: every corner point of the image classified on its own
// (a bounds-checked reader applies the format's border rule), each pixel's
// four corners gathered from the four points around it, and the corners
// blended through views turned at run time with the cell lists as text.
enum class XbrzFormat
{
	Opaque,
	Alpha,
	AlphaUnbuffered,
};

struct XbrzSettings
{
	double luminanceWeight;
	double equalColorTolerance;
	double centerDirectionBias;
	double dominantDirectionThreshold;
	double steepDirectionThreshold;
};

struct XbrzResult
{
	Pixels target;
	std::vector<uint8_t> blendInfo; // per source pixel, reading order
};

XbrzResult Xbrz(int factor, const Pixels& source, int width, int height, XbrzFormat format, const XbrzSettings& settings);

} // namespace upref
