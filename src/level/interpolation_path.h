#pragma once
// The path along which the view of the current frame is interpolated when
// the camera crossed a portal during the tic: without it the view would
// sweep across the map between the two sides.

#include "utility/tarray.h"
#include "utility/vectors.h"

struct FInterpolationPoint
{
	TVector3<double> pos;
	DAngle angle;
};

// The points added since the path was last cleared, oldest first.
extern TArray<FInterpolationPoint> InterpolationPath;

void R_AddInterpolationPoint(const TVector3<double>& pos, DAngle angle);
void R_ClearInterpolationPath();
