#pragma once
// The path along which the view of the current frame is interpolated when
// the camera crossed a portal during the tic: without it the view would
// sweep across the map between the two sides.

#include "utility/tarray.h"
#include "utility/vectors.h"

// A point with an angle: the position and, for the far side of a portal,
// the height change in its z and the turn in its angle.
struct DVector3a
{
	TVector3<double> pos;
	DAngle angle;
};

// The points added since the path was last cleared, oldest first.
extern TArray<DVector3a> InterpolationPath;

void R_AddInterpolationPoint(const TVector3<double>& pos, DAngle angle);
void R_ClearInterpolationPath();
// Empties the path and sets SkipViewInterpolation: the next frame shows the
// camera where it is now (after the chase camera switched, a teleport...).
void R_ResetViewInterpolation();
