// The angle clipper: pseudo-angles and pseudo-pitches, the blocked ranges
// with their merges, splits and silhouette, the vertex clip-angle cache, and
// the orthographic box check with its wrap round the circle.

#include "render/scene/view_fixture.h"

#include <cstdlib>

#include "render/scene/clipper.h"

namespace
{

class ClipperTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		view.Pos = TVector3<double>(0, 0, 0);
		view.Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0));
		window.FocalTangent = 1;
		view.SetViewAngle(window);
		clipper.SetViewpoint(view);
	}

	// The blocked ranges, in order.
	std::vector<std::pair<uint32_t, uint32_t>> Ranges() const
	{
		std::vector<std::pair<uint32_t, uint32_t>> ranges;
		for (const ClipNode* node = clipper.GetRangeList(); node != nullptr; node = node->next)
		{
			ranges.emplace_back(node->start, node->end);
		}
		return ranges;
	}

	using Ranges_t = std::vector<std::pair<uint32_t, uint32_t>>;

	FRenderViewpoint view;
	FViewWindow window;
	Clipper clipper;
};

TEST_F(ClipperTest, PseudoAnglesFollowTheDirection)
{
	const struct
	{
		double x, y;
		uint32_t pseudo;
	} cases[] = {
		{ 10, 0, 0 },
		{ 0, 10, 0x40000000u },
		{ -10, 0, 0x80000000u },
		{ 0, -10, 0xC0000000u },
		{ 10, 10, 0x20000000u },
		{ 10, -10, 0xE0000000u },
		{ 0, 0, 0 },
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(clipper.PointToPseudoAngle(c.x, c.y), c.pseudo) << c.x << " " << c.y;
	}
	EXPECT_EQ(clipper.PointToPseudoPitch(0, 0, 0), 0u) << "a point at the eye";
	EXPECT_EQ(Clipper::PitchToPseudo(0), 0x40000000u);
	EXPECT_GT(Clipper::PitchToPseudo(-30), 0x40000000u) << "looking up gives larger values";
	EXPECT_EQ(Clipper::AngleToPseudo(0x40000000u), 0x40000000u);
	EXPECT_EQ(Clipper::AngleToPseudo(0x80000000u), 0x80000000u);
	EXPECT_EQ(clipper.PointToPseudoPitch(10, 0, 0), 0x40000000u) << "level and in front";
}

TEST_F(ClipperTest, RangesMergeSplitAndBlock)
{
	clipper.AddClipRange(0, 0xFFFFFFFFu);
	EXPECT_FALSE(clipper.IsRangeVisible(0, 0xFFFFFFFFu));
	EXPECT_FALSE(clipper.IsRangeVisible(12345, 67890));
	EXPECT_FALSE(clipper.SafeCheckRange(0xF0000000u, 0x10000000u));
	clipper.Clear();

	clipper.AddClipRange(0, 10);
	EXPECT_FALSE(clipper.IsRangeVisible(500, 0)) << "an end of 0 is blocked by a range from 0";
	clipper.Clear();

	clipper.AddClipRange(100, 200);
	clipper.AddClipRange(300, 400);
	clipper.AddClipRange(120, 180);
	EXPECT_EQ(Ranges(), (Ranges_t{ { 100, 200 }, { 300, 400 } })) << "a range inside another changes nothing";
	clipper.AddClipRange(150, 350);
	EXPECT_EQ(Ranges(), (Ranges_t{ { 100, 400 } })) << "a bridge merges all three";
	clipper.AddClipRange(500, 600);
	clipper.AddClipRange(10, 20);
	EXPECT_EQ(Ranges(), (Ranges_t{ { 10, 20 }, { 100, 400 }, { 500, 600 } }));
	EXPECT_TRUE(clipper.IsRangeVisible(450, 550));
	EXPECT_FALSE(clipper.IsRangeVisible(520, 580));

	clipper.RemoveClipRange(200, 300);
	EXPECT_EQ(Ranges(), (Ranges_t{ { 10, 20 }, { 100, 200 }, { 300, 400 }, { 500, 600 } })) << "a hole splits the range";
	EXPECT_TRUE(clipper.IsRangeVisible(220, 280));
	clipper.RemoveClipRange(0, 30);
	EXPECT_EQ(Ranges().front(), (std::pair<uint32_t, uint32_t>(100, 200)));

	clipper.SafeAddClipRange(0xFFFFFF00u, 5);
	EXPECT_FALSE(clipper.SafeCheckRange(0xFFFFFF10u, 3)) << "a wrapped range blocks both ends of the circle";
	EXPECT_TRUE(clipper.SafeCheckRange(0xFFFFFF10u, 50));
}

