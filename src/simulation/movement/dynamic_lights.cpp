// What dynamic lights do each tic (intensity, place, the sections and sides
// they touch), how actors attach them from their definitions, and the light
// operations of scripts.

#include "simulation/movement/dynamic_lights.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "level/sector_portals.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "simulation/movement/world_links.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/light_defaults.h"
#include "world/state_lights.h"
#include "world/states.h"

namespace
{

FRandom pr_flicker(true);

// The light pass of the sections: each collection marks the sections it has
// reached with a new number instead of clearing old marks.
int sectionLightPass = 0;

struct FCollectEntry
{
	FSection* section;
	TVector3<double> pos;
};
// Used only inside one collection; kept for its storage.
TArray<FCollectEntry> collectList;

bool TargetGone(FDynamicLight* light)
{
	if (light->targetActor != nullptr && (light->targetActor->Flags & FlagDestroyed))
	{
		light->targetActor = nullptr;
	}
	return light->targetActor == nullptr;
}

subsector_t* RenderSubsectorAt(FLevelLocals* level, double x, double y)
{
	x = std::clamp(x, -32767.0, 32767.0);
	y = std::clamp(y, -32767.0, 32767.0);
	return PointInRenderSubsector(level, int(x * 65536), int(y * 65536));
}

FSection* SectionAt(FLevelLocals* level, double x, double y)
{
	subsector_t* sub = RenderSubsectorAt(level, x, y);
	return sub != nullptr ? static_cast<FSection*>(sub->section) : nullptr;
}

// A side's vertices in the direction it faces.
void SideVertices(const side_t* side, const vertex_t*& start, const vertex_t*& end)
{
	const line_t* line = side->linedef;
	const bool front = side == line->sidedef[0];
	start = front ? line->v1 : line->v2;
	end = front ? line->v2 : line->v1;
}

TVector3<double> TranslateToGroup(FLevelLocals* level, const TVector3<double>& pos, int fromGroup, int toGroup)
{
	if (fromGroup == toGroup) return pos;
	const DVector2 shift = level->Displacement(fromGroup, toGroup);
	return TVector3<double>(pos.X + shift.X, pos.Y + shift.Y, pos.Z);
}

} // namespace

void FDynamicLight::RefreshLook()
{
	for (int i = 0; i < 3; i++) colorArgs[i] = argsRef != nullptr ? std::clamp(argsRef[i], 0, 255) : 0;
	lightFlags = flagsRef != nullptr ? *flagsRef : 0;
	if (attenuate == 0) lightFlags &= ~uint32_t(LF_ATTENUATE);
	else if (attenuate > 0) lightFlags |= LF_ATTENUATE;
	if (spotInner != nullptr) SpotInnerAngle = DAngle::fromDeg(*spotInner);
	if (spotOuter != nullptr) SpotOuterAngle = DAngle::fromDeg(*spotOuter);
	if (pitchRef != nullptr) pitch = DAngle::fromDeg(*pitchRef);
}

void FDynamicLight::Activate()
{
	active = true;
	intensity = float(GetIntensity());
	flickerTics = 0;
	if (lighttype == PulseLight)
	{
		lastPulseTime = Level != nullptr ? Level->maptime : 0;
		const float seconds = float(typeParam) / 35.f;
		const double from = pulseReversed ? GetIntensity() : GetSecondaryIntensity();
		const double to = pulseReversed ? GetSecondaryIntensity() : GetIntensity();
		cycler.SetParams(from, to, seconds, true);
		cycler.ShouldCycle(true);
		cycler.SetCycleType(CYCLE_Sin);
		intensity = float(cycler.GetVal());
	}
	if (intensity <= 0) intensity = 1;
	RefreshLook();
}

