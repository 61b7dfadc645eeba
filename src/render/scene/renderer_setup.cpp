#include "render/scene/renderer_setup.h"

#include "world/viewpoint.h"

// The view of the previous pass points into a level that no longer exists;
// the first frame of the new pass sets it again.
void R_Init()
{
	r_viewpoint = FRenderViewpoint();
}

void R_Shutdown()
{
	r_viewpoint = FRenderViewpoint();
}
