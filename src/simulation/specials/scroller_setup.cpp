// Scrollers and pushers from line specials, and the report of line
// arguments a special does not use.
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "level/setup/line_action_numbers.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "level/line_specials.h"
#include "world/actor.h"
#include "simulation/specials/sector_effects.h"
#include "utility/printf.h"

namespace
{

bool IsPointPusher(const AActor* thing)
{
	static const FName pusher("PointPusher"), puller("PointPuller");
	const PClass* cls = thing->GetClass();
	return cls->IsDescendantOf(pusher) || cls->IsDescendantOf(puller);
}

}

void MapLoader::SpawnScrollers()
{
	// The scrollers asked for by the text map and the sector types so far.
	for (const FScrollerRequest& request : Scrollers)
	{
		// A request without a carrying mask carries every kind of thing.
		SpawnLevelThinker<DScroller>(Level, STAT_SCROLLER, request.type, request.dx, request.dy, nullptr,
			request.sector, request.side, request.accel, EScrollPos(request.scrollpos & scw_all),
			request.scrollmode != 0 ? request.scrollmode : 15);
	}
	Scrollers.Clear();

	enum
	{
		Sector_CopyScroller = 58,
		Scroll_Texture_Left = 100,
		Scroll_Texture_Right = 101,
		Scroll_Texture_Up = 102,
		Scroll_Texture_Down = 103,
		Scroll_Texture_Both = 221,
		Scroll_Floor = 223,
		Scroll_Ceiling = 224,
		Scroll_Texture_Offsets = 225,
	};

	TArray<line_t*> copyScrollers;
	for (line_t& line : Level->lines)
	{
		if (line.special != Sector_CopyScroller) continue;
		// A control line inside its own tagged sector would copy itself.
		if (line.frontsector == nullptr || !Level->tagManager.SectorHasTag(line.frontsector->sectornum, line.args[0]))
		{
			copyScrollers.Push(&line);
		}
		line.special = 0;
	}

	auto copiesFor = [&](int tag, int bit, auto&& make) {
		for (line_t* copy : copyScrollers)
		{
			if (copy->args[0] == tag && (copy->args[1] & bit) && copy->frontsector != nullptr) make(copy->frontsector);
		}
	};

	for (unsigned j = 0; j < Level->lines.Size(); j++)
	{
		line_t& line = Level->lines[j];
		const int special = line.special;
		const FLineSpecial* info = P_GetLineSpecialInfo(special);
		if (info != nullptr && info->mapArgs <= 4)
		{
			for (unsigned k = info->mapArgs; k < 5; k++)
			{
				if (line.args[k] != 0)
				{
					Printf("Line %d (type %d:%s), arg %u is %d (should be 0)\n", int(j), special, info->name, k + 1,
						line.args[k]);
				}
			}
		}

		line.special = 0;
		bool keep = true;

		sector_t* control = nullptr;
		int accel = 0;
		double dx = 0, dy = 0;
		if (special >= Scroll_Texture_Model && special <= Scroll_Ceiling)
		{
			if (line.args[1] & 3)
			{
				control = line.sidedef[0] != nullptr ? line.sidedef[0]->sector : line.frontsector;
				accel = (line.args[1] >> 1) & 1;
			}
			if (special == Scroll_Texture_Model || (line.args[1] & 4))
			{
				dx = line.delta.X / 32;
				dy = line.delta.Y / 32;
			}
			else
			{
				dx = (line.args[3] - 128) / 32.;
				dy = (line.args[4] - 128) / 32.;
			}
		}

		auto sectorScroller = [&](EScroll type, sector_t* sector, double sx, double sy) {
			SpawnLevelThinker<DScroller>(Level, STAT_SCROLLER, type, sx, sy, control, sector, nullptr, accel, scw_all, 15);
		};
		auto wallScroller = [&](side_t* side, double sx, double sy, sector_t* wallControl, int wallAccel, int parts) {
			if (side == nullptr) return;
			SpawnLevelThinker<DScroller>(Level, STAT_SCROLLER, EScroll::sc_side, sx, sy, wallControl, nullptr, side,
				wallAccel, EScrollPos(parts), 15);
		};
		const int partMask = line.args[1] > 0 && line.args[1] <= 6 ? line.args[1] : 7;

		switch (special)
		{
		case Scroll_Texture_Left:
			wallScroller(line.sidedef[0], line.args[0] / 64., 0, nullptr, 0, partMask);
			break;
		case Scroll_Texture_Right:
			wallScroller(line.sidedef[0], -line.args[0] / 64., 0, nullptr, 0, partMask);
			break;
		case Scroll_Texture_Up:
			wallScroller(line.sidedef[0], 0, line.args[0] / 64., nullptr, 0, partMask);
			break;
		case Scroll_Texture_Down:
			wallScroller(line.sidedef[0], 0, -line.args[0] / 64., nullptr, 0, partMask);
			break;
		case Scroll_Texture_Both:
			keep = false;
			if (line.args[0] == 0)
			{
				wallScroller(line.sidedef[0], (line.args[1] - line.args[2]) / 64., (line.args[4] - line.args[3]) / 64.,
					nullptr, 0, 7);
			}
			break;
		case Scroll_Texture_Model:
			keep = false;
			if (line.args[0] == 0)
			{
				SpawnLevelThinker<DScroller>(Level, STAT_SCROLLER, dx, dy, &line, control, accel, scw_all);
			}
			else
			{
				for (int index : Level->tagManager.LinesWithID(line.args[0]))
				{
					if (unsigned(index) == j) continue;
					SpawnLevelThinker<DScroller>(Level, STAT_SCROLLER, dx, dy, &Level->lines[unsigned(index)], control,
						accel, scw_all);
				}
			}
			break;
		case Scroll_Floor:
			keep = false;
			if (line.args[2] != 1)
			{
				for (int index : SectorsTagged(Level, line.args[0]))
				{
					sectorScroller(EScroll::sc_floor, &Level->sectors[unsigned(index)], -dx, dy);
				}
				copiesFor(line.args[0], 2, [&](sector_t* sector) { sectorScroller(EScroll::sc_floor, sector, -dx, dy); });
			}
			if (line.args[2] > 0)
			{
				for (int index : SectorsTagged(Level, line.args[0]))
				{
					sectorScroller(EScroll::sc_carry, &Level->sectors[unsigned(index)], dx, dy);
				}
				copiesFor(line.args[0], 4, [&](sector_t* sector) { sectorScroller(EScroll::sc_carry, sector, dx, dy); });
			}
			break;
		case Scroll_Ceiling:
			keep = false;
			for (int index : SectorsTagged(Level, line.args[0]))
			{
				sectorScroller(EScroll::sc_ceiling, &Level->sectors[unsigned(index)], -dx, dy);
			}
			copiesFor(line.args[0], 1, [&](sector_t* sector) { sectorScroller(EScroll::sc_ceiling, sector, -dx, dy); });
			break;
		case Scroll_Texture_Offsets:
		{
			keep = false;
			side_t* side = line.sidedef[0];
			if (side == nullptr) break;
			const int divisor = line.args[3] > 1 ? line.args[3] : 1;
			const double sx = -side->textures[side_t::mid].xOffset / divisor;
			const double sy = side->textures[side_t::mid].yOffset / divisor;
			sector_t* wallControl = nullptr;
			int wallAccel = 0;
			if (line.args[2] & 3)
			{
				wallControl = side->sector;
				wallAccel = (line.args[2] & 2) ? 1 : 0;
			}
			const int parts = line.args[0] > 0 && line.args[0] <= 6 ? line.args[0] : 7;
			if (line.args[1] != 0)
			{
				for (int index : Level->tagManager.LinesWithID(line.args[1]))
				{
					wallScroller(Level->lines[unsigned(index)].sidedef[0], sx, sy, wallControl, wallAccel, parts);
				}
			}
			else
			{
				wallScroller(side, sx, sy, wallControl, wallAccel, parts);
			}
			break;
		}
		default:
			break;
		}
		if (keep) line.special = special;
	}
}