void FDynamicLight::Tick()
{
	if (TargetGone(this))
	{
		UnlinkLight();
		ReleaseLight();
		return;
	}
	AActor* target = targetActor;
	if (fromDefinition)
	{
		if (target->curstate == nullptr || !target->ShouldRenderLocally() || (target->flags & MF_UNMORPHED))
		{
			active = false;
			return;
		}
		shownToPlayer = target->IsVisibleToPlayer();
	}
	if (!active) return;

	switch (lighttype)
	{
	case PointLight:
		intensity = float(GetIntensity());
		break;
	case PulseLight:
	{
		const int now = Level != nullptr ? Level->maptime : 0;
		cycler.Update(float(now - lastPulseTime) / 35.f);
		lastPulseTime = now;
		intensity = float(cycler.GetVal());
		break;
	}
	case FlickerLight:
	{
		const int draw = pr_flicker();
		intensity = float(draw % 360 < int(typeParam) ? GetIntensity() : GetSecondaryIntensity());
		break;
	}
	case RandomFlickerLight:
	{
		const int draw = pr_flicker();
		if (typeParam < flickerTics) flickerTics = 0;
		const bool fresh = flickerTics++ == 0;
		if (fresh || intensity > float(GetSecondaryIntensity()))
		{
			intensity = float(draw & 255) / 255.f * float(GetSecondaryIntensity() - GetIntensity()) +
				float(GetIntensity());
		}
		break;
	}
	case SectorLight:
		if (lightSector != nullptr)
		{
			float scale = float(GetIntensity()) / 8.f;
			if (scale == 0) scale = 1;
			intensity = std::clamp(scale * float(lightSector->lightlevel), 0.f, 255.f);
		}
		else
		{
			intensity = 0;
		}
		break;
	default:
		break;
	}
	if (intensity <= 0) intensity = 1;
	RefreshLook();
	UpdateLocation();
}

void FDynamicLight::UpdateLocation()
{
	if (!active || targetActor == nullptr) return;
	AActor* target = targetActor;
	const double angle = target->Angles.Yaw.Radians();
	const double c = dm_cos(angle), s = dm_sin(angle);
	const double dx = Offset.X * c + Offset.Y * s;
	const double dy = Offset.X * s - Offset.Y * c;
	const DVector2 place =
		Level != nullptr ? Level->GetPortalOffsetPosition(target->pos.X, target->pos.Y, dx, dy)
						 : DVector2(target->pos.X + dx, target->pos.Y + dy);
	double bob = 0;
	if (target->flags2 & MF2_FLOATBOB)
	{
		const int now = Level != nullptr ? Level->maptime : 0;
		bob = dm_sin((target->FloatBobPhase + now * target->FloatBobFactor) * (5.625 * M_PI / 180)) * 8 *
			target->FloatBobStrength;
	}
	double z = target->pos.Z + Offset.Z + bob;
	lightSector = target->subsector != nullptr ? target->subsector->sector : target->Sector;
	if (!(target->flags5 & MF5_NOINTERACTION))
	{
		if (z < target->floorz + 5) z = target->floorz + 5;
		else if (z > target->ceilingz - 5) z = target->ceilingz - 5;
	}
	const bool bounded = lighttype == PulseLight || lighttype == FlickerLight || lighttype == RandomFlickerLight;
	float radius = 2.f * (bounded ? float(std::max(GetIntensity(), GetSecondaryIntensity())) : intensity);
	radius = std::max(radius, 2.f * intensity);
	const bool moved = place.X != Pos.X || place.Y != Pos.Y || radius != linkRadius;
	Pos = TVector3<double>(place.X, place.Y, z);
	linkRadius = radius;
	if (moved) LinkLight();
}

void FDynamicLight::LinkLight()
{
	// Every node is marked unused; the collection marks again the ones it
	// still needs, and the rest go.
	for (FLightNode* node = touchingSides; node != nullptr; node = node->nextTarget) node->lightsource = nullptr;
	for (FLightNode* node = touchingSections; node != nullptr; node = node->nextTarget) node->lightsource = nullptr;
	if (linkRadius > 0 && Level != nullptr)
	{
		FSection* section = SectionAt(Level, Pos.X, Pos.Y);
		if (section != nullptr)
		{
			++sectionLightPass;
			++validcount;
			CollectWithinRadius(Pos, section, linkRadius * linkRadius);
		}
	}
	for (FLightNode** list : { &touchingSides, &touchingSections })
	{
		FLightNode* node = *list;
		while (node != nullptr)
		{
			FLightNode* next = node->nextTarget;
			if (node->lightsource == nullptr) RemoveLightNode(node);
			node = next;
		}
	}
}

