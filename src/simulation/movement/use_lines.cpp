// Using lines: what lies straight ahead of a player answers the use key (a
// usable line special, an actor with a use special or a "Used" handler, the
// sector's use actions), and a use that meets a wall makes the player grunt.

#include "simulation/movement/use_lines.h"

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "world/actor.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/world_links.h"
#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/player.h"
#include "simulation/movement/contact_calls.h"

namespace
{

constexpr uint32_t SPAC_AnyUse = SPAC_Use | SPAC_UseThrough | SPAC_UseBack;
// Sector action bits of a use.
constexpr int SECSPAC_Use = 0x10;
constexpr int SECSPAC_UseWall = 0x20;
// Line flags.
constexpr uint32_t ML_BLOCK_PLAYERS = 0x4000;
constexpr uint32_t ML_BLOCKEVERYTHING = 0x8000;
constexpr uint32_t ML_BLOCKUSE = 0x2000000;
// The level's compatibility bit that lets a special line stop a use.
constexpr uint32_t COMPATF_USEBLOCKING = 0x100;
// The special that answers a puzzle item; a use reaches it as well.
constexpr int UsePuzzleItemSpecial = 129;

// Without a pawn class's use range a player reaches as far as in the
// original games.
constexpr double DefaultUseRange = 64;

// The "Used" slot is looked up once per class registry; the registry's
// shut-down clears the mark with the other function caches.
VMFunction* UsedLookedUp = nullptr;
uint32_t UsedSlot = 0xFFFFFFFFu;

VMFunction* UsedHandlerOf(AActor* thing)
{
	if (UsedLookedUp == nullptr)
	{
		UsedSlot = GetVirtualIndex(RUNTIME_CLASS(AActor), "Used");
		UsedLookedUp = reinterpret_cast<VMFunction*>(&UsedSlot);
		PClass::FunctionPtrList.Push(&UsedLookedUp);
	}
	const PClass* cls = thing->GetClass();
	return UsedSlot < cls->Virtuals.Size() ? cls->Virtuals[UsedSlot] : nullptr;
}

bool ActivateLine(line_t* line, AActor* user, int side, int activation)
{
	return ContactCalls.ActivateLine(line, user, side, activation, nullptr);
}




bool UseBlocking(const AActor* user)
{
	return user->Level != nullptr && (user->Level->i_compatflags & COMPATF_USEBLOCKING) != 0;
}

// The sector's use actions; an action its owner destroyed is forgotten.
bool TriggerUseActions(sector_t* sector, AActor* user, int activation)
{
	if (sector == nullptr || sector->SecActTarget == nullptr)
	{
		return false;
	}
	if (sector->SecActTarget->Flags & FlagDestroyed)
	{
		sector->SecActTarget = nullptr;
		return false;
	}
	return sector->TriggerSectorActions(user, activation);
}

// The actor answers the use: its use special, then its script's "Used".
bool UseActor(AActor* thing, AActor* user)
{
	if ((thing->flags5 & MF5_USESPECIAL) || thing->special == UsePuzzleItemSpecial)
	{
		if (P_ActivateThingSpecial(thing, user, false))
		{
			return true;
		}
	}
	VMFunction* used = UsedHandlerOf(thing);
	if (used == nullptr)
	{
		return false;
	}
	int answered = 0;
	VMValue args[] = { VMValue(thing), VMValue(user) };
	VMReturn result(&answered);
	VMCall(used, args, 2, &result, 1);
	return answered != 0;
}

// A use that stops at a line nothing answers from this side.
bool UseBlocked(AActor* user, line_t* line)
{
	TriggerUseActions(user->Sector, user, SECSPAC_Use);
	sector_t* wallSector = UseLineSide(DVector2(user->pos.X, user->pos.Y), line) == 0 ? line->frontsector : line->backsector;
	if (TriggerUseActions(wallSector, user, SECSPAC_UseWall))
	{
		return true;
	}
	if (user->player != nullptr)
	{
		S_ActorSoundByName(user, CHAN_VOICE, 0, "*usefail", 1.f, ATTN_IDLE);
	}
	return true;
}


}

double UseRangeOf(AActor* pawn)
{
	if (pawn->GetClass()->FindSymbol(NAME_UseRange, true) == nullptr)
	{
		return DefaultUseRange;
	}
	return *static_cast<double*>(pawn->ScriptVar(NAME_UseRange, BuiltinFloat64));
}

int UseLineSide(const DVector2& point, const line_t* line)
{
	return (line->flags & ML_FIXEDSIDETEST) != 0 ? P_VanillaPointOnLineSide(point.X, point.Y, line)
											   : P_PointOnLineSidePrecise(point.X, point.Y, line);
}

