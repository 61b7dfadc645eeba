// Hitscan attacks.

#include "simulation/actors/line_attack.h"

#include <climits>

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "level/setup/line_action_numbers.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/puffs.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "simulation/movement/wall_blood.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/player.h"

namespace
{

// The shot pierces a puff into this far before the wall.
constexpr double PuffWallDistance = 4;
constexpr double HitscanBleedBack = 10;
// The damage flags of every hitscan: the inflictor is a puff, and the
// kickback goes along the angle passed rather than from the puff.
constexpr int HitscanDamageFlags = DMG_INFLICTOR_IS_PUFF | DMG_USEANGLE;

bool IsGone(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed) != 0;
}

AActor* ReadyWeapon(const AActor* actor)
{
	return actor->player != nullptr ? actor->player->ReadyWeapon : nullptr;
}

// The shot's position moved back along the trace, through portals.
TVector3<double> BackAlong(FLevelLocals* level, const FTraceResults& trace, double distance)
{
	const DVector2 xy = level->GetPortalOffsetPosition(trace.HitPos.X, trace.HitPos.Y,
		-trace.HitVector.X * distance, -trace.HitVector.Y * distance);
	return TVector3<double>(xy.X, xy.Y, trace.HitPos.Z - trace.HitVector.Z * distance);
}

// The impact decal of the generator of the shooter (its weapon's, for a
// player) or of the puff.
void ShootDecal(AActor* t1, AActor* puff, const FTraceResults& trace)
{
	const AActor* weapon = ReadyWeapon(t1);
	const FDecalBase* shooterDecal = weapon != nullptr ? weapon->DecalGeneratorDef : t1->DecalGeneratorDef;
	const FDecalBase* puffDecal = puff != nullptr ? puff->DecalGeneratorDef : nullptr;
	const FDecalBase* generator = shooterDecal;
	if (puffDecal != nullptr && (shooterDecal == nullptr || (puff->flags7 & MF7_FORCEDECAL))) generator = puffDecal;
	if (generator == nullptr || trace.HitLine == nullptr) return;
	DImpactDecal::StaticCreate(t1->Level, generator->GetDecal(), trace.HitPos, trace.HitLine->sidedef[trace.Side],
		trace.ffloor);
}

void SpawnLineAttackBlood(AActor* victim, AActor* t1, const TVector3<double>& bleedpos, double angle, int damage, int newdam)
{
	static FActorHook hook("SpawnLineAttackBlood");
	VMValue args[] = { VMValue(t1), VMValue(bleedpos.X), VMValue(bleedpos.Y), VMValue(bleedpos.Z), VMValue(angle),
		VMValue(damage), VMValue(newdam) };
	hook.Call(victim, args, 7, nullptr, 0);
}

FEventVector EventVector(const TVector3<double>& v)
{
	return { v.X, v.Y, v.Z };
}

// Which actors a hitscan passes through: ghosts for a ghost-piercing weapon
// or puff, spectres for a spectral puff, and the puff's own pass-through
// flags, species and bits.
void SetPassThrough(HitscanTraceData& data, AActor* t1, PClassActor* pufftype, const AActor* puffDefaults,
	const AActor* weapon)
{
	FLevelLocals* level = t1->Level;
	data.thrughosts = (weapon != nullptr && (weapon->flags2 & MF2_THRUGHOST)) ||
		(puffDefaults != nullptr && (puffDefaults->flags2 & MF2_THRUGHOST));
	data.hitspectral = puffDefaults != nullptr && (puffDefaults->flags4 & MF4_SPECTRAL);
	if (puffDefaults != nullptr && (puffDefaults->flags7 & MF7_ALLOWTHRUFLAGS))
	{
		data.thruspecies = (puffDefaults->flags6 & MF6_THRUSPECIES) != 0;
		data.thruactors = (puffDefaults->flags2 & MF2_THRUACTORS) != 0;
		data.thrusamespecies = (puffDefaults->flags6 & MF6_MTHRUSPECIES) != 0;
		// The species and thru bits are read from a real puff: a class's
		// species is worked out on the instance.
		AActor* probe = AActor::StaticSpawn(level, pufftype, t1->pos, NO_REPLACE);
		if (!IsGone(probe))
		{
			data.species = probe->GetSpecies();
			data.usethrubits = (probe->flags8 & MF8_ALLOWTHRUBITS) != 0;
			data.thrubits = probe->ThruBits;
			probe->Destroy();
		}
	}
}