double FDynamicLight::DistToSeg(const TVector3<double>& pos, const vertex_t* start, const vertex_t* end)
{
	const double sx = start->fX(), sy = start->fY();
	const double ex = end->fX(), ey = end->fY();
	const double dx = ex - sx, dy = ey - sy;
	const double length = dx * dx + dy * dy;
	double u = length > 0 ? ((pos.X - sx) * dx + (pos.Y - sy) * dy) / length : 0;
	u = std::clamp(u, 0.0, 1.0);
	const double px = sx + u * dx - pos.X, py = sy + u * dy - pos.Y;
	return px * px + py * py;
}

void FDynamicLight::CollectWithinRadius(const TVector3<double>& opos, FSection* section, float radiusSquared)
{
	if (section == nullptr) return;
	collectList.Clear();
	collectList.Push({ section, opos });
	section->lightPassMark = sectionLightPass;
	bool hitOneSidedBack = false;
	const int lightGroup = lightSector != nullptr ? lightSector->PortalGroup : 0;

	auto processSide = [&](side_t* side, const TVector3<double>& pos) {
		line_t* line = side != nullptr ? side->linedef : nullptr;
		if (line == nullptr) return;
		const vertex_t* v1;
		const vertex_t* v2;
		SideVertices(side, v1, v2);
		if (line->validcount != ::validcount)
		{
			const double facing = (pos.Y - v1->fY()) * (v2->fX() - v1->fX()) + (v1->fX() - pos.X) * (v2->fY() - v1->fY());
			if (facing <= 0)
			{
				line->validcount = ::validcount;
				AddLightNode(&side->lighthead, side, this, touchingSides);
			}
			else if (line->sidedef[1] == nullptr && side == line->sidedef[0])
			{
				hitOneSidedBack = true;
			}
		}
		const unsigned portalIndex = unsigned(line->portalindex);
		if (portalIndex < Level->linePortals.Size())
		{
			const FLinePortal& portal = Level->linePortals[portalIndex];
			line_t* other = portal.mDestination;
			if (portal.mType == LinePortalType::Linked && other != nullptr && other->validcount != ::validcount)
			{
				other->validcount = ::validcount;
				const double mx = (other->v1->fX() + other->v2->fX()) / 2;
				const double my = (other->v1->fY() + other->v2->fY()) / 2;
				FSection* across = SectionAt(Level, mx, my);
				if (across != nullptr && across->validcount != ::validcount && other->frontsector != nullptr)
				{
					across->validcount = ::validcount;
					collectList.Push({ across, TranslateToGroup(Level, Pos, lightGroup, other->frontsector->PortalGroup) });
				}
			}
		}
	};

	for (unsigned i = 0; i < collectList.Size(); i++)
	{
		// Copied: the list grows while it is walked.
		FSection* current = collectList[i].section;
		const TVector3<double> pos = collectList[i].pos;
		AddLightNode(&current->lighthead, current, this, touchingSections);
		for (const FSectionEdge& edge : current->segments)
		{
			if (DistToSeg(pos, edge.start, edge.end) > radiusSquared) continue;
			processSide(edge.side, pos);
			FSection* next = edge.partner != nullptr ? edge.partner->section : nullptr;
			if (next != nullptr && next->lightPassMark != sectionLightPass)
			{
				next->lightPassMark = sectionLightPass;
				collectList.Push({ next, pos });
			}
		}
		// Lines inside the section have no edges: their sides are lit here.
		for (side_t* side : current->sides)
		{
			const vertex_t* v1;
			const vertex_t* v2;
			SideVertices(side, v1, v2);
			if (DistToSeg(pos, v1, v2) <= radiusSquared) processSide(side, pos);
		}
		sector_t* sector = current->sector;
		if (sector == nullptr || current->segments.Size() == 0) continue;
		const float radius = std::sqrt(radiusSquared);
		for (int plane : { int(sector_t::ceiling), int(sector_t::floor) })
		{
			if ((uint32_t(sector->planes[plane].Flags) & 0x1D8) != PLANEF_LINKED) continue;
			const FSectorPortal* portal = SectorPortal(sector, plane);
			if (portal == nullptr) continue;
			const bool reaches = plane == sector_t::ceiling ? portal->mPlaneZ < Pos.Z + radius
															: portal->mPlaneZ > Pos.Z - radius;
			if (!reaches) continue;
			const FSectionEdge& edge = current->segments[0];
			const double mx = (edge.start->fX() + edge.end->fX()) / 2 + portal->mDisplacement.X;
			const double my = (edge.start->fY() + edge.end->fY()) / 2 + portal->mDisplacement.Y;
			FSection* other = SectionAt(Level, mx, my);
			if (other == nullptr || other->lightPassMark == sectionLightPass || other->sector == nullptr) continue;
			other->lightPassMark = sectionLightPass;
			collectList.Push({ other, TranslateToGroup(Level, Pos, lightGroup, other->sector->PortalGroup) });
		}
	}
	const uint32_t flags = flagsRef != nullptr ? *flagsRef : 0;
	castsShadows = hitOneSidedBack && !(flags & LF_NOSHADOWMAP);
}

