#include "hud/custom_status_bar.h"

// No SBARINFO reader yet: no custom definition is ever loaded.
int CustomStatusBarScript()
{
	return -1;
}

DBaseStatusBar* CreateCustomStatusBar(int)
{
	return nullptr;
}
