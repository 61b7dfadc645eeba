#include "simulation/specials/actions/line_activation.h"

#include <cmath>

#include "console/cvars.h"
#include "level/events.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/movement/midtex_3d.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/world_links.h"
#include "simulation/specials/actions/specials.h"
#include "level/tag_iterators.h"
#include "simulation/specials/actions/switches.h"
#include "utility/printf.h"
#include "level/setup/line_action_numbers.h"
#include "console/printf.h"

CVAR(Bool, cl_predict_specials, true, Archived | GlobalSection)

namespace
{

constexpr double Epsilon = 1 / 65536.;
// The bit of compat_checkswitchrange in the level's second compatibility
// word.
constexpr uint32_t COMPATF2_CHECKSWITCHRANGE = 0x80;

enum : int
{
	Teleport = 70,
	Teleport_NoFog = 71,
	Door_Raise = 12,
	Teleport_NoStop = 154,
	Door_Open = 11,
	Door_Animated = 14,
	Polyobj_DoorSwing = 7,
	Polyobj_DoorSlide = 8,
};

bool LaxMonsters(const line_t* line)
{
	const FLevelLocals* level = line->frontsector != nullptr ? line->frontsector->Level : nullptr;
	return level != nullptr && (level->flags2 & LEVEL2_LAXMONSTERACTIVATION);
}

FLevelLocals* LevelOf(const line_t* line, AActor* activator)
{
	if (line->frontsector != nullptr && line->frontsector->Level != nullptr) return line->frontsector->Level;
	return activator != nullptr ? activator->Level : ::Level;
}

// The monster rules of a use, push or cross attempt on a line that does
// not let monsters activate it.
bool MonsterMayActivate(const line_t* line, uint32_t type)
{
	if (!LaxMonsters(line)) return false;
	const int special = line->special;
	if (type == SPAC_Use || type == SPAC_Push)
	{
		if (line->flags & ML_SECRET) return false;
		if (special == Teleport || special == Teleport_NoFog) return true;
		return special == Door_Raise && line->args[0] == 0 && line->args[1] < 64;
	}
	if (type == SPAC_MCross)
	{
		switch (special)
		{
		case Teleport:
		case Teleport_NoFog:
		case Plat_DownWaitUpStay:
		case Plat_DownWaitUpStayLip:
		case Teleport_Line: return true;
		case Door_Raise: return line->args[1] < 64;
		default: return false;
		}
	}
	return true;
}

// The line's first argument names sectors by tag (the Doom line form of a
// shot switch): none carries it.
bool TagFindsNoSector(FLevelLocals* level, const line_t* line)
{
	if (level == nullptr || line->args[0] == 0) return false;
	if (!level->tagManager.LineHasID(line, line->args[0])) return false;
	FSectorTagIterator it(level->tagManager, line->args[0]);
	return it.Next() < 0;
}

}

bool P_CheckSwitchRange(AActor* user, line_t* line, int side, const DVector3* pos)
{
	side_t* sidedef = line->sidedef[side];
	if (sidedef == nullptr) return true;
	const bool midtex = (line->flags & ML_3DMIDTEX) && sidedef->textures[side_t::mid].texture.isValid();
	if (!midtex && !(line->flags & ML_CHECKSWITCHRANGE)) return true;
	const TVector3<double> at = pos != nullptr ? TVector3<double>(pos->X, pos->Y, pos->Z) : user->pos;
	const double angle = user->Angles.Yaw.Radians();
	const divline_t sight = { at.X, at.Y, dm_cos(angle), dm_sin(angle) };
	const divline_t wall = { line->v1->fX(), line->v1->fY(), line->delta.X, line->delta.Y };
	const double fraction = P_InterceptVector(&sight, &wall);
	const DVector2 check(line->v1->fX() + fraction * line->delta.X, line->v1->fY() + fraction * line->delta.Y);
	const double top = at.Z + user->Height;
	const FLevelLocals* level = LevelOf(line, user);
	const bool compat = level != nullptr && (level->i_compatflags2 & COMPATF2_CHECKSWITCHRANGE);
	if (line->backsector != nullptr)
	{
		FLineOpening open;
		const DVector2 reference(at.X, at.Y);
		P_LineOpening(open, user, line, check, &reference);
		if (open.range > 0)
		{
			if ((line->flags & ML_3DMIDTEX) || P_IsSwitchTexture(sidedef->textures[side_t::mid].texture))
			{
				double midTop, midBottom;
				if (!P_GetMidTexturePosition(line, side, &midTop, &midBottom)) return false;
				return at.Z < midTop - Epsilon && top > midBottom;
			}
			if (P_IsSwitchTexture(sidedef->textures[side_t::top].texture))
			{
				return compat ? top >= open.top : top > open.top;
			}
			if (P_IsSwitchTexture(sidedef->textures[side_t::bottom].texture))
			{
				return compat ? at.Z <= open.bottom : at.Z < open.bottom;
			}
			if (compat ? top >= open.top : top > open.top) return true;
			return compat ? at.Z <= open.bottom : at.Z < open.bottom - Epsilon;
		}
	}
	const sector_t* sector = sidedef->sector != nullptr ? sidedef->sector : line->frontsector;
	return top >= sector->floorplane.ZatPoint(check.X, check.Y) && at.Z <= sector->ceilingplane.ZatPoint(check.X, check.Y);
}