uint32_t HitscanTraceFlags(int flags, const AActor* puffDefaults)
{
	uint32_t traceFlags = TRACE_NoSky | TRACE_Impact;
	if ((flags & LAF_NOINTERACT) || (puffDefaults != nullptr && (puffDefaults->flags6 & MF6_NOTRIGGER)))
	{
		traceFlags &= ~TRACE_Impact;
	}
	if (puffDefaults != nullptr && (puffDefaults->flags3 & MF3_SKYEXPLODE))
	{
		traceFlags = (traceFlags & ~TRACE_NoSky) | TRACE_HitSky;
	}
	return traceFlags;
}

// A hitscan's trace that hit something, and what the attack asked for.
struct LineAttackHit
{
	AActor* t1;
	FTraceResults& trace;
	PClassActor* pufftype;
	const AActor* puffDefaults;
	const AActor* weapon;
	int flags;
	// The geometry's hit adds PF_HITSKY here, which the puff made for a
	// crossing of water takes too.
	int& puffFlags;
	DAngle traceAngle;
	DAngle pitch;
	int damage;
	FName damageType;
	FTranslatedLineTarget* victim;
	int* actualdamage;
};

// A wall, plane or sky: the puff (none at a horizon unless the puff
// explodes on sky), the line's impact specials, the decal and the splash.
AActor* HitGeometry(const LineAttackHit& attack)
{
	AActor* t1 = attack.t1;
	FLevelLocals* level = t1->Level;
	FTraceResults& trace = attack.trace;
	const AActor* puffDefaults = attack.puffDefaults;
	const int flags = attack.flags;
	int& puffFlags = attack.puffFlags;
	AActor* puff = nullptr;
	const bool horizon = trace.HitType == TRACE_HitWall && trace.HitLine != nullptr &&
		trace.HitLine->special == Line_Horizon;
	const bool skyExplodes = puffDefaults != nullptr && (puffDefaults->flags3 & MF3_SKYEXPLODE);
	if (trace.HitType == TRACE_HasHitSky || (horizon && skyExplodes)) puffFlags |= PF_HITSKY;
	if (attack.victim != nullptr) attack.victim->unlinked = trace.unlinked;
	if (!horizon || skyExplodes || (flags & LAF_NOINTERACT))
	{
		puff = P_SpawnPuff(t1, attack.pufftype, BackAlong(level, trace, PuffWallDistance), attack.traceAngle,
			attack.traceAngle - DAngle::fromDeg(90), 0, puffFlags);
		if (!IsGone(puff)) puff->radius = 1. / 65536;
		if (flags & LAF_NOINTERACT) return puff;
	}
	P_GeometryLineAttack(trace, t1, attack.damage, attack.damageType);
	if (trace.HitType == TRACE_HitWall && !horizon)
	{
		const FLinePortal* portal = trace.HitLine != nullptr ? GetLinePortal(trace.HitLine) : nullptr;
		if (!(flags & LAF_NOIMPACTDECAL) && (portal == nullptr || !(portal->mFlags & PORTF_VISIBLE)) &&
			(puffDefaults == nullptr || !(puffDefaults->flags7 & MF7_NODECAL)))
		{
			ShootDecal(t1, IsGone(puff) ? nullptr : puff, trace);
		}
	}
	else if (!IsGone(puff) && trace.CrossedWater == nullptr && trace.Crossed3DWater == nullptr &&
		trace.HitType == TRACE_HitFloor && trace.HitSector->heightsec == nullptr)
	{
		P_HitWater(puff, trace.HitSector, trace.HitPos, false, true, false, 0);
	}
	return puff;
}

