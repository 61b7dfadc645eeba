// The things in a moving polyobject's way: which of them a side's new
// position overlaps, which the line blocks by their kind, and the thrust,
// crush damage and grinding they get.

#include <algorithm>
#include <cfloat>
#include <climits>

#include "level/level_locals.h"
#include "level/polyobjects.h"
#include "objects/garbage_collector.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/sector_changes.h"
#include "simulation/movement/try_move.h"
#include "simulation/movement/world_links.h"
#include "simulation/specials/movers/polyobject_movers.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// Line flags that make a line stop things of a kind.
enum : uint32_t
{
	LineBlockMonsters = 0x2,
	LineBlockPlayers = 0x4000,
	LineBlockEverything = 0x8000,
	LineBlockFloaters = 0x40000,
	// flags2
	LineBlockLandMonsters = 0x1,
};

// Compatibility options that change what lines block.
constexpr uint32_t CompatNoBlockFriends = 0x4000000;
constexpr uint32_t CompatNoMbf21 = 0x4000;
// The level option that grinds things caught by polyobjects.
constexpr uint32_t LevelPolyGrind = 0x2000000;

int ClampedCell(double coordinate, double origin, int count)
{
	const double cell = (coordinate - origin) / 128.;
	if (!(cell > 0)) return 0;
	if (cell >= count - 1) return count - 1;
	return int(cell);
}

// Whether the line, two-sided and not blocking everything, stops the thing
// by what it is.
bool BlocksByKind(const FLevelLocals* level, const line_t* line, AActor* thing)
{
	const bool mbf21Lines = !(level->i_compatflags2 & CompatNoMbf21) || level->maptype != MAPTYPE_DOOM;
	const bool monster = !(thing->flags3 & MF3_NOBLOCKMONST)
		&& !((thing->flags & MF_FRIENDLY) && (level->i_compatflags & CompatNoBlockFriends));
	if ((line->flags & LineBlockMonsters) && monster) return true;
	if (monster && (line->flags2 & LineBlockLandMonsters) && !(thing->flags & MF_FLOAT) && mbf21Lines) return true;
	if ((line->flags & LineBlockPlayers) && (thing->player != nullptr || (thing->flags8 & MF8_BLOCKASPLAYER))
		&& mbf21Lines)
	{
		return true;
	}
	if ((line->flags & LineBlockFloaters) && (thing->flags & MF_FLOAT)) return true;
	if (line->flags & ML_3DMIDTEX)
	{
		FLineOpening open = {};
		open.top = FLT_MAX;
		open.bottom = -FLT_MAX;
		// A thing that passes over or under the middle texture is left
		// alone; one that it stands in is pushed.
		const bool onMidtex = P_LineOpening_3dMidtex(thing, line, open, false);
		if (!onMidtex && thing->pos.Z + thing->Height < open.top) return false;
		if (open.abovemidtex && thing->pos.Z > thing->floorz) return false;
		return true;
	}
	return false;
}

// The things already examined for the line being checked: a thing in several
// of its cells is handled once. Game thread only.
TArray<AActor*>& ExaminedThings()
{
	static TArray<AActor*> things;
	return things;
}

}

