#include "world/viewpoint.h"

FRenderViewpoint MainViewpoint;
FViewWindow MainViewWindow;
bool SkipViewInterpolation = false;

int ViewWindowX = 0;
int ViewWindowY = 0;
int ViewWidth = 0;
int ViewHeight = 0;
int FreelookViewHeight = 0;
int ViewBlocks = 10;
bool ViewResizePending = false;
bool FullscreenHudShown = false;
uint32_t CurrentViewBlend = 0;
