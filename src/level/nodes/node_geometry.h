#pragma once
// Constants of the node builder's geometry, all distances in 16.16 units.
// They decide which splitter is chosen and where segs are cut, so every
// build of a map must see the same values.

#include <cstdint>

namespace NodeGeometry
{

// Ends every seg and vertex chain.
constexpr uint32_t NoIndex = 0xFFFFFFFF;
// A cross product at least this large settles the side without the exact
// distance test.
constexpr double FarEnough = 17179869184.;
// A point closer to a line than 6.5536 units of 1/65536, squared, is on it.
constexpr double SideEpsilon = 6.5536 * 6.5536;
// Two vertices closer than this in both coordinates are one vertex.
constexpr int VertexEpsilon = 6;
// Binary-angle tolerance when looking for the segs that close a loop.
constexpr uint32_t AngleEpsilon = 5000;
// Direction buckets of the plane grouping (the top 12 bits of an angle).
constexpr unsigned PlaneBuckets = 4096;
// Cut points this close to a seg's end in both coordinates refuse a splitter.
constexpr double SplitEndDistance = 7;

}
