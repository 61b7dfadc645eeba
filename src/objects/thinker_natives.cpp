// The natives that class Thinker offers to scripts. PostBeginPlay and Tick
// are what the script class declares in the slots of its virtuals, so a
// class without a script override ends in the native virtual.

#include "objects/thinker.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

VELMOR_NATIVE(DThinker, PostBeginPlay)
{
	VELMOR_NATIVE_SELF(DThinker);
	self->PostBeginPlay();
	return 0;
}

VELMOR_NATIVE(DThinker, Tick)
{
	VELMOR_NATIVE_SELF(DThinker);
	self->Tick();
	return 0;
}

static void ChangeStatNumDirect(DThinker* self, int statnum)
{
	if (self == nullptr)
	{
		NullParam("self");
	}
	self->ChangeStatNum(statnum);
}

VELMOR_NATIVE_DIRECT(DThinker, ChangeStatNum, ChangeStatNumDirect)
{
	VELMOR_NATIVE_SELF(DThinker);
	self->ChangeStatNum(paramCount > 1 ? param[1].i : StatnumDefault);
	return 0;
}

VELMOR_NATIVE_FIELD(DThinker, Level)
