// The custom resolution of the video-mode menu; video start-up stores the
// device's size here.

#include "console/cvars.h"

CVAR(Int, menu_resolution_custom_width, 640, 0)
CVAR(Int, menu_resolution_custom_height, 480, 0)
