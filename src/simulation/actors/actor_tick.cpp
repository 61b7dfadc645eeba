// One actor's turn in a game tic. The order of the steps is part of the
// game's behaviour: demos and network games replay it exactly.

#include <cmath>
#include <set>

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "level/terrain.h"
#include "objects/class_registry.h"
#include "scripting/vm/value.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_impact.h"
#include "world/player.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/bounce.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/sector_changes.h"
#include "simulation/movement/world_links.h"
#include "simulation/actors/sector_damage.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "utility/random.h"

namespace
{

FRandom pr_rockettrail("RocketTrail");
FRandom pr_nightmarerespawn("NightmareRespawn");

// flags8 bit the scrollers set on actors standing in a scrolled sector.
constexpr uint32_t InScrolledSector = MF8_INSCROLLSEC;
constexpr int KillFloorFlag = 0x4000;
constexpr uint16_t HurtEveryActor = 0x1000;
constexpr uint16_t IgnoreHeightSector = 0x10;
// Sector action activations of leaving, entering and standing in a
// height-transfer sector's water.
constexpr int SectorExit = 2;
constexpr int SectorEnter = 1;
constexpr int SectorHitFakeFloor = 0x400;

bool TickGone(const AActor* actor)
{
	return (actor->Flags & FlagDestroyed) != 0;
}

bool TickPredicting(const AActor* actor)
{
	return actor->player != nullptr && (actor->player->cheats & CF_PREDICTING);
}

// Whether the level's freeze holds this actor: everything but players, and
// players too unless they hold a time freezer of their own. Inline and the
// level's state first: every actor asks each tic, and levels are seldom
// frozen.
[[gnu::always_inline]] inline bool FrozenByLevel(const AActor* actor)
{
	if (actor->Level == nullptr || actor->Level->frozenstate == 0 || (actor->flags5 & MF5_NOTIMEFREEZE))
	{
		return false;
	}
	if (actor->player == nullptr || actor->player->Bot != nullptr)
	{
		return true;
	}
	return (actor->Level->frozenstate & 1) && actor->player->timefreezer == 0;
}

void FrozenTic(AActor* actor)
{
	if (actor->flags6 & MF6_BOSSCUBE)
	{
		actor->special2++;
	}
	// A decoupled model animation keeps its place while time stands still.
	DActorModelData* model = actor->modelData;
	if ((actor->flags9 & MF9_DECOUPLEDANIMATIONS) && model != nullptr && !(model->curAnim.flags & 1))
	{
		model->curAnim.startTic += 1.0;
	}
}

// The trail class of that name, or null. A missing class must not end the
// tic for every actor, so it is reported once and the trail left out.
PClassActor* TrailClass(const char* name)
{
	PClass* cls = PClass::FindClass(name);
	if (cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		return static_cast<PClassActor*>(cls);
	}
	static std::set<std::string> reported;
	// A restarted class registry may define other classes, so the reports
	// start afresh with it: its shut-down clears the mark, as it clears the
	// function caches.
	static VMFunction* registryMark = nullptr;
	if (registryMark == nullptr)
	{
		reported.clear();
		registryMark = reinterpret_cast<VMFunction*>(&reported);
		PClass::FunctionPtrList.Push(&registryMark);
	}
	if (reported.insert(name).second)
	{
		DPrintf(1, "Trail class '%s' does not exist: no trails are spawned\n", name);
	}
	return nullptr;
}

void SpawnTrail(AActor* actor, const char* className, const TVector3<double>& pos)
{
	PClassActor* cls = TrailClass(className);
	if (cls == nullptr)
	{
		return;
	}
	AActor* trail = AActor::StaticSpawn(actor->Level, cls, pos, ALLOW_REPLACE);
	if (trail == nullptr || TickGone(trail))
	{
		return;
	}
	trail->tics -= pr_rockettrail() & 3;
	if (trail->tics < 1)
	{
		trail->tics = 1;
	}
	if (!(cl_rockettrails & 2))
	{
		trail->renderflags |= RF_INVISIBLE;
	}
}

void SpawnTrails(AActor* actor)
{
	FLevelLocals* level = actor->Level;
	if (actor->effects & FX_ROCKET)
	{
		if (++actor->smokecounter == 4)
		{
			actor->smokecounter = 0;
			const DVector2 at = level->GetPortalOffsetPosition(actor->pos.X, actor->pos.Y, -actor->Vel.X, -actor->Vel.Y);
			SpawnTrail(actor, "RocketSmokeTrail", TVector3<double>(at.X, at.Y, actor->pos.Z - actor->Vel.Z));
		}
	}
	else if (actor->effects & FX_GRENADE)
	{
		if (++actor->smokecounter == 8)
		{
			actor->smokecounter = 0;
			const DAngle moveangle = DAngle::fromDeg(dm_atan2(actor->Vel.Y, actor->Vel.X) * (180.0 / M_PI));
			const double xo = -moveangle.Cos() * actor->radius * 2 + pr_rockettrail() / 64.;
			const double yo = -moveangle.Sin() * actor->radius * 2 + pr_rockettrail() / 64.;
			const DVector2 at = level->GetPortalOffsetPosition(actor->pos.X, actor->pos.Y, xo, yo);
			const double z = actor->pos.Z + actor->Height * 2 / 3 - actor->Vel.Z * actor->Height / 8;
			SpawnTrail(actor, "GrenadeSmokeTrail", TVector3<double>(at.X, at.Y, z));
		}
	}
}

void Fade(AActor* actor)
{
	constexpr uint8_t VisibilityPulse = 0x40;
	if (actor->effects & VisibilityPulse)
	{
		if (actor->visdir >= 1)
		{
			actor->Alpha += 1. / 32;
			if (actor->Alpha >= 1.)
			{
				actor->Alpha = 1.;
				actor->visdir = -1;
			}
		}
		else
		{
			actor->Alpha -= 1. / 32;
			if (actor->Alpha <= 0.25)
			{
				actor->Alpha = 0.25;
				actor->visdir = 1;
			}
		}
	}
	else if (actor->flags & MF_STEALTH)
	{
		actor->RenderStyle.flags &= ~uint8_t(STYLEF_Alpha1);
		if (actor->visdir > 0)
		{
			actor->Alpha += 2. / 35;
			if (actor->Alpha > 1.)
			{
				actor->Alpha = 1.;
				actor->visdir = 0;
			}
		}
		else if (actor->visdir < 0)
		{
			actor->Alpha -= 1.5 / 35;
			if (actor->Alpha < actor->StealthAlpha)
			{
				actor->Alpha = actor->StealthAlpha;
				actor->visdir = 0;
			}
		}
	}
}

// The push a player feels from the sector's own floor special.
DVector2 SpecialPush(const sector_t* sector, bool ravenscroll)
{
	static const int8_t pushPairs[24][2] = { { 0, 1 }, { 0, 2 }, { 0, 4 }, { -1, 0 }, { -2, 0 }, { -4, 0 }, { 0, -1 },
		{ 0, -2 }, { 0, -4 }, { 1, 0 }, { 2, 0 }, { 4, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, { -1, 1 }, { -2, 2 }, { -4, 4 },
		{ -1, -1 }, { -2, -2 }, { -4, -4 }, { 1, -1 }, { 2, -2 }, { 4, -4 } };
	auto ravenSpeed = [](int p) {
		switch (p)
		{
		case -4: return -25.;
		case -2: return -10.;
		case -1: return -5.;
		case 1: return 5.;
		case 2: return 10.;
		case 4: return 25.;
		default: return 0.;
		}
	};
	const int special = sector->special;
	DVector2 push;
	if (special >= 201 && special <= 224)
	{
		const int p = pushPairs[special - 201][0], q = pushPairs[special - 201][1];
		if (ravenscroll)
		{
			push.X = -ravenSpeed(p) / 3;
			push.Y = ravenSpeed(q) / 3;
		}
		else
		{
			push.X = -p / 2.;
			push.Y = q / 2.;
		}
	}
	else if (special >= 225 && special <= 244)
	{
		static const double ravenSpeeds[5] = { 5, 10, 25, 30, 35 };
		const int c = special - 225;
		double speed = ravenSpeeds[c % 5] / 3;
		if (special <= 229 && !ravenscroll)
		{
			speed = 0.5 * double(1 << (c % 5));
		}
		switch (c / 5)
		{
		case 0: push.X = speed; break;
		case 1: push.Y = speed; break;
		case 2: push.Y = -speed; break;
		default: push.X = -speed; break;
		}
	}
	else if (special == 118)
	{
		const int tag = sector->Level != nullptr ? sector->Level->tagManager.GetFirstSectorTag(sector->sectornum) : 0;
		const int n = tag - 100;
		const DAngle angle = DAngle::fromDeg((n / 10) * 45.);
		const double length = (n % 10) / 1.5;
		push.X = length * angle.Cos();
		push.Y = length * angle.Sin();
	}
	else if (special == 84)
	{
		push.X = ravenscroll ? 28. / 3 : 4.;
	}
	return push;
}

// The floor scrollers' carry under the actor this tic.
DVector2 FloorScroll(AActor* actor)
{
	FLevelLocals* level = actor->Level;
	DVector2 total;
	if (!(((actor->flags8 & InScrolledSector) && level->scrolls.Size() > 0) || actor->player != nullptr) ||
		(actor->flags & (MF_NOCLIP | MF_NOSECTOR)))
	{
		return total;
	}
	actor->flags8 &= ~InScrolledSector;
	const bool ravenscroll = (level->i_compatflags & COMPATF_RAVENSCROLL) != 0;
	int countx = 0, county = 0;
	for (msecnode_t* node = actor->SectorNodes; node != nullptr; node = node->thingnext)
	{
		sector_t* sector = node->sector;
		DVector2 scroll;
		if (unsigned(sector->sectornum) < level->scrolls.Size())
		{
			scroll = level->scrolls[unsigned(sector->sectornum)];
		}
		if (actor->player != nullptr)
		{
			const DVector2 push = SpecialPush(sector, ravenscroll);
			scroll.X += push.X;
			scroll.Y += push.Y;
		}
		if (scroll.X == 0 && scroll.Y == 0)
		{
			continue;
		}
		const sector_t* heightsec = (sector->MoreFlags & IgnoreHeightSector) ? nullptr : sector->heightsec;
		if ((actor->flags & MF_NOGRAVITY) && heightsec == nullptr)
		{
			continue;
		}
		const DVector2 offset = level->Displacement(actor->Sector->PortalGroup, sector->PortalGroup);
		const double x = actor->pos.X + offset.X, y = actor->pos.Y + offset.Y;
		const double floorheight = sector->floorplane.ZatPoint(x, y);
		if (actor->pos.Z > floorheight + 1. / 65536)
		{
			if (heightsec == nullptr)
			{
				continue;
			}
			const double waterheight = heightsec->floorplane.ZatPoint(x, y);
			if (waterheight > floorheight && actor->pos.Z >= waterheight)
			{
				continue;
			}
		}
		total.X += scroll.X;
		total.Y += scroll.Y;
		if (scroll.X != 0) countx++;
		if (scroll.Y != 0) county++;
	}
	if (actor->player != nullptr || !(level->i_compatflags & COMPATF_BOOMSCROLL))
	{
		if (countx > 1) total.X /= countx;
		if (county > 1) total.Y /= county;
	}
	return total;
}

// A monster standing on a floor too steep for it slides down.
void SlideDownSlope(AActor* actor)
{
	if (!(actor->flags & MF_SOLID) || (actor->flags & (MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP)) || actor->Vel.Z > 0 ||
		actor->pos.Z != actor->floorz || actor->floorsector == nullptr)
	{
		return;
	}
	FLevelLocals* level = actor->Level;
	sector_t* floorsector = actor->floorsector;
	// Without 3D floors the plane stood on is the sector's own floor, read in
	// place: every monster on a floor asks each tic, and most floors are flat.
	if ((floorsector->e == nullptr || floorsector->e->extraFloors.Size() == 0) &&
		floorsector->floorplane.normal.Z >= actor->MaxSlopeSteepness)
	{
		return;
	}
	const secplane_t plane = P_FindFloorPlane(floorsector, DVector3 { actor->pos.X, actor->pos.Y, actor->floorz });
	if (plane.normal.Z >= actor->MaxSlopeSteepness)
	{
		return;
	}
	const DVector2 own = level->Displacement(actor->Sector->PortalGroup, floorsector->PortalGroup);
	if (plane.ZatPoint(actor->pos.X + own.X, actor->pos.Y + own.Y) > actor->floorz)
	{
		return;
	}
	if (plane.normal.Z > actor->MaxSlopeSteepness * 2 / 3 && actor->SectorNodes != nullptr)
	{
		for (msecnode_t* node = actor->SectorNodes; node != nullptr; node = node->thingnext)
		{
			sector_t* sector = node->sector;
			if (sector->floorplane.normal.Z < actor->MaxSlopeSteepness) continue;
			// The plane under the actor is measured, not this sector's floor:
			// a walkable neighbour only holds the actor when the slope beside
			// it is within a step.
			const DVector2 offset = level->Displacement(actor->Sector->PortalGroup, sector->PortalGroup);
			if (plane.ZatPoint(actor->pos.X + offset.X, actor->pos.Y + offset.Y) >= actor->pos.Z - actor->MaxStepHeight)
			{
				return;
			}
		}
	}
	actor->Vel.X += plane.normal.X;
	actor->Vel.Y += plane.normal.Y;
}

// Landing on another actor, or the vertical move.
void MoveVertically(AActor* actor, double oldfloorz)
{
	FLevelLocals* level = actor->Level;
	if (!((actor->flags2 & MF2_CANPASS) || (actor->flags & MF_SPECIAL)) || (level->i_compatflags & COMPATF_NO_PASSMOBJ))
	{
		P_MoveZ(actor, oldfloorz);
		return;
	}
	AActor* onmo = P_CheckOnmobj(actor);
	if (onmo == nullptr)
	{
		P_MoveZ(actor, oldfloorz);
		if (!TickGone(actor)) actor->flags2 &= ~MF2_ONMOBJ;
		return;
	}
	if (actor->player != nullptr && !(actor->flags & MF_NOGRAVITY) &&
		actor->Vel.Z < level->gravity * actor->Sector->gravity * -0.01)
	{
		PlayerLandingHooks(actor, onmo);
		if (TickGone(actor)) return;
	}
	const double step = onmo->pos.Z + onmo->Height - actor->pos.Z;
	if (step <= actor->MaxStepHeight)
	{
		if (actor->player != nullptr && actor->player->mo == actor)
		{
			actor->player->viewheight -= step;
			actor->player->deltaviewheight = std::max(actor->player->deltaviewheight, ViewHeightDelta(actor->player));
		}
		actor->pos.Z = onmo->pos.Z + onmo->Height;
	}
	if ((onmo->flags6 & MF6_BUMPSPECIAL) &&
		(actor->player != nullptr || ((actor->flags3 & MF3_ISMONSTER) && (onmo->activationtype & THINGSPEC_MonsterTrigger)) ||
			((actor->flags & MF_MISSILE) && (onmo->activationtype & THINGSPEC_MissileTrigger))) &&
		level->maptime > onmo->lastbump && !TickPredicting(actor))
	{
		if (P_ActivateThingSpecial(onmo, actor))
		{
			onmo->lastbump = level->maptime + 35;
		}
		if (TickGone(actor)) return;
	}
	if (actor->Vel.Z != 0 && (actor->bounceflags & BOUNCE_ALLOWBOUNCEONACTORS))
	{
		if (actor->flags & MF_MISSILE)
		{
			P_DoMissileDamage(actor, onmo);
			if (TickGone(actor)) return;
		}
		if (!P_BounceActor(actor, onmo, true) && (actor->flags & MF_MISSILE))
		{
			P_ExplodeMissile(actor, nullptr, onmo);
		}
		return;
	}
	actor->flags2 |= MF2_ONMOBJ;
	actor->Vel.Z = 0;
	actor->Crash();
}

void Poison(AActor* actor)
{
	if (actor->PoisonDurationReceived == 0)
	{
		return;
	}
	const int period = actor->PoisonPeriodReceived != 0 ? actor->PoisonPeriodReceived : 35;
	if (actor->Level->time % period != 0)
	{
		return;
	}
	const FName type = actor->PoisonDamageTypeReceived != NAME_None ? actor->PoisonDamageTypeReceived : FName(NAME_Poison);
	P_DamageMobj(actor, nullptr, actor->Poisoner, actor->PoisonDamageReceived, type);
	if (TickGone(actor))
	{
		return;
	}
	if (--actor->PoisonDurationReceived == 0)
	{
		actor->PoisonDamageReceived = 0;
	}
}

void CheckRespawn(AActor* actor)
{
	if (actor->tics != -1 && !(actor->curstate != nullptr && actor->curstate->GetCanRaise()))
	{
		return;
	}
	// The actor's own flags first: most actors resting in a state for good
	// are items and decorations, and the skill is looked up every tic.
	const bool always = (actor->flags5 & MF5_ALWAYSRESPAWN) != 0;
	if (!always && (!(actor->flags3 & MF3_ISMONSTER) || (actor->flags2 & MF2_DORMANT) || (actor->flags5 & MF5_NEVERRESPAWN)))
	{
		return;
	}
	const int respawnTime = G_SkillProperty(SKILLP_Respawn);
	if (!always)
	{
		if (respawnTime == 0)
		{
			return;
		}
		const int limit = G_SkillProperty(SKILLP_RespawnLimit);
		if (limit >= 1 && actor->skillrespawncount >= limit)
		{
			return;
		}
	}
	actor->movecount++;
	if (actor->movecount < respawnTime || (actor->Level->time & 31) != 0 || pr_nightmarerespawn() > 4)
	{
		return;
	}
	P_NightmareRespawn(actor);
}

// The steps both the full and the short tick end with. False when the actor
// is gone.
void CommonTail(AActor* actor)
{
	if (actor->curstate == nullptr)
	{
		actor->Destroy();
		return;
	}
	if (!actor->CheckNoDelay())
	{
		return;
	}
	actor->UpdateRenderSectorList();
	sector_t* sector = actor->Sector;
	if ((sector->Flags & KillFloorFlag) && actor->pos.Z == actor->floorz && actor->player == nullptr &&
		(actor->flags & MF_SHOOTABLE) && !(actor->flags & MF_FLOAT))
	{
		P_DamageMobj(actor, nullptr, nullptr, TELEFRAG_DAMAGE, NAME_InstantDeath);
		if (TickGone(actor)) return;
	}
	P_ActorOnSpecial3DFloor(actor);
	if (TickGone(actor)) return;
	sector = actor->Sector;
	if (TakesSectorDamage(actor, sector))
	{
		ActorInSpecialSector(actor, sector, nullptr);
		if (TickGone(actor)) return;
		if (actor->pos.Z <= actor->Sector->floorplane.ZatPoint(actor->pos.X, actor->pos.Y) + 1. / 65536 ||
			actor->waterlevel != 0)
		{
			const int terrain =
				actor->floorterrain >= 0 ? actor->floorterrain : TerrainOfPlane(actor->Sector, sector_t::floor);
			ActorOnSpecialFlat(actor, terrain);
			if (TickGone(actor)) return;
		}
	}
	if (actor->tics != -1)
	{
		if (--actor->tics <= 0)
		{
			if (!actor->SetState(actor->curstate->NextState))
			{
				return;
			}
		}
	}
	CheckRespawn(actor);
}

// Actors that do not interact with the world fly straight through it.
void NoInteractionTick(AActor* actor)
{
	if (FrozenByLevel(actor))
	{
		FrozenTic(actor);
		return;
	}
	if (actor->Vel.X != 0 || actor->Vel.Y != 0 || actor->Vel.Z != 0 || !(actor->flags & MF_NOBLOCKMAP))
	{
		FLinkContext context;
		actor->UnlinkFromWorld(&context);
		actor->flags |= MF_NOBLOCKMAP;
		const DVector2 at = actor->Level->GetPortalOffsetPosition(actor->pos.X, actor->pos.Y, actor->Vel.X, actor->Vel.Y);
		actor->pos.X = at.X;
		actor->pos.Y = at.Y;
		actor->pos.Z += actor->Vel.Z;
		actor->CheckPortalTransition(false);
		actor->LinkToWorld(&context);
	}
	actor->flags8 &= ~InScrolledSector;
	CommonTail(actor);
}

} // namespace

bool AActor::IsSentient() const
{
	return health > 0 && SeeState != nullptr;
}

bool TakesSectorDamage(AActor* actor, sector_t* sector)
{
	if ((actor->flags9 & MF9_NOSECTORDAMAGE) && !(actor->flags9 & MF9_FORCESECTORDAMAGE))
	{
		return false;
	}
	if (actor->player != nullptr && actor->player->mo == actor)
	{
		return true;
	}
	return (sector->MoreFlags & HurtEveryActor) || (actor->flags9 & MF9_FORCESECTORDAMAGE);
}

void AActor::CheckSectorTransition(sector_t* oldsec)
{
	if (oldsec == Sector)
	{
		return;
	}
	if (oldsec != nullptr && oldsec->SecActTarget != nullptr)
	{
		oldsec->TriggerSectorActions(this, SectorExit);
		if (Flags & FlagDestroyed) return;
	}
	if (Sector->SecActTarget != nullptr)
	{
		int activation = SectorEnter;
		if (pos.Z <= Sector->floorplane.ZatPoint(pos.X, pos.Y))
		{
			activation |= SECSPAC_HitFloor;
		}
		if (pos.Z + Height >= Sector->ceilingplane.ZatPoint(pos.X, pos.Y))
		{
			activation |= SECSPAC_HitCeiling;
		}
		if (Sector->heightsec != nullptr && pos.Z == Sector->heightsec->floorplane.ZatPoint(pos.X, pos.Y))
		{
			activation |= SectorHitFakeFloor;
		}
		Sector->TriggerSectorActions(this, activation);
		if (Flags & FlagDestroyed) return;
	}
	if (pos.Z == floorz)
	{
		P_CheckFor3DFloorHit(this, pos.Z, true);
		if (Flags & FlagDestroyed) return;
	}
	if (pos.Z + Height == ceilingz)
	{
		P_CheckFor3DCeilingHit(this, pos.Z + Height, true);
	}
}

void AActor::Tick()
{
	if (alternative != nullptr && player == nullptr)
	{
		if (flags & MF_UNMORPHED)
		{
			return;
		}
		static FActorHook checkUnmorph("CheckUnmorph");
		int unmorphed = 0;
		VMReturn ret(&unmorphed);
		if (checkUnmorph.Call(this, nullptr, 0, &ret, 1) && unmorphed != 0)
		{
			return;
		}
		if (Flags & FlagDestroyed) return;
	}
	if (freezetics > 0)
	{
		freezetics--;
		return;
	}
	if (curstate == nullptr)
	{
		Printf("Actor of type %s at (%f,%f) left without a state\n", GetClass()->TypeName(), pos.X, pos.Y);
		Destroy();
		return;
	}
	if (flags5 & MF5_NOINTERACTION)
	{
		NoInteractionTick(this);
		return;
	}

	if (player != nullptr)
	{
		player->portalCrossMark = false;
	}
	if (!TickPredicting(this))
	{
		static FActorHook doEffect("DoEffect", "Inventory");
		AActor* item = Inv;
		while (item != nullptr)
		{
			doEffect.Call(item, nullptr, 0, nullptr, 0);
			if (Flags & FlagDestroyed) return;
			item = (item->Flags & FlagDestroyed) ? nullptr : static_cast<AActor*>(item->Inv);
		}
	}
	if (flags & MF_UNMORPHED)
	{
		return;
	}
	if (freezetics > 0 || FrozenByLevel(this))
	{
		FrozenTic(this);
		return;
	}

	SpawnTrails(this);
	if ((flags4 & MF4_VFRICTION) && health > 0)
	{
		if (std::fabs(Vel.Z) < 0.25)
		{
			Vel.Z = 0;
			flags4 &= ~MF4_VFRICTION;
		}
		else
		{
			Vel.Z *= 0.90625;
		}
	}
	Fade(this);

	if (Level->botnum > 0 && !demoplayback && ((flags & (MF_SPECIAL | MF_MISSILE)) || (flags3 & MF3_ISMONSTER)))
	{
		bglobal.BotTick(this);
		if (Flags & FlagDestroyed) return;
	}

	const DVector2 scroll = FloorScroll(this);
	SlideDownSlope(this);

	if ((flags & MF_MISSILE) && Vel.X == 0 && Vel.Y == 0 && (Damage != 0 || DamageFunc != nullptr))
	{
		// A missile that deals damage must move to hit anything at all.
		Vel.X = Angles.Yaw.Cos() / 65536;
		Vel.Y = Angles.Yaw.Sin() / 65536;
	}

	BlockingMobj = nullptr;
	MovementBlockingLine = nullptr;
	Blocking3DFloor = nullptr;
	sector_t* oldBlockingCeiling = BlockingCeiling;
	sector_t* oldBlockingFloor = BlockingFloor;
	BlockingCeiling = nullptr;
	BlockingFloor = nullptr;

	const double oldfloorz = P_MoveXY(this, scroll.X, scroll.Y);
	if (Flags & FlagDestroyed) return;

	if (!TickPredicting(this))
	{
		if (BlockingFloor != nullptr && BlockingFloor != oldBlockingFloor)
		{
			BlockingFloor->TriggerSectorActions(this, SECSPAC_HitFloor);
			if (Flags & FlagDestroyed) return;
		}
		if (BlockingCeiling != nullptr && BlockingCeiling != oldBlockingCeiling)
		{
			BlockingCeiling->TriggerSectorActions(this, SECSPAC_HitCeiling);
			if (Flags & FlagDestroyed) return;
		}
	}

	if (Vel.X == 0 && Vel.Y == 0)
	{
		flags2 &= ~MF2_BLASTED;
		if ((flags6 & MF6_TOUCHY) && (health < 1 || SeeState == nullptr))
		{
			flags6 |= MF6_ARMED;
		}
	}

	if (Vel.Z != 0 || BlockingMobj != nullptr || pos.Z != floorz)
	{
		MoveVertically(this, oldfloorz);
	}
	else if (pos.Z == floorz)
	{
		Crash();
	}
	if (Flags & FlagDestroyed) return;

	CheckPortalTransition(true);
	UpdateWaterLevel(true);
	if (Flags & FlagDestroyed) return;
	if (TickPredicting(this))
	{
		return;
	}
	Poison(this);
	if (Flags & FlagDestroyed) return;
	CommonTail(this);
}
