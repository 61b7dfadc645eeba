#include "controls/screen_orientation.h"

DeviceOrientation currentLandscapeOrientation(const ScreenLayout& layout)
{
	const auto x = layout.interfaceOriginXInFixedSpace();
	// -0.0 == 0.0, and a NaN equals nothing.
	return x && *x == 0.0 ? DeviceOrientation::landscapeRight : DeviceOrientation::landscapeLeft;
}
