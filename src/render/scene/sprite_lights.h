#pragma once
// Lighting things by dynamic lights: sprites, particles and the weapon take
// one summed colour at a point, starting from the nearest baked light probe;
// models take the block of every light that reaches their bounding sphere.

#include "render/scene/render_state.h"

class AActor;
struct FLevelLocals;
struct LightProbe;

// The nearest probe to the point within the 3 × 3 grid cells around it;
// null when the level has none there.
LightProbe* FindLightProbe(FLevelLocals* level, float x, float y, float z);
// Clears the data and fills it with every light touching the actor's
// bounding sphere, all attenuated.
void hw_GetDynModelLight(AActor* actor, FDynLightData& data);
