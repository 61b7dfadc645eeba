#pragma once
// The control options of the launcher that the engine reads while playing.

struct ControlOptionsViewModel
{
	// Factor on the system pointer's relative motion; the launcher's options
	// screen owns the value, 1 until it sets one.
	static float aimSensitivity();
	static void setAimSensitivity(float value);
};
