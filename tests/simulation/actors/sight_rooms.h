#pragma once
// Who sees whom in a LevelBuilder level, decided by the reject table as a
// map's REJECT lump decides it: an actor put into a sector of its own (one
// without lines, with the heights of the room it stands in) is seen from
// another exactly when the table lets that pair of sectors see each other.

#include "level/level_locals.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "simulation/movement/world_links.h"

namespace sighttest
{

// Draws actors of the class opaque, as the Actor class's script defaults
// do; the test world's root class starts without them, and the sight check
// mostly overlooks actors drawn invisible.
inline void MakeOpaque(AActor* defaults)
{
	defaults->Alpha = 1;
	defaults->RenderStyle = LegacyRenderStyles[STYLE_Normal];
}

// Every pair of the level's sectors sees each other (blocked false) or none
// does (blocked true).
inline void SetAllSight(FLevelLocals* level, bool blocked)
{
	const size_t count = level->sectors.Size();
	level->rejectmatrix.Resize(unsigned((count * count + 7) / 8));
	for (uint8_t& bits : level->rejectmatrix) bits = blocked ? 0xFF : 0;
}

// Whether looker's sector sees target's sector.
inline void SetSight(const AActor* looker, const AActor* target, bool visible)
{
	FLevelLocals* level = looker->Level;
	const size_t count = level->sectors.Size();
	if (level->rejectmatrix.Size() == 0) SetAllSight(level, false);
	const size_t bit = size_t(looker->Sector->sectornum) * count + size_t(target->Sector->sectornum);
	uint8_t& bits = level->rejectmatrix[unsigned(bit >> 3)];
	if (visible)
		bits = uint8_t(bits & ~(1 << (bit & 7)));
	else
		bits = uint8_t(bits | (1 << (bit & 7)));
}

// Links the actor into the sector, wherever it stands.
inline void PutInSector(AActor* actor, sector_t* sector)
{
	FLinkContext context;
	actor->UnlinkFromWorld(&context);
	actor->LinkToWorld(&context, false, sector);
}

}
