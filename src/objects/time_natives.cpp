// The natives of class Object that read the engine's clock. They live with
// the object runtime so that every program that compiles the engine archive's
// scripts has them, not only those that link the platform.

#include "objects/object.h"
#include "utility/clock.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

VELMOR_NATIVE(DObject, MSTime)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(int(uint32_t(I_msTime())));
	return 1;
}

VELMOR_NATIVE_DIRECT(DObject, MSTimef, I_msTimeF)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetFloat(I_msTimeF());
	return 1;
}