bool P_TestActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3* pos)
{
	const uint32_t type = uint32_t(activationType);
	if (side == 1 && (line->flags & ML_FIRSTSIDEONLY)) return false;
	if (line->special == 0) return false;
	if ((type == SPAC_Cross || type == SPAC_MCross) && (line->activation & SPAC_Walking) && activator != nullptr &&
		activator->pos.Z > activator->floorz && !(activator->flags2 & MF2_ONMOBJ))
	{
		return false;
	}
	uint32_t lineActivation = line->activation;
	if (lineActivation & SPAC_UseThrough) lineActivation |= SPAC_Use;
	else if (line->special == Teleport && type == SPAC_PCross && activator != nullptr &&
		(lineActivation & SPAC_Cross) && (activator->flags & MF_MISSILE))
	{
		// A projectile crossing a player's teleporter is teleported.
		lineActivation |= SPAC_PCross;
	}
	if (lineActivation & SPAC_AnyCross) lineActivation |= SPAC_Cross | SPAC_MCross;
	if ((type == SPAC_Use || type == SPAC_UseBack) && activator != nullptr &&
		!P_CheckSwitchRange(activator, line, side, pos))
	{
		return false;
	}
	const bool monster = activator != nullptr && activator->player == nullptr;
	if (type == SPAC_Use && (lineActivation & SPAC_MUse) && monster && (activator->flags4 & MF4_CANUSEWALLS)) return true;
	if (type == SPAC_Push && (lineActivation & SPAC_MPush) && monster && (activator->flags2 & MF2_CANPUSHWALLS)) return true;
	if (!(lineActivation & type) && !(type == SPAC_MCross && lineActivation == SPAC_Cross)) return false;
	if (type == SPAC_AnyCross) return true;
	if (monster && !(activator->flags & MF_MISSILE) && !(line->flags & ML_MONSTERSCANACTIVATE) &&
		!(type == SPAC_MCross && (lineActivation & SPAC_MCross)))
	{
		return MonsterMayActivate(line, type);
	}
	if (type == SPAC_MCross) return (lineActivation & SPAC_MCross) || (line->flags & ML_MONSTERSCANACTIVATE);
	return true;
}

bool P_ActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3* pos)
{
	if (!P_TestActivateLine(line, activator, side, activationType, pos)) return false;
	FLevelLocals* level = LevelOf(line, activator);
	bool shouldActivate = true;
	if (level != nullptr) level->localEventManager.WorldLinePreActivated(line, activator, activationType, &shouldActivate);
	if (!shouldActivate) return false;
	const int special = line->special;
	if (line->locknumber > 0)
	{
		const bool localMessage = special == Polyobj_DoorSwing || special == Polyobj_DoorSlide ||
			(special >= Door_Open && special <= Door_Animated);
		if (!P_CheckKeys(activator, line->locknumber, !localMessage)) return false;
	}
	const bool repeat = (line->flags & ML_REPEAT_SPECIAL) != 0;
	const uint8_t switchSpecial = uint8_t(special);
	const int result = P_ExecuteSpecial(level, special, line, activator, side == 1, line->args[0], line->args[1],
		line->args[2], line->args[3], line->args[4]);
	const uint32_t type = uint32_t(activationType);
	if (result != 0)
	{
		if (level != nullptr) level->localEventManager.WorldLineActivated(line, activator, activationType);
		if (!repeat) line->special = 0;
		if (type == SPAC_Use || type == SPAC_Impact || type == SPAC_Push)
		{
			P_ChangeSwitchTexture(line->sidedef[0], repeat, switchSpecial);
		}
	}
	else if (type == SPAC_Impact && level != nullptr && (level->flags2 & LEVEL2_DUMMYSWITCHES) && !repeat &&
		switchSpecial != 0 && (switchSpecial < 200 || switchSpecial > 205) && TagFindsNoSector(level, line))
	{
		// A shot switch whose tag finds no sector acts as one that worked.
		P_ChangeSwitchTexture(line->sidedef[0], false, switchSpecial);
		line->special = 0;
	}
	if (result != 0 && developer >= 4) Printf("Line special %d activated on line %i\n", special, line->Index());
	return true;
}

bool P_PredictLine(line_t* line, AActor* actor, int side, int activationType)
{
	const int special = line->special;
	if (special != Teleport && special != Teleport_NoFog && special != Teleport_NoStop && special != Teleport_Line)
	{
		return false;
	}
	if (!P_TestActivateLine(line, actor, side, activationType) || !cl_predict_specials || line->locknumber > 0)
	{
		return false;
	}
	FLevelLocals* level = LevelOf(line, actor);
	const int result = P_ExecuteSpecial(level, special, line, actor, side == 1, line->args[0], line->args[1],
		line->args[2], line->args[3], line->args[4]);
	if (result != 0 && developer >= 4) Printf("Line special %d predicted on line %i\n", special, line->Index());
	return true;
}
