// The xBRZ entry: the factors and formats it takes, the copy of factor 1,
// bands clamped to the image, and what it declines.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "textures/upscalers/xbrz.h"
#include "xbrz_fixture.h"

namespace
{

using namespace xbrztest;

TEST(XbrzEntry, FactorsAndFormatsWithoutAScalerLeaveTheTarget)
{
	const Image image = PixelArt(5, 4, 1);
	struct Case
	{
		size_t factor;
		int format;
	} cases[] = {{0, 1}, {7, 1}, {7, 0}, {100, 2}, {2, 3}, {6, 3}, {2, -1}, {4, 1000}};
	for (const Case& c : cases)
	{
		Pixels target(image.pixels.size() * 49, Canary);
		xbrz::scale(c.factor, image.pixels.data(), target.data(), image.width, image.height, ColorFormat(c.format),
			xbrz::ScalerCfg{}, 0, INT_MAX);
		EXPECT_EQ(target, Pixels(target.size(), Canary)) << "factor " << c.factor << ", format " << c.format;
	}
}

TEST(XbrzEntry, FactorOneCopiesTheClampedBandToItsOwnRows)
{
	const Image image = PixelArt(10, 6, 2);
	struct Case
	{
		int rowBegin;
		int rowEnd;
		int first;
		int end;
	} cases[] = {
		{3, 5, 3, 5},
		{0, INT_MAX, 0, 6},
		{-5, 1000000, 0, 6},
		{4, 4, 0, 0},
		{5, 2, 0, 0},
		{6, 9, 0, 0},
		{INT_MIN, 1, 0, 1},
	};
	// The format plays no part in a copy, not even one without a scaler.
	for (const int format : {0, 1, 2, 3})
	{
		for (const Case& c : cases)
		{
			Pixels target(image.pixels.size(), Canary);
			xbrz::scale(1, image.pixels.data(), target.data(), image.width, image.height, ColorFormat(format),
				xbrz::ScalerCfg{}, c.rowBegin, c.rowEnd);
			Pixels expected(image.pixels.size(), Canary);
			for (size_t i = size_t(c.first) * 10; i < size_t(c.end) * 10; i++)
			{
				expected[i] = image.pixels[i];
			}
			EXPECT_EQ(target, expected) << "band [" << c.rowBegin << ", " << c.rowEnd << "), format " << format;
		}
	}
	Pixels target(4, Canary);
	xbrz::scale(1, image.pixels.data(), target.data(), 0, 6, ColorFormat::Alpha, xbrz::ScalerCfg{}, 0, INT_MAX);
	EXPECT_EQ(target, Pixels(4, Canary)) << "width 0";
}

TEST(XbrzEntry, BandsAreClampedToTheImage)
{
	const Image image = PixelArt(7, 16, 3);
	for (const ColorFormat format : AllFormats)
	{
		for (size_t factor = 2; factor <= 6; factor++)
		{
			const size_t targetSize = image.pixels.size() * factor * factor;
			const auto scaled = [&](int width, int rowBegin, int rowEnd)
			{
				Pixels target(targetSize, Canary);
				xbrz::scale(factor, image.pixels.data(), target.data(), width, image.height, format,
					xbrz::ScalerCfg{}, rowBegin, rowEnd);
				return target;
			};
			const Pixels whole = scaled(7, 0, 16);
			EXPECT_EQ(std::count(whole.begin(), whole.end(), Canary), 0) << FormatName(format) << " by " << factor;
			EXPECT_EQ(scaled(7, -5, 1000000), whole) << FormatName(format) << " by " << factor;
			EXPECT_EQ(scaled(7, 0, INT_MAX), whole) << FormatName(format) << " by " << factor;
			const Pixels untouched(targetSize, Canary);
			EXPECT_EQ(scaled(7, 16, 20), untouched) << FormatName(format) << " by " << factor;
			EXPECT_EQ(scaled(7, 9, 3), untouched) << FormatName(format) << " by " << factor;
			EXPECT_EQ(scaled(0, 0, 16), untouched) << FormatName(format) << " by " << factor << ", width 0";
			EXPECT_EQ(scaled(-3, 0, 16), untouched) << FormatName(format) << " by " << factor << ", width -3";
		}
	}
}

// The blend steps reach their cells through 32-bit row lengths; a band
// whose target region would reach 2^31 pixels is declined before anything
// is read or written. These calls would read and write far beyond the
// arrays they are given if they were not.
TEST(XbrzEntry, RegionsBeyondThe32BitReachAreDeclined)
{
	const Pixels source(16, 0xFF112233);
	struct Case
	{
		size_t factor;
		int width;
		int height;
		int rowEnd;
	} cases[] = {
		{6, 59652324, 4, 1},  // 36 · width · 1 = 2^31 + 16: just past the reach
		{2, 1 << 20, 1 << 10, 512},
		{2, 16, 1 << 30, INT_MAX},
		{6, INT_MAX, INT_MAX, INT_MAX},
	};
	for (const ColorFormat format : AllFormats)
	{
		for (const Case& c : cases)
		{
			Pixels target(16, Canary);
			xbrz::scale(c.factor, source.data(), target.data(), c.width, c.height, format, xbrz::ScalerCfg{}, 0,
				c.rowEnd);
			EXPECT_EQ(target, Pixels(16, Canary)) << FormatName(format) << " by " << c.factor << ", " << c.width
												  << " wide, rows to " << c.rowEnd;
		}
	}
}

} // namespace