bool FPolyObj::CheckMobjBlocking(side_t* side)
{
	line_t* line = side->linedef;
	if (Level == nullptr || line == nullptr) return false;
	const FBlockmap& map = Level->blockmap;
	if (!map.isValid() || map.bmapwidth <= 0 || map.bmapheight <= 0 || map.blocklinks.Size() == 0) return false;
	const int top = ClampedCell(line->bbox[BOXTOP], map.bmaporgy, map.bmapheight);
	const int bottom = ClampedCell(line->bbox[BOXBOTTOM], map.bmaporgy, map.bmapheight);
	const int left = ClampedCell(line->bbox[BOXLEFT], map.bmaporgx, map.bmapwidth);
	const int right = ClampedCell(line->bbox[BOXRIGHT], map.bmaporgx, map.bmapwidth);

	TArray<AActor*>& examined = ExaminedThings();
	examined.Clear();
	bool blocked = false;
	for (int y = bottom; y <= top; y++)
	{
		for (int x = left; x <= right; x++)
		{
			for (FBlockNode* block = BlockmapCellHead(Level, y * map.bmapwidth + x); block != nullptr;
				 block = block->cellnext)
			{
				AActor* thing = block->actor;
				if (examined.Find(thing) < examined.Size()) continue;
				examined.Push(thing);
				if (!(thing->flags & MF_SOLID) || (thing->flags & MF_NOCLIP)) continue;

				bool thrust = line->backsector == nullptr || (line->flags & (ML_BLOCKING | int(LineBlockEverything)))
					|| BlocksByKind(Level, line, thing);

				DVector2 position = { thing->pos.X, thing->pos.Y };
				if (thing->Sector != nullptr && line->frontsector != nullptr)
				{
					const DVector2 shift = Level->Displacement(thing->Sector->PortalGroup, line->frontsector->PortalGroup);
					position = { position.X + shift.X, position.Y + shift.Y };
				}
				const FBoundingBox box(position.X, position.Y, thing->radius);
				if (box.right <= line->bbox[BOXLEFT] || box.left >= line->bbox[BOXRIGHT]
					|| box.top <= line->bbox[BOXBOTTOM] || box.bottom >= line->bbox[BOXTOP])
				{
					continue;
				}
				if (BoxOnLineSide(box, line) != -1) continue;

				if (line->portalindex >= 0 && unsigned(line->portalindex) < Level->linePortals.Size()
					&& (Level->linePortals[unsigned(line->portalindex)].mFlags & PORTF_PASSABLE))
				{
					// A thing that can stay where it is went through the
					// portal and is not in the way.
					if (P_TryMove(thing, DVector2(thing->pos.X, thing->pos.Y), 0, nullptr, false)) continue;
				}

				if (line->backsector != nullptr)
				{
					const int thingSide = P_PointOnLineSidePrecise(thing->pos.X, thing->pos.Y, line);
					if (line->sidedef[thingSide] != side) continue;
					if (!thrust)
					{
						// A thing the wall's far side would leave inside
						// the floor or ceiling is pushed too.
						const sector_t* behind = thingSide == 0 ? line->backsector : line->frontsector;
						if (thing->pos.Z < behind->floorplane.ZatPoint(thing->pos.X, thing->pos.Y)
							|| thing->pos.Z + thing->Height > behind->ceilingplane.ZatPoint(thing->pos.X, thing->pos.Y))
						{
							thrust = true;
						}
					}
				}
				if (thrust)
				{
					ThrustMobj(thing, side);
					blocked = true;
				}
			}
		}
	}
	return blocked;
}

void FPolyObj::ThrustMobj(AActor* actor, side_t* side)
{
	if (!(actor->flags & MF_SHOOTABLE) && actor->player == nullptr) return;
	const line_t* line = side->linedef;
	const bool front = line->sidedef[0] == side;
	const DVector2 first = (front ? line->v1 : line->v2)->p;
	const DVector2 second = (front ? line->v2 : line->v1)->p;
	const DAngle thrustAngle = DAngle::fromRad(dm_atan2(second.Y - first.Y, second.X - first.X)) - DAngle::fromDeg(90);

	double force = 1;
	if (DThinker* mover = GC::ReadBarrier(specialdata))
	{
		if (auto* action = dynamic_cast<DPolyAction*>(mover))
		{
			// A turning mover's speed is in degrees, a moving one's in
			// units: both come out as a push of one to four units.
			force = dynamic_cast<DRotatePoly*>(action) != nullptr ? action->GetSpeed() * (90. / 2048)
																   : action->GetSpeed() / 8;
			force = std::clamp(force, 1., 4.);
		}
	}
	const TVector2<double> thrust = thrustAngle.ToVector(force);
	actor->Vel.X += thrust.X;
	actor->Vel.Y += thrust.Y;

	if (crush != 0)
	{
		const DVector2 destination = Level->GetPortalOffsetPosition(actor->pos.X, actor->pos.Y, thrust.X, thrust.Y);
		if (bHurtOnTouch || !P_CheckMove(actor, destination)) P_CrushDamage(actor, crush);
	}
	if ((Level->flags2 & LevelPolyGrind) && !(actor->Flags & FlagDestroyed)) actor->CallGrind(false);
}
