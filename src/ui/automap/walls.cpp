// The automap's walls: which lines show, in which colour, and the boundary
// tests (teleports, exits, triggers, locks, 3D floors) behind the colours.

#include "level/extra_floors.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "level/line_specials.h"
#include "utility/system_hooks.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "ui/automap/automap.h"

namespace
{

constexpr uint32_t ML_DONTDRAW = 0x80;
// The text-map key "Revealed": shown on the map before it is seen.
constexpr uint32_t ML_REVEALED = 0x20000000;
// The activations by which a player sets off a line's special.
constexpr uint32_t PLAYER_ACTIVATIONS = 0x4db;
// The sector-action activations by use (of the sector's floor, of a wall).
constexpr int ACTION_USE_ACTIVATIONS = 0x10 | 0x20;

bool IsTeleportSpecial(int special, const int*)
{
	return special == 39 || special == 70 || special == 71 || special == 215;
}

bool IsExitSpecial(int special, const int*)
{
	return special == 243 || special == 244 || special == 74 || special == 75;
}

bool IsPlainDoorSpecial(int special)
{
	return special == 10 || special == 11 || special == 12 || special == 14 || special == 202 || special == 249;
}

bool IsTriggerSpecial(int special, const int*)
{
	if (P_GetLineSpecialInfo(special) == nullptr) return false;
	return *am_showtriggerlines >= 2 || !IsPlainDoorSpecial(special);
}

// The lock a special asks for, 0 for none.
int LockOfSpecial(int special, const int* args)
{
	switch (special)
	{
	case 13: return args[3];
	case 83:
	case 85: return args[4];
	case 14: return args[3];
	case 202: return args[4];
	case 158: return args[2];
	default: return 0;
	}
}

bool IsLockSpecial(int special, const int* args)
{
	return LockOfSpecial(special, args) != 0;
}

// Whether the cheat-mode check lets hidden lines show.
bool CheatsAllowed()
{
	return SystemHooks.CheckCheatmode == nullptr || !SystemHooks.CheckCheatmode(false, true);
}

bool PlanesDiffer(const secplane_t& a, const secplane_t& b)
{
	return a.normal.X != b.normal.X || a.normal.Y != b.normal.Y || a.normal.Z != b.normal.Z || a.D != b.D;
}

// The 3D floors of a side that the map counts.
int CountedFloors(const sector_t* sector, TArray<F3DFloor*>& out)
{
	if (sector == nullptr || sector->e == nullptr) return 0;
	for (F3DFloor* floor : sector->e->extraFloors)
	{
		if ((floor->flags & FF_EXISTS) && !(floor->flags & FF_THISINSIDE) && floor->alpha != 0) out.Push(floor);
	}
	return int(out.Size());
}

} // namespace

bool AM_checkSectorActions(sector_t* sector, AMSpecialTest test, int* specialOut, const int** argsOut, bool useOnly)
{
	if (sector == nullptr) return false;
	for (AActor* action = sector->SecActTarget; action != nullptr; action = action->tracer)
	{
		if (action->flags & MF_FRIENDLY) continue;
		// A sector action keeps its activation kinds in its health.
		if (useOnly && !(action->health & ACTION_USE_ACTIVATIONS)) continue;
		if (test(action->special, action->args))
		{
			if (specialOut != nullptr) *specialOut = action->special;
			if (argsOut != nullptr) *argsOut = action->args;
			return true;
		}
	}
	return false;
}

bool AM_checkSpecialBoundary(line_t& line, AMSpecialTest test, int* specialOut, const int** argsOut)
{
	if ((line.activation & PLAYER_ACTIVATIONS) && test(line.special, line.args))
	{
		if (specialOut != nullptr) *specialOut = line.special;
		if (argsOut != nullptr) *argsOut = line.args;
		return true;
	}
	// The front sector's actions count for a one-sided wall only when they
	// are set off by use: walking never crosses such a line.
	return AM_checkSectorActions(line.frontsector, test, specialOut, argsOut, line.backsector == nullptr)
		|| AM_checkSectorActions(line.backsector, test, specialOut, argsOut, false);
}

bool AM_isTeleportBoundary(line_t& line)
{
	return AM_checkSpecialBoundary(line, IsTeleportSpecial);
}

bool AM_isExitBoundary(line_t& line)
{
	return AM_checkSpecialBoundary(line, IsExitSpecial);
}

bool AM_isTriggerBoundary(line_t& line)
{
	return AM_checkSpecialBoundary(line, IsTriggerSpecial);
}

bool AM_isLockBoundary(line_t& line, int* lockNumber)
{
	if (line.locknumber != 0)
	{
		if (lockNumber != nullptr) *lockNumber = line.locknumber;
		return true;
	}
	int special = 0;
	const int* args = nullptr;
	if (!AM_checkSpecialBoundary(line, IsLockSpecial, &special, &args)) return false;
	if (lockNumber != nullptr) *lockNumber = LockOfSpecial(special, args);
	return true;
}

bool AM_Check3DFloors(line_t* line)
{
	TArray<F3DFloor*> front, back;
	const int frontCount = CountedFloors(line->frontsector, front);
	const int backCount = CountedFloors(line->backsector, back);
	if (frontCount != backCount) return true;
	if (frontCount == 0) return false;
	for (const F3DFloor* floor : front)
	{
		bool matched = false;
		for (const F3DFloor* other : back)
		{
			if (other->model == floor->model && other->flags == floor->flags)
			{
				matched = true;
				break;
			}
		}
		if (!matched) return true;
	}
	return false;
}

