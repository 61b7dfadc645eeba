#include "world/viewpoint.h"

#include "world/actor.h"

FRenderViewpoint MainViewpoint;
FViewWindow MainViewWindow;
bool SkipViewInterpolation = false;

int ViewWindowX = 0;
int ViewWindowY = 0;
int ViewWidth = 0;
int ViewHeight = 0;
int FreelookViewHeight = 0;
int ViewBlocks = 10;
bool ViewResizePending = false;
bool FullscreenHudShown = false;
uint32_t CurrentViewBlend = 0;

void R_SetViewSize(int blocks)
{
	ViewBlocks = blocks;
	ViewResizePending = true;
}

// The camera's view position; one whose object is being destroyed is
// dropped from the camera.
DViewPosition* LiveViewPosition(AActor* camera)
{
	if (camera == nullptr)
	{
		return nullptr;
	}
	DViewPosition* position = camera->ViewPos.ForceGet();
	if (position != nullptr && (position->Flags & FlagDestroyed) != 0)
	{
		camera->ViewPos = nullptr;
		return nullptr;
	}
	return position;
}

bool FRenderViewpoint::IsAllowedOoB() const
{
	const DViewPosition* position = LiveViewPosition(camera);
	return position != nullptr && (position->Flags & VPSF_ALLOWOUTOFBOUNDS) != 0;
}

bool FRenderViewpoint::IsOrtho() const
{
	const DViewPosition* position = LiveViewPosition(camera);
	return position != nullptr && (position->Flags & VPSF_ORTHOGRAPHIC) != 0;
}
