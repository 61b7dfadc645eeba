// The xBRZ colour distances of the three formats, their equality rule, and
// the process-wide table behind the buffered distance: built once, by one
// thread, only when a buffered format needs it, and again after a failed
// build.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <latch>
#include <new>
#include <thread>
#include <vector>

#include "failing_allocator.h"
#include "textures/upscalers/distance_table.h"
#include "textures/upscalers/xbrz.h"
#include "textures/upscalers/xbrz_color_formats.h"
#include "xbrz_fixture.h"

namespace
{

using namespace xbrztest;

constexpr uint32_t Black = 0xFF000000;
constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t Red = 0xFFFF0000;

double FormatDistance(ColorFormat format, uint32_t p, uint32_t q, double luminanceWeight = 1.0)
{
	xbrz::ScalerCfg config;
	config.luminanceWeight = luminanceWeight;
	switch (format)
	{
	case ColorFormat::Opaque:
		return xbrz::OpaqueFormat(config).distance(p, q);
	case ColorFormat::Alpha:
		return xbrz::AlphaFormat(config).distance(p, q);
	case ColorFormat::AlphaUnbuffered:
		return xbrz::AlphaUnbufferedFormat(config).distance(p, q);
	}
	return -1;
}

TEST(XbrzDistance, KnownPairs)
{
	EXPECT_EQ(xbrz::tableDistance(Black, White), 254.0);
	EXPECT_EQ(xbrz::tableDistance(White, Black), 254.0);
	EXPECT_NEAR(xbrz::tableDistance(Red, Black), 147.78, 0.01);
	EXPECT_NEAR(xbrz::computedDistance(Black, White, 1.0), 255.0, 1e-9);
	EXPECT_NEAR(xbrz::computedDistance(Black, White, 2.0), 510.0, 1e-9);
	EXPECT_NEAR(xbrz::computedDistance(Red, Black, 1.0), 148.36, 0.01);
	EXPECT_EQ(xbrz::computedDistance(Red, Black, 1.0), xbrz::computedDistance(Black, Red, 1.0));

	// Halving the differences: 1, 0 and −1 all fall on 0, as do 2k and 2k + 1.
	EXPECT_EQ(xbrz::tableDistance(0xFF102030, 0xFF112131), 0.0);
	EXPECT_EQ(xbrz::tableDistance(0xFF102030, 0xFF0F1F2F), 0.0);
	EXPECT_EQ(xbrz::tableDistance(0xFF000000, 0xFF0A0000), xbrz::tableDistance(0xFF000000, 0xFF0B0000));
	EXPECT_GT(xbrz::computedDistance(0xFF102030, 0xFF112131, 1.0), 0.9);
}

TEST(XbrzDistance, AlphaWeighting)
{
	for (const ColorFormat format : {ColorFormat::Alpha, ColorFormat::AlphaUnbuffered})
	{
		EXPECT_EQ(FormatDistance(format, 0x00123456, 0xFF123456), 255.0) << FormatName(format);
		EXPECT_EQ(FormatDistance(format, 0x00000000, 0xFFFFFFFF), 255.0) << FormatName(format);
		EXPECT_EQ(FormatDistance(format, 0x00FF0000, 0x0000FF00), 0.0) << FormatName(format);
		EXPECT_EQ(FormatDistance(format, Black, Black), 0.0) << FormatName(format);
	}
	// Equal alphas scale the colour distance; differing ones add theirs.
	EXPECT_NEAR(FormatDistance(ColorFormat::Alpha, 0x80FF0000, 0x80000000),
		128.0 / 255 * xbrz::tableDistance(Red, Black), 1e-9);
	EXPECT_NEAR(FormatDistance(ColorFormat::AlphaUnbuffered, 0x80000000, 0xFFFFFFFF, 2.0),
		128.0 / 255 * 510.0 + 127.0, 1e-6);
	// Alpha plays no part in the opaque format's distance.
	EXPECT_EQ(FormatDistance(ColorFormat::Opaque, 0x00123456, 0xFF123456), 0.0);
	EXPECT_EQ(FormatDistance(ColorFormat::Opaque, 0x00000000, 0xFFFFFFFF), 254.0);
}

TEST(XbrzDistance, EqualColoursAreStrictlyBelowTheTolerance)
{
	struct Case
	{
		uint32_t p;
		uint32_t q;
		int format;
		double luminanceWeight;
		double tolerance;
		bool equal;
	} cases[] = {
		{Black, White, 0, 1, 254, false},
		{Black, White, 0, 1, 254.5, true},
		{0xFF102030, 0xFF112131, 0, 1, 0.001, true},
		{0xFF102030, 0xFF112131, 1, 1, 0.001, true},
		{0xFF102030, 0xFF112131, 2, 1, 0.5, false},
		{0x00102030, 0xFF102030, 0, 1, 30, true},
		{0x00102030, 0xFF102030, 1, 1, 30, false},
		{0x00102030, 0xFF102030, 1, 1, 255, false},
		{0x00102030, 0xFF102030, 2, 1, 255.5, true},
		{0x00FFFFFF, 0x00000000, 1, 1, 30, true},
		{Black, White, 2, 1, 256, true},
		{Black, White, 2, 2, 256, false},
		// The buffered formats keep the weight at 1.
		{Black, White, 1, 2, 256, true},
		{Black, Black, 3, 1, 30, false},
		{Black, Black, -1, 1, 30, false},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(xbrz::equalColorTest(c.p, c.q, ColorFormat(c.format), c.luminanceWeight, c.tolerance), c.equal)
			<< std::hex << c.p << " and " << c.q << std::dec << ", format " << c.format << ", weight "
			<< c.luminanceWeight << ", tolerance " << c.tolerance;
	}
}

// The entries against the distance computed here, for differences that
// cover the signs and the ends of every channel.
TEST(DistanceTable, EntriesAreTheDistancesOfTheHalvedDifferences)
{
	const int differences[] = {-256, -254, -100, -2, 0, 2, 38, 126, 254};
	for (const int r : differences)
	{
		for (const int g : differences)
		{
			for (const int b : differences)
			{
				const double y = 0.2627 * r + xbrz::LumaGreenWeight * g + 0.0593 * b;
				const double cb = (b - y) * 0.5315190815350271;
				const double cr = (r - y) * 0.6781500067815001;
				const auto index = uint32_t((r / 2) & 0xFF) << 16 | uint32_t((g / 2) & 0xFF) << 8 | uint32_t((b / 2) & 0xFF);
				EXPECT_EQ(xbrz::DistanceTable::Entry(index), float(std::sqrt(y * y + cb * cb + cr * cr)))
					<< r << ", " << g << ", " << b;
			}
		}
	}
	EXPECT_EQ(xbrz::DistanceTable::Entry(0), 0.0f);
}

// A scaler run over colours that all differ, so that distances are needed.
void ScaleDistinctColours(ColorFormat format)
{
	Image image(6, 6);
	for (size_t i = 0; i < image.pixels.size(); i++)
	{
		image.pixels[i] = 0xFF000000 | uint32_t(i * 0x0A1B2C);
	}
	Pixels target(image.pixels.size() * 4);
	xbrz::scale(2, image.pixels.data(), target.data(), image.width, image.height, format, xbrz::ScalerCfg{}, 0, INT_MAX);
}

TEST(DistanceTable, OnlyTheBufferedFormatsBuildIt)
{
	xbrz::DistanceTable::Release();
	const int builds = xbrz::DistanceTable::BuildCount();
	ScaleDistinctColours(ColorFormat::AlphaUnbuffered);
	EXPECT_TRUE(xbrz::equalColorTest(Black, Black, ColorFormat::AlphaUnbuffered, 1, 30));
	EXPECT_FALSE(xbrz::equalColorTest(Black, White, ColorFormat::AlphaUnbuffered, 1, 30));
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds) << "the unbuffered format never needs the table";

