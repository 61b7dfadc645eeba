// Rail attacks.

#include "simulation/actors/rail_attack.h"

#include <climits>

#include "level/level_locals.h"
#include "level/setup/line_action_numbers.h"
#include "objects/class_registry.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/puffs.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "simulation/movement/wall_blood.h"
#include "textures/palette.h"
#include "utility/tarray.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/rail_params.h"

namespace
{

constexpr double RailBleedBack = 10;

struct RailHit
{
	AActor* hitactor;
	TVector3<double> hitpos;
	DAngle hitangle;
};

struct RailTraceData
{
	AActor* caller = nullptr;
	TArray<RailHit> actorhits;
	TArray<SPortalHit> trailhits;
	FName species = NAME_None;
	bool firstonly = false;
	bool invulstops = true;
	bool thrughosts = false;
	bool thruspecies = false;
	bool thrusamespecies = false;
	bool thruactors = false;
	bool usethrubits = false;
	uint32_t thrubits = 0;
	int hitlimit = 0;
	int hitcount = 0;
};

bool IsGone(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed) != 0;
}

ETraceStatus RailTraceCallback(FTraceResults& results, void* userdata)
{
	auto* data = static_cast<RailTraceData*>(userdata);
	if (results.HitType == TRACE_CrossingPortal)
	{
		data->trailhits.Push({ results.HitPos, results.SrcFromTarget, results.HitVector });
		return TRACE_Continue;
	}
	if (results.HitType != TRACE_HitActor) return TRACE_Stop;
	AActor* actor = results.HitActor;
	if (data->thruactors) return TRACE_Skip;
	if (data->usethrubits && (actor->ThruBits & data->thrubits)) return TRACE_Skip;
	if (data->thrusamespecies && actor->GetSpecies() == data->caller->GetSpecies()) return TRACE_Skip;
	if (data->thruspecies && actor->GetSpecies() == data->species) return TRACE_Skip;
	if (data->thrughosts && (actor->flags3 & MF3_GHOST)) return TRACE_Skip;
	if (data->caller->player != nullptr && ShouldPassThroughPlayer(data->caller, actor)) return TRACE_Skip;
	if (data->invulstops && (actor->flags2 & MF2_INVULNERABLE)) return TRACE_Stop;

	TVector3<double> pos = results.HitPos;
	if (actor->Level->i_compatflags & COMPATF_HITSCAN)
	{
		const DVector2 back = actor->Level->GetPortalOffsetPosition(pos.X, pos.Y,
			-results.HitVector.X * RailBleedBack, -results.HitVector.Y * RailBleedBack);
		pos = TVector3<double>(back.X, back.Y, pos.Z + RailBleedBack * results.HitVector.Z);
	}
	data->actorhits.Push({ actor, pos, DAngle::fromDeg(results.SrcAngleFromTarget) });
	if (data->hitlimit != 0) data->hitcount++;
	if (data->firstonly || (data->hitlimit != 0 && data->hitcount >= data->hitlimit)) return TRACE_Stop;
	return (actor->flags8 & MF8_STOPRAILS) ? TRACE_Stop : TRACE_Continue;
}

// A puff at the end of the beam, unless it must not show against the sky.
void EndPuff(AActor* source, PClassActor* puffClass, const FTraceResults& trace, int puffFlags, bool onSky)
{
	const DAngle hitdir = DAngle::fromDeg(trace.SrcAngleFromTarget);
	AActor* puff = P_SpawnPuff(source, puffClass, trace.HitPos, hitdir, hitdir - DAngle::fromDeg(90), 1, puffFlags);
	if (!IsGone(puff) && onSky) puff->Destroy();
}

sector_t* SectorAt(FLevelLocals* level, const TVector3<double>& pos)
{
	subsector_t* subsector = level->PointInSubsector(pos.X, pos.Y);
	return subsector != nullptr ? subsector->sector : nullptr;
}

} // namespace

