#include "r_viewpoint.h"

FRenderViewpoint r_viewpoint;
