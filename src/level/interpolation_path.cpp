#include "level/interpolation_path.h"

TArray<FInterpolationPoint> InterpolationPath;

void R_AddInterpolationPoint(const TVector3<double>& pos, DAngle angle)
{
	InterpolationPath.Push({ pos, angle });
}

void R_ClearInterpolationPath()
{
	InterpolationPath.Clear();
}
