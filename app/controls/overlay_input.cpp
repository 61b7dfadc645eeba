#include "controls/overlay_input.h"

namespace
{
OverlayInput* Installed = nullptr;
}

OverlayInput* SharedOverlayInput()
{
	return Installed;
}

void SetOverlayInput(OverlayInput* input)
{
	Installed = input;
}