// An actor: the puff or blood, the line target, poison, damage and the
// blood trail. temporaryPuff: the puff was made only to carry the damage.
AActor* HitActor(const LineAttackHit& attack, bool& temporaryPuff)
{
	AActor* t1 = attack.t1;
	FLevelLocals* level = t1->Level;
	FTraceResults& trace = attack.trace;
	const AActor* puffDefaults = attack.puffDefaults;
	const int flags = attack.flags;
	const int puffFlags = attack.puffFlags;
	const DAngle traceAngle = attack.traceAngle;
	const int damage = attack.damage;
	FTranslatedLineTarget* victim = attack.victim;
	AActor* puff = nullptr;
	AActor* target = trace.HitActor;
	TVector3<double> bleedpos = trace.HitPos;
	if (target->Level->i_compatflags & COMPATF_HITSCAN)
	{
		bleedpos = BackAlong(level, trace, HitscanBleedBack);
		bleedpos.Z = trace.HitPos.Z + HitscanBleedBack * trace.HitVector.Z;
	}
	const bool showsPuff = (flags & LAF_NOINTERACT) ||
		(puffDefaults != nullptr && (puffDefaults->flags3 & MF3_PUFFONACTORS)) || (target->flags & MF_NOBLOOD) ||
		(target->flags2 & (MF2_INVULNERABLE | MF2_DORMANT));
	if (showsPuff)
	{
		int actorFlags = puffFlags | PF_HITTHING;
		if (!(target->flags & MF_NOBLOOD)) actorFlags |= PF_HITTHINGBLEED;
		puff = P_SpawnPuff(t1, attack.pufftype, bleedpos, traceAngle, traceAngle - DAngle::fromDeg(90), 2, actorFlags,
			target);
	}
	if (victim != nullptr)
	{
		victim->linetarget = target;
		victim->attackangle = traceAngle;
		victim->sourceangle = trace.unlinked ? traceAngle : DAngle::fromDeg(dm_atan2(target->pos.Y - t1->pos.Y,
			target->pos.X - t1->pos.X) * (180. / 3.14159265358979323846));
		victim->unlinked = trace.unlinked;
	}
	if (!(flags & LAF_NOINTERACT))
	{
		if (puffDefaults != nullptr && puffDefaults->PoisonDamage > 0 && puffDefaults->PoisonDuration != INT_MIN)
		{
			P_PoisonMobj(target, !IsGone(puff) ? puff : t1, t1, puffDefaults->PoisonDamage,
				puffDefaults->PoisonDuration, puffDefaults->PoisonPeriod, puffDefaults->PoisonDamageType);
		}
		const bool painOnly = puffDefaults != nullptr &&
			((puffDefaults->flags6 & MF6_FORCEPAIN) || (puffDefaults->flags7 & MF7_CAUSEPAIN));
		int newdam = damage;
		if (damage != 0 || painOnly)
		{
			if (IsGone(puff))
			{
				puff = P_SpawnPuff(t1, attack.pufftype, bleedpos, DAngle::fromDeg(0), DAngle::fromDeg(0), 2,
					puffFlags | PF_HITTHING | PF_TEMPORARY);
				temporaryPuff = !IsGone(puff);
			}
			AActor* source = t1;
			if ((flags & LAF_TARGETISSOURCE) && t1->target.Get() != nullptr) source = t1->target.Get();
			int damageFlags = HitscanDamageFlags;
			if (t1->player != nullptr)
			{
				damageFlags |= DAMF_PLAYERATTACK;
				if (attack.weapon != nullptr && (attack.weapon->flags5 & MF5_PIERCEARMOR)) damageFlags |= DAMF_NOARMOR;
			}
			newdam = P_DamageMobj(target, IsGone(puff) ? nullptr : puff, source, damage, attack.damageType, damageFlags,
				trace.SrcAngleFromTarget);
			if (attack.actualdamage != nullptr) *attack.actualdamage = newdam;
		}
		if (puffDefaults == nullptr || !(puffDefaults->flags3 & MF3_BLOODLESSIMPACT))
		{
			if (!IsGone(target))
			{
				SpawnLineAttackBlood(target, t1, bleedpos, trace.SrcAngleFromTarget, damage, newdam);
			}
			if (damage != 0 && !IsGone(target))
			{
				P_TraceBleed(newdam > 0 ? newdam : damage, trace.HitPos, target, traceAngle, attack.pitch);
			}
		}
	}
	return puff;
}

} // namespace