AMColor DAutomap::WallColor(line_t& line, bool allmap, bool otherGroup) const
{
	const int cheat = *am_cheat;
	const bool hidden = (line.flags & ML_DONTDRAW) != 0;
	if (cheat == 0 && !(line.flags & ML_MAPPED))
	{
		if (!(line.flags & ML_REVEALED) && !allmap) return 0;
		if (hidden && !(show_hidden_lines && CheatsAllowed())) return 0;
		return ActiveColors[AMC_NotSeenColor];
	}
	if ((cheat == 0 || cheat >= 4) && hidden && !(show_hidden_lines && CheatsAllowed())) return 0;

	if (line.automapstyle >= 1 && line.automapstyle <= 13 && (cheat == 0 || cheat >= 4))
	{
		static constexpr EAutomapColor StyleColors[] = { AMC_WallColor, AMC_TwoSidedWallColor,
			AMC_FloorDiffWallColor, AMC_CeilingDiffWallColor, AMC_ExtraFloorWallColor, AMC_SpecialWallColor,
			AMC_SecretWallColor, AMC_NotSeenColor, AMC_LockedColor, AMC_IntraTeleportColor,
			AMC_InterTeleportColor, AMC_UnexploredSecretColor, AMC_PortalColor };
		return ActiveColors[StyleColors[line.automapstyle - 1]];
	}
	if (otherGroup) return ActiveColors[AMC_PortalColor];

	const sector_t* front = line.frontsector;
	const sector_t* back = line.backsector;
	if (ActiveColors[AMC_SecretSectorColor] != 0)
	{
		const int secrets = *am_map_secrets;
		const bool secretLine = (line.flags & ML_SECRET) != 0;
		auto found = [&](const sector_t* s) { return s != nullptr && (s->Flags & SECF_WASSECRET) && !(s->Flags & SECF_SECRET); };
		auto unfound = [&](const sector_t* s) { return s != nullptr && (s->Flags & SECF_SECRET); };
		if (found(front) && secrets != 0) return ActiveColors[AMC_SecretSectorColor];
		if (unfound(front) && secrets == 2 && !secretLine) return ActiveColors[AMC_UnexploredSecretColor];
		if (found(back) && secrets != 0) return ActiveColors[AMC_SecretSectorColor];
		if (unfound(back) && secrets == 2 && !secretLine) return ActiveColors[AMC_UnexploredSecretColor];
	}

	if (line.flags & ML_SECRET)
	{
		return cheat != 0 && cheat <= 3 && back != nullptr ? ActiveColors[AMC_SecretWallColor]
														   : ActiveColors[AMC_WallColor];
	}
	if (ActiveColors[AMC_IntraTeleportColor] != 0 && AM_isTeleportBoundary(line))
		return ActiveColors[AMC_IntraTeleportColor];
	if (ActiveColors[AMC_InterTeleportColor] != 0 && AM_isExitBoundary(line))
		return ActiveColors[AMC_InterTeleportColor];
	int lock = 0;
	if (AM_isLockBoundary(line, &lock))
	{
		if (!ActiveColors.displayLocks) return ActiveColors[AMC_LockedColor];
		const int lockColor = P_GetMapColorForLock(lock);
		return lockColor < 0 ? ActiveColors[AMC_LockedColor] : AMColor(lockColor) | 0xff000000u;
	}
	if (*am_showtriggerlines != 0 && ActiveColors[AMC_SpecialWallColor] != 0 && AM_isTriggerBoundary(line))
		return ActiveColors[AMC_SpecialWallColor];
	if (back == nullptr) return ActiveColors[AMC_WallColor];
	if (PlanesDiffer(front->floorplane, back->floorplane)) return ActiveColors[AMC_FloorDiffWallColor];
	if (PlanesDiffer(front->ceilingplane, back->ceilingplane)) return ActiveColors[AMC_CeilingDiffWallColor];
	if (AM_Check3DFloors(&line)) return ActiveColors[AMC_ExtraFloorWallColor];
	if (cheat >= 1 && cheat <= 3) return ActiveColors[AMC_TwoSidedWallColor];
	return 0;
}

namespace
{

// The portal group a line belongs to: its front sector's, or for a
// polyobject's side the group of the sector the polyobject stands in.
int LineGroup(FLevelLocals* level, line_t& line)
{
	const side_t* side = line.sidedef[0];
	if (side != nullptr && (side->Flags & WALLF_POLYOBJ))
	{
		const subsector_t* subsector =
			level->PointInSubsector(line.v1->fX() + line.delta.X / 2, line.v1->fY() + line.delta.Y / 2);
		if (subsector != nullptr && subsector->sector != nullptr) return subsector->sector->PortalGroup;
	}
	return line.frontsector != nullptr ? line.frontsector->PortalGroup : 0;
}

} // namespace

void DAutomap::drawWalls(bool allmap)
{
	if (Level == nullptr) return;
	const int groupCount = Level->portalOffsets.groupCount;
	const bool passes = *am_portaloverlay && groupCount > 1;
	const int lastPass = passes ? groupCount : 0;
	// The other groups first, farthest number down, then the viewer's own
	// group on top of them.
	for (int pass = lastPass; pass >= 0; pass--)
	{
		int group = pass == 0 ? view_group : pass - 1;
		if (pass != 0 && group == view_group) continue;
		const DVector2 shift = passes && pass != 0 ? Level->Displacement(group, view_group) : DVector2();
		for (line_t& line : Level->lines)
		{
			if (passes && LineGroup(Level, line) != group) continue;
			const AMColor color = WallColor(line, allmap, pass != 0);
			if (color == 0) continue;
			mline_t ml = { { line.v1->fX() + shift.X, line.v1->fY() + shift.Y },
				{ line.v2->fX() + shift.X, line.v2->fY() + shift.Y } };
			RotateIfNeeded(&ml.a.x, &ml.a.y);
			RotateIfNeeded(&ml.b.x, &ml.b.y);
			drawMline(&ml, color);
		}
	}
}
