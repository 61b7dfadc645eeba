// The status screen's background object as scripts use it ("InterBackground").
// Its creation from the level-change record is registered by the game flow,
// which owns that record.

#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "ui/intermission/interlevel_background.h"

VELMOR_NATIVE(DInterBackground, LoadBackground)
{
	VELMOR_NATIVE_SELF(DInterBackground);
	return NativeReturnInt(ret, returnCount, self->LoadBackground(param[1].i != 0));
}

VELMOR_NATIVE(DInterBackground, updateAnimatedBack)
{
	VELMOR_NATIVE_SELF(DInterBackground);
	self->updateAnimatedBack();
	return 0;
}

VELMOR_NATIVE(DInterBackground, drawBackground)
{
	VELMOR_NATIVE_SELF(DInterBackground);
	self->drawBackground(param[1].i, param[2].i != 0, param[3].i != 0);
	return 0;
}

VELMOR_NATIVE(DInterBackground, IsUsingMusic)
{
	VELMOR_NATIVE_SELF(DInterBackground);
	return NativeReturnInt(ret, returnCount, self->IsUsingMusic());
}
