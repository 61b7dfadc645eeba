#include "simulation/movement/decals.h"

IMPLEMENT_CLASS(DBaseDecal, false, false)
IMPLEMENT_CLASS(DDecalThinker, false, true)

IMPLEMENT_POINTERS_START(DDecalThinker)
	IMPLEMENT_POINTER(TheDecal)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DDecalFader, false, false)
IMPLEMENT_CLASS(DDecalStretcher, false, false)
IMPLEMENT_CLASS(DDecalSlider, false, false)
IMPLEMENT_CLASS(DDecalColorer, false, false)
