#include "world/viewpoint.h"

FRenderViewpoint r_viewpoint;
bool r_NoViewInterpolation = false;

void R_ResetViewInterpolation()
{
	r_NoViewInterpolation = true;
}
