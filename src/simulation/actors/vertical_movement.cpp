// Vertical movement of an actor: gravity, float bobbing, floating monsters
// homing on their target's height, landing, the ceiling, and the crash of a
// dead body that reaches the ground.

#include <cmath>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/value.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/movement/fake_floor_triggers.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "world/label_lists.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/actors/missile_geometry.h"
#include "simulation/movement/sector_heights.h"
#include "textures/palette.h"
#include "utility/dmath.h"

namespace
{

// Falls faster than this hurt monsters; a fall of the highest speed that
// "propermonsterfallingdamage" still measures kills outright beyond it.
constexpr double MonsterFallSpeed = 23;
constexpr double MonsterFallLimit = 35;

bool IsPredictingPlayer(const AActor* mo)
{
	return mo->player != nullptr && (mo->player->cheats & CF_PREDICTING);
}

bool IsOwnPawn(const AActor* mo)
{
	return mo->player != nullptr && mo->player->mo == mo;
}

// The plane a bouncer hits below it: a 3D floor's top within its step
// height, else the floor of its floor sector.
secplane_t* FloorBouncePlane(AActor* mo, double fromz, bool& is3D)
{
	F3DFloor* rover = nullptr;
	NextLowestFloorAt(mo->Sector, mo->pos.X, mo->pos.Y, fromz, 0, mo->MaxStepHeight, nullptr, &rover);
	is3D = rover != nullptr && rover->top.plane != nullptr;
	if (is3D)
	{
		return rover->top.plane;
	}
	return &(mo->floorsector != nullptr ? mo->floorsector : mo->Sector)->floorplane;
}

secplane_t* CeilingBouncePlane(AActor* mo, bool& is3D)
{
	F3DFloor* rover = nullptr;
	NextHighestCeilingAt(mo->Sector, mo->pos.X, mo->pos.Y, mo->pos.Z, mo->pos.Z + mo->Height, 0, nullptr, &rover);
	is3D = rover != nullptr && rover->bottom.plane != nullptr;
	if (is3D)
	{
		return rover->bottom.plane;
	}
	return &(mo->ceilingsector != nullptr ? mo->ceilingsector : mo->Sector)->ceilingplane;
}

// The friction of the water the actor swims in: the first swimmable 3D
// floor around its middle, else the floor of its sector.
double WaterFriction(AActor* mo)
{
	const double x = mo->pos.X, y = mo->pos.Y, z = mo->pos.Z;
	if (mo->Sector->e != nullptr)
	{
		for (F3DFloor* rover : mo->Sector->e->extraFloors)
		{
			if ((rover->flags & (FF_EXISTS | FF_SWIMMABLE)) != (FF_EXISTS | FF_SWIMMABLE)) continue;
			if (PlaneRefZ(rover->top, x, y) <= z || PlaneRefZ(rover->bottom, x, y) > z + mo->Height / 2) continue;
			return GetFriction(rover->model, rover->top.isCeiling, nullptr);
		}
	}
	return GetFriction(mo->Sector, sector_t::floor, nullptr);
}

// Planes without a texture are no sky, even before the sky flat is known.
bool IsSkyFlat(FTextureID texture)
{
	return texture.Exists() && texture == skyflatnum;
}

bool ActorDestroyed(const AActor* mo)
{
	return (mo->Flags & FlagDestroyed) != 0;
}

// A monster hitting the ground faster than a fall from a normal ledge.
void MonsterFallingDamage(AActor* mo)
{
	const double speed = -mo->Vel.Z;
	if (!(mo->flags3 & MF3_ISMONSTER) || speed <= MonsterFallSpeed) return;
	if (!(mo->Level->flags2 & LEVEL2_MONSTERFALLINGDAMAGE) && !(mo->flags8 & MF8_FALLDAMAGE)) return;
	const sector_t* floorSector = mo->floorsector != nullptr ? mo->floorsector : mo->Sector;
	// Sector flag 0x2: nothing takes falling damage here.
	if (floorSector->Flags & 0x2) return;
	int damage = TELEFRAG_DAMAGE;
	if ((mo->Level->flags3 & LEVEL3_PROPERMONSTERFALLINGDAMAGE) && speed <= MonsterFallLimit)
	{
		damage = int((speed - MonsterFallSpeed) * 6);
	}
	P_DamageMobj(mo, nullptr, nullptr, damage, NAME_Falling);
}

// The floor reached. Returns false when the move ends here (the actor may
// be gone).
bool HitFloor(AActor* mo)
{
	if (!IsPredictingPlayer(mo) && mo->floorz == mo->Sector->floorplane.ZatPoint(mo->pos.X, mo->pos.Y))
	{
		mo->Sector->TriggerSectorActions(mo, SECSPAC_HitFloor);
		if (ActorDestroyed(mo)) return false;
	}
	P_CheckFor3DFloorHit(mo, mo->floorz, true);
	if (ActorDestroyed(mo)) return false;
	if (mo->pos.Z > mo->floorz) return true;
	mo->BlockingFloor = mo->Sector;
	if ((mo->flags & MF_MISSILE) && !(mo->flags & MF_NOCLIP))
	{
		mo->pos.Z = mo->floorz;
		if (mo->bounceflags & BOUNCE_BOUNCEONFLOORS)
		{
			bool is3D = false;
			secplane_t* plane = FloorBouncePlane(mo, mo->floorz, is3D);
			mo->FloorBounceMissile(*plane, is3D);
			return false;
		}
		if (mo->flags3 & MF3_NOEXPLODEFLOOR)
		{
			P_HitFloor(mo);
			if (!ActorDestroyed(mo)) mo->Vel.Z = 0;
			return false;
		}
		if ((mo->flags3 & MF3_FLOORHUGGER) && !(mo->flags5 & MF5_NODROPOFF))
		{
			return false;
		}
		const bool onSky = IsSkyFlat(mo->floorpic);
		if (onSky && !(mo->flags3 & MF3_SKYEXPLODE))
		{
			mo->Destroy();
			return false;
		}
		P_HitFloor(mo);
		if (ActorDestroyed(mo)) return false;
		P_ProjectileHitPlane(mo, 0);
		if (ActorDestroyed(mo)) return false;
		P_ExplodeMissile(mo, nullptr, nullptr, onSky);
		return false;
	}
	if ((mo->bounceflags & BOUNCE_MBFBOUNCER) && mo->Vel.Z != 0)
	{
		bool is3D = false;
		secplane_t* plane = FloorBouncePlane(mo, mo->pos.Z, is3D);
		mo->FloorBounceMissile(*plane, is3D);
		if (ActorDestroyed(mo)) return false;
	}
	MonsterFallingDamage(mo);
	if (ActorDestroyed(mo)) return false;
	mo->pos.Z = mo->floorz;
	if (mo->Vel.Z < 0)
	{
		const double landingSpeed = mo->Vel.Z;
		P_HitFloor(mo);
		if (ActorDestroyed(mo)) return false;
		// A frozen body shatters on the next tic when it lands hard.
		if (mo->DamageType == NAME_Ice && landingSpeed < mo->LandingSpeed)
		{
			mo->tics = 1;
			mo->Vel = {};
			return false;
		}
		if (mo->flags7 & MF7_SMASHABLE)
		{
			P_DamageMobj(mo, nullptr, nullptr, mo->health, NAME_Smash);
			if (ActorDestroyed(mo)) return false;
		}
		if (mo->player != nullptr)
		{
			const bool hard = landingSpeed < mo->LandingSpeed;
			if (mo->player->jumpTics < 0 || hard)
			{
				mo->player->jumpTics = 7;
			}
			if (hard && !(mo->flags & MF_NOGRAVITY))
			{
				PlayerLandingHooks(mo, nullptr);
				if (ActorDestroyed(mo)) return false;
			}
		}
		mo->Vel.Z = 0;
	}
	if (mo->flags & MF_SKULLFLY)
	{
		mo->Vel.Z = -mo->Vel.Z;
	}
	mo->Crash();
	return !ActorDestroyed(mo);
}

// The ceiling reached. Returns false when the move ends here.
bool HitCeiling(AActor* mo)
{
	if (!IsPredictingPlayer(mo) && mo->ceilingz == mo->Sector->ceilingplane.ZatPoint(mo->pos.X, mo->pos.Y))
	{
		mo->Sector->TriggerSectorActions(mo, SECSPAC_HitCeiling);
		if (ActorDestroyed(mo)) return false;
	}
	P_CheckFor3DCeilingHit(mo, mo->ceilingz, true);
	if (ActorDestroyed(mo)) return false;
	if (mo->pos.Z + mo->Height <= mo->ceilingz) return true;
	mo->BlockingCeiling = mo->Sector;
	mo->pos.Z = mo->ceilingz - mo->Height;
	if (mo->bounceflags & BOUNCE_BOUNCEONCEILINGS)
	{
		bool is3D = false;
		secplane_t* plane = CeilingBouncePlane(mo, is3D);
		mo->FloorBounceMissile(*plane, is3D);
		return false;
	}
	if (mo->flags & MF_SKULLFLY)
	{
		mo->Vel.Z = -mo->Vel.Z;
	}
	if (mo->Vel.Z > 0)
	{
		mo->Vel.Z = 0;
	}
	if ((mo->flags & MF_MISSILE) && !(mo->flags & MF_NOCLIP))
	{
		if (mo->flags3 & MF3_CEILINGHUGGER)
		{
			return false;
		}
		const bool onSky = IsSkyFlat(mo->ceilingpic);
		if (onSky && !(mo->flags3 & MF3_SKYEXPLODE))
		{
			mo->Destroy();
			return false;
		}
		P_ProjectileHitPlane(mo, 1);
		if (ActorDestroyed(mo)) return false;
		P_ExplodeMissile(mo, nullptr, nullptr, onSky);
		return false;
	}
	return true;
}

} // namespace

