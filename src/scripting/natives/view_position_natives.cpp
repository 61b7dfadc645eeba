// SetViewPos: the camera offset an actor carries for the views through it,
// kept in one view-position object that later calls reuse.

#include <cmath>

#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/natives/native_adapter.h"
#include "world/actor.h"

namespace viewposition
{

// Below the smallest normal float a component would only carry denormal
// noise into the renderer's single-precision maths.
double Flushed(double component)
{
	return std::fabs(component) < 1.1754943508222875e-38 ? 0.0 : component;
}

void SetViewPos(AActor* self, double x, double y, double z, int flags)
{
	DViewPosition* position = self->ViewPos.ForceGet();
	if (position != nullptr && (static_cast<DObject*>(position)->Flags & FlagDestroyed))
	{
		self->ViewPos = nullptr;
		position = nullptr;
	}
	if (position == nullptr)
	{
		position = Create<DViewPosition>();
		self->ViewPos = position;
	}
	position->Offset = TVector3<double>(Flushed(x), Flushed(y), Flushed(z));
	if (flags >= 0)
	{
		position->Flags = flags;
	}
}


VELMOR_NATIVE_METHOD(AActor, SetViewPos, SetViewPos)

} // namespace viewposition
