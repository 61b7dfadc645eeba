// Ear clipping of polygon rings into triangles: windings, closing points,
// holes bridged into the outline, degenerate input, and large outlines that
// take the z-order path.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/automap/polygon_triangulation.h"

namespace
{

using Rings = std::vector<std::vector<FPolygonPoint>>;

// The total area of the triangles, taking each corner from the numbered
// points of all rings.
double TriangleArea(const Rings& rings, const std::vector<uint32_t>& corners)
{
	std::vector<FPolygonPoint> points;
	for (const auto& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
	double area = 0;
	for (size_t i = 0; i + 2 < corners.size(); i += 3)
	{
		const FPolygonPoint& a = points[corners[i]];
		const FPolygonPoint& b = points[corners[i + 1]];
		const FPolygonPoint& c = points[corners[i + 2]];
		area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
	}
	return area;
}

TEST(PolygonTriangulation, OutlinesOfEitherWindingCoverTheirArea)
{
	struct Case
	{
		const char* what;
		Rings rings;
		size_t triangles;
		double area;
	};
	const std::vector<FPolygonPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
	const std::vector<FPolygonPoint> reversed = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
	const std::vector<FPolygonPoint> closed = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
	// An L of three squares: one reflex corner.
	const std::vector<FPolygonPoint> ell = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
	const Case cases[] = {
		{"triangle", {{{0, 0}, {4, 0}, {0, 3}}}, 1, 6},
		{"square", {square}, 2, 100},
		{"reversed square", {reversed}, 2, 100},
		{"closing point repeated", {closed}, 2, 100},
		{"reflex corner", {ell}, 4, 300},
		{"square with a square hole", {square, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, 8, 84},
	};
	for (const Case& c : cases)
	{
		const std::vector<uint32_t> corners = TriangulatePolygon(c.rings);
		EXPECT_EQ(corners.size(), c.triangles * 3) << c.what;
		EXPECT_NEAR(TriangleArea(c.rings, corners), c.area, 1e-9) << c.what;
	}
}

TEST(PolygonTriangulation, DegenerateInputGivesNothing)
{
	EXPECT_TRUE(TriangulatePolygon({}).empty());
	EXPECT_TRUE(TriangulatePolygon({{}}).empty());
	EXPECT_TRUE(TriangulatePolygon({{{0, 0}, {1, 1}}}).empty());
	EXPECT_TRUE(TriangulatePolygon({{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}).empty()) << "all on one line";
	EXPECT_TRUE(TriangulatePolygon({{{0, 0}, {5, 5}, {0, 0}}}).empty()) << "two distinct points";
}

TEST(PolygonTriangulation, RepeatedClosingPointIsNeverACorner)
{
	// The outline starts its ear search at another corner with the closing
	// point, so the triangles may differ; what they cover may not.
	const std::vector<FPolygonPoint> open = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
	std::vector<FPolygonPoint> closed = open;
	closed.push_back(open[0]);
	const std::vector<uint32_t> withoutIt = TriangulatePolygon({open});
	const std::vector<uint32_t> withIt = TriangulatePolygon({closed});
	EXPECT_EQ(withIt.size(), withoutIt.size());
	EXPECT_NEAR(TriangleArea({closed}, withIt), TriangleArea({open}, withoutIt), 1e-9);
	for (uint32_t corner : withIt) EXPECT_LT(corner, open.size()) << "the closing point's number";
}

TEST(PolygonTriangulation, LargeOutlinesTakeTheIndexedPathToTheSameArea)
{
	// A 200-gon: past the size where the ear test uses the z-order index.
	std::vector<FPolygonPoint> circle;
	const int count = 200;
	for (int i = 0; i < count; i++)
	{
		const double angle = 2 * M_PI * i / count;
		circle.push_back({100 * std::cos(angle), 100 * std::sin(angle)});
	}
	const Rings rings = {circle};
	const std::vector<uint32_t> corners = TriangulatePolygon(rings);
	EXPECT_EQ(corners.size(), size_t(count - 2) * 3);
	const double expected = 0.5 * count * 100 * 100 * std::sin(2 * M_PI / count);
	EXPECT_NEAR(TriangleArea(rings, corners), expected, 1e-6);
}

}
