#include "render/scene/processors.h"

#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/fake_flat.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"

void ProcessWall(HWDrawInfo*, seg_t* seg, sector_t* front, sector_t* back)
{
	LogSceneCall(ESceneCall::Wall, seg->segnum, front, back);
	++renderedLineCount;
}

void ProcessFlat(HWDrawInfo*, FSection* section, sector_t* front)
{
	const int index = section != nullptr && section->subsectors.Size() > 0 ? section->subsectors[0]->subsectornum : -1;
	LogSceneCall(ESceneCall::Flat, index, front, nullptr);
}

sector_t* PortalBackSector(FLevelLocals* level, seg_t* seg, sector_t* front, area_t area)
{
	line_t* line = seg->linedef;
	if (line == nullptr || line->portalindex < 0 || seg->sidedef != line->sidedef[0])
	{
		return nullptr;
	}
	if (level == nullptr || unsigned(line->portalindex) >= level->linePortals.Size())
	{
		return nullptr;
	}
	const FLinePortal& portal = level->linePortals[unsigned(line->portalindex)];
	if (!(portal.mFlags & PORTF_VISIBLE) || portal.mDestination == nullptr)
	{
		return nullptr;
	}
	sector_t* other = portal.mDestination->frontsector;
	if (other == nullptr || front->floorplane.isSlope() || front->ceilingplane.isSlope() ||
		other->floorplane.isSlope() || other->ceilingplane.isSlope())
	{
		return nullptr;
	}
	return hw_FakeFlat(other, area, true);
}

void CheckFlatVertices(sector_t*)
{
}

bool SubsectorHasParticles(const subsector_t*)
{
	// The level keeps neither particles nor visual thinkers yet.
	return false;
}
