#include "platform/joysticks.h"

IJoystickConfig* I_UpdateDeviceList()
{
	// The controller layer that enumerates devices comes with the SDL input
	// code; until then no controller is ever connected.
	return nullptr;
}
