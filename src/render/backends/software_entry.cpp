// The software renderer's entry into the scene: the renderer object R_Init
// makes and the scene drawer of the software-rendered frames
// (render/scene/software_entry.h).

#include "render/scene/software_entry.h"
#include "render/software/scene_drawer.h"
#include "render/software/software_renderer.h"

namespace
{

const bool SoftwareEntryFilled = [] {
	SoftwareRendererMakers.CreateRenderer = []() -> FRenderer* { return CreateSWRenderer(); };
	SoftwareRendererMakers.CreateSceneDrawer = []() -> ISceneDrawer* { return new SWSceneDrawer(); };
	return true;
}();

} // namespace
