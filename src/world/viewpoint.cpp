#include "world/viewpoint.h"

FRenderViewpoint r_viewpoint;
bool r_NoViewInterpolation = false;

void R_ResetViewInterpolation()
{
	r_NoViewInterpolation = true;
}

int viewwindowx = 0;
int viewwindowy = 0;
int viewwidth = 0;
int viewheight = 0;
