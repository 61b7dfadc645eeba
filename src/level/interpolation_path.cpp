#include "level/interpolation_path.h"

#include "world/viewpoint.h"

TArray<DVector3a> InterpolationPath;

void R_AddInterpolationPoint(const TVector3<double>& pos, DAngle angle)
{
	InterpolationPath.Push({ pos, angle });
}

void R_ClearInterpolationPath()
{
	InterpolationPath.Clear();
}

void R_ResetViewInterpolation()
{
	R_ClearInterpolationPath();
	SkipViewInterpolation = true;
}
