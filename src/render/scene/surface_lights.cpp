#include "render/scene/surface_lights.h"

#include <cmath>

#include "draw2d/frame_buffer.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/scene/light_buffer.h"
#include "render/scene/shadow_map.h"
#include "render/scene/view_queries.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

thread_local FDynLightData lightdata;

namespace
{

// The shadow-map slot of a light not in the table: the shaders skip the
// shadow test for it.
constexpr float NoShadowSlot = 1025;

TVector3<double> LightPositionForGroup(FDynamicLight* light, int group)
{
	TVector3<double> position = light->Pos;
	if (light->lightSector != nullptr && light->Level != nullptr && light->lightSector->PortalGroup != group)
	{
		const DVector2 shift = light->Level->Displacement(light->lightSector->PortalGroup, group);
		position.X += shift.X;
		position.Y += shift.Y;
	}
	return position;
}

bool ShadowMapEnabled()
{
	return activeFrameBuffer != nullptr && activeFrameBuffer->shadowMap != nullptr &&
		activeFrameBuffer->shadowMap->aabbTree != nullptr;
}

} // namespace

AActor* LightTarget(FDynamicLight* light)
{
	if (light->targetActor != nullptr && IsBeingDestroyed(light->targetActor))
	{
		light->targetActor = nullptr;
	}
	return light->targetActor;
}

double LightRadius(const FDynamicLight* light)
{
	return light->active ? light->intensity * 2 : 0;
}

TVector3<float> SpotDirection(FDynamicLight* light)
{
	AActor* target = LightTarget(light);
	const DAngle negPitch = DAngle::fromDeg(-light->pitch.Degrees());
	const DAngle yaw = target != nullptr ? target->Angles.Yaw : DAngle::fromDeg(0);
	const double xy = negPitch.Cos();
	return TVector3<float>(float(-yaw.Cos() * xy), float(-yaw.Sin() * xy), float(-negPitch.Sin()));
}

void AddLightToList(FDynLightData& data, int group, FDynamicLight* light, bool forceAttenuate)
{
	const TVector3<double> position = LightPositionForGroup(light, group);
	const float radius = float(LightRadius(light));

	float cs = light->IsAdditive() ? 0.2f : 1.f;
	AActor* target = LightTarget(light);
	if (target != nullptr && (target->renderflags2 & RF2_LIGHTMULTALPHA))
	{
		cs *= float(target->Alpha);
	}
	float r = light->colorArgs[0] * cs / 255.f;
	float g = light->colorArgs[1] * cs / 255.f;
	float b = light->colorArgs[2] * cs / 255.f;

	int list = 0;
	if (light->IsSubtractive())
	{
		const float length = std::sqrt(r * r + g * g + b * b);
		r = length - r;
		g = length - g;
		b = length - b;
		list = 1;
	}
	else if (light->IsAdditive())
	{
		list = 2;
	}

	float shadowIndex = ShadowMapEnabled() ? float(light->shadowIndex + 1) : NoShadowSlot;
	if (light->IsAttenuated() || forceAttenuate)
	{
		shadowIndex = -shadowIndex;
	}

	float spotType = 0, inner = 0, outer = 0, dirX = 0, dirY = 0, dirZ = 0;
	if (light->IsSpot())
	{
		spotType = 1;
		inner = float(light->SpotInnerAngle.Cos());
		outer = float(light->SpotOuterAngle.Cos());
		const TVector3<float> direction = SpotDirection(light);
		dirX = direction.X;
		dirY = direction.Y;
		dirZ = direction.Z;
	}

	TArray<float>& array = data.arrays[list];
	const unsigned first = array.Reserve(LightRecordSize);
	float* record = &array[first];
	record[0] = float(position.X);
	record[1] = float(position.Z);
	record[2] = float(position.Y);
	record[3] = radius;
	record[4] = r;
	record[5] = g;
	record[6] = b;
	record[7] = shadowIndex;
	record[8] = dirX;
	record[9] = dirZ;
	record[10] = dirY;
	record[11] = spotType;
	record[12] = inner;
	record[13] = outer;
	record[14] = 0;
	record[15] = 0;
}

bool GetLight(FDynLightData& data, int group, const float* plane, FDynamicLight* light, bool checkSide)
{
	const TVector3<double> position = LightPositionForGroup(light, group);
	const float radius = float(LightRadius(light));
	if (radius <= 0)
	{
		return false;
	}
	const float distance = plane[0] * float(position.X) + plane[1] * float(position.Z) +
		plane[2] * float(position.Y) + plane[3];
	if (std::fabs(distance) > radius || (checkSide && distance < 0))
	{
		return false;
	}
	AddLightToList(data, group, light, false);
	return true;
}

int UploadSurfaceLights(FDynLightData& data)
{
	if (activeFrameBuffer == nullptr || activeFrameBuffer->lights == nullptr) return -1;
	return activeFrameBuffer->lights->UploadLights(data);
}
