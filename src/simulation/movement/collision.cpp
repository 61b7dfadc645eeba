#include "simulation/movement/collision.h"
#include "simulation/movement/wall_blood.h"

#include <algorithm>
#include <cmath>

#include "console/cvar_definitions.h"
#include "console/dispatch.h"
#include "console/printf.h"
#include "utility/dmath.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "level/terrain.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "world/player.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/sector_heights.h"
#include "utility/random.h"
#include "simulation/movement/contact_calls.h"
#include "world/damage_flags.h"

FRandom pr_checkthing("CheckThing");
FRandom pr_lineattack("LineAttack");

// The ffcf command's tracing of the floor and ceiling search.
static bool FindFloorCeilingDebug = false;

namespace
{

// The prediction bit of a player's cheat word.
constexpr uint32_t PredictingCheat = 0x2000;

bool CallBoolHook(FActorHook& hook, AActor* self, VMValue* args, int count, bool fallback)
{
	int answer = fallback;
	VMReturn ret(&answer);
	if (!hook.Call(self, args, count, &ret, 1))
	{
		return fallback;
	}
	return answer != 0;
}

int ProjectileGroup(const AActor* actor)
{
	const FActorInfo* info = ActorInfo(static_cast<PClassActor*>(actor->GetClass()));
	return info != nullptr ? info->ProjectileGroup : 0;
}

bool InSameProjectileGroup(AActor* victim, AActor* shooter)
{
	const int group = ProjectileGroup(victim);
	if (victim != shooter && group == -1)
	{
		return false;
	}
	if (group == 0)
	{
		return victim->GetSpecies() == shooter->GetSpecies() && !(victim->flags6 & MF6_DOHARMSPECIES);
	}
	return group == ProjectileGroup(shooter);
}

// The sound a ripper makes passing through an actor: a script variable of
// the class, absent in classes defined without the engine's Actor scripts.
FSoundID RipSoundOf(AActor* missile)
{
	PSymbol* symbol = missile->GetClass()->FindSymbol(NAME_RipSound, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return FSoundID();
	}
	return *static_cast<FSoundID*>(missile->ScriptVar(NAME_RipSound, nullptr));
}

bool IsPredicting(const AActor* actor)
{
	return actor->player != nullptr && (actor->player->cheats & PredictingCheat);
}

// The line part of the floor and ceiling search shared by the actor search
// and teleport placement.
void AdjustToLine(FCheckPosition& tm, AActor* actor, line_t* line, const TVector3<double>& position, int flags,
	int portalflags, bool& goup, bool& godown)
{
	if (line->backsector == nullptr)
	{
		return;
	}
	FLineOpening open;
	const DVector2 pos2(position.X, position.Y);
	const DVector2 ref = P_LineOpeningReferencePoint(line, pos2);
	P_LineOpening(open, actor, line, pos2, &ref, flags | portalflags);
	if (!(flags & FFCF_NOCEILING) && open.top < tm.ceilingz)
	{
		tm.ceilingz = open.top;
		if (open.ceilingsector != nullptr) tm.ceilingsector = open.ceilingsector;
		if (FindFloorCeilingDebug) Printf("    Adjust ceilingz to %f\n", tm.ceilingz);
		goup = false;
	}
	if (!(flags & FFCF_NOFLOOR))
	{
		if (open.bottom > tm.floorz)
		{
			tm.floorz = open.bottom;
			if (open.floorsector != nullptr) tm.floorsector = open.floorsector;
			tm.touchmidtex = open.touchmidtex;
			tm.abovemidtex = open.abovemidtex;
			if (FindFloorCeilingDebug) Printf("    Adjust floorz to %f\n", tm.floorz);
			if (tm.dropoffz + actor->MaxDropOffHeight < tm.floorz) godown = false;
		}
		else if (open.bottom == tm.floorz)
		{
			tm.touchmidtex |= open.touchmidtex;
			tm.abovemidtex |= open.abovemidtex;
		}
		if (open.lowerfloor > -LINEOPEN_MAX && open.lowerfloor < tm.dropoffz)
		{
			tm.dropoffz = open.lowerfloor;
			if (FindFloorCeilingDebug) Printf("    Adjust dropoffz to %f\n", tm.dropoffz);
			if (tm.dropoffz + actor->MaxDropOffHeight < tm.floorz) godown = false;
		}
	}
}

bool BoxCrossesLine(const FBoundingBox& box, const line_t* line)
{
	return box.right > line->bbox[BOXLEFT] && box.left < line->bbox[BOXRIGHT] && box.top > line->bbox[BOXBOTTOM] &&
		box.bottom < line->bbox[BOXTOP] && BoxOnLineSide(box, line) == -1;
}

// The friction a sector's 3D floors and floor offer an actor at (x, y, z).
void OfferSectorFriction(const AActor* mo, sector_t* sec, double x, double y, double& friction, double& movefactor)
{
	const double z = mo->pos.Z;
	auto offer = [&](double f, double mf) {
		if (friction == ORIG_FRICTION || f < friction)
		{
			friction = f;
			movefactor = mf;
		}
	};
	if (sec->e != nullptr)
	{
		for (F3DFloor* rover : sec->e->extraFloors)
		{
			if (!(rover->flags & FF_EXISTS) || rover->top.plane == nullptr || rover->bottom.plane == nullptr) continue;
			const double top = rover->top.plane->ZatPoint(x, y);
			const double bottom = rover->bottom.plane->ZatPoint(x, y);
			if (rover->flags & FF_SOLID)
			{
				if (std::fabs(z - top) > 1. / 65536) continue;
			}
			else if (rover->flags & FF_SWIMMABLE)
			{
				if (z > top || z + mo->Height < bottom) continue;
			}
			else continue;
			double mf = ORIG_FRICTION_FACTOR;
			const double f = GetFriction(rover->model, rover->top.isCeiling, &mf);
			offer(f, mf);
		}
	}
	const int terrain = GetTerrain(sec, sector_t::floor);
	const bool hasFriction = (sec->Flags & SECF_FRICTION) ||
		(terrain >= 0 && unsigned(terrain) < Terrains.Size() && Terrains[unsigned(terrain)].Friction != 0);
	if (!hasFriction) return;
	const bool onFloor = z <= sec->floorplane.ZatPoint(x, y) ||
		(!(sec->MoreFlags & SECMF_IGNOREHEIGHTSEC) && sec->heightsec != nullptr &&
			z <= sec->heightsec->floorplane.ZatPoint(x, y));
	if (onFloor)
	{
		double mf = ORIG_FRICTION_FACTOR;
		const double f = GetFriction(sec, sector_t::floor, &mf);
		offer(f, mf);
	}
}

} // namespace

