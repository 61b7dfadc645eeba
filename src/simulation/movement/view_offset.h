#pragma once
// Moving a view point along a direction without passing through walls, and
// through the linked floor and ceiling portals it ends beyond.

#include "utility/vectors.h"

struct FRenderViewpoint;

// dir is a unit vector. The yaw turns by the change of direction a portal
// crossing made.
void R_OffsetView(FRenderViewpoint& viewpoint, const TVector3<double>& dir, double distance);
