#pragma once
// Triangles of a polygon with holes by ear clipping: ring 0 is the outline,
// the further rings are holes. Vertex numbers run through all rings in
// order; the result holds three per triangle and is empty for a degenerate
// polygon.

#include <cstdint>
#include <vector>

struct FPolygonPoint
{
	double x, y;
};

std::vector<uint32_t> TriangulatePolygon(const std::vector<std::vector<FPolygonPoint>>& rings);