AActor* P_LineAttack(AActor* t1, DAngle angle, double distance, DAngle pitch, int damage, FName damageType,
	PClassActor* pufftype, int flags, FTranslatedLineTarget* victim, int* actualdamage, double sz,
	double offsetforward, double offsetside)
{
	if (t1 == nullptr) return nullptr;
	FLevelLocals* level = t1->Level;
	if (level->localEventManager.WorldHitscanPreFired(t1, angle.Degrees(), distance, pitch.Degrees(), damage,
			damageType, pufftype, flags, sz, offsetforward, offsetside))
	{
		return nullptr;
	}
	if (victim != nullptr) *victim = FTranslatedLineTarget();
	if (actualdamage != nullptr) *actualdamage = 0;

	const TVector3<double> direction = P_AttackDirection(angle, pitch);
	const double shootz = (flags & LAF_OVERRIDEZ) ? t1->pos.Z : P_AttackHeight(t1);

	PClassActor* replacement = pufftype != nullptr ? GetReplacement(pufftype, level) : nullptr;
	const AActor* puffDefaults = replacement != nullptr ? GetDefaultByType(replacement) : nullptr;
	const AActor* weapon = ReadyWeapon(t1);

	HitscanTraceData data;
	data.caller = t1;
	SetPassThrough(data, t1, pufftype, puffDefaults, weapon);

	if (puffDefaults != nullptr && puffDefaults->DamageType != NAME_None &&
		(damageType == NAME_None || damageType == NAME_Melee || damageType == NAME_Hitscan))
	{
		damageType = puffDefaults->DamageType;
	}

	const uint32_t traceFlags = HitscanTraceFlags(flags, puffDefaults);

	TVector3<double> start;
	if (flags & LAF_ABSPOSITION)
	{
		start = TVector3<double>(offsetforward, offsetside, sz);
	}
	else
	{
		const TVector2<double> xy = P_AttackStartXY(t1, angle, offsetforward, offsetside, (flags & LAF_ABSOFFSET) != 0);
		start = TVector3<double>(xy.X, xy.Y, shootz + sz);
	}

	FTraceResults trace;
	const bool hit = Trace(start, t1->Sector, direction, distance, MF_SHOOTABLE,
		ML_BLOCKEVERYTHING_RAY | ML_BLOCKHITSCAN_RAY, t1, trace, traceFlags, HitscanTraceCallback, &data);

	int puffFlags = 0;
	if (flags & LAF_ISMELEEATTACK) puffFlags |= PF_MELEERANGE;
	if (flags & LAF_NORANDOMPUFFZ) puffFlags |= PF_NORANDOMZ;
	const DAngle traceAngle = DAngle::fromDeg(trace.SrcAngleFromTarget);

	AActor* puff = nullptr;
	bool temporaryPuff = false;
	if (!hit)
	{
		if (!(flags & LAF_NOINTERACT) && puffDefaults != nullptr && puffDefaults->ActiveSound.isvalid())
		{
			S_Sound(t1, CHAN_WEAPON, 0, puffDefaults->ActiveSound, 1.f, 1.f);
		}
		if ((flags & LAF_NOINTERACT) || (puffDefaults != nullptr && (puffDefaults->flags3 & MF3_ALWAYSPUFF)))
		{
			puff = P_SpawnPuff(t1, pufftype, trace.HitPos, traceAngle, traceAngle, 2, puffFlags);
			if (flags & LAF_NOINTERACT) return puff;
		}
		if (puff == nullptr) return nullptr;
	}
	else
	{
		const LineAttackHit attack{t1, trace, pufftype, puffDefaults, weapon, flags, puffFlags, traceAngle, pitch,
			damage, damageType, victim, actualdamage};
		puff = trace.HitType != TRACE_HitActor ? HitGeometry(attack) : HitActor(attack, temporaryPuff);
		if (flags & LAF_NOINTERACT) return puff;
	}

	if (IsGone(puff)) puff = nullptr;
	if (trace.Crossed3DWater != nullptr || trace.CrossedWater != nullptr)
	{
		if (puff == nullptr)
		{
			puff = P_SpawnPuff(t1, pufftype, trace.HitPos, DAngle::fromDeg(0), DAngle::fromDeg(0), 2,
				puffFlags | PF_HITTHING | PF_TEMPORARY);
			temporaryPuff = puff != nullptr;
		}
		const TVector3<double> crossing = trace.Crossed3DWater != nullptr ? trace.Crossed3DWaterPos : trace.CrossedWaterPos;
		subsector_t* subsector = level->PointInSubsector(crossing.X, crossing.Y);
		if (subsector != nullptr && subsector->sector != nullptr)
		{
			P_HitWater(puff != nullptr ? puff : t1, subsector->sector, crossing, false, true, false, 0);
		}
	}

	level->localEventManager.WorldHitscanFired(t1, EventVector(start),
		EventVector(puff != nullptr ? puff->pos : trace.HitPos), puff, flags);
	if (temporaryPuff && !IsGone(puff))
	{
		puff->Destroy();
		return nullptr;
	}
	return IsGone(puff) ? nullptr : puff;
}

AActor* P_LineAttack(AActor* t1, DAngle angle, double distance, DAngle pitch, int damage, FName damageType,
	FName pufftype, int flags, FTranslatedLineTarget* victim, int* actualdamage, double sz, double offsetforward,
	double offsetside)
{
	PClass* type = PClass::FindClass(pufftype);
	if (type == nullptr || !type->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		if (victim != nullptr) *victim = FTranslatedLineTarget();
		Printf("Attempt to spawn unknown actor type '%s'\n", pufftype.GetChars());
		return nullptr;
	}
	return P_LineAttack(t1, angle, distance, pitch, damage, damageType, type, flags, victim, actualdamage, sz,
		offsetforward, offsetside);
}
