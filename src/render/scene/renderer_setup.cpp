#include "render/scene/renderer_setup.h"

#include "console/cvars.h"
#include "render/scene/job_queue.h"
#include "render/scene/scene_entry.h"
#include "render/scene/software_entry.h"
#include "render/scene/view_settings.h"
#include "world/viewpoint.h"

FRenderer* SWRenderer = nullptr;
FSoftwareRendererMakers SoftwareRendererMakers;

// The translation tables are built by the start-up before TRNSLATE and the
// actor definitions read them, earlier than this; a second build would add
// every table again behind the first.
void R_Init()
{
	ViewBlocks = screenblocks;
	ViewResizePending = true;
	if (SWRenderer == nullptr && SoftwareRendererMakers.CreateRenderer != nullptr)
	{
		SWRenderer = SoftwareRendererMakers.CreateRenderer();
	}
	if (SWRenderer != nullptr)
	{
		SWRenderer->Init();
	}
	// The traversal worker's thread starts with the renderer, not with
	// the first multithreaded frame.
	RenderThreadPool();
	// The view of the previous pass points into a level that no longer
	// exists; the first frame of the new pass sets it again.
	MainViewpoint = FRenderViewpoint();
}

void R_Shutdown()
{
	CleanSWDrawer();
	delete SWRenderer;
	SWRenderer = nullptr;
	MainViewpoint = FRenderViewpoint();
}
