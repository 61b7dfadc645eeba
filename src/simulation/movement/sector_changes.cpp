// Sector changes: after a floor or ceiling moved, every actor touching the
// sector is carried, pushed against the actors stacked on or under it, or
// crushed, and the mover learns whether something blocked the move.

#include "simulation/movement/sector_changes.h"

#include <algorithm>
#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "level/sector_portals.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/fake_floor_triggers.h"
#include "simulation/movement/multi_block_iterators.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/wall_blood.h"
#include "simulation/movement/contact_calls.h"

static FRandom pr_docrunch("DoCrunch");

namespace
{

// The actors found stacked on or under the one being pushed; a stack, since
// a push recurses into the actors it moves.
TArray<AActor*> Intersectors;

// Render flag of an actor whose interpolation start moved with the plane.
constexpr uint32_t RF_PLANEMOVED = 0x40000000;
// A lift at most this fast carries the actors standing on it.
constexpr double StickyDropSpeed = 9;
constexpr int CHAN_CRUSH_VOICE = 2;

using PlaneRoutine = void (*)(AActor*, FChangePosition*);

void ShiftInterpolation(AActor* thing, FChangePosition* cpos, double by)
{
	if (cpos->instantmove)
	{
		thing->Prev.Z += by;
		thing->renderflags |= RF_PLANEMOVED;
	}
}

void FollowView(AActor* thing, double oldz)
{
	if (thing->player != nullptr && thing->player->mo == thing)
	{
		thing->player->viewz += thing->pos.Z - oldz;
	}
}

bool Eligible(AActor* thing, AActor* intersect)
{
	if ((thing->flags6 & MF6_THRUSPECIES) && thing->GetSpecies() == intersect->GetSpecies())
	{
		return false;
	}
	if ((thing->flags & MF_MISSILE) && (intersect->flags2 & MF2_REFLECTIVE) && (intersect->flags7 & MF7_THRUREFLECT))
	{
		return false;
	}
	if (!P_CanCollideWith(thing, intersect))
	{
		return false;
	}
	return !(thing->player != nullptr && ShouldPassThroughPlayer(thing, intersect));
}

bool MayBePushed(AActor* thing, AActor* intersect)
{
	return (intersect->flags2 & MF2_CANPASS) &&
		((intersect->flags3 & MF3_ISMONSTER) || intersect->Mass <= thing->Mass) &&
		!(intersect->flags4 & MF4_ACTLIKEBRIDGE);
}

void FindIntersectors(AActor* actor, bool above)
{
	if (!(actor->flags & MF_SOLID) || (actor->flags & MF_NOCLIP))
	{
		return;
	}
	FPortalGroupArray check(1);
	FMultiBlockThingsIterator it(check, actor, actor->radius, false);
	FMultiBlockThingsIterator::CheckResult cres;
	while (it.Next(&cres))
	{
		AActor* th = cres.thing;
		const double blockdist = actor->radius + th->radius;
		if (std::fabs(th->pos.X - cres.position.X) >= blockdist || std::fabs(th->pos.Y - cres.position.Y) >= blockdist)
		{
			continue;
		}
		if ((th->flags & (MF_SOLID | MF_SPECIAL)) != MF_SOLID || th == actor)
		{
			continue;
		}
		if ((th->flags & MF_CORPSE) && !(actor->flags & MF_ICECORPSE))
		{
			continue;
		}
		if (!((th->flags2 | actor->flags2) & MF2_CANPASS) && !((th->flags3 | actor->flags3) & MF3_ISMONSTER))
		{
			continue;
		}
		const bool found = above ? th->pos.Z > actor->pos.Z && th->pos.Z <= actor->pos.Z + actor->Height
								 : th->pos.Z + th->Height > actor->pos.Z &&
				th->pos.Z + th->Height <= actor->pos.Z + actor->Height;
		if (found)
		{
			Intersectors.Push(th);
		}
	}
}

// Every actor of the sector's touching list once, restarting from the head
// after each one: the routines relink actors and reorder the list.
void ForEachTouching(sector_t* sector, FChangePosition* cpos, PlaneRoutine first, PlaneRoutine second)
{
	for (msecnode_t* node = FTouchingList::Head(sector); node != nullptr; node = node->listnext)
	{
		node->visited = false;
	}
	for (;;)
	{
		msecnode_t* node = FTouchingList::Head(sector);
		while (node != nullptr && node->visited)
		{
			node = node->listnext;
		}
		if (node == nullptr)
		{
			return;
		}
		node->visited = true;
		AActor* thing = node->thing;
		if (thing == nullptr || ((thing->flags & MF_NOBLOCKMAP) && !(thing->flags5 & MF5_MOVEWITHSECTOR)))
		{
			continue;
		}
		first(thing, cpos);
		if (second != nullptr && !(thing->Flags & FlagDestroyed))
		{
			second(thing, cpos);
		}
	}
}

PlaneRoutine FloorRoutine(double amount)
{
	return amount < 0 ? PIT_FloorDrop : PIT_FloorRaise;
}

PlaneRoutine CeilingRoutine(double amount)
{
	return amount < 0 ? PIT_CeilingLower : PIT_CeilingRaise;
}

} // namespace