bool P_CanCollideWith(AActor* tmthing, AActor* thing)
{
	static FActorHook hook("CanCollideWith");
	VMValue active[] = { VMValue(static_cast<DObject*>(thing)), VMValue(0) };
	if (!CallBoolHook(hook, tmthing, active, 2, true))
	{
		return false;
	}
	VMValue passive[] = { VMValue(static_cast<DObject*>(tmthing)), VMValue(1) };
	return CallBoolHook(hook, thing, passive, 2, true);
}

void P_CollidedWith(AActor* collider, AActor* collidee)
{
	static FActorHook hook("CollidedWith");
	VMValue active[] = { VMValue(static_cast<DObject*>(collidee)), VMValue(0) };
	hook.Call(collider, active, 2, nullptr, 0);
	VMValue passive[] = { VMValue(static_cast<DObject*>(collider)), VMValue(1) };
	hook.Call(collidee, passive, 2, nullptr, 0);
}

bool P_CanCrossLine(AActor* mo, line_t* line, const TVector3<double>& next)
{
	static FActorHook hook("CanCrossLine");
	VMValue args[] = { VMValue(static_cast<void*>(line)), VMValue(next.X), VMValue(next.Y), VMValue(next.Z) };
	return CallBoolHook(hook, mo, args, 4, true);
}

bool ShouldPassThroughPlayer(AActor* self, AActor* other)
{
	return (*dmflags3 & 0x1) && other->player != nullptr && other->player->mo == other && ContactCalls.IsFriend(self, other);
}

