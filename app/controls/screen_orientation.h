#pragma once
// Which of the two landscape orientations the interface is shown in, for the
// sign of gyroscope aiming.

#include "views/screen_layout.h"

// The device-orientation values the answer takes.
enum class DeviceOrientation : int
{
	landscapeLeft = 3,
	landscapeRight = 4,
};

// Landscape right exactly when the interface's top-left corner lies on the
// device's left edge in the upright portrait space (x is zero, of either
// sign); landscape left otherwise, and whenever no window can be found.
DeviceOrientation currentLandscapeOrientation(const ScreenLayout& layout = ScreenLayout::current());
