// The intermission controller as the game flow's screen-job runner drives
// it ("IntermissionController").

#include "console/events.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "ui/intermission/intermission_screens.h"

VELMOR_NATIVE(DIntermissionController, Responder)
{
	VELMOR_NATIVE_SELF(DIntermissionController);
	auto* event = paramCount > 1 ? static_cast<FInputEvent*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount, self->Responder(event));
}

VELMOR_NATIVE(DIntermissionController, Ticker)
{
	VELMOR_NATIVE_SELF(DIntermissionController);
	return NativeReturnInt(ret, returnCount, self->Ticker());
}

VELMOR_NATIVE(DIntermissionController, Start)
{
	VELMOR_NATIVE_SELF(DIntermissionController);
	self->Start();
	return 0;
}

VELMOR_NATIVE(DIntermissionController, Drawer)
{
	VELMOR_NATIVE_SELF(DIntermissionController);
	self->Drawer();
	return 0;
}

VELMOR_NATIVE(DIntermissionController, NextPage)
{
	VELMOR_NATIVE_SELF(DIntermissionController);
	return NativeReturnInt(ret, returnCount, self->NextPage());
}

// The screen in the units the intermission's text pages are laid out in.
VELMOR_NATIVE(_Screen, GetTextScreenSize)
{
	int width = 0, height = 0;
	GetTextScreenSize(&width, &height);
	if (returnCount < 1)
	{
		return 0;
	}
	const double size[2] = {double(width), double(height)};
	ret[0].SetVector(size, 2);
	return 1;
}
