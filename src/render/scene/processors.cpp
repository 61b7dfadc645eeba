#include "render/scene/processors.h"

#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/fake_flat.h"
#include "render/scene/flat.h"
#include "render/scene/flat_vertex_builder.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/wall.h"

void ProcessWall(HWDrawInfo* drawInfo, seg_t* seg, sector_t* front, sector_t* back)
{
	LogSceneCall(ESceneCall::Wall, seg->segnum, front, back);
	HWWallDispatcher dispatcher(drawInfo);
	HWWall wall;
	wall.sub = seg->Subsector;
	wall.Process(&dispatcher, seg, front, back);
	++renderedLineCount;
}

void ProcessFlat(HWDrawInfo* drawInfo, FSection* section, sector_t* front)
{
	const int index = section != nullptr && section->subsectors.Size() > 0 ? section->subsectors[0]->subsectornum : -1;
	LogSceneCall(ESceneCall::Flat, index, front, nullptr);
	if (section == nullptr)
	{
		return;
	}
	HWFlat flat;
	flat.section = section;
	flat.ProcessSector(drawInfo, front);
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

void CheckFlatVertices(sector_t* sector)
{
	FFlatVertexBuffer* vertices = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
	if (vertices != nullptr)
	{
		CheckUpdate(vertices, sector);
	}
}

bool SubsectorHasParticles(const subsector_t* sub)
{
	const FLevelLocals* level = sub->sector != nullptr ? sub->sector->Level : nullptr;
	if (level == nullptr) return false;
	const unsigned slot = unsigned(sub->subsectornum);
	if (slot < level->VisualThinkerSubsectorHeads.Size() && level->VisualThinkerSubsectorHeads[slot] != nullptr) return true;
	return slot < level->ParticleSubsectorHeads.Size() && level->ParticleSubsectorHeads[slot] != PARTICLE_NONE;
}
