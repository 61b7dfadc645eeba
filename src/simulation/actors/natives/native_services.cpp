#include "simulation/actors/natives/native_services.h"

namespace
{

// Without the renderer there is no past view to forget.
void NoPastViewer(AActor*) {}

}

// Constant, so that the table holds it before any start-up code runs: the
// subsystems above fill their entries in the start-up's sequence of fills.
constexpr FActorNativeServices LeastActorNativeServices = FActorNativeServices{ NoPastViewer };

FActorNativeServices DefaultActorNativeServices()
{
	return LeastActorNativeServices;
}

constinit FActorNativeServices ActorNativeServices = LeastActorNativeServices;

void ClearPastViewer(AActor* camera)
{
	if (ActorNativeServices.ClearPastViewer != nullptr) ActorNativeServices.ClearPastViewer(camera);
}