double ActorScriptDouble(AActor* actor, FName name, double fallback)
{
	PSymbol* symbol = actor->GetClass()->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return fallback;
	}
	auto* value = static_cast<double*>(actor->ScriptVar(name, nullptr));
	return value != nullptr ? *value : fallback;
}

double ViewHeightDelta(const player_t* player)
{
	return (ActorScriptDouble(player->mo, NAME_ViewHeight, 41) + player->crouchviewdelta - player->viewheight) * 0.125;
}

void PlayerLandingHooks(AActor* self, AActor* onmobj)
{
	if (self == nullptr || self->player == nullptr)
	{
		return;
	}
	static FActorHook squat("PlayerSquatView");
	static FActorHook grunt("PlayerLandedMakeGruntSound");
	VMValue argument(static_cast<DObject*>(onmobj));
	squat.Call(self, &argument, 1, nullptr, 0);
	if (ActorDestroyed(self) || IsPredictingPlayer(self))
	{
		return;
	}
	P_FallingDamage(self);
	if (ActorDestroyed(self))
	{
		return;
	}
	grunt.Call(self, &argument, 1, nullptr, 0);
}

void P_MoveZ(AActor* mo, double oldfloorz)
{
	FLevelLocals* level = mo->Level;
	const double grav = (mo->flags & MF_NOGRAVITY) ? 0 : level->gravity * mo->Sector->gravity * mo->Gravity * 0.00125;
	const double oldz = mo->pos.Z;
	if (IsOwnPawn(mo) && mo->pos.Z < mo->floorz)
	{
		mo->player->viewheight -= mo->floorz - mo->pos.Z;
		mo->player->deltaviewheight = ViewHeightDelta(mo->player);
	}
	mo->pos.Z += mo->Vel.Z;
	mo->CallFallAndSink(grav, oldfloorz);
	if (ActorDestroyed(mo)) return;

	if (mo->specialf1 > 0 && (mo->flags2 & MF2_FLOATBOB) && (level->forcedbcompatflags & BCOMPATF_FLOATBOB))
	{
		mo->pos.Z = mo->floorz + mo->specialf1;
	}

	AActor* target = mo->target;
	if ((mo->flags & MF_FLOAT) && !(mo->flags2 & MF2_DORMANT) && !(mo->flags & (MF_SKULLFLY | MF_INFLOAT)) &&
		target != nullptr && target->Sector != nullptr)
	{
		const DVector2 offset = level->Displacement(target->Sector->PortalGroup, mo->Sector->PortalGroup);
		const TVector2<double> toTarget(target->pos.X + offset.X - mo->pos.X, target->pos.Y + offset.Y - mo->pos.Y);
		const double dist = toTarget.Length();
		const double delta = target->pos.Z + target->Height / 2 - mo->pos.Z;
		if (delta < 0 && dist < -(delta * 3))
		{
			mo->pos.Z -= mo->FloatSpeed;
		}
		else if (delta > 0 && dist < (delta * 3))
		{
			mo->pos.Z += mo->FloatSpeed;
		}
	}

	if (mo->player != nullptr && (mo->flags & MF_NOGRAVITY) && mo->pos.Z > mo->floorz)
	{
		const bool noclip2 = IsOwnPawn(mo) && (mo->player->cheats & CF_NOCLIP2);
		if (mo->player->userinfo.GetFViewBob() && !noclip2)
		{
			// The bob's phase is formed in single precision, as demos recorded it.
			const float phase = float(level->maptime) * 4.5f;
			mo->pos.Z += DAngle::fromDeg(double(phase)).Sin() * 0.125 * ActorScriptDouble(mo, NAME_FlyBob, 1);
		}
		if (!(mo->flags8 & MF8_NOFRICTION))
		{
			mo->Vel.Z *= FRICTION_FLY;
		}
	}

	if (mo->waterlevel > 0 && !(mo->flags & MF_NOGRAVITY) && !(mo->flags8 & MF8_NOFRICTION))
	{
		mo->Vel.Z *= WaterFriction(mo);
	}

	if (mo->pos.Z <= mo->floorz && !HitFloor(mo))
	{
		return;
	}
	if (mo->flags2 & MF2_FLOORCLIP)
	{
		mo->AdjustFloorClip();
	}
	if (mo->pos.Z + mo->Height > mo->ceilingz && !HitCeiling(mo))
	{
		return;
	}
	P_CheckFakeFloorTriggers(mo, oldz);
}

