// Fills the actors' call into the scene: a new camera must not be
// interpolated from where the previous one looked.

#include "render/scene/view_setup.h"
#include "simulation/actors/natives/native_services.h"

namespace
{

struct InstallActorViewHooks
{
	InstallActorViewHooks() { ActorNativeServices.ClearPastViewer = R_ClearPastViewer; }
} installActorViewHooks;

} // namespace
