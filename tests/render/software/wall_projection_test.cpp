// Walls projected to screen columns and rows, and the solid column ranges
// that decide which parts of a wall can still be seen.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/software/level_fixture.h"

namespace
{

using swrenderer::FWallCoords;
using swrenderer::ProjectedWallLine;
using swrenderer::RenderClipSegment;
using swrenderer::VisibleSegmentRenderer;

// Looking along +y from the origin: view x is world x, depth world y.
class WallProjection : public swtest::WalkTest
{
protected:
	void SetUp() override
	{
		WalkTest::SetUp();
		LookFrom(&level, 0, 0, 0, 90);
	}
	FLevelLocals level;
};

TEST_F(WallProjection, WallsThatCannotBeSeen)
{
	struct Case
	{
		const char* what;
		TVector2<double> p1, p2;
		bool hidden;
	};
	const Case cases[] = {
		{ "on the left frustum plane with zero depth", { 0, 0 }, { 10, 10 }, true },
		{ "clipped depth below 1/128", { -0.001, 0.001 }, { 5, 10 }, true },
		{ "columns rounding to an empty range", { 0.0001, 100 }, { 0.0002, 100 }, true },
		{ "behind the view", { -10, -100 }, { 10, -100 }, true },
		{ "in front", { -10, 100 }, { 10, 100 }, false },
	};
	for (const Case& c : cases)
	{
		FWallCoords coords;
		EXPECT_EQ(coords.Init(&thread, c.p1, c.p2), c.hidden) << c.what;
	}
	FWallCoords coords;
	ASSERT_FALSE(coords.Init(&thread, { -10, 100 }, { 10, 100 }));
	EXPECT_EQ(coords.screenLeft, 288);
	EXPECT_EQ(coords.screenRight, 352);
	EXPECT_FLOAT_EQ(coords.depthLeft, 100);
	EXPECT_FLOAT_EQ(coords.depthRight, 100);
	// The texture position runs across the wall at the column centres.
	EXPECT_NEAR(coords.texLeft, 0.5 / 64, 1e-5);
	EXPECT_NEAR(coords.texRight, 64.5 / 64, 1e-5);
}

TEST_F(WallProjection, WallClippedAtTheScreenEdgeKeepsItsTexturePosition)
{
	// From (-300, 100) to (100, 100): the left end lies outside the view.
	FWallCoords coords;
	ASSERT_FALSE(coords.Init(&thread, { -300, 100 }, { 100, 100 }));
	EXPECT_EQ(coords.screenLeft, 0);
	EXPECT_EQ(coords.screenRight, 640);
	// At depth 100 the left screen edge is x = -100: 200 of the 400 units.
	EXPECT_NEAR(coords.texLeft, (200 + 100.0 / 320 * 0.5) / 400, 1e-4);
}

TEST_F(WallProjection, LinesAboveAndBelowTheViewFillTheirLimits)
{
	FWallCoords coords;
	coords.screenLeft = 100;
	coords.screenRight = 110;
	coords.depthLeft = coords.depthRight = 1;
	ProjectedWallLine line;
	std::fill(std::begin(line.screenRows), std::end(line.screenRows), int16_t(-5));

	EXPECT_EQ(line.Project(thread.viewport.get(), 1000, 1000, &coords), 1);
	for (int x = 100; x < 110; x++)
		EXPECT_EQ(line.screenRows[x], 0) << x;
	EXPECT_EQ(line.screenRows[99], -5);
	EXPECT_EQ(line.screenRows[110], -5);

	EXPECT_EQ(line.Project(thread.viewport.get(), -1000, -1000, &coords), 2);
	for (int x = 100; x < 110; x++)
		EXPECT_EQ(line.screenRows[x], 400) << x;

	// From far above to far below: every row clamped, never decreasing.
	EXPECT_EQ(line.Project(thread.viewport.get(), 1000, -1000, &coords), 0);
	EXPECT_EQ(line.screenRows[100], 0);
	EXPECT_EQ(line.screenRows[109], 400);
	for (int x = 101; x < 110; x++)
	{
		EXPECT_GE(line.screenRows[x], line.screenRows[x - 1]);
		EXPECT_LE(line.screenRows[x], 400);
	}
}

// Records each callback; answers with a fixed result.
struct Recorder : VisibleSegmentRenderer
{
	bool answer = true;
	std::vector<std::pair<int, int>> calls;
	bool RenderWallSegment(int x1, int x2) override
	{
		calls.push_back({ x1, x2 });
		return answer;
	}
};

std::vector<std::pair<int, int>> RangesOf(const RenderClipSegment& clip)
{
	std::vector<std::pair<int, int>> ranges;
	for (auto* r = clip.solidsegs; r != clip.rangesEnd; r++)
		ranges.push_back({ r->first, r->last });
	return ranges;
}

TEST(ClipRanges, ClearOpensExactlyTheRange)
{
	auto clip = std::make_unique<RenderClipSegment>();
	clip->Clear(10, 20);
	EXPECT_EQ(RangesOf(*clip), (std::vector<std::pair<int, int>> { { -32767, 10 }, { 20, 32767 } }));
	EXPECT_FALSE(clip->IsVisible(9, 10));
	EXPECT_TRUE(clip->IsVisible(10, 11));
	EXPECT_TRUE(clip->IsVisible(19, 20));
	EXPECT_FALSE(clip->IsVisible(20, 21));
	EXPECT_FALSE(clip->IsVisible(15, 15)) << "an empty range is never visible";
	EXPECT_TRUE(clip->Check(5, 11));
	EXPECT_FALSE(clip->Check(20, 30));
}

TEST(ClipRanges, CoveredSpansAndRefusedCallbacks)
{
	auto clip = std::make_unique<RenderClipSegment>();
	clip->Clear(0, 100);
	Recorder solid;
	EXPECT_TRUE(clip->Clip(10, 20, true, &solid));
	const auto before = RangesOf(*clip);

	Recorder second;
	EXPECT_FALSE(clip->Clip(12, 18, true, &second)) << "a covered span is not visible";
	EXPECT_TRUE(second.calls.empty());

	Recorder refusing;
	refusing.answer = false;
	EXPECT_TRUE(clip->Clip(5, 30, true, &refusing));
	EXPECT_EQ(refusing.calls, (std::vector<std::pair<int, int>> { { 5, 10 }, { 20, 30 } }));
	EXPECT_EQ(RangesOf(*clip), before) << "the last callback refused: no range changes";
}

// Random solid and see-through walls against a column model: every
// callback is exactly a maximal run of open columns, and solid walls close
// what they were told of.
TEST(ClipRanges, MatchAColumnModel)
{
	std::mt19937 random(1234);
	for (int round = 0; round < 50; round++)
	{
		auto clip = std::make_unique<RenderClipSegment>();
		const int width = 200;
		clip->Clear(0, int16_t(width));
		std::vector<bool> covered(width, false);
		for (int wall = 0; wall < 40; wall++)
		{
			const int a = int(random() % width), b = int(random() % (width + 1));
			const int first = std::min(a, b), last = std::max(a, b);
			if (first == last)
				continue;
			const bool solid = random() % 3 != 0;
			std::vector<std::pair<int, int>> expected;
			for (int x = first; x < last; x++)
			{
				if (covered[x])
					continue;
				if (!expected.empty() && expected.back().second == x)
					expected.back().second = x + 1;
				else
					expected.push_back({ x, x + 1 });
			}
			Recorder recorder;
			const bool visible = clip->Clip(first, last, solid, &recorder);
			ASSERT_EQ(recorder.calls, expected) << "round " << round << " wall " << wall;
			EXPECT_EQ(visible, !expected.empty());
			if (solid)
				for (int x = first; x < last; x++)
					covered[x] = true;
			for (int x = 0; x < width; x++)
				ASSERT_EQ(clip->IsVisible(x, x + 1), !covered[x]) << x;
		}
	}
}

TEST(ClipRanges, TheWidestViewFitsEveryRange)
{
	// Every other column of a view 12000 wide closed one at a time.
	auto clip = std::make_unique<RenderClipSegment>();
	clip->Clear(0, 12000);
	Recorder recorder;
	for (int x = 1; x < 12000; x += 2)
		clip->Clip(x, x + 1, true, &recorder);
	EXPECT_EQ(clip->rangesEnd - clip->solidsegs, 6001);
	for (int x = 0; x < 12000; x += 2)
		ASSERT_TRUE(clip->IsVisible(x, x + 1)) << x;
}

}
