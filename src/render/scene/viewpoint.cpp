#include "render/scene/viewpoint.h"

FRenderViewpoint r_viewpoint;