void FLightDefaults::ApplyProperties(FDynamicLight* light) const
{
	const uint8_t previousType = light->lighttype;
	const FCycler previousCycler = light->cycler;
	light->lighttype = uint8_t(Type);
	light->typeParam = Param;
	// The light reads colour, sizes and flags through these, so that later
	// changes to the definition are seen.
	light->argsRef = const_cast<int*>(Args);
	light->flagsRef = const_cast<uint32_t*>(&LightFlags);
	if (LightFlags & LF_SPOT)
	{
		light->spotInner = const_cast<double*>(&SpotInnerAngle);
		light->spotOuter = const_cast<double*>(&SpotOuterAngle);
		light->explicitPitch = ExplicitPitch;
		if (ExplicitPitch) light->pitchRef = const_cast<double*>(&Pitch);
		else if (light->targetActor != nullptr && !(light->targetActor->Flags & FlagDestroyed))
			light->pitchRef = &light->targetActor->Angles.Pitch.Degrees_;
		else light->pitchRef = nullptr;
	}
	light->Offset = Offset;
	light->attenuate = Attenuate;
	light->pulseReversed = Swapped;
	light->Activate();
	if (Type == PulseLight)
	{
		// A definition pulses from its first size to its second; a light
		// that already pulsed keeps its phase across the change.
		light->cycler = previousCycler;
		const double start = Swapped ? Args[LIGHT_SECONDARY_INTENSITY] : Args[LIGHT_INTENSITY];
		const double end = Swapped ? Args[LIGHT_INTENSITY] : Args[LIGHT_SECONDARY_INTENSITY];
		light->cycler.SetParams(float(start), float(end), float(Param / 35), previousType == PulseLight);
		light->cycler.ShouldCycle(true);
		light->cycler.SetCycleType(CYCLE_Sin);
		const double value = light->cycler.GetVal();
		light->intensity = value > 0 ? float(value) : 1.f;
	}
}

// --- Actors and their lights ---

void AActor::AttachLight(unsigned index, const FLightDefaults* definition)
{
	FDynamicLight* light;
	if (index < DynamicLightList.Size())
	{
		light = DynamicLightList[index];
	}
	else
	{
		light = FDynamicLight::Create(Level, this);
		light->fromDefinition = true;
		DynamicLightList.Push(light);
	}
	definition->ApplyProperties(light);
	light->UpdateLocation();
}

