// The hqNx colour table: entries of known colours, the fused form of the
// formula against the whole table, the instruction and library paths, the
// difference test's thresholds, and a failed build.

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "failing_allocator.h"
#include "hqx_fixture.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/yuv_table.h"

namespace yuvtabletest
{

class YuvTableEntries : public hqxtest::HqxTest
{
};

uint32_t Entry(uint32_t y, uint32_t u, uint32_t v)
{
	return y << 16 | u << 8 | v;
}

TEST_F(YuvTableEntries, KnownColours)
{
	struct Case
	{
		const char* what;
		uint32_t colour;
		uint32_t entry;
	} cases[] = {
		{"black", 0x000000, Entry(0, 128, 128)},
		{"white, the last entry", 0xFFFFFF, Entry(255, 128, 128)},
		{"grey 128", 0x808080, Entry(128, 128, 128)},
		{"red: u -43.095 truncates to -43", 0xFF0000, Entry(76, 85, 255)},
		{"green: v -106.845 truncates to -106", 0x00FF00, Entry(149, 44, 22)},
		{"blue", 0x0000FF, Entry(29, 255, 108)},
		// u = -0.169 and v = -0.081: between -1 and 0, so 0 before the offset.
		{"red 1", 0x010000, Entry(0, 128, 128)},
		{"blue 1", 0x000001, Entry(0, 128, 128)},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(YuvTable[c.colour], c.entry) << c.what;
		// The alpha byte is not part of the index.
		EXPECT_EQ(YuvTable[(0xAB000000u | c.colour) & 0xFFFFFF], c.entry) << c.what;
	}
	EXPECT_EQ(YuvTable[0x004818] >> 16, 45u) << "(0, 72, 24)";
}

// Every entry against the formula written out here; and the three rounded
// products summed left to right, which the fused form is not.
TEST_F(YuvTableEntries, EveryEntryFollowsTheFusedFormula)
{
	int mismatches = 0;
	int lumaOfRoundedProducts = 0;
	for (uint32_t colour = 0; colour < YuvTableEntryCount; colour++)
	{
		const double r = double(colour >> 16);
		const double g = double((colour >> 8) & 0xFF);
		const double b = double(colour & 0xFF);
		const double y = std::fma(g, 0.587, std::fma(b, 0.114, r * 0.299));
		const double u = std::fma(g, -0.331, std::fma(b, 0.5, r * -0.169));
		const double v = std::fma(g, -0.419, std::fma(r, 0.5, b * -0.081));
		const uint32_t expected = uint32_t(std::trunc(y)) << 16 | uint32_t(std::trunc(u) + 128) << 8 |
			uint32_t(std::trunc(v) + 128);
		mismatches += YuvTable[colour] != expected;
		const double summed = 0.299 * r + 0.587 * g + 0.114 * b;
		lumaOfRoundedProducts += uint32_t(summed) != YuvTable[colour] >> 16;
	}
	EXPECT_EQ(mismatches, 0);
	EXPECT_EQ(lumaOfRoundedProducts, 3751);
}

TEST(YuvTableFill, InstructionAndLibraryGiveTheSameBits)
{
	std::unique_ptr<uint32_t[]> chosen(new uint32_t[YuvTableEntryCount]);
	std::unique_ptr<uint32_t[]> library(new uint32_t[YuvTableEntryCount]);
	fillYuvTable(chosen.get());
	fillYuvTableWithLibraryFma(library.get());
	int mismatches = 0;
	for (size_t i = 0; i < YuvTableEntryCount; i++)
	{
		mismatches += chosen[i] != library[i];
	}
	EXPECT_EQ(mismatches, 0);
	EXPECT_EQ(yuvEntry(0xFF0000), Entry(76, 85, 255));
	EXPECT_EQ(yuvEntry(0x12345678), library[0x345678]);
}

TEST(YuvDiffers, ThresholdsAreStrict)
{
	const uint32_t base = Entry(100, 100, 100);
	struct Case
	{
		const char* what;
		uint32_t other;
		bool differs;
	} cases[] = {
		{"same entry", base, false},
		{"Y 48 above", Entry(148, 100, 100), false},
		{"Y 48 below", Entry(52, 100, 100), false},
		{"Y 49 above", Entry(149, 100, 100), true},
		{"Y 49 below", Entry(51, 100, 100), true},
		{"U 7", Entry(100, 107, 100), false},
		{"U -7", Entry(100, 93, 100), false},
		{"U 8", Entry(100, 108, 100), true},
		{"U -8", Entry(100, 92, 100), true},
		{"V 6", Entry(100, 100, 106), false},
		{"V -6", Entry(100, 100, 94), false},
		{"V 7", Entry(100, 100, 107), true},
		{"V -7", Entry(100, 100, 93), true},
		{"all three at their limits", Entry(148, 93, 106), false},
		{"the largest differences", Entry(255, 255, 0), true},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(YuvEntriesDiffer(base, c.other), c.differs) << c.what;
		EXPECT_EQ(YuvEntriesDiffer(c.other, base), c.differs) << c.what << ", the other way round";
	}
}

TEST_F(YuvTableEntries, WordsDifferByTheirColoursOnly)
{
	EXPECT_FALSE(YuvDiffers(0xFF123456, 0x00123456)) << "alpha alone";
	EXPECT_TRUE(YuvDiffers(0xFF000000, 0xFFFFFFFF)) << "black and white";
	EXPECT_TRUE(YuvDiffers(0xFF000000, 0xFF0000FF)) << "black and blue: Y 29 apart, U 127";
	EXPECT_FALSE(YuvDiffers(0xFF000000, 0xFF303030)) << "black and grey 48";
	EXPECT_TRUE(YuvDiffers(0xFF000000, 0xFF313131)) << "black and grey 49";
}

TEST(YuvTableBuild, FailedBuildHoldsNothingAndTheNextCallBuildsIt)
{
	ReleaseYuvTable();
	const int builds = YuvTableBuildCount();
	upscaletest::FailNextArrayOf(YuvTableEntryCount * sizeof(uint32_t));
	EXPECT_THROW(RequireYuvTable(), std::bad_alloc);
	EXPECT_FALSE(upscaletest::ArrayFailurePending());
	EXPECT_EQ(YuvTable, nullptr);
	EXPECT_EQ(YuvTableBuildCount(), builds);

	RequireYuvTable();
	RequireYuvTable();
	EXPECT_EQ(YuvTableBuildCount(), builds + 1);
	ASSERT_NE(YuvTable, nullptr);
	EXPECT_EQ(YuvTable[0xFFFFFF], Entry(255, 128, 128));
}

// Threads that need the table together: one builds it, the others wait and
// then scale with the complete table.
TEST(YuvTableBuild, BuiltOnceWhenEightThreadsNeedItTogether)
{
	const hqxtest::Image image = hqxtest::EveryPattern(21);
	ReleaseYuvTable();
	const int builds = YuvTableBuildCount();
	std::latch start(8);
	std::vector<hqxtest::Pixels> results(8, hqxtest::Pixels(image.pixels.size() * 4));
	std::vector<std::thread> threads;
	for (size_t i = 0; i < 8; i++)
	{
		threads.emplace_back(
			[&, i]
			{
				start.arrive_and_wait();
				RequireYuvTable();
				hq2x_32(image.pixels.data(), results[i].data(), image.width, image.height);
			});
	}
	for (std::thread& thread : threads)
	{
		thread.join();
	}
	EXPECT_EQ(YuvTableBuildCount(), builds + 1);
	hqxtest::Pixels alone(image.pixels.size() * 4);
	hq2x_32(image.pixels.data(), alone.data(), image.width, image.height);
	for (const hqxtest::Pixels& result : results)
	{
		EXPECT_EQ(result, alone);
	}
}

} // namespace yuvtabletest