	ScaleDistinctColours(ColorFormat::Opaque);
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds + 1);
	ScaleDistinctColours(ColorFormat::Alpha);
	EXPECT_FALSE(xbrz::equalColorTest(Black, White, ColorFormat::Alpha, 1, 30));
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds + 1) << "built once, then reused";
}

TEST(DistanceTable, BuiltOnceWhenEightThreadsNeedItTogether)
{
	xbrz::DistanceTable::Release();
	const int builds = xbrz::DistanceTable::BuildCount();
	std::latch start(8);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++)
	{
		threads.emplace_back(
			[&start]
			{
				start.arrive_and_wait();
				ScaleDistinctColours(ColorFormat::Alpha);
			});
	}
	for (std::thread& thread : threads)
	{
		thread.join();
	}
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds + 1);
	EXPECT_EQ(xbrz::tableDistance(Black, White), 254.0);
}

TEST(DistanceTable, FailedBuildHoldsNothingAndTheNextCallBuildsIt)
{
	xbrz::DistanceTable::Release();
	const int builds = xbrz::DistanceTable::BuildCount();
	upscaletest::FailNextArrayOf(xbrz::DistanceTable::EntryCount * sizeof(float));
	EXPECT_THROW(ScaleDistinctColours(ColorFormat::Alpha), std::bad_alloc);
	EXPECT_FALSE(upscaletest::ArrayFailurePending());
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds);

	upscaletest::FailNextArrayOf(xbrz::DistanceTable::EntryCount * sizeof(float));
	EXPECT_THROW(xbrz::equalColorTest(Black, White, ColorFormat::Opaque, 1, 30), std::bad_alloc);
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds);

	EXPECT_EQ(xbrz::tableDistance(Black, White), 254.0);
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds + 1);
}

} // namespace