bool P_AdjustFloorCeil(AActor* thing, FChangePosition* cpos)
{
	const uint32_t canpass = thing->flags2 & MF2_CANPASS;
	FCheckPosition tm;
	tm.FromPMove = (thing->flags2 & MF2_CANPASS) && (thing->flags3 & MF3_ISMONSTER);
	if (cpos != nullptr && cpos->midtex)
	{
		thing->flags2 |= MF2_CANPASS;
	}
	const bool fits = P_CheckPosition(thing, DVector2(thing->pos.X, thing->pos.Y), tm, false);
	if (thing->flags4 & MF4_ACTLIKEBRIDGE)
	{
		P_FindFloorCeiling(thing, FFCF_ONLYSPAWNPOS);
	}
	else
	{
		thing->floorz = tm.floorz;
		thing->ceilingz = tm.ceilingz;
		thing->dropoffz = tm.dropoffz;
		thing->floorpic = tm.floorpic;
		thing->floorterrain = tm.floorterrain;
		thing->floorsector = tm.floorsector;
		thing->ceilingpic = tm.ceilingpic;
		thing->ceilingsector = tm.ceilingsector;
	}
	thing->flags2 = (thing->flags2 & ~MF2_CANPASS) | canpass;
	return fits;
}

void P_FindAboveIntersectors(AActor* actor)
{
	FindIntersectors(actor, true);
}

void P_FindBelowIntersectors(AActor* actor)
{
	FindIntersectors(actor, false);
}

int P_PushUp(AActor* thing, FChangePosition* cpos)
{
	if (thing->pos.Z + thing->Height > thing->ceilingz)
	{
		return 1;
	}
	if (thing->flags2 & MF2_THRUACTORS)
	{
		return 0;
	}
	const unsigned first = Intersectors.Size();
	P_FindAboveIntersectors(thing);
	const unsigned last = Intersectors.Size();
	for (unsigned i = first; i < last; i++)
	{
		AActor* intersect = Intersectors[i];
		if (!Eligible(thing, intersect))
		{
			continue;
		}
		if (!MayBePushed(thing, intersect))
		{
			return 2;
		}
		const double oldz = intersect->pos.Z;
		P_AdjustFloorCeil(intersect, cpos);
		intersect->pos.Z = thing->pos.Z + thing->Height + 1. / 65536;
		if (P_PushUp(intersect, cpos) != 0)
		{
			P_DoCrunch(intersect, cpos);
			intersect->pos.Z = oldz;
			return 2;
		}
		ShiftInterpolation(intersect, cpos, intersect->pos.Z - oldz);
		intersect->UpdateRenderSectorList();
	}
	thing->CheckPortalTransition(true);
	return 0;
}

