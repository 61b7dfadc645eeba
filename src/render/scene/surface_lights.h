#pragma once
// The dynamic lights of walls and flats: each thread fills its own light
// data while it processes surfaces, and uploads it as one block.

#include "render/scene/render_state.h"

class FDynamicLight;

// Per thread: the traversal worker and the main thread each fill their own.
extern thread_local FDynLightData lightdata;

// Adds the light to the data for a surface of the portal group with the
// plane (normal x, z, y and distance); checkSide keeps out a light behind
// the surface. Whether it was added. The light lists are not built yet: the
// call is recorded and adds nothing.
bool GetLight(FDynLightData& data, int group, const float* plane, FDynamicLight* light, bool checkSide);
// The uploaded block of the data, or -1 without a light buffer or lights.
int UploadSurfaceLights(FDynLightData& data);