bool CanAttackHurt(AActor* victim, AActor* shooter)
{
	if (victim->player != nullptr || shooter->player != nullptr)
	{
		return true;
	}
	int infight = victim->Level->GetInfighting();
	if (infight < 0 && (victim->flags7 & MF7_FORCEINFIGHTING))
	{
		infight = 0;
	}
	if (infight < 0)
	{
		if (!(shooter->flags & MF_SHOOTABLE) || !(victim->flags3 & MF3_ISMONSTER))
		{
			return true;
		}
	}
	else if (infight > 0)
	{
		return true;
	}
	else
	{
		if (ContactCalls.IsFriend(victim, shooter))
		{
			return (shooter->flags7 & MF7_HARMFRIENDS) != 0;
		}
		if (victim->TIDtoHate != 0 && victim->TIDtoHate == shooter->TIDtoHate)
		{
			return false;
		}
		if (!InSameProjectileGroup(victim, shooter))
		{
			return true;
		}
	}
	return victim->IsHostile(shooter) || (victim->tid != 0 && victim->tid == shooter->TIDtoHate);
}

void P_DoMissileDamage(AActor* missile, AActor* victim)
{
	AActor* source = missile->target.Get();
	if (missile->PoisonDamage > 0 && missile->PoisonDuration != INT32_MIN)
	{
		ContactCalls.PoisonMobj(victim, missile, source, missile->PoisonDamage, missile->PoisonDuration, missile->PoisonPeriod,
			missile->PoisonDamageType);
	}
	const bool ripper = (missile->flags2 & MF2_RIPPER) != 0;
	const int damage = ripper ? ContactCalls.GetMissileDamage(missile, 3, 2)
		: (missile->flags4 & MF4_STRIFEDAMAGE) ? ContactCalls.GetMissileDamage(missile, 3, 1)
		: ContactCalls.GetMissileDamage(missile, 7, 1);
	if (damage <= 0 && !(missile->flags6 & MF6_FORCEPAIN) && !(missile->flags7 & MF7_CAUSEPAIN))
	{
		ContactCalls.GiveBody(victim, -damage, 0);
		return;
	}
	if (ripper)
	{
		S_Sound(missile, CHAN_BODY, 0, RipSoundOf(missile), 1.f, ATTN_IDLE);
	}
	const int newdam = ContactCalls.DamageMobj(victim, missile, missile->target.Get(), damage, missile->DamageType, 0, 0);
	if (damage > 0 && !(missile->flags3 & MF3_BLOODLESSIMPACT) && !(victim->flags & MF_NOBLOOD) &&
		!(victim->flags2 & (MF2_INVULNERABLE | MF2_DORMANT | MF2_REFLECTIVE)))
	{
		if (!ripper && (missile->flags5 & MF5_BLOODSPLATTER))
		{
			if ((pr_checkthing() & 0xC0) != 0xC0)
			{
				const double angle = dm_atan2(victim->pos.Y - missile->pos.Y, victim->pos.X - missile->pos.X);
				ContactCalls.BloodSplatter(missile->pos, victim, DAngle::fromRad(angle));
			}
		}
		else if (ripper)
		{
			ContactCalls.RipperBlood(missile, victim);
		}
		P_TraceBleed(newdam > 0 ? newdam : damage, victim, missile);
	}
}