void P_RailAttack(FRailParams* p)
{
	AActor* source = p->source;
	FLevelLocals* level = source->Level;

	PClassActor* puffClass = p->puff;
	if (puffClass == nullptr)
	{
		PClass* bulletPuff = PClass::FindClass(NAME_BulletPuff);
		if (bulletPuff != nullptr && bulletPuff->IsDescendantOf(RUNTIME_CLASS(AActor))) puffClass = bulletPuff;
	}
	// Without any puff class the rail reads no puff at all: no flags, the
	// railgun's damage type, the source as inflictor.
	const AActor* puffDefaults = puffClass != nullptr ? GetDefaultByType(GetReplacement(puffClass, level)) : nullptr;
	const auto puffHas = [&](uint32_t AActor::*word, uint32_t flag) {
		return puffDefaults != nullptr && (puffDefaults->*word & flag) != 0;
	};
	const FName damageType =
		puffDefaults != nullptr && puffDefaults->DamageType != NAME_None ? puffDefaults->DamageType : FName(NAME_Railgun);
	const uint32_t traceFlags = puffHas(&AActor::flags6, MF6_NOTRIGGER)
		? TRACE_ReportPortals
		: TRACE_PCross | TRACE_Impact | TRACE_ReportPortals;

	if (level->localEventManager.WorldRailgunPreFired(damageType, puffClass, *p)) return;

	const DAngle angle = source->Angles.Yaw + DAngle::fromDeg(p->angleoffset);
	const DAngle pitch = source->Angles.Pitch + DAngle::fromDeg(p->pitchoffset);
	const TVector3<double> direction = P_AttackDirection(angle, pitch);
	double shootz = source->pos.Z + source->Height / 2 - source->FloatSpeed + p->offset_z - source->Floorclip;
	if (!(p->flags & RAF_CENTERZ)) shootz += P_AttackZOffset(source);
	const DAngle right = angle - DAngle::fromDeg(90);
	const DVector2 startXY = level->GetPortalOffsetPosition(source->pos.X, source->pos.Y, p->offset_xy * right.Cos(),
		p->offset_xy * right.Sin());
	const TVector3<double> start(startXY.X, startXY.Y, shootz);

	RailTraceData data;
	data.caller = source;
	data.hitlimit = p->limit;
	data.firstonly = (p->flags & RAF_NOPIERCE) != 0;
	data.invulstops = !puffHas(&AActor::flags3, MF3_FOILINVUL);
	if (puffHas(&AActor::flags7, MF7_ALLOWTHRUFLAGS))
	{
		data.thrughosts = puffHas(&AActor::flags2, MF2_THRUGHOST);
		data.thruspecies = puffHas(&AActor::flags6, MF6_THRUSPECIES);
		data.thrusamespecies = puffHas(&AActor::flags6, MF6_MTHRUSPECIES);
		data.thruactors = puffHas(&AActor::flags2, MF2_THRUACTORS);
		data.usethrubits = true;
	}
	AActor* temporaryPuff = nullptr;
	if (puffClass != nullptr)
	{
		temporaryPuff = AActor::StaticSpawn(level, puffClass, source->pos, ALLOW_REPLACE);
		if (IsGone(temporaryPuff)) temporaryPuff = nullptr;
	}
	if (temporaryPuff != nullptr)
	{
		data.species = temporaryPuff->GetSpecies();
		data.thrubits = temporaryPuff->ThruBits;
		if (data.usethrubits) data.usethrubits = (temporaryPuff->flags8 & MF8_ALLOWTHRUBITS) != 0;
	}

	FTraceResults trace;
	Trace(start, source->Sector, direction, p->distance, MF_SHOOTABLE, ML_BLOCKEVERYTHING_RAY, source, trace, traceFlags,
		RailTraceCallback, &data);

	const int puffBase = (p->flags & RAF_NORANDOMPUFFZ) ? PF_NORANDOMZ : 0;
	for (const RailHit& hit : data.actorhits)
	{
		AActor* victim = hit.hitactor;
		if (IsGone(victim)) continue;
		const bool noBlood = (victim->flags & MF_NOBLOOD) || (victim->flags2 & MF2_DORMANT) ||
			((victim->flags2 & MF2_INVULNERABLE) && !puffHas(&AActor::flags3, MF3_FOILINVUL));
		bool bleeds = false;
		AActor* puff = nullptr;
		if (noBlood)
		{
			if (puffClass != nullptr)
			{
				puff = P_SpawnPuff(source, puffClass, hit.hitpos, hit.hitangle, hit.hitangle - DAngle::fromDeg(90), 1,
					puffBase | PF_HITTHING, victim);
			}
		}
		else
		{
			bleeds = !puffHas(&AActor::flags3, MF3_BLOODLESSIMPACT);
			if (puffHas(&AActor::flags3, MF3_ALWAYSPUFF))
			{
				puff = P_SpawnPuff(source, puffClass, hit.hitpos, hit.hitangle, hit.hitangle - DAngle::fromDeg(90), 1,
					puffBase | PF_HITTHING | PF_HITTHINGBLEED, victim);
			}
		}
		AActor* inflictor = !IsGone(puff) ? puff : temporaryPuff != nullptr ? temporaryPuff : source;
		if (puffDefaults != nullptr && puffDefaults->PoisonDamage >= 1 && puffDefaults->PoisonDuration != INT_MIN)
		{
			P_PoisonMobj(victim, inflictor, source, puffDefaults->PoisonDamage, puffDefaults->PoisonDuration,
				puffDefaults->PoisonPeriod, puffDefaults->PoisonDamageType);
		}
		int damageFlags = DMG_INFLICTOR_IS_PUFF | DMG_USEANGLE;
		if (puffHas(&AActor::flags3, MF3_FOILINVUL)) damageFlags |= DAMF_FOILINVUL;
		if (puffHas(&AActor::flags7, MF7_FOILBUDDHA)) damageFlags |= DAMF_FOILBUDDHA;
		if (source->player != nullptr) damageFlags |= DAMF_PLAYERATTACK;
		const int newdam =
			P_DamageMobj(victim, inflictor, source, p->damage, damageType, damageFlags, hit.hitangle.Degrees());
		if (bleeds && !IsGone(victim))
		{
			const int bleed = newdam > 0 ? newdam : p->damage;
			P_SpawnBlood(hit.hitpos, hit.hitangle, bleed, victim);
			P_TraceBleed(bleed, hit.hitpos, victim, hit.hitangle, pitch);
		}
	}

	if (trace.HitType == TRACE_HitWall && trace.HitLine != nullptr)
	{
		if (puffHas(&AActor::flags3, MF3_ALWAYSPUFF))
		{
			const bool horizon = trace.HitLine->special == Line_Horizon;
			EndPuff(source, puffClass, trace, puffBase, horizon && !puffHas(&AActor::flags3, MF3_SKYEXPLODE));
		}
		const AActor* weapon = source->player != nullptr ? source->player->ReadyWeapon : nullptr;
		const FDecalBase* generator = nullptr;
		if (puffHas(&AActor::flags7, MF7_FORCEDECAL) && puffDefaults->DecalGeneratorDef != nullptr)
		{
			generator = puffDefaults->DecalGeneratorDef;
		}
		else
		{
			generator = weapon != nullptr ? weapon->DecalGeneratorDef : source->DecalGeneratorDef;
		}
		if (generator != nullptr)
		{
			DImpactDecal::StaticCreate(level, generator->GetDecal(), trace.HitPos, trace.HitLine->sidedef[trace.Side],
				trace.ffloor);
		}
	}
	else if ((trace.HitType == TRACE_HitFloor || trace.HitType == TRACE_HitCeiling) &&
		puffHas(&AActor::flags3, MF3_ALWAYSPUFF) && trace.HitSector != nullptr)
	{
		const int plane = trace.HitType == TRACE_HitCeiling ? sector_t::ceiling : sector_t::floor;
		const bool sky = trace.HitSector->GetTexture(plane) == skyflatnum;
		EndPuff(source, puffClass, trace, puffBase, sky && !puffHas(&AActor::flags3, MF3_SKYEXPLODE));
	}

	level->localEventManager.WorldRailgunFired(source, { start.X, start.Y, start.Z },
		{ trace.HitPos.X, trace.HitPos.Y, trace.HitPos.Z }, temporaryPuff, int(traceFlags));

	if (temporaryPuff != nullptr && !IsGone(temporaryPuff))
	{
		if (trace.Crossed3DWater != nullptr)
		{
			if (sector_t* sector = SectorAt(level, trace.Crossed3DWaterPos))
			{
				P_HitWater(temporaryPuff, sector, trace.Crossed3DWaterPos, false, true, false, 0);
			}
		}
		else if (trace.CrossedWater != nullptr)
		{
			if (trace.CrossedWater->heightsec != nullptr)
			{
				if (sector_t* sector = SectorAt(level, trace.CrossedWaterPos))
				{
					P_HitWater(temporaryPuff, sector, trace.CrossedWaterPos, false, true, false, 0);
				}
			}
		}
		else if (trace.HitType == TRACE_HitFloor && trace.HitSector != nullptr && trace.HitSector->heightsec == nullptr)
		{
			P_HitWater(temporaryPuff, trace.HitSector, trace.HitPos, false, true, false, 0);
		}
		if (!IsGone(temporaryPuff)) temporaryPuff->Destroy();
	}

	P_DrawRailTrail(source, data.trailhits, p->color1, p->color2, p->maxdiff, p->flags, p->spawnclass, angle,
		p->duration, p->sparsity, p->drift, p->SpiralOffset, pitch);
}