DVector2 UseInterceptPoint(const FPathTraverse& it, const intercept_t* in)
{
	const divline_t& trace = it.Trace();
	return DVector2(trace.x + trace.dx * in->fraction, trace.y + trace.dy * in->fraction);
}

double UseOpeningRange(const line_t* line, const DVector2& point, FLineOpening* opening)
{
	if (line->flags & (ML_BLOCKEVERYTHING | ML_BLOCKUSE))
	{
		return 0;
	}
	FLineOpening open = {};
	P_LineOpening(open, nullptr, line, point);
	if (opening != nullptr)
	{
		*opening = open;
	}
	return open.range;
}

bool P_UseTraverse(AActor* user, const DVector2& start, const DVector2& end, bool& foundline)
{
	FPathTraverse it(user->Level, start.X, start.Y, end.X, end.Y, PT_ADDLINES | PT_ADDTHINGS);
	TVector3<double> position(start.X, start.Y, user->pos.Z);
	while (intercept_t* in = it.Next())
	{
		if (!in->isline)
		{
			if (in->thing == user)
			{
				continue;
			}
			if (UseActor(in->thing, user))
			{
				return true;
			}
			continue;
		}
		line_t* line = in->line;
		if (it.PortalRelocate(in, PT_ADDLINES | PT_ADDTHINGS, &position) != 0)
		{
			continue;
		}
		const DVector2 point = UseInterceptPoint(it, in);
		bool usable = line->special != 0 && (line->activation & SPAC_AnyUse) != 0;
		if (usable)
		{
			const int side = UseLineSide(DVector2(user->pos.X, user->pos.Y), line);
			if (side == 1)
			{
				if (line->activation & SPAC_UseBack)
				{
					ActivateLine(line, user, 1, SPAC_UseBack);
					return true;
				}
				usable = false;
			}
			else if ((line->activation & SPAC_AnyUse) == SPAC_UseBack)
			{
				usable = false;
			}
			else
			{
				ActivateLine(line, user, 0, SPAC_Use);
				const bool passes = UseBlocking(user) ? (line->activation & SPAC_UseThrough) != 0
													  : (line->activation & SPAC_Use) == 0;
				if (passes)
				{
					continue;
				}
				return true;
			}
		}
		if (UseOpeningRange(line, point) > 0 && !(line->special != 0 && UseBlocking(user)))
		{
			foundline = true;
			continue;
		}
		return UseBlocked(user, line);
	}
	return false;
}

bool P_NoWayTraverse(AActor* user, const DVector2& start, const DVector2& end)
{
	FPathTraverse it(user->Level, start.X, start.Y, end.X, end.Y, PT_ADDLINES);
	while (intercept_t* in = it.Next())
	{
		line_t* line = in->line;
		if (line->special != 0)
		{
			continue;
		}
		if (const FLinePortal* portal = GetLinePortal(line); portal != nullptr && (portal->mFlags & PORTF_PASSABLE))
		{
			return false;
		}
		if (line->flags & (ML_BLOCKING | ML_BLOCK_PLAYERS | ML_BLOCKEVERYTHING))
		{
			return true;
		}
		FLineOpening open;
		const double range = UseOpeningRange(line, UseInterceptPoint(it, in), &open);
		if (range <= 0 || open.bottom > user->pos.Z + user->MaxStepHeight || open.top < user->pos.Z + user->Height)
		{
			return true;
		}
	}
	return false;
}

void P_UseLines(player_t* player)
{
	AActor* pawn = player != nullptr ? player->mo : nullptr;
	if (pawn == nullptr || pawn->Level == nullptr)
	{
		return;
	}
	const TVector3<double> from = pawn->GetPortalTransition(pawn->Height / 2);
	const DVector2 start(from.X, from.Y);
	const double range = UseRangeOf(pawn);
	const DVector2 end(start.X + range * pawn->Angles.Yaw.Cos(), start.Y + range * pawn->Angles.Yaw.Sin());

	bool foundline = false;
	if (P_UseTraverse(pawn, start, end, foundline))
	{
		return;
	}
	if (TriggerUseActions(pawn->Sector, pawn, foundline ? SECSPAC_Use | SECSPAC_UseWall : SECSPAC_Use))
	{
		return;
	}
	if (P_NoWayTraverse(pawn, start, end))
	{
		S_ActorSoundByName(pawn, CHAN_VOICE, 0, "*usefail", 1.f, ATTN_IDLE);
	}
}