int P_PushDown(AActor* thing, FChangePosition* cpos)
{
	if (thing->pos.Z <= thing->floorz)
	{
		return 1;
	}
	const unsigned first = Intersectors.Size();
	P_FindBelowIntersectors(thing);
	const unsigned last = Intersectors.Size();
	for (unsigned i = first; i < last; i++)
	{
		AActor* intersect = Intersectors[i];
		if (!Eligible(thing, intersect))
		{
			continue;
		}
		if (!MayBePushed(thing, intersect))
		{
			return 2;
		}
		const double oldz = intersect->pos.Z;
		P_AdjustFloorCeil(intersect, cpos);
		if (oldz > thing->pos.Z - intersect->Height)
		{
			intersect->pos.Z = thing->pos.Z - intersect->Height;
			if (P_PushDown(intersect, cpos) != 0)
			{
				P_DoCrunch(intersect, cpos);
				intersect->pos.Z = oldz;
				return 2;
			}
			intersect->UpdateRenderSectorList();
		}
	}
	thing->CheckPortalTransition(true);
	return 0;
}

int P_CrushDamage(AActor* thing, int damage)
{
	const int dealt = ContactCalls.DamageMobj(thing, nullptr, nullptr, damage, NAME_Crush, 0, 0);
	// A thing the damage removed has no walls to bleed on.
	if (!(thing->Flags & FlagDestroyed)) P_TraceBleed(dealt > 0 ? dealt : damage, thing);
	return dealt;
}

void P_DoCrunch(AActor* thing, FChangePosition* cpos)
{
	if (!thing->CallGrind(true) || cpos == nullptr)
	{
		return;
	}
	cpos->blocked = true;
	if (cpos->crushdamage < 1 || thing->Level == nullptr || (thing->Level->maptime & 3) != 0)
	{
		return;
	}
	const int dealt = ContactCalls.DamageMobj(thing, nullptr, nullptr, cpos->crushdamage, NAME_Crush, 0, 0);
	if (thing->Flags & FlagDestroyed)
	{
		return;
	}
	if ((thing->flags2 & (MF2_INVULNERABLE | MF2_DORMANT)) != 0)
	{
		return;
	}
	if (!(thing->flags & MF_NOBLOOD))
	{
		PClassActor* bloodType = thing->GetBloodType(0);
		P_TraceBleed(dealt > 0 ? dealt : cpos->crushdamage, thing);
		const TVector3<double> spot(thing->pos.X, thing->pos.Y, thing->pos.Z + thing->Height / 2);
		if (bloodType != nullptr)
		{
			AActor* blood = AActor::StaticSpawn(thing->Level, bloodType, spot, ALLOW_REPLACE);
			if (blood != nullptr && !(blood->Flags & FlagDestroyed))
			{
				const int vx = pr_docrunch.Random2();
				const int vy = pr_docrunch.Random2();
				blood->Vel.X = vx / 16.;
				blood->Vel.Y = vy / 16.;
				if (thing->BloodTranslation != 0 && !(blood->flags2 & MF2_DONTTRANSLATE))
				{
					blood->Translation = thing->BloodTranslation;
				}
				if (blood->flags5 & MF5_PUFFGETSOWNER)
				{
					blood->target = thing;
				}
				if (*cl_bloodtype > 1)
				{
					blood->renderflags |= RF_INVISIBLE;
				}
			}
		}
		const int r = M_Random();
		if (*cl_bloodtype >= 1)
		{
			P_DrawSplash2(thing->Level, 32, spot, DAngle::fromDeg(((r & 255) - 128) * 1.40625), 2,
				BloodSplashKind(thing));
		}
	}
	if (thing->CrushPainSound.isvalid() && !S_GetSoundPlayingInfo(thing, thing->CrushPainSound))
	{
		S_Sound(thing, CHAN_CRUSH_VOICE, 0, thing->CrushPainSound, 1.f, 1.f);
	}
}

