#include "records.h"

IMPLEMENT_CLASS(DLifeProbe, false, true)
IMPLEMENT_POINTERS_START(DLifeProbe)
	IMPLEMENT_POINTER(target)
	IMPLEMENT_POINTER(other)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DAbstractProbe, true, false)