bool P_ActivateThingSpecial(AActor* thing, AActor* trigger, bool death)
{
	bool res = false;
	if (thing->activationtype & THINGSPEC_ThingTargets) thing->target = trigger;
	if ((thing->activationtype & THINGSPEC_TriggerTargets) && trigger != nullptr) trigger->target = thing;

	if (!death && (thing->activationtype & (THINGSPEC_Activate | THINGSPEC_Deactivate | THINGSPEC_Switch)))
	{
		if ((thing->activationtype & (THINGSPEC_Activate | THINGSPEC_Deactivate | THINGSPEC_Switch)) == THINGSPEC_Switch)
		{
			thing->activationtype |= THINGSPEC_Activate;
		}
		if (thing->activationtype & THINGSPEC_Activate)
		{
			thing->activationtype &= ~THINGSPEC_Activate;
			if (thing->activationtype & THINGSPEC_Switch) thing->activationtype |= THINGSPEC_Deactivate;
			thing->CallActivate(trigger);
			res = true;
		}
		else if (thing->activationtype & THINGSPEC_Deactivate)
		{
			thing->activationtype &= ~(THINGSPEC_Activate | THINGSPEC_Deactivate);
			if (thing->activationtype & THINGSPEC_Switch) thing->activationtype |= THINGSPEC_Activate;
			thing->CallDeactivate(trigger);
			res = true;
		}
	}

	if (thing->special != 0)
	{
		FLevelLocals* level = thing->Level;
		AActor* activator;
		if (death && (level->flags & LEVEL_ACTOWNSPECIAL) && !(thing->activationtype & THINGSPEC_TriggerActs))
		{
			activator = thing;
		}
		else
		{
			activator = (thing->activationtype & THINGSPEC_ThingActs) ? thing : trigger;
		}
		res = ContactCalls.ExecuteSpecial(level, thing->special, nullptr, activator, false, thing->args[0], thing->args[1],
			thing->args[2], thing->args[3], thing->args[4]) != 0;
		if ((death && !(level->flags2 & LEVEL2_KEEPDEATHSPECIAL)) ||
			((thing->activationtype & THINGSPEC_ClearSpecial) && res))
		{
			thing->special = 0;
		}
	}
	return res;
}

void P_GetFloorCeilingZ(FCheckPosition& tm, int flags)
{
	AActor* actor = tm.thing;
	sector_t* sec;
	if ((flags & FFCF_SAMESECTOR) && tm.cursector != nullptr)
	{
		sec = tm.cursector;
	}
	else
	{
		subsector_t* ss = actor->Level != nullptr ? actor->Level->PointInSubsector(tm.pos.X, tm.pos.Y) : nullptr;
		sec = ss != nullptr && ss->sector != nullptr ? ss->sector : actor->Sector;
	}
	if (sec == nullptr)
	{
		return;
	}
	F3DFloor* ffc = nullptr;
	F3DFloor* fff = nullptr;
	tm.ceilingz = NextHighestCeilingAt(sec, tm.pos.X, tm.pos.Y, tm.pos.Z, tm.pos.Z + actor->Height, flags,
		&tm.ceilingsector, &ffc);
	tm.floorz = tm.dropoffz =
		NextLowestFloorAt(sec, tm.pos.X, tm.pos.Y, tm.pos.Z, flags, actor->MaxStepHeight, &tm.floorsector, &fff);
	tm.portaldropoff = tm.floorsector != sec;
	if (fff != nullptr && fff->top.texture != nullptr)
	{
		tm.floorpic = *fff->top.texture;
		tm.floorterrain = fff->top.model != nullptr ? GetTerrain(fff->top.model, fff->top.isCeiling) : -1;
	}
	else
	{
		tm.floorpic = tm.floorsector->GetTexture(sector_t::floor);
		tm.floorterrain = GetTerrain(tm.floorsector, sector_t::floor);
	}
	tm.ceilingpic = ffc != nullptr && ffc->bottom.texture != nullptr ? *ffc->bottom.texture
																	 : tm.ceilingsector->GetTexture(sector_t::ceiling);
	tm.cursector = sec;
}

