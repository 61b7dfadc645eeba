// The xBRZ corner classification: the decision at one corner point, and
// each pixel's BlendInfo as the band routines find it, with the row above a
// band and CornerRowBuffer inside the target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "textures/upscalers/xbrz_corner_classification.h"
#include "xbrz_fixture.h"

namespace
{

using namespace xbrztest;
using xbrz::CornerBlend;
using xbrz::CornerWindow;
using xbrz::SquareCorners;

// Pixels here are small numbers, their distance the difference: the sums
// come out as chosen.
struct NumberDistance
{
	double distance(uint32_t p, uint32_t q) const { return p > q ? double(p - q) : double(q - p); }
};

// A window whose square is (100, 101 / 104, 118) around its corner point; the
// outer pixels repeat the square's, so that only the centre pairs count,
// then the outer terms of each sum are raised by the given amounts.
CornerWindow SquareWindow(uint32_t risingOuter, uint32_t fallingOuter)
{
	CornerWindow window{};
	const auto set = [&window](int r, int c, uint32_t pixel) { window.pixels[r + 1][c + 1] = pixel; };
	set(0, 0, 100);
	set(0, 1, 101);
	set(1, 0, 104);
	set(1, 1, 118);
	// Rising: d(P(1,-1), P00) + d(P00, P(-1,1)) + d(P20, P11) + d(P11, P02).
	set(1, -1, 100 + risingOuter);
	set(-1, 1, 100);
	set(2, 0, 118);
	set(0, 2, 118);
	// Falling: d(P(0,-1), P10) + d(P10, P21) + d(P(-1,0), P01) + d(P01, P12).
	set(0, -1, 104 + fallingOuter);
	set(2, 1, 104);
	set(-1, 0, 101);
	set(1, 2, 101);
	return window;
}

std::string Describe(const SquareCorners& corners)
{
	std::ostringstream text;
	text << "upperLeft " << int(corners.upperLeft) << ", upperRight " << int(corners.upperRight) << ", lowerLeft "
		 << int(corners.lowerLeft) << ", lowerRight " << int(corners.lowerRight);
	return text.str();
}

TEST(XbrzCornerPoint, TheSmallerSumMarksTheOtherDiagonal)
{
	constexpr auto N = CornerBlend::None;
	constexpr auto Nm = CornerBlend::Normal;
	constexpr auto D = CornerBlend::Dominant;
	// With a centre bias of 1 the centre pairs weigh 3 (rising: 104 to 101)
	// and 18 (falling: 100 to 118).
	struct Case
	{
		const char* what;
		uint32_t risingOuter;
		uint32_t fallingOuter;
		double threshold;
		SquareCorners expected;
	} cases[] = {
		{"rising 5, falling 18, the setting's 3.6", 2, 0, double(3.6f), {D, N, N, D}},
		{"rising 6, falling 18: exactly at 3", 3, 0, 3.0, {Nm, N, N, Nm}},
		{"rising 6, falling 18 at 2.9", 3, 0, 2.9, {D, N, N, D}},
		{"rising 17, falling 18", 14, 0, 3.6, {Nm, N, N, Nm}},
		{"equal sums", 15, 0, 3.6, {}},
		{"equal sums, both raised", 17, 2, 3.6, {}},
		{"rising 33, falling 18", 30, 0, 3.6, {N, Nm, Nm, N}},
		{"rising 72, falling 18: exactly at 4", 69, 0, 4.0, {N, Nm, Nm, N}},
		{"rising 73, falling 18 at 4", 70, 0, 4.0, {N, D, D, N}},
	};
	for (const Case& c : cases)
	{
		xbrz::ScalerCfg config;
		config.centerDirectionBias = 1.0;
		config.dominantDirectionThreshold = c.threshold;
		const SquareCorners corners =
			xbrz::classifyCornerPoint(SquareWindow(c.risingOuter, c.fallingOuter), NumberDistance{}, config);
		EXPECT_EQ(Describe(corners), Describe(c.expected)) << c.what;
	}

	// A sum that is not a number takes the first branch, as Dominant.
	xbrz::ScalerCfg config;
	config.centerDirectionBias = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ(Describe(xbrz::classifyCornerPoint(SquareWindow(0, 0), NumberDistance{}, config)),
		Describe({CornerBlend::Dominant, CornerBlend::None, CornerBlend::None, CornerBlend::Dominant}));
}

TEST(XbrzCornerPoint, IdenticalPixelsAreNeverMarked)
{
	xbrz::ScalerCfg config;
	config.centerDirectionBias = 1.0;
	// Two identical pairs: nothing at all, whatever the distances say.
	CornerWindow flat = SquareWindow(0, 0);
	flat.pixels[1][2] = 100;
	flat.pixels[2][2] = 104;
	EXPECT_EQ(Describe(xbrz::classifyCornerPoint(flat, NumberDistance{}, config)), Describe({}));
	// P(0,1) identical to P(1,1) (rising 74, falling 52): of the rising
	// diagonal only P(1,0) is marked.
	CornerWindow window = SquareWindow(60, 0);
	window.pixels[1][2] = 118;
	EXPECT_EQ(Describe(xbrz::classifyCornerPoint(window, NumberDistance{}, config)),
		Describe({CornerBlend::None, CornerBlend::None, CornerBlend::Normal, CornerBlend::None}));
}

// Pixels at least two away from the border, where the border rules play no part.
template<class Check>
void ForInnerPixels(const Image& image, Check check)
{
	for (int y = 2; y < image.height - 2; y++)
	{
		for (int x = 2; x < image.width - 2; x++)
		{
			check(x, y);
		}
	}
}

TEST(XbrzBlendInfo, DiagonalLineMarksTheCornersBesideIt)
{
	constexpr uint32_t A = 0xFF2040C0;
	constexpr uint32_t B = 0xFFE0E0A0;
	Image image(10, 10, B);
	for (int k = 0; k < 10; k++)
	{
		image.at(k, k) = A;
	}
	for (const ColorFormat format : AllFormats)
	{
		const ScaledImage scaled = ScaleCapturing(format, 3, image);
		ForInnerPixels(image,
			[&](int x, int y)
			{
				const BlendInfo expected = x == y ? 0x88 : x == y + 1 ? 0x80 : y == x + 1 ? 0x08 : 0;
				EXPECT_EQ(int(scaled.infos[size_t(y) * 10 + x]), int(expected))
					<< FormatName(format) << ", pixel (" << x << ", " << y << ")";
			});
	}
}

TEST(XbrzBlendInfo, CheckerboardBlendsNothing)
{
	Image image(9, 8);
	for (int y = 0; y < 8; y++)
	{
		for (int x = 0; x < 9; x++)
		{
			image.at(x, y) = (x + y) % 2 == 0 ? 0xFF102030 : 0xFFF0E0D0;
		}
	}
	for (const ColorFormat format : AllFormats)
	{
		const ScaledImage scaled = ScaleCapturing(format, 2, image);
		ForInnerPixels(image,
			[&](int x, int y)
			{
				EXPECT_EQ(int(scaled.infos[size_t(y) * 9 + x]), 0) << FormatName(format) << ", pixel (" << x << ", " << y << ")";
			});
	}
	// The opaque format repeats the edges: nothing on the border either.
	const ScaledImage opaque = ScaleCapturing(ColorFormat::Opaque, 2, image);
	EXPECT_EQ(opaque.infos, std::vector<BlendInfo>(image.pixels.size(), 0));
}

TEST(XbrzBlendInfo, OpaqueBordersAreNeverBlended)
{
	struct Case
	{
		int width;
		int height;
		uint32_t seed;
	} cases[] = {{1, 1, 0}, {1, 9, 1}, {9, 1, 2}, {1, 40, 3}, {40, 1, 4}, {6, 6, 5}};
	for (const Case& c : cases)
	{
		Image image = PixelArt(c.width, c.height, c.seed);
		if (c.width > 1 && c.height > 1)
		{
			// One colour, alpha included.
			std::fill(image.pixels.begin(), image.pixels.end(), 0x80C0A020);
		}
		for (int factor = 2; factor <= 6; factor++)
		{
			const ScaledImage scaled = ScaleCapturing(ColorFormat::Opaque, factor, image);
			EXPECT_EQ(scaled.infos, std::vector<BlendInfo>(image.pixels.size(), 0))
				<< c.width << " x " << c.height << " by " << factor;
			EXPECT_EQ(scaled.target, Replicated(image, factor)) << c.width << " x " << c.height << " by " << factor;
		}
	}
}

// Against transparent black, an opaque one-colour image has exactly its four
// outer corners blended, as Normal.
TEST(XbrzBlendInfo, AlphaFormatsBlendTheOuterCornersOfAnOpaqueImage)
{
	const Image image(5, 4, 0xFF3080C0);
	for (const ColorFormat format : {ColorFormat::Alpha, ColorFormat::AlphaUnbuffered})
	{
		std::vector<BlendInfo> expected(image.pixels.size(), 0);
		expected[0] = 0x01;
		expected[4] = 0x04;
		expected[15 + 4] = 0x10;
		expected[15] = 0x40;
		EXPECT_EQ(ScaleCapturing(format, 2, image).infos, expected) << FormatName(format);
	}
}

TEST(XbrzBlendInfo, SameForEveryFactorAndBandHeight)
{
	const Image image = PixelArt(23, 17, 7);
	for (const ColorFormat format : AllFormats)
	{
		const ScaledImage whole = ScaleCapturing(format, 2, image);
		ASSERT_EQ(std::count(whole.infos.begin(), whole.infos.end(), NotSeen), 0) << FormatName(format);
		EXPECT_GT(std::count_if(whole.infos.begin(), whole.infos.end(), [](BlendInfo info) { return info != 0; }), 20)
			<< FormatName(format) << ": the picture has corners to blend";
		for (int factor = 2; factor <= 6; factor++)
		{
			const ScaledImage scaled = ScaleCapturing(format, factor, image);
			EXPECT_EQ(scaled.infos, whole.infos) << FormatName(format) << " by " << factor;
			for (const int bandHeight : {1, 3, 7})
			{
				const ScaledImage banded = ScaleCapturing(format, factor, image, bandHeight);
				EXPECT_EQ(banded.infos, whole.infos)
					<< FormatName(format) << " by " << factor << " in bands of " << bandHeight;
				EXPECT_EQ(banded.target, scaled.target)
					<< FormatName(format) << " by " << factor << " in bands of " << bandHeight;
			}
		}
	}
}

// CornerRowBuffer lives in the band's last target row, which the band's own
// blocks overwrite as the row is walked. For narrow and wide images and
// short bands, that must change nothing: not the BlendInfo found, not the
// output, and no byte of the buffer may be left in the target.
TEST(XbrzBlendInfo, RowBufferInTheTargetChangesNothing)
{
	for (const ColorFormat format : AllFormats)
	{
		for (int width = 1; width <= 70; width++)
		{
			const Image image = PixelArt(width, 5, uint32_t(width));
			for (int factor = 2; factor <= 6; factor++)
			{
				for (int bandHeight = 1; bandHeight <= 3; bandHeight++)
				{
					const ScaledImage inTarget = ScaleCapturing(format, factor, image, bandHeight);
					const ScaledImage apart =
						ScaleCapturing<SeparateRowBufferCapture>(format, factor, image, bandHeight);
					ASSERT_EQ(inTarget.infos, apart.infos)
						<< FormatName(format) << ", width " << width << " by " << factor << " in bands of " << bandHeight;
					ASSERT_EQ(inTarget.target, apart.target)
						<< FormatName(format) << ", width " << width << " by " << factor << " in bands of " << bandHeight;
					ASSERT_EQ(std::count(inTarget.target.begin(), inTarget.target.end(), Canary), 0)
						<< FormatName(format) << ", width " << width << " by " << factor << " in bands of " << bandHeight;
				}
			}
		}
	}
}

} // namespace