void AActor::SetDynamicLights()
{
	if (curstate == nullptr) return;
	unsigned count = 0;
	for (FLightDefaults* light : userlights)
	{
		AttachLight(count++, light);
	}
	const FActorInfo* info = ActorInfo(GetClass());
	if (info != nullptr)
	{
		for (const FInternalLightAssociation* association : info->LightAssociations)
		{
			if (association->Sprite != sprite || (association->Frame != -1 && association->Frame != frame)) continue;
			AttachLight(count++, association->Light);
		}
	}
	if (count == 0 && curstate->Light > 0)
	{
		for (unsigned i = curstate->Light; i < StateLightList.Size() && StateLightList[i] != nullptr; i++)
		{
			// A name no definition carried is skipped.
			if (StateLightList[i] != UnresolvedStateLight())
			{
				AttachLight(count++, StateLightList[i]);
			}
		}
	}
	for (unsigned i = count; i < DynamicLightList.Size(); i++)
	{
		DynamicLightList[i]->active = false;
	}
}

void AActor::DeleteAttachedLights()
{
	for (FDynamicLight* light : DynamicLightList)
	{
		// The level may have released its lights before its thinkers, and
		// a released record may serve another actor by now.
		if (light->targetActor != this) continue;
		light->UnlinkLight();
		light->ReleaseLight();
	}
	DynamicLightList.Clear();
}

void AttachLight(AActor* self)
{
	FDynamicLight* light = FDynamicLight::Create(self->Level, self);
	light->spotInner = static_cast<double*>(self->ScriptVar(NAME_SpotInnerAngle, nullptr));
	light->spotOuter = static_cast<double*>(self->ScriptVar(NAME_SpotOuterAngle, nullptr));
	light->pitchRef = &self->Angles.Pitch.Degrees_;
	light->argsRef = self->args;
	light->flagsRef = static_cast<uint32_t*>(self->ScriptVar(NAME_lightflags, nullptr));
	// The editor angle holds the light's parameter in degrees.
	light->typeParam = DAngle::fromDeg(double(uint16_t(self->SpawnAngle))).Normalized360().Degrees();
	light->lightSector = self->Sector;
	light->active = false;
	light->lighttype = uint8_t(*static_cast<int*>(self->ScriptVar(NAME_lighttype, nullptr)) & 255);
	self->DynamicLightList.Push(light);
	self->flags8 &= ~uint32_t(MF8_RECREATELIGHTS);
}

void ActivateLight(AActor* self)
{
	for (FDynamicLight* light : self->DynamicLightList) light->Activate();
}

void DeactivateLight(AActor* self)
{
	for (FDynamicLight* light : self->DynamicLightList) light->active = false;
}

int FindUserLight(AActor* self, FName name, bool create)
{
	for (unsigned i = 0; i < self->userlights.Size(); i++)
	{
		if (self->userlights[i]->Name == name) return int(i);
	}
	if (!create) return -1;
	auto* light = new FLightDefaults;
	light->Name = name;
	light->Attenuate = -1;
	light->SpotInnerAngle = 10;
	light->SpotOuterAngle = 25;
	self->userlights.Push(light);
	return int(self->userlights.Size() - 1);
}

namespace
{

void RequestLightRebuild(AActor* self)
{
	self->flags8 |= MF8_RECREATELIGHTS;
	if (self->Level != nullptr) self->Level->flags3 |= LEVEL3_LIGHTCREATED;
}

} // namespace

bool AttachLightDef(AActor* self, FName lightName, FName definitionName)
{
	const FLightDefaults* definition = FindLightDefaults(definitionName);
	if (definition == nullptr) return false;
	FLightDefaults* light = self->userlights[unsigned(FindUserLight(self, lightName, true))];
	*light = *definition;
	light->Name = lightName;
	RequestLightRebuild(self);
	return true;
}

bool AttachLightDirect(AActor* self, FName lightName, int type, int color, int intensity1, int intensity2, int flags,
	const TVector3<double>& offset, double param, double spotInner, double spotOuter, double spotPitch)
{
	FLightDefaults* light = self->userlights[unsigned(FindUserLight(self, lightName, true))];
	light->Type = type >= PointLight && type <= SectorLight ? ELightType(type) : PointLight;
	light->Args[LIGHT_RED] = (color >> 16) & 255;
	light->Args[LIGHT_GREEN] = (color >> 8) & 255;
	light->Args[LIGHT_BLUE] = color & 255;
	light->Args[LIGHT_INTENSITY] = intensity1;
	light->Args[LIGHT_SECONDARY_INTENSITY] = intensity2;
	light->LightFlags = uint32_t(flags);
	light->Attenuate = (flags & LF_ATTENUATE) ? 1 : 0;
	light->Offset = TVector3<double>(float(offset.X), float(offset.Y), float(offset.Z));
	// A pulse takes its period in seconds, the others a fraction of a turn.
	light->Param = type == PulseLight ? param * 35 : param * 360;
	light->SpotInnerAngle = spotInner;
	light->SpotOuterAngle = spotOuter;
	light->ExplicitPitch = std::fabs(spotPitch) <= 90;
	light->Pitch = light->ExplicitPitch ? spotPitch : 0;
	RequestLightRebuild(self);
	return true;
}