void P_FindFloorCeiling(AActor* actor, int flags)
{
	// An actor not yet linked into a level has nothing to measure.
	if (actor->Sector == nullptr || actor->Level == nullptr)
	{
		return;
	}
	FCheckPosition tm;
	tm.thing = actor;
	tm.pos = actor->pos;
	if (flags & FFCF_ONLYSPAWNPOS) flags |= FFCF_3DRESTRICT;
	if (flags & FFCF_SAMESECTOR) tm.cursector = actor->Sector;
	P_GetFloorCeilingZ(tm, flags);
	actor->floorz = tm.floorz;
	actor->dropoffz = tm.dropoffz;
	actor->ceilingz = tm.ceilingz;
	actor->floorpic = tm.floorpic;
	actor->floorterrain = tm.floorterrain;
	actor->floorsector = tm.floorsector;
	actor->ceilingpic = tm.ceilingpic;
	actor->ceilingsector = tm.ceilingsector;

	if (FindFloorCeilingDebug)
	{
		Printf("Starting with ceilingz = %f, floorz = %f\n", tm.ceilingz, tm.floorz);
	}

	tm.touchmidtex = tm.abovemidtex = false;
	validcount++;
	FPortalGroupArray grouplist;
	FMultiBlockLinesIterator mit(grouplist, actor);
	// The search only continues through a portal when the height found so
	// far comes from the actor's own sector, which means the portal plane is
	// what bounds it.
	if (tm.ceilingsector == actor->Sector) mit.goup = false;
	if (tm.floorsector == actor->Sector) mit.godown = false;
	FMultiBlockLinesIterator::CheckResult cres;
	while (mit.Next(&cres))
	{
		line_t* line = cres.line;
		if (!BoxCrossesLine(mit.box, line)) continue;
		if (FindFloorCeilingDebug)
		{
			Printf("Hit line %d at position %f,%f, group %d\n", line->Index(), cres.position.X, cres.position.Y,
				line->frontsector->PortalGroup);
		}
		AdjustToLine(tm, actor, line, cres.position, flags, cres.portalflags, mit.goup, mit.godown);
	}
	if (tm.touchmidtex) tm.dropoffz = tm.floorz;

	const bool use = !(flags & FFCF_ONLYSPAWNPOS) || (tm.abovemidtex && tm.floorz <= actor->pos.Z);
	const int group = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
	if (use || (tm.floorsector != nullptr && tm.floorsector->PortalGroup != group))
	{
		actor->floorz = tm.floorz;
		actor->dropoffz = tm.dropoffz;
		actor->floorpic = tm.floorpic;
		actor->floorterrain = tm.floorterrain;
		actor->floorsector = tm.floorsector;
	}
	if (use || (tm.ceilingsector != nullptr && tm.ceilingsector->PortalGroup != group))
	{
		actor->ceilingz = tm.ceilingz;
		actor->ceilingpic = tm.ceilingpic;
		actor->ceilingsector = tm.ceilingsector;
	}
}

CCMD(ffcf)
{
	// The command is a debugging aid for the first player's body; with no
	// body there is nothing to search from.
	AActor* body = players[0].mo;
	if (body == nullptr)
	{
		return;
	}
	FindFloorCeilingDebug = true;
	P_FindFloorCeiling(body, 0);
	FindFloorCeilingDebug = false;
}

