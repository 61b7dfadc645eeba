#pragma once
// The dynamic lights of surfaces lit per pixel (walls, flats, models): the
// lights touching a surface are packed into its light data, three lists of
// 16-float records that the light buffer uploads as one block and the
// shaders read. Each thread fills its own light data while it processes
// surfaces.

#include "render/scene/render_state.h"
#include "utility/vectors.h"

class AActor;
class FDynamicLight;

// Floats of one light's record in a list.
constexpr int LightRecordSize = 16;

// Per thread: the traversal worker and the main thread each fill their own.
extern thread_local FDynLightData lightdata;

// Appends the light's record for a surface of the portal group: list 0
// normal, 1 subtractive, 2 additive lights. forceAttenuate marks the light
// attenuated whatever its own flag says.
void AddLightToList(FDynLightData& data, int group, FDynamicLight* light, bool forceAttenuate);
// Adds the light to the data for a surface of the portal group with the
// plane (normal x, z, y and distance); checkSide keeps out a light behind
// the surface. Whether it was added.
bool GetLight(FDynLightData& data, int group, const float* plane, FDynamicLight* light, bool checkSide);
// The light's target; a pointer to one on its way out is cleared.
AActor* LightTarget(FDynamicLight* light);
// How far the light reaches: twice its radius while it is on, else 0.
double LightRadius(const FDynamicLight* light);
// The world direction (X, Y, Z) of a spot light's cone.
TVector3<float> SpotDirection(FDynamicLight* light);

// The uploaded block of the data, or -1 without a light buffer or lights.
int UploadSurfaceLights(FDynLightData& data);
