#include "render/scene/portal.h"

FPortalSceneState portalState;
