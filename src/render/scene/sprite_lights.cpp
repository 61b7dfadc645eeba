#include "render/scene/sprite_lights.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "draw2d/frame_buffer.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "render/scene/draw_info.h"
#include "render/scene/shadow_map.h"
#include "render/scene/surface_lights.h"
#include "render/scene/view_queries.h"
#include "utility/tarray.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// Both the traversal worker and the main thread gather model lights: each
// pass takes its own number, and sections compare for equality only.
std::atomic<int> dynamicLightPass{0};

// The lights one model gathering has added, per thread.
thread_local TArray<FDynamicLight*> addedLights;

// Whether the light may light the actor (null: a particle or the weapon's
// point, which no light excludes by target).
bool LightMayTouch(FDynamicLight* light, AActor* actor)
{
	if (!light->shownToPlayer || !light->active)
	{
		return false;
	}
	AActor* target = LightTarget(light);
	if ((light->lightFlags & LF_DONTLIGHTSELF) && target == actor && actor != nullptr)
	{
		return false;
	}
	if ((light->lightFlags & LF_LIGHTONLYTARGET) &&
		((light->lightFlags & LF_DONTLIGHTACTORS) || target != actor))
	{
		return false;
	}
	return !(light->lightFlags & LF_DONTLIGHTACTORS);
}

FSection* SectionOf(subsector_t* sub)
{
	return sub != nullptr ? static_cast<FSection*>(sub->section) : nullptr;
}

struct ModelLightGather
{
	FDynLightData& data;
	AActor* actor;
	TVector3<float> point;
	float radius;
	int pass;

	void Subsector(subsector_t* sub)
	{
		FSection* section = SectionOf(sub);
		if (section == nullptr || section->lightPassMark == pass)
		{
			return;
		}
		section->lightPassMark = pass;
		const int group = sub->sector != nullptr ? sub->sector->PortalGroup : 0;
		for (FLightNode* node = section->lighthead; node != nullptr; node = node->nextLight)
		{
			FDynamicLight* light = node->lightsource;
			if (light == nullptr || !LightMayTouch(light, actor))
			{
				continue;
			}
			TVector3<double> position = light->Pos;
			if (light->lightSector != nullptr && light->Level != nullptr && light->lightSector->PortalGroup != group)
			{
				const DVector2 shift = light->Level->Displacement(light->lightSector->PortalGroup, group);
				position.X += shift.X;
				position.Y += shift.Y;
			}
			const float reach = float(LightRadius(light)) + radius;
			const TVector3<float> d(float(position.X) - point.X, float(position.Y) - point.Y, float(position.Z) - point.Z);
			if (d.LengthSquared() < reach * reach && addedLights.Find(light) == addedLights.Size())
			{
				AddLightToList(data, group, light, true);
				addedLights.Push(light);
			}
		}
	}

	// The circle may touch the box: the test needs no square root and lets
	// through a little more than the exact one.
	bool MayTouch(const float* box) const
	{
		const float halfWidth = (box[BOXRIGHT] - box[BOXLEFT]) / 2;
		const float halfHeight = (box[BOXTOP] - box[BOXBOTTOM]) / 2;
		const float dx = point.X - (box[BOXLEFT] + halfWidth);
		const float dy = point.Y - (box[BOXBOTTOM] + halfHeight);
		return dx * dx + dy * dy <= radius * radius + halfWidth * halfWidth + halfHeight * halfHeight;
	}

	void Node(void* node)
	{
		while (!(reinterpret_cast<uintptr_t>(node) & 1))
		{
			auto* bsp = static_cast<node_t*>(node);
			if (MayTouch(bsp->bbox[0]))
			{
				Node(bsp->children[0]);
			}
			if (!MayTouch(bsp->bbox[1]))
			{
				return;
			}
			node = bsp->children[1];
		}
		Subsector(reinterpret_cast<subsector_t*>(reinterpret_cast<uintptr_t>(node) & ~uintptr_t(1)));
	}
};

} // namespace

LightProbe* FindLightProbe(FLevelLocals* level, float x, float y, float z)
{
	if (level == nullptr)
	{
		return nullptr;
	}
	FLevelLightmaps& maps = level->lightmaps;
	if (maps.LightProbes.Size() == 0)
	{
		return nullptr;
	}
	const int cx = int(std::floor(x / LightProbeCellSize)) - maps.LPMinX;
	const int cy = int(std::floor(y / LightProbeCellSize)) - maps.LPMinY;
	LightProbe* nearest = nullptr;
	float nearestDistance = FLT_MAX;
	for (int j = cy - 1; j <= cy + 1; j++)
	{
		for (int i = cx - 1; i <= cx + 1; i++)
		{
			if (i < 0 || j < 0 || i >= maps.LPWidth || j >= maps.LPHeight)
			{
				continue;
			}
			const unsigned cellIndex = unsigned(i + j * maps.LPWidth);
			if (cellIndex >= maps.LPCells.Size())
			{
				continue;
			}
			const LightProbeCell& cell = maps.LPCells[cellIndex];
			for (int p = 0; p < cell.NumProbes; p++)
			{
				LightProbe* probe = cell.FirstProbe + p;
				const float dx = probe->X - x, dy = probe->Y - y, dz = probe->Z - z;
				const float distance = dx * dx + dy * dy + dz * dz;
				if (distance < nearestDistance)
				{
					nearestDistance = distance;
					nearest = probe;
				}
			}
		}
	}
	return nearest;
}

