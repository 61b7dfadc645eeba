#pragma once
// The renderer's per-level state in a level document: the running
// interpolations and the camera textures.

#include "objects/serializer.h"
#include "level/camera_textures.h"
#include "level/interpolator.h"

FSerializer& Serialize(FSerializer& arc, const char* key, FInterpolator& value, FInterpolator* defaultValue);
// Written as "list": one object per camera texture with its viewpoint,
// texture and field of view.
FSerializer& Serialize(FSerializer& arc, const char* key, FCanvasTextureInfo& value, FCanvasTextureInfo* defaultValue);