void PIT_FloorDrop(AActor* thing, FChangePosition* cpos)
{
	const double oldfloor = thing->floorz;
	const double oldz = thing->pos.Z;
	P_AdjustFloorCeil(thing, cpos);
	if (oldfloor == thing->floorz || (thing->flags4 & MF4_ACTLIKEBRIDGE))
	{
		return;
	}
	bool moved = false;
	if (thing->Vel.Z == 0)
	{
		const bool floats = (thing->flags & MF_NOGRAVITY) != 0;
		const bool lift = cpos->sector != nullptr && (cpos->sector->Flags & SECF_FLOORDROP);
		const bool sticks = floats
			? !(thing->flags & MF_NOLIFTDROP) && thing->pos.Z == oldfloor
			: ((thing->flags5 & MF5_MOVEWITHSECTOR) ||
				  ((lift || cpos->distance < StickyDropSpeed) && thing->pos.Z - thing->floorz <= cpos->distance));
		if (sticks)
		{
			ShiftInterpolation(thing, cpos, thing->floorz - oldz);
			thing->pos.Z = thing->floorz;
			moved = true;
		}
	}
	if (!moved && thing->pos.Z != oldfloor && (thing->flags & MF_NOGRAVITY) && !(thing->flags & MF_NOLIFTDROP) &&
		(thing->flags6 & MF6_RELATIVETOFLOOR))
	{
		const double by = thing->floorz - oldfloor;
		ShiftInterpolation(thing, cpos, by);
		thing->pos.Z += by;
		moved = true;
	}
	if (moved)
	{
		P_CheckFakeFloorTriggers(thing, oldz, false);
		thing->UpdateRenderSectorList();
	}
	FollowView(thing, oldz);
}

void PIT_FloorRaise(AActor* thing, FChangePosition* cpos)
{
	const double oldfloor = thing->floorz;
	const double oldz = thing->pos.Z;
	P_AdjustFloorCeil(thing, cpos);
	if (oldfloor == thing->floorz)
	{
		return;
	}
	if (thing->pos.Z > thing->floorz)
	{
		if (!(thing->flags & MF_NOGRAVITY) || !(thing->flags6 & MF6_RELATIVETOFLOOR))
		{
			return;
		}
		Intersectors.Clear();
		const double by = thing->floorz - oldfloor;
		ShiftInterpolation(thing, cpos, by);
		thing->pos.Z += by;
	}
	else
	{
		if (thing->flags4 & MF4_ACTLIKEBRIDGE)
		{
			cpos->blocked = true;
			return;
		}
		Intersectors.Clear();
		ShiftInterpolation(thing, cpos, thing->floorz - thing->pos.Z);
		thing->pos.Z = thing->floorz;
	}
	switch (P_PushUp(thing, cpos))
	{
	case 1:
		P_DoCrunch(thing, cpos);
		[[fallthrough]];
	default:
		P_CheckFakeFloorTriggers(thing, oldz, false);
		thing->UpdateRenderSectorList();
		break;
	case 2:
		P_DoCrunch(thing, cpos);
		thing->pos.Z = oldz;
		break;
	}
	FollowView(thing, oldz);
}

void PIT_CeilingLower(AActor* thing, FChangePosition* cpos)
{
	const double oldz = thing->pos.Z;
	const double oldfloor = thing->floorz;
	P_AdjustFloorCeil(thing, cpos);
	if (thing->ceilingz < thing->pos.Z + thing->Height)
	{
		if (thing->flags4 & MF4_ACTLIKEBRIDGE)
		{
			cpos->blocked = true;
			return;
		}
		Intersectors.Clear();
		thing->pos.Z = std::max(thing->ceilingz - thing->Height, thing->floorz);
		thing->UpdateRenderSectorList();
		if (P_PushDown(thing, cpos) != 0)
		{
			if (oldz <= oldfloor)
			{
				thing->pos.Z = thing->floorz;
			}
			P_DoCrunch(thing, cpos);
		}
		if (!(thing->Flags & FlagDestroyed))
		{
			P_CheckFakeFloorTriggers(thing, oldz, false);
			thing->UpdateRenderSectorList();
		}
	}
	FollowView(thing, oldz);
}