void HWDrawInfo::GetDynSpriteLight(AActor* self, float x, float y, float z, FLightNode* node, int portalgroup,
	float* out)
{
	out[0] = out[1] = out[2] = 0;
	if (LightProbe* probe = FindLightProbe(level, x, y, z))
	{
		out[0] = probe->Red;
		out[1] = probe->Green;
		out[2] = probe->Blue;
	}
	for (; node != nullptr; node = node->nextLight)
	{
		FDynamicLight* light = node->lightsource;
		if (light == nullptr || !LightMayTouch(light, self))
		{
			continue;
		}
		float lx = float(light->Pos.X), ly = float(light->Pos.Y), lz = float(light->Pos.Z);
		const int lightGroup = light->lightSector != nullptr ? light->lightSector->PortalGroup : 0;
		if (level != nullptr && level->portalOffsets.groupCount > 0 && lightGroup != portalgroup && lightGroup != 0 &&
			portalgroup != 0)
		{
			const DVector2 shift = level->Displacement(lightGroup, portalgroup);
			lx += float(shift.X);
			ly += float(shift.Y);
		}
		TVector3<float> toPoint(x - lx, y - ly, z - lz);
		const float radius = float(LightRadius(light));
		const float distanceSquared = toPoint.LengthSquared();
		if (!(distanceSquared < radius * radius))
		{
			continue;
		}
		const float distance = std::sqrt(distanceSquared);
		float frac = 1.f - distance / radius;
		if (light->IsSpot() && distance > 0)
		{
			const TVector3<float> toLight = toPoint * (-1.f / distance);
			const TVector3<float> direction = SpotDirection(light);
			const float cosine = toLight.X * direction.X + toLight.Y * direction.Y + toLight.Z * direction.Z;
			const float inner = float(light->SpotInnerAngle.Cos());
			const float outer = float(light->SpotOuterAngle.Cos());
			const float t = inner != outer ? std::clamp((cosine - outer) / (inner - outer), 0.f, 1.f) : (cosine >= inner ? 1.f : 0.f);
			frac *= t * t * (3 - 2 * t);
		}
		if (!(frac > 0))
		{
			continue;
		}
		if (light->castsShadows)
		{
			IShadowMap* shadowMap = activeFrameBuffer != nullptr ? activeFrameBuffer->shadowMap : nullptr;
			if (radius <= 0 || (shadowMap != nullptr &&
					!shadowMap->ShadowTest(TVector3<double>(lx, ly, lz), TVector3<double>(x, y, z))))
			{
				continue;
			}
		}
		float r = light->colorArgs[0] / 255.f, g = light->colorArgs[1] / 255.f, b = light->colorArgs[2] / 255.f;
		AActor* target = LightTarget(light);
		if (target != nullptr && (target->renderflags2 & RF2_LIGHTMULTALPHA))
		{
			const float alpha = float(target->Alpha);
			r *= alpha;
			g *= alpha;
			b *= alpha;
		}
		if (light->IsSubtractive())
		{
			const float length = std::sqrt(r * r + g * g + b * b);
			r -= length;
			g -= length;
			b -= length;
		}
		out[0] += r * frac;
		out[1] += g * frac;
		out[2] += b * frac;
	}
}

void HWDrawInfo::GetDynSpriteLight(AActor* thing, particle_t*, float* out)
{
	// The level keeps no particles yet, so only an actor is ever lit here;
	// without one the output is left as it is.
	if (thing != nullptr)
	{
		FSection* section = thing->CurSection;
		GetDynSpriteLight(thing, float(thing->pos.X), float(thing->pos.Y), float(thing->pos.Z + thing->Height / 2),
			section != nullptr ? section->lighthead : nullptr, thing->Sector != nullptr ? thing->Sector->PortalGroup : 0,
			out);
	}
}

void hw_GetDynModelLight(AActor* actor, FDynLightData& data)
{
	data.Clear();
	if (actor == nullptr)
	{
		return;
	}
	addedLights.Clear();
	FLevelLocals* level = actor->Level;
	ModelLightGather gather{data, actor,
		TVector3<float>(float(actor->pos.X), float(actor->pos.Y), float(actor->pos.Z + actor->Height / 2)),
		float(std::max(actor->radius, actor->renderradius)),
		dynamicLightPass.fetch_add(1, std::memory_order_relaxed) + 1};
	if (level == nullptr)
	{
		return;
	}
	if (level->nodes.Size() == 0)
	{
		if (level->subsectors.Size() > 0)
		{
			gather.Subsector(&level->subsectors[0]);
		}
		return;
	}
	gather.Node(&level->nodes.Last());
}