TEST_F(ClipperTest, TheSilhouetteStaysBlocked)
{
	clipper.AddClipRange(100, 200);
	clipper.AddClipRange(400, 500);
	clipper.SetSilhouette();
	clipper.AddClipRange(50, 800);
	clipper.RemoveClipRange(0, 1000);
	EXPECT_FALSE(clipper.IsRangeVisible(110, 190));
	EXPECT_FALSE(clipper.IsRangeVisible(410, 490));
	EXPECT_TRUE(clipper.IsRangeVisible(250, 350));
	EXPECT_TRUE(clipper.IsRangeVisible(600, 700));
	clipper.RemoveClipRange(120, 150);
	EXPECT_FALSE(clipper.IsRangeVisible(100, 200)) << "a hole inside the silhouette opens nothing";
	clipper.Clear();
	EXPECT_EQ(clipper.GetSilhouetteList(), nullptr);
	EXPECT_TRUE(clipper.IsRangeVisible(100, 200));
}

TEST_F(ClipperTest, VertexAnglesAreCachedUntilTheNextClear)
{
	vertex_t vertex;
	vertex.set(10, 0);
	clipper.Clear();
	EXPECT_EQ(clipper.GetClipAngle(&vertex), 0u);
	vertex.set(0, 10);
	EXPECT_EQ(clipper.GetClipAngle(&vertex), 0u) << "computed once between two clearings";
	clipper.Clear();
	EXPECT_EQ(clipper.GetClipAngle(&vertex), 0x40000000u);
	Clipper other;
	vertex.set(-10, 0);
	EXPECT_EQ(clipper.GetClipAngle(&vertex), 0x80000000u) << "a new clipper invalidates the cache too";
}

TEST_F(ClipperTest, BoxesBehindBlockedRangesAreHidden)
{
	// top, bottom, left, right: a box ahead of the eye.
	const float box[4] = { 50, -50, 100, 200 };
	EXPECT_TRUE(clipper.CheckBox(box));
	clipper.SafeAddClipRange(0xE0000000u, 0x20000000u);
	EXPECT_FALSE(clipper.CheckBox(box));
	const float around[4] = { 10, -10, -10, 10 };
	EXPECT_TRUE(clipper.CheckBox(around)) << "the eye inside the box";
}

using OrthoClipperTest = viewtest::ViewFixture;

TEST_F(OrthoClipperTest, AnOrthographicBoxWithTwoScreenAnglesIsVisible)
{
	auto* position = static_cast<DViewPosition*>(RUNTIME_CLASS(DViewPosition)->CreateNew());
	position->Offset = TVector3<double>(100, 0, 0);
	position->Flags = VPSF_ORTHOGRAPHIC;
	pawn->ViewPos = position;
	FRenderViewpoint view;
	view.camera = pawn;
	view.Pos = TVector3<double>(-100, 0, 0);
	view.OrbitCenter = TVector3<double>(0, 0, 0);
	view.Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0));
	view.FrustumHalfAngle = 0x40000000u;
	view.OrthoScaleY = 0.01;
	Clipper clipper;
	clipper.SetViewpoint(view);
	clipper.AddClipRange(0, 0xFFFFFFFFu);
	const float box[4] = { 100, 50, 10, 20 };
	EXPECT_TRUE(clipper.CheckBox(box)) << "the ranges are not consulted";

	view.camera = nullptr;
	EXPECT_FALSE(clipper.CheckBox(box)) << "the same box in a perspective view";
}

TEST_F(OrthoClipperTest, ASmallOffsetBelowZeroWrapsRoundTheCircle)
{
	auto* position = static_cast<DViewPosition*>(RUNTIME_CLASS(DViewPosition)->CreateNew());
	position->Offset = TVector3<double>(100, 0, 0);
	position->Flags = VPSF_ORTHOGRAPHIC;
	pawn->ViewPos = position;
	FRenderViewpoint view;
	view.camera = pawn;
	view.OrbitCenter = TVector3<double>(0, 0, 0);
	view.Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0));
	view.FrustumHalfAngle = 0x40000000u;
	view.OrthoScaleY = 0.01;
	Clipper clipper;
	clipper.SetViewpoint(view);
	// 90 degrees to the side at distance 100: d is 1, in the small-offset
	// branch, and the yaw minus half of 2^30 x d lies below 0.
	const uint32_t pseudo = clipper.PointToPseudoOrthoAngle(0, -100);
	EXPECT_LT(std::abs(int64_t(pseudo) - int64_t(0xE0000000u)), 0x10000) << std::hex << pseudo;
}

}