bool P_TeleportMove(AActor* thing, const TVector3<double>& pos, bool telefrag, bool modifyactor)
{
	FLevelLocals* level = thing->Level;
	FCheckPosition tm;
	tm.thing = thing;
	tm.pos = pos;
	P_GetFloorCeilingZ(tm, 0);
	specialhits.Clear();

	const bool stompAlwaysFrags = ((thing->flags2 & MF2_TELESTOMP) || (level->flags & LEVEL_MONSTERSTELEFRAG) || telefrag) &&
		!(thing->flags7 & MF7_NOTELESTOMP);

	sector_t* possector = tm.cursector;
	{
		const double oldz = thing->pos.Z;
		thing->pos.Z = pos.Z;
		tm.touchmidtex = tm.abovemidtex = false;
		validcount++;
		FPortalGroupArray grouplist;
		FMultiBlockLinesIterator mit(grouplist, level, pos.X, pos.Y, pos.Z, thing->Height, thing->radius, possector);
		FMultiBlockLinesIterator::CheckResult cres;
		while (mit.Next(&cres))
		{
			if (!BoxCrossesLine(mit.box, cres.line)) continue;
			AdjustToLine(tm, thing, cres.line, cres.position, 0, cres.portalflags, mit.goup, mit.godown);
		}
		thing->pos.Z = oldz;
		if (tm.touchmidtex) tm.dropoffz = tm.floorz;
	}

	TArray<AActor*> victims;
	{
		FPortalGroupArray grouplist;
		FMultiBlockThingsIterator it(grouplist, level, pos.X, pos.Y, pos.Z, thing->Height, thing->radius, false, possector);
		FMultiBlockThingsIterator::CheckResult cres;
		const bool nopassover = (level->i_compatflags & COMPATF_NO_PASSMOBJ) != 0;
		while (it.Next(&cres))
		{
			AActor* th = cres.thing;
			if (th == thing || !(th->flags & MF_SHOOTABLE)) continue;
			if ((th->flags2 | thing->flags2) & MF2_THRUACTORS) continue;
			if ((th->ThruBits & thing->ThruBits) && ((th->flags8 | thing->flags8) & MF8_ALLOWTHRUBITS)) continue;
			const double blockdist = th->radius + thing->radius;
			if (std::fabs(th->pos.X - cres.position.X) >= blockdist || std::fabs(th->pos.Y - cres.position.Y) >= blockdist)
				continue;
			if ((thing->flags6 & MF6_THRUSPECIES) && thing->GetSpecies() == th->GetSpecies()) continue;
			if (((thing->flags2 & MF2_CANPASS) || (th->flags4 & MF4_ACTLIKEBRIDGE)) && !nopassover &&
				!((thing->flags3 & th->flags3) & MF3_DONTOVERLAP))
			{
				if (pos.Z > th->pos.Z + th->Height || pos.Z + thing->Height < th->pos.Z) continue;
			}
			if (!P_CanCollideWith(thing, th)) continue;
			static PClass* inventoryClass = nullptr;
			if (inventoryClass == nullptr) inventoryClass = PClass::FindClass("Inventory");
			if ((inventoryClass != nullptr && thing->GetClass()->IsDescendantOf(inventoryClass)) ||
				(thing->flags2 & MF2_TELESTOMP))
			{
				if (!(thing->flags & MF_SOLID) && ((th->flags3 & MF3_ISMONSTER) || th->player != nullptr)) continue;
			}
			if (thing->player != nullptr && ShouldPassThroughPlayer(thing, th)) continue;
			if ((!stompAlwaysFrags || (th->flags6 & MF6_NOTELEFRAG)) && !(th->flags7 & MF7_ALWAYSTELEFRAG))
			{
				return false;
			}
			victims.Push(th);
		}
	}
	// The whole way must be clear before anyone is telefragged: a refusal
	// further down the list leaves every actor untouched.
	if (!IsPredicting(thing))
	{
		for (AActor* th : victims)
		{
			ContactCalls.DamageMobj(th, thing, thing, TELEFRAG_DAMAGE, FName("Telefrag"), DMG_THRUSTLESS, 0);
		}
	}

	if (modifyactor)
	{
		sector_t* oldsec = thing->Sector;
		thing->SetOrigin(pos.X, pos.Y, pos.Z, false);
		thing->ceilingz = tm.ceilingz;
		thing->floorz = tm.floorz;
		thing->floorsector = tm.floorsector;
		thing->floorpic = tm.floorpic;
		thing->floorterrain = tm.floorterrain;
		thing->ceilingsector = tm.ceilingsector;
		thing->ceilingpic = tm.ceilingpic;
		thing->dropoffz = tm.dropoffz;
		thing->BlockingLine = nullptr;
		if (thing->flags2 & MF2_FLOORCLIP) thing->AdjustFloorClip();
		thing->renderflags |= RF_NOINTERPOLATEVIEW;
		if (!(thing->flags6 & MF6_INTRYMOVE) && !(level->i_compatflags2 & COMPATF2_TELEPORT))
		{
			thing->CheckSectorTransition(oldsec);
		}
	}
	return true;
}