namespace
{

// The crash of a body that has not crashed yet, out of line: every actor on
// the floor asks each tic, and almost none is such a body.
[[gnu::noinline]] void EnterCrashState(AActor* actor)
{
	const int gibHealth = actor->GetGibHealth();
	FState* crashState = nullptr;
	if (actor->DamageType != NAME_None)
	{
		if (actor->health < gibHealth)
		{
			const FName labels[] = { NAME_Crash, NAME_Extreme, actor->DamageType };
			crashState = FindState(actor->GetClass(), 3, labels, true);
		}
		if (crashState == nullptr)
		{
			const FName labels[] = { NAME_Crash, actor->DamageType };
			crashState = FindState(actor->GetClass(), 2, labels, true);
		}
	}
	if (crashState == nullptr)
	{
		if (actor->health < gibHealth)
		{
			const FName labels[] = { NAME_Crash, NAME_Extreme };
			crashState = FindState(actor->GetClass(), 2, labels, false);
		}
		else
		{
			crashState = FindState(actor->GetClass(), NAME_Crash);
		}
	}
	if (crashState != nullptr)
	{
		actor->SetState(crashState);
		if (actor->Flags & FlagDestroyed) return;
	}
	actor->flags3 |= MF3_CRASHED;
}

} // namespace

void AActor::Crash()
{
	if ((flags6 & MF6_DONTCORPSE) || !((flags & MF_CORPSE) || (flags6 & MF6_KILLED)) || (flags & MF_ICECORPSE) ||
		(flags3 & MF3_CRASHED))
	{
		return;
	}
	EnterCrashState(this);
}