void PIT_CeilingRaise(AActor* thing, FChangePosition* cpos)
{
	const bool fits = P_AdjustFloorCeil(thing, cpos);
	if (thing->flags4 & MF4_ACTLIKEBRIDGE)
	{
		return;
	}
	const double oldz = thing->pos.Z;
	if (thing->pos.Z < thing->floorz && thing->pos.Z + thing->Height >= thing->ceilingz - cpos->distance &&
		!(thing->flags & MF_NOLIFTDROP))
	{
		thing->pos.Z = thing->floorz + thing->Height > thing->ceilingz ? thing->ceilingz - thing->Height : thing->floorz;
		P_CheckFakeFloorTriggers(thing, oldz, false);
		thing->UpdateRenderSectorList();
	}
	else if ((thing->flags2 & MF2_CANPASS) && !fits && thing->pos.Z + thing->Height < thing->ceilingz)
	{
		AActor* onmobj = nullptr;
		if (!P_TestMobjZ(thing, true, &onmobj) && onmobj != nullptr && onmobj->pos.Z <= thing->pos.Z)
		{
			thing->pos.Z = std::min(onmobj->pos.Z + onmobj->Height, thing->ceilingz - thing->Height);
			thing->UpdateRenderSectorList();
		}
	}
	FollowView(thing, oldz);
}

bool P_ChangeSector(sector_t* sector, int crunch, double amount, int floorOrCeiling, bool isReset, bool instant)
{
	FChangePosition cpos;
	cpos.sector = sector;
	cpos.distance = std::fabs(amount);
	cpos.crushdamage = crunch;
	cpos.instantmove = instant;

	if (floorOrCeiling != 2 && sector->e != nullptr)
	{
		// A moved plane of a slab's model moves the slab in every sector
		// that shows it: there floor and ceiling change places.
		for (sector_t* shown : sector->e->attachedSectors)
		{
			P_Recalculate3DFloors(shown);
			if (shown->heightsec == sector)
			{
				continue;
			}
			const PlaneRoutine routine = floorOrCeiling == 1 ? FloorRoutine(amount) : CeilingRoutine(amount);
			ForEachTouching(shown, &cpos, routine, nullptr);
			CheckPortalPlane(shown, floorOrCeiling == 0 ? 1 : 0);
		}
	}
	P_Recalculate3DFloors(sector);

	switch (floorOrCeiling)
	{
	case 0: ForEachTouching(sector, &cpos, FloorRoutine(amount), nullptr); break;
	case 1: ForEachTouching(sector, &cpos, CeilingRoutine(amount), nullptr); break;
	default:
		cpos.midtex = true;
		ForEachTouching(sector, &cpos, FloorRoutine(amount), CeilingRoutine(amount));
		break;
	}
	if (floorOrCeiling != 2)
	{
		CheckPortalPlane(sector, floorOrCeiling);
	}

	if (!cpos.blocked && !isReset && sector->e != nullptr)
	{
		for (sector_t* user : sector->e->fakefloor_sectors)
		{
			for (msecnode_t* node = FTouchingList::Head(user); node != nullptr; node = node->listnext)
			{
				node->visited = false;
			}
			for (msecnode_t* node = FTouchingList::Head(user); node != nullptr; node = node->listnext)
			{
				AActor* thing = node->thing;
				if (thing == nullptr || thing->Sector != user)
				{
					continue;
				}
				node->visited = true;
				thing->UpdateWaterLevel(false);
				P_CheckFakeFloorTriggers(thing, thing->pos.Z - amount, false);
			}
		}
	}
	return cpos.blocked;
}