void P_PlayerStartStomp(AActor* actor, bool mononly)
{
	FPortalGroupArray grouplist;
	FMultiBlockThingsIterator it(grouplist, actor);
	FMultiBlockThingsIterator::CheckResult cres;
	while (it.Next(&cres))
	{
		AActor* th = cres.thing;
		if (th == actor || !(th->flags & MF_SHOOTABLE)) continue;
		if (th->player != nullptr && th->player == actor->player) continue;
		const double blockdist = th->radius + actor->radius;
		if (std::fabs(th->pos.X - cres.position.X) >= blockdist || std::fabs(th->pos.Y - cres.position.Y) >= blockdist)
			continue;
		if (!(th->flags3 & MF3_ISMONSTER) && th->player == nullptr) continue;
		if (th->flags6 & MF6_NOTELEFRAG)
		{
			if (!(th->flags7 & MF7_ALWAYSTELEFRAG) || (th->player != nullptr && mononly)) continue;
		}
		else if (th->player != nullptr && mononly)
		{
			continue;
		}
		if (actor->pos.Z > th->pos.Z + th->Height || actor->pos.Z + actor->Height < th->pos.Z) continue;
		ContactCalls.DamageMobj(th, actor, actor, TELEFRAG_DAMAGE, FName("Telefrag"), 0, 0);
	}
}

double P_GetFriction(const AActor* mo, double* frictionfactor)
{
	double friction = ORIG_FRICTION;
	double movefactor = ORIG_FRICTION_FACTOR;

	if (mo->player != nullptr && mo->player->mo == mo && (mo->player->cheats & CF_NOCLIP2))
	{
		friction = ORIG_FRICTION;
	}
	else if ((mo->flags2 & MF2_FLY) && (mo->flags & MF_NOGRAVITY))
	{
		friction = FRICTION_FLY;
	}
	else if ((!(mo->flags & MF_NOGRAVITY) && mo->waterlevel > 1) || (mo->waterlevel == 1 && mo->pos.Z > mo->floorz + 6))
	{
		sector_t* sec = mo->Sector;
		friction = GetFriction(sec, sector_t::floor, &movefactor);
		movefactor *= 0.5;
		if (sec->e != nullptr)
		{
			for (F3DFloor* rover : sec->e->extraFloors)
			{
				if ((rover->flags & (FF_EXISTS | FF_SWIMMABLE)) != (FF_EXISTS | FF_SWIMMABLE)) continue;
				if (rover->top.plane == nullptr || rover->bottom.plane == nullptr) continue;
				if (mo->pos.Z > rover->top.plane->ZatPoint(mo->pos.X, mo->pos.Y) ||
					mo->pos.Z < rover->bottom.plane->ZatPoint(mo->pos.X, mo->pos.Y))
					continue;
				double mf = ORIG_FRICTION_FACTOR;
				const double f = GetFriction(rover->model, rover->top.isCeiling, &mf);
				if (friction == ORIG_FRICTION || f < friction)
				{
					friction = f;
					movefactor = mf * 0.5;
				}
			}
		}
	}
	else if (*var_friction && !(mo->flags & (MF_NOGRAVITY | MF_NOCLIP)))
	{
		if (mo->SectorNodes == nullptr && mo->Sector != nullptr)
		{
			OfferSectorFriction(mo, mo->Sector, mo->pos.X, mo->pos.Y, friction, movefactor);
		}
		for (msecnode_t* node = mo->SectorNodes; node != nullptr; node = node->thingnext)
		{
			sector_t* sec = node->sector;
			DVector2 at(mo->pos.X, mo->pos.Y);
			if (mo->Sector != nullptr && sec->PortalGroup != mo->Sector->PortalGroup)
			{
				const DVector2 shift = mo->Level->Displacement(mo->Sector->PortalGroup, sec->PortalGroup);
				at.X += shift.X;
				at.Y += shift.Y;
			}
			OfferSectorFriction(mo, sec, at.X, at.Y, friction, movefactor);
		}
	}

	if (mo->Friction != 1)
	{
		friction = ScaledFriction(friction, mo->Friction);
		movefactor = FrictionToMoveFactor(friction);
	}
	if (frictionfactor) *frictionfactor = movefactor;
	return friction;
}

double P_GetMoveFactor(const AActor* mo, double* frictionp)
{
	double movefactor;
	const double friction = P_GetFriction(mo, &movefactor);
	movefactor = SpeedScaledMoveFactor(movefactor, friction, std::sqrt(mo->Vel.X * mo->Vel.X + mo->Vel.Y * mo->Vel.Y));
	if (frictionp) *frictionp = friction;
	return movefactor;
}