bool RemoveLight(AActor* self, FName lightName)
{
	const int index = FindUserLight(self, lightName, false);
	if (index < 0) return false;
	FLightDefaults* definition = self->userlights[unsigned(index)];
	// The actor's lights made from this definition still point into it;
	// they go with it, and the rebuild attaches the rest again.
	for (unsigned i = 0; i < self->DynamicLightList.Size();)
	{
		FDynamicLight* light = self->DynamicLightList[i];
		if (light->argsRef == definition->Args)
		{
			if (light->targetActor == self)
			{
				light->UnlinkLight();
				light->ReleaseLight();
			}
			self->DynamicLightList.Delete(i);
			continue;
		}
		i++;
	}
	delete definition;
	self->userlights.Delete(unsigned(index));
	RequestLightRebuild(self);
	return true;
}

void FLevelLocals::DeleteAllAttachedLights()
{
	TThinkerIterator<AActor> iterator(this, StatnumAll);
	while (AActor* actor = iterator.Next())
	{
		actor->DeleteAttachedLights();
	}
}

void FLevelLocals::RecreateAllAttachedLights()
{
	PClass* lightClass = PClass::FindClass(NAME_DynamicLight);
	TThinkerIterator<AActor> iterator(this, StatnumAll);
	while (AActor* actor = iterator.Next())
	{
		if (lightClass != nullptr && actor->IsKindOf(lightClass))
		{
			if (actor->DynamicLightList.Size() != 0) continue;
			AttachLight(actor);
			if (!(actor->flags2 & MF2_DORMANT)) ActivateLight(actor);
			continue;
		}
		actor->SetDynamicLights();
	}
}

// --- Script natives ---

VELMOR_NATIVE(ADynamicLight, AttachLight)
{
	VELMOR_NATIVE_SELF(AActor);
	AttachLight(self);
	return 0;
}

VELMOR_NATIVE(ADynamicLight, ActivateLight)
{
	VELMOR_NATIVE_SELF(AActor);
	ActivateLight(self);
	return 0;
}

VELMOR_NATIVE(ADynamicLight, DeactivateLight)
{
	VELMOR_NATIVE_SELF(AActor);
	DeactivateLight(self);
	return 0;
}

VELMOR_NATIVE(ADynamicLight, SetOffset)
{
	VELMOR_NATIVE_SELF(AActor);
	const TVector3<double> offset(param[1].f, param[2].f, param[3].f);
	for (FDynamicLight* light : self->DynamicLightList) light->Offset = offset;
	return 0;
}

VELMOR_NATIVE(AActor, A_AttachLightDef)
{
	VELMOR_NATIVE_SELF(AActor);
	const bool attached = AttachLightDef(self, NativeName(param[1].i), NativeName(param[2].i));
	return NativeReturnInt(ret, returnCount, attached);
}

VELMOR_NATIVE(AActor, A_AttachLight)
{
	VELMOR_NATIVE_SELF(AActor);
	const TVector3<double> offset(param[7].f, param[8].f, param[9].f);
	AttachLightDirect(self, NativeName(param[1].i), param[2].i, param[3].i, param[4].i, param[5].i, param[6].i, offset,
		param[10].f, param[11].f, param[12].f, param[13].f);
	return NativeReturnInt(ret, returnCount, true);
}

VELMOR_NATIVE(AActor, A_RemoveLight)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, RemoveLight(self, NativeName(param[1].i)));
}