AActor* MapLoader::GetPushThing(int sectorIndex)
{
	for (AActor* thing = Level->sectors[unsigned(sectorIndex)].thinglist; thing != nullptr; thing = thing->snext)
	{
		if (IsPointPusher(thing)) return thing;
	}
	return nullptr;
}

void MapLoader::SpawnPushers()
{
	for (const FThrusterRequest& request : Thrusters)
	{
		SpawnLevelThinker<DThruster>(Level, STAT_PUSHER, request.sector, request.x, request.y, request.group, request.location);
	}
	Thrusters.Clear();

	enum
	{
		Sector_SetWind = 218,
		Sector_SetCurrent = 220,
		PointPush_SetForce = 227,
	};
	for (line_t& line : Level->lines)
	{
		line_t* source = line.args[3] != 0 ? &line : nullptr;
		switch (line.special)
		{
		case Sector_SetWind:
		case Sector_SetCurrent:
		{
			const DPusher::EPusher type = line.special == Sector_SetWind ? DPusher::p_wind : DPusher::p_current;
			for (int index : SectorsTagged(Level, line.args[0]))
			{
				SpawnLevelThinker<DPusher>(Level, STAT_PUSHER, type, source, line.args[1], line.args[2], nullptr, index);
			}
			line.special = 0;
			break;
		}
		case PointPush_SetForce:
			if (line.args[0] != 0)
			{
				for (int index : SectorsTagged(Level, line.args[0]))
				{
					AActor* thing = GetPushThing(index);
					if (thing == nullptr || (line.args[1] != 0 && thing->tid != line.args[1])) continue;
					SpawnLevelThinker<DPusher>(Level, STAT_PUSHER, DPusher::p_push, source, line.args[2], 0, thing, index);
				}
			}
			else if (line.args[1] != 0)
			{
				TThinkerIterator<AActor> it(Level);
				for (AActor* thing = it.Next(); thing != nullptr; thing = it.Next())
				{
					if (thing->tid != line.args[1] || !IsPointPusher(thing) || thing->Sector == nullptr) continue;
					SpawnLevelThinker<DPusher>(Level, STAT_PUSHER, DPusher::p_push, source, line.args[2], 0, thing, thing->Sector->sectornum);
				}
			}
			line.special = 0;
			break;
		default:
			break;
		}
	}
}
