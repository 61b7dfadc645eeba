// The render hacks fill what a map made for a software renderer leaves
// out: upper and lower textures left away so that the neighbour's plane
// seems to continue through the gap, deep water and invisible bridges made
// of self-referencing sectors, and subsectors the author marked as hacked.
// The walk over neighbouring subsectors keeps its own stack: a large water
// area would otherwise nest one call per subsector, more than a small
// thread stack holds.
#include <cstring>
#include <vector>

#include "draw2d/frame_buffer.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "render/scene/draw_info.h"
#include "render/scene/fake_flat.h"
#include "render/scene/flat.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/render_data_arena.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/surface_lights.h"
#include "render/scene/view_queries.h"
#include "render/scene/wall.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/world_links.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

constexpr uint16_t SubsectorDegenerate = 1;
constexpr uint8_t SubsectorHackedOneSided = 3;
// A 3D floor of these kinds hides the gap below it.
constexpr uint32_t FloorKindMask = 0x2200000;
constexpr uint32_t FloorKindHides = 0x200000;

bool Degenerate(const subsector_t* sub)
{
	return (sub->flags & SubsectorDegenerate) != 0;
}

bool TextureExists(FTextureID id)
{
	if (!id.isValid()) return false;
	FGameTexture* texture = TexMan.GetGameTexture(id);
	return texture != nullptr && texture->GetUseType() != TexUse_Null;
}

// One step of a walk over neighbouring subsectors for a seg: whether the
// walk fails, goes on with the next seg, or enters the partner subsector.
enum class EStep
{
	Fail,
	Next,
	Enter,
};

// The depth-first walk of DoOneSectorUpper and its kin: a subsector joins
// hackWorkList after all the subsectors entered from it, as the nested
// calls of the same walk would add them.
template<class Classify>
bool WalkSectorArea(HWDrawInfo* di, subsector_t* start, Classify classify)
{
	const auto acceptable = [](const subsector_t* sub) {
		for (uint32_t i = 0; i < sub->numlines; i++)
		{
			const seg_t& seg = sub->firstline[i];
			if (seg.backsector == nullptr || seg.PartnerSeg == nullptr) return false;
		}
		return true;
	};
	struct Frame
	{
		subsector_t* sub;
		uint32_t next;
	};
	if (!acceptable(start)) return false;
	std::vector<Frame> stack{{start, 0}};
	while (!stack.empty())
	{
		Frame& frame = stack.back();
		if (frame.next >= frame.sub->numlines)
		{
			di->hackWorkList.Push(frame.sub);
			stack.pop_back();
			continue;
		}
		seg_t* seg = &frame.sub->firstline[frame.next++];
		subsector_t* partner = seg->PartnerSeg->Subsector;
		if (partner->validcount == validcount) continue;
		partner->validcount = validcount;
		const EStep step = classify(seg);
		if (step == EStep::Fail) return false;
		if (step == EStep::Next) continue;
		if (!acceptable(partner)) return false;
		stack.push_back({partner, 0});
	}
	return true;
}

// A sector's plane as the render hacks compare it: texture, texture height
// and light.
bool FloorsDiffer(const sector_t* a, const sector_t* b)
{
	return a->GetTexture(sector_t::floor) != b->GetTexture(sector_t::floor) ||
		a->GetPlaneTexZ(sector_t::floor) != b->GetPlaneTexZ(sector_t::floor) || a->GetFloorLight() != b->GetFloorLight();
}

bool CeilingsDiffer(const sector_t* a, const sector_t* b)
{
	return a->GetTexture(sector_t::ceiling) != b->GetTexture(sector_t::ceiling) ||
		a->GetPlaneTexZ(sector_t::ceiling) != b->GetPlaneTexZ(sector_t::ceiling) ||
		a->GetCeilingLight() != b->GetCeilingLight();
}

gl_subsectorrendernode* NewRenderNode(subsector_t* sub)
{
	auto* node = static_cast<gl_subsectorrendernode*>(RenderDataAllocator.Alloc(sizeof(gl_subsectorrendernode)));
	node->next = nullptr;
	node->sub = sub;
	node->vertexindex = 0;
	node->lightindex = -1;
	return node;
}

// The line's vertices in the order its side faces, as wall processing
// orders them.
void LineEnds(const seg_t* seg, const vertex_t*& v1, const vertex_t*& v2)
{
	const line_t* line = seg->linedef;
	if (seg->sidedef == line->sidedef[0])
	{
		v1 = line->v1;
		v2 = line->v2;
	}
	else
	{
		v1 = line->v2;
		v2 = line->v1;
	}
}

} // namespace

void HWDrawInfo::AddUpperMissingTexture(side_t* side, subsector_t* sub, float height)
{
	if (side == nullptr || side->segs.Size() == 0 || side->segs[0]->backsector == nullptr) return;
	seg_t* seg = nullptr;
	for (seg_t* candidate : side->segs)
	{
		if (candidate->Subsector == sub)
		{
			seg = candidate;
			break;
		}
	}
	if (seg == nullptr || sub->render_sector != sub->sector || seg->frontsector != sub->sector) return;

	for (unsigned i = 0; i < upperMissingTextures.Size(); i++)
	{
		if (upperMissingTextures[i].sub != sub) continue;
		if (height < upperMissingTextures[i].Planez)
		{
			upperMissingTextures[i].Planez = height;
			upperMissingTextures[i].seg = seg;
		}
		upperMissingSegs.Push({seg, int(i)});
		return;
	}
	upperMissingSegs.Push({seg, int(upperMissingTextures.Size())});
	upperMissingTextures.Push({seg, sub, height, 0});
}

void HWDrawInfo::AddLowerMissingTexture(side_t* side, subsector_t* sub, float height)
{
	if (side == nullptr || side->segs.Size() == 0) return;
	sector_t* back = side->segs[0]->backsector;
	if (back == nullptr) return;
	if (back->transdoor && back->transdoorheight == back->GetPlaneTexZ(sector_t::floor)) return;
	seg_t* seg = nullptr;
	for (seg_t* candidate : side->segs)
	{
		if (candidate->Subsector == sub)
		{
			seg = candidate;
			break;
		}
	}
	if (seg == nullptr || sub->render_sector != sub->sector || seg->frontsector != sub->sector) return;
	sector_t* segBack = seg->backsector;
	if (segBack != nullptr && segBack->e != nullptr && segBack->e->extraFloors.Size() > 0 &&
		(segBack->e->extraFloors[0]->flags & FloorKindMask) == FloorKindHides)
		return;

	for (unsigned i = 0; i < lowerMissingTextures.Size(); i++)
	{
		if (lowerMissingTextures[i].sub != sub) continue;
		if (height > lowerMissingTextures[i].Planez)
		{
			lowerMissingTextures[i].Planez = height;
			lowerMissingTextures[i].seg = seg;
		}
		lowerMissingSegs.Push({seg, int(i)});
		return;
	}
	lowerMissingSegs.Push({seg, int(lowerMissingTextures.Size())});
	lowerMissingTextures.Push({seg, sub, height, 0});
}

bool HWDrawInfo::DoOneSectorUpper(subsector_t* sub, float height, area_t area)
{
	return WalkSectorArea(this, sub, [&](seg_t* seg) {
		if (seg->frontsector == seg->backsector || seg->linedef == nullptr) return EStep::Enter;
		sector_t* back = hw_FakeFlat(seg->backsector, area, true);
		if (back->ceilingplane.isSlope()) return EStep::Fail;
		const double ceiling = back->GetPlaneTexZ(sector_t::ceiling);
		if (ceiling < height) return EStep::Fail;
		if (ceiling == height) return TextureExists(seg->sidedef->GetTexture(side_t::top)) ? EStep::Fail : EStep::Next;
		return EStep::Enter;
	});
}

bool HWDrawInfo::DoOneSectorLower(subsector_t* sub, float height, area_t area)
{
	return WalkSectorArea(this, sub, [&](seg_t* seg) {
		if (seg->frontsector == seg->backsector || seg->linedef == nullptr) return EStep::Enter;
		sector_t* back = hw_FakeFlat(seg->backsector, area, true);
		if (back->floorplane.isSlope()) return EStep::Fail;
		const double floor = back->GetPlaneTexZ(sector_t::floor);
		if (floor > height) return EStep::Fail;
		if (floor == height) return TextureExists(seg->sidedef->GetTexture(side_t::bottom)) ? EStep::Fail : EStep::Next;
		return EStep::Enter;
	});
}

bool HWDrawInfo::DoFakeBridge(subsector_t* sub, float height, area_t area)
{
	return WalkSectorArea(this, sub, [&](seg_t* seg) {
		if (seg->frontsector == seg->backsector || seg->linedef == nullptr) return EStep::Enter;
		sector_t* back = hw_FakeFlat(seg->backsector, area, true);
		if (back->floorplane.isSlope()) return EStep::Fail;
		const double floor = back->GetPlaneTexZ(sector_t::floor);
		if (floor < height) return EStep::Fail;
		return floor == height ? EStep::Next : EStep::Enter;
	});
}

bool HWDrawInfo::DoFakeCeilingBridge(subsector_t* sub, float height, area_t area)
{
	return WalkSectorArea(this, sub, [&](seg_t* seg) {
		if (seg->frontsector == seg->backsector || seg->linedef == nullptr) return EStep::Enter;
		sector_t* back = hw_FakeFlat(seg->backsector, area, true);
		if (back->ceilingplane.isSlope()) return EStep::Fail;
		const double ceiling = back->GetPlaneTexZ(sector_t::ceiling);
		if (ceiling > height) return EStep::Fail;
		return ceiling == height ? EStep::Next : EStep::Enter;
	});
}

int HWDrawInfo::SetupLightsForOtherPlane(subsector_t* sub, FDynLightData& lightdata, const secplane_t* plane)
{
	if (level == nullptr || level->lights == nullptr || FullbrightScene(this)) return -1;
	lightdata.Clear();
	auto* section = static_cast<FSection*>(sub->section);
	const float planeVector[4] = {float(plane->normal.X), float(plane->normal.Z), float(plane->normal.Y), float(plane->D)};
	for (FLightNode* node = section != nullptr ? section->lighthead : nullptr; node != nullptr; node = node->nextLight)
	{
		FDynamicLight* light = node->lightsource;
		if (light == nullptr || !light->active) continue;
		flatLightsProcessed++;
		if (GetLight(lightdata, sub->sector->PortalGroup, planeVector, light, true)) flatLightsRendered++;
	}
	return UploadSurfaceLights(lightdata);
}

int HWDrawInfo::CreateOtherPlaneVertices(subsector_t* sub, const secplane_t* plane)
{
	FFlatVertexBuffer* buffer = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
	if (buffer == nullptr) return -1;
	auto [vertex, first] = buffer->AllocVertices(sub->numlines);
	// -1: no room in this frame's buffer, the plane is left out.
	if (vertex == nullptr) return -1;
	for (uint32_t k = 0; k < sub->numlines; k++, vertex++)
	{
		const vertex_t* corner = sub->firstline[k].v1;
		const float x = float(corner->fX());
		const float y = float(corner->fY());
		vertex->Set(x, float(plane->ZatPoint(corner->fX(), corner->fY())), y, x / 64.f, -y / 64.f);
	}
	return int(first);
}

void HWDrawInfo::AddOtherFloorPlane(int sector, gl_subsectorrendernode* node)
{
	const secplane_t* plane = &level->sectors[unsigned(sector)].floorplane;
	node->vertexindex = CreateOtherPlaneVertices(node->sub, plane);
	if (node->vertexindex < 0) return;
	gl_subsectorrendernode** head = otherFloorPlanes.CheckKey(sector);
	node->next = head != nullptr ? *head : nullptr;
	FDynLightData lightdata;
	node->lightindex = SetupLightsForOtherPlane(node->sub, lightdata, plane);
	otherFloorPlanes[sector] = node;
}

void HWDrawInfo::AddOtherCeilingPlane(int sector, gl_subsectorrendernode* node)
{
	const secplane_t* plane = &level->sectors[unsigned(sector)].ceilingplane;
	node->vertexindex = CreateOtherPlaneVertices(node->sub, plane);
	if (node->vertexindex < 0) return;
	gl_subsectorrendernode** head = otherCeilingPlanes.CheckKey(sector);
	node->next = head != nullptr ? *head : nullptr;
	FDynLightData lightdata;
	node->lightindex = SetupLightsForOtherPlane(node->sub, lightdata, plane);
	otherCeilingPlanes[sector] = node;
}

void HWDrawInfo::HandleMissingTextures(area_t area)
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_MissingTextures, nullptr, nullptr);
	// Upper textures are filled with ceilings seen from below, lower ones with
	// floors seen from above: one walk serves both with the plane as a choice.
	const auto walk = [&](TArray<MissingTextureInfo>& missing, bool ceiling) {
		const auto addPlane = [&](int sector, subsector_t* handled) {
			if (ceiling) AddOtherCeilingPlane(sector, NewRenderNode(handled));
			else AddOtherFloorPlane(sector, NewRenderNode(handled));
		};
		for (unsigned i = 0; i < missing.Size(); i++)
		{
			MissingTextureInfo& entry = missing[i];
			if (entry.seg == nullptr) continue;
			hackWorkList.Clear();
			validcount++;
			if (ceiling ? entry.Planez > view.Pos.Z : entry.Planez < view.Pos.Z)
			{
				entry.sub->validcount = validcount;
				if (ceiling ? DoOneSectorUpper(entry.sub, entry.Planez, area) : DoOneSectorLower(entry.sub, entry.Planez, area))
				{
					const int sector = entry.seg->backsector->sectornum;
					for (subsector_t* handled : hackWorkList) addPlane(sector, handled);
					if (hackWorkList.Size() == 1)
					{
						entry.seg = nullptr;
					}
					else
					{
						for (MissingTextureInfo& other : missing)
						{
							for (subsector_t* handled : hackWorkList)
							{
								if (other.sub == handled) other.seg = nullptr;
							}
						}
					}
					continue;
				}
			}
			seg_t* partner = entry.seg->PartnerSeg;
			if (partner != nullptr && partner->Subsector != nullptr)
			{
				validcount++;
				hackWorkList.Clear();
				sector_t* fake = hw_FakeFlat(entry.seg->frontsector, area, false);
				const float planeZ = float(fake->GetPlaneTexZ(ceiling ? sector_t::ceiling : sector_t::floor));
				partner->Subsector->validcount = validcount;
				if (ceiling ? DoFakeCeilingBridge(partner->Subsector, planeZ, area) : DoFakeBridge(partner->Subsector, planeZ, area))
				{
					for (subsector_t* handled : hackWorkList) addPlane(fake->sectornum, handled);
				}
			}
		}
	};
	walk(upperMissingTextures, true);
	walk(lowerMissingTextures, false);
}

namespace
{

// Whether the subsector can anchor an area of the plane that differs
// compares: a one-sided hack, an open edge, or a real line to another
// sector whose plane differs.
bool CheckAnchor(const subsector_t* sub, bool (*differs)(const sector_t*, const sector_t*))
{
	if ((sub->hacked & 3) == SubsectorHackedOneSided) return true;
	if (Degenerate(sub)) return false;
	for (uint32_t j = 0; j < sub->numlines; j++)
	{
		const seg_t* seg = &sub->firstline[j];
		if (seg->PartnerSeg == nullptr) return true;
		const subsector_t* back = seg->PartnerSeg->Subsector;
		if (!Degenerate(back) && seg->linedef != nullptr && sub->render_sector != back->render_sector &&
			sub->sector != back->sector && differs(sub->render_sector, back->render_sector))
			return true;
	}
	return false;
}

} // namespace

bool HWDrawInfo::CheckAnchorFloor(subsector_t* sub)
{
	return CheckAnchor(sub, FloorsDiffer);
}

bool HWDrawInfo::CheckAnchorCeiling(subsector_t* sub)
{
	return CheckAnchor(sub, CeilingsDiffer);
}

namespace
{

// The walk of CollectSubsectorsFloor and CollectSubsectorsCeiling: a
// subsector is taken when entered, its segs are looked at in order, and a
// seg's miniseg check follows the walk into its partner, in the order the
// nested calls would make them.
template<class Enter, class IsAnchor, class Differs>
bool CollectArea(HWDrawInfo* di, subsector_t* start, sector_t* anchor, bool collectSegs, Enter enter, IsAnchor isAnchor,
	Differs differs)
{
	struct Frame
	{
		subsector_t* sub;
		uint32_t next;
		// The seg whose partner was entered: its miniseg check is still due.
		seg_t* pending;
	};
	const auto afterSeg = [&](subsector_t* sub, seg_t* seg) {
		if (!collectSegs) return;
		subsector_t* back = seg->PartnerSeg->Subsector;
		if (seg->linedef == nullptr || (seg->frontsector == seg->backsector && sub->render_sector != back->render_sector))
			di->hackSegList.Push(seg);
	};
	// Entering a subsector: false when its whole walk ends at once.
	const auto open = [&](subsector_t* sub) {
		sub->validcount = validcount;
		return enter(sub);
	};

	std::vector<Frame> stack;
	if (open(start)) stack.push_back({start, 0, nullptr});
	while (!stack.empty())
	{
		Frame& frame = stack.back();
		if (frame.pending != nullptr)
		{
			afterSeg(frame.sub, frame.pending);
			frame.pending = nullptr;
		}
		if (frame.next >= frame.sub->numlines)
		{
			stack.pop_back();
			continue;
		}
		seg_t* seg = &frame.sub->firstline[frame.next++];
		if (seg->PartnerSeg == nullptr) continue;
		subsector_t* back = seg->PartnerSeg->Subsector;
		if (!isAnchor(back))
		{
			if (back->validcount != validcount)
			{
				frame.pending = seg;
				subsector_t* sub = frame.sub;
				(void)sub;
				if (open(back)) stack.push_back({back, 0, nullptr});
				continue;
			}
		}
		else if (frame.sub->render_sector == back->render_sector)
		{
			if (differs(back->render_sector, anchor)) return false;
		}
		afterSeg(frame.sub, seg);
	}
	return true;
}

} // namespace

bool HWDrawInfo::CollectSubsectorsFloor(subsector_t* sub, sector_t* anchor)
{
	return CollectArea(
		this, sub, anchor, true,
		[&](subsector_t* entered) {
			if (Degenerate(entered)) return true;
			if (!(subsectorRenderFlags[unsigned(entered->subsectornum)] & SSRF_PROCESSED)) return false;
			if (FloorsDiffer(entered->render_sector, anchor))
			{
				hackWorkList.Push(entered);
				if (entered == hackViewSubsector && view.Pos.Z < anchor->GetPlaneTexZ(sector_t::floor)) inView = true;
			}
			return true;
		},
		[&](subsector_t* candidate) { return CheckAnchorFloor(candidate); }, FloorsDiffer);
}

bool HWDrawInfo::CollectSubsectorsCeiling(subsector_t* sub, sector_t* anchor)
{
	return CollectArea(
		this, sub, anchor, false,
		[&](subsector_t* entered) {
			if (Degenerate(entered)) return true;
			if (!(subsectorRenderFlags[unsigned(entered->subsectornum)] & SSRF_PROCESSED)) return false;
			if (CeilingsDiffer(entered->render_sector, anchor)) hackWorkList.Push(entered);
			return true;
		},
		[&](subsector_t* candidate) { return CheckAnchorCeiling(candidate); }, CeilingsDiffer);
}

void HWDrawInfo::ProcessLowerMinisegs(TArray<seg_t*>& lowerSegs)
{
	for (seg_t* seg : lowerSegs)
	{
		HWWallDispatcher dispatcher(this);
		HWWall wall;
		wall.ProcessLowerMiniseg(&dispatcher, seg, seg->Subsector->render_sector, seg->PartnerSeg->Subsector->render_sector);
		++renderedLineCount;
	}
}

void HWDrawInfo::HandleHackedSubsectors()
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_HackedSubsectors, nullptr, nullptr);
	hackViewSubsector = PointInRenderSubsector(level, DoubleToFixed(view.Pos.X), DoubleToFixed(view.Pos.Y));

	validcount++;
	for (const SubsectorHackInfo& entry : hackedSubsectors)
	{
		subsector_t* sub = entry.sub;
		if (sub->validcount == validcount || !CheckAnchorFloor(sub)) continue;
		hackWorkList.Clear();
		inView = false;
		hackSegList.Clear();
		if (CollectSubsectorsFloor(sub, sub->render_sector))
		{
			for (subsector_t* handled : hackWorkList) AddOtherFloorPlane(sub->render_sector->sectornum, NewRenderNode(handled));
			if (inView) ProcessLowerMinisegs(hackSegList);
		}
	}

	validcount++;
	for (const SubsectorHackInfo& entry : hackedSubsectors)
	{
		subsector_t* sub = entry.sub;
		if (sub->validcount == validcount || !CheckAnchorCeiling(sub)) continue;
		hackWorkList.Clear();
		if (CollectSubsectorsCeiling(sub, sub->render_sector))
		{
			for (subsector_t* handled : hackWorkList)
				AddOtherCeilingPlane(sub->render_sector->sectornum, NewRenderNode(handled));
		}
	}
	hackedSubsectors.Clear();
}

void HWDrawInfo::CreateFloodStencilPoly(wallseg* ws, FFlatVertex* vertices)
{
	vertices[0].Set(ws->x1, ws->z1, ws->y1, 0, 0);
	vertices[1].Set(ws->x1, ws->z2, ws->y1, 0, 0);
	vertices[2].Set(ws->x2, ws->z1, ws->y2, 0, 0);
	vertices[3].Set(ws->x2, ws->z2, ws->y2, 0, 0);
}

void HWDrawInfo::CreateFloodPoly(wallseg* ws, FFlatVertex* vertices, float planeZ, sector_t*, bool)
{
	const float vx = float(view.Pos.X);
	const float vy = float(view.Pos.Y);
	const float vz = float(view.Pos.Z);
	const float f1 = (planeZ - vz) / (ws->z1 - vz);
	const float f2 = (planeZ - vz) / (ws->z2 - vz);
	const auto corner = [&](FFlatVertex& vertex, float x, float y, float f) {
		const float px = vx + f * (x - vx);
		const float py = vy + f * (y - vy);
		vertex.Set(px, planeZ, py, px / 64.f, -py / 64.f);
	};
	corner(vertices[0], ws->x1, ws->y1, f1);
	corner(vertices[1], ws->x1, ws->y1, f2);
	corner(vertices[2], ws->x2, ws->y2, f1);
	corner(vertices[3], ws->x2, ws->y2, f2);
}

void HWDrawInfo::PrepareUpperGap(seg_t* seg)
{
	sector_t frontCopy;
	sector_t backCopy;
	sector_t* front = hw_FakeFlat(seg->frontsector, viewArea, false, &frontCopy);
	sector_t* back = hw_FakeFlat(seg->backsector, viewArea, true, &backCopy);
	const vertex_t* v1;
	const vertex_t* v2;
	LineEnds(seg, v1, v2);
	if (back->GetTexture(sector_t::ceiling) == skyflatnum) return;
	const double backCeiling = back->ceilingplane.ZatPoint(seg->v1->fX(), seg->v1->fY());
	if (backCeiling < view.Pos.Z) return;

	AddFloodGap(seg, v1, v2, float(front->ceilingplane.ZatPoint(seg->v1->fX(), seg->v1->fY())), float(backCeiling),
		back, true);
}

void HWDrawInfo::PrepareLowerGap(seg_t* seg)
{
	sector_t frontCopy;
	sector_t backCopy;
	sector_t* front = hw_FakeFlat(seg->frontsector, viewArea, false, &frontCopy);
	sector_t* back = hw_FakeFlat(seg->backsector, viewArea, true, &backCopy);
	const vertex_t* v1;
	const vertex_t* v2;
	LineEnds(seg, v1, v2);
	if (back->GetTexture(sector_t::floor) == skyflatnum) return;
	if (back->GetPlaneTexZ(sector_t::floor) > view.Pos.Z) return;

	AddFloodGap(seg, v1, v2, float(back->floorplane.ZatPoint(seg->v1->fX(), seg->v1->fY())),
		float(front->floorplane.ZatPoint(seg->v1->fX(), seg->v1->fY())), back, false);
}

void HWDrawInfo::AddFloodGap(seg_t* seg, const vertex_t* v1, const vertex_t* v2, float z1, float z2, sector_t* back,
	bool ceiling)
{
	wallseg ws;
	ws.x1 = float(v1->fX());
	ws.y1 = float(v1->fY());
	ws.x2 = float(v2->fX());
	ws.y2 = float(v2->fY());
	ws.z1 = z1;
	ws.z2 = z2;
	FFlatVertexBuffer* buffer = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
	if (buffer == nullptr) return;
	auto [vertices, first] = buffer->AllocVertices(8);
	// Without room in this frame's buffer the gap stays unfilled; a node
	// would draw from past the buffer's end.
	if (vertices == nullptr) return;
	CreateFloodStencilPoly(&ws, vertices);
	// The fill is the back sector's plane: the gap's top for a ceiling, its
	// bottom for a floor.
	CreateFloodPoly(&ws, vertices + 4, ceiling ? ws.z2 : ws.z1, back, ceiling);
	TMap<int, gl_floodrendernode*>& gaps = ceiling ? floodCeilingSegs : floodFloorSegs;
	auto* node = static_cast<gl_floodrendernode*>(RenderDataAllocator.Alloc(sizeof(gl_floodrendernode)));
	gl_floodrendernode** head = gaps.CheckKey(back->sectornum);
	node->next = head != nullptr ? *head : nullptr;
	node->seg = seg;
	node->vertexindex = int(first);
	gaps[back->sectornum] = node;
}

void HWDrawInfo::PrepareUnhandledMissingTextures()
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_UnhandledMissingTextures, nullptr, nullptr);
	if (level == nullptr || !level->notexturefill)
	{
		validcount++;
		for (unsigned i = upperMissingSegs.Size(); i-- > 0;)
		{
			const MissingSegInfo& entry = upperMissingSegs[i];
			if (entry.MTI_Index >= 0 && upperMissingTextures[unsigned(entry.MTI_Index)].seg == nullptr) continue;
			seg_t* seg = entry.seg;
			if (seg->linedef->validcount == validcount) continue;
			seg->linedef->validcount = validcount;
			if (seg->frontsector->GetPlaneTexZ(sector_t::ceiling) < view.Pos.Z) continue;
			if (seg->PartnerSeg != nullptr && seg->PartnerSeg->Subsector != nullptr && Degenerate(seg->PartnerSeg->Subsector))
				continue;
			sector_t* back = seg->backsector;
			if (back->transdoor || back->GetTexture(sector_t::ceiling) == skyflatnum ||
				back->ValidatePortal(sector_t::ceiling) != nullptr)
				continue;
			PrepareUpperGap(seg);
		}

		validcount++;
		for (unsigned i = lowerMissingSegs.Size(); i-- > 0;)
		{
			const MissingSegInfo& entry = lowerMissingSegs[i];
			if (entry.MTI_Index >= 0 && lowerMissingTextures[unsigned(entry.MTI_Index)].seg == nullptr) continue;
			seg_t* seg = entry.seg;
			if (seg->linedef->validcount == validcount) continue;
			seg->linedef->validcount = validcount;
			if (seg->frontsector->GetPlaneTexZ(sector_t::floor) > view.Pos.Z) continue;
			if (seg->PartnerSeg != nullptr && seg->PartnerSeg->Subsector != nullptr && Degenerate(seg->PartnerSeg->Subsector))
				continue;
			sector_t* back = seg->backsector;
			if (back->transdoor || back->GetTexture(sector_t::floor) == skyflatnum ||
				back->ValidatePortal(sector_t::floor) != nullptr)
				continue;
			PrepareLowerGap(seg);
		}
	}
	upperMissingTextures.Clear();
	lowerMissingTextures.Clear();
	upperMissingSegs.Clear();
	lowerMissingSegs.Clear();
}

void HWDrawInfo::DispatchRenderHacks()
{
	LogSceneCall(ESceneCall::RenderHack, RenderHack_Dispatch, nullptr, nullptr);
	const auto dispatch = [&](auto& map, int flags) {
		for (auto pair = map.begin(); pair != map.end(); ++pair)
		{
			sector_t copy;
			sector_t* sector = hw_FakeFlat(&level->sectors[unsigned(pair->Key)], viewArea, false, &copy);
			HWFlat flat;
			flat.section = nullptr;
			flat.ProcessSector(this, sector, flags);
		}
	};
	dispatch(otherFloorPlanes, SSRF_RENDERFLOOR | SSRF_PLANEHACK);
	dispatch(otherCeilingPlanes, SSRF_RENDERCEILING | SSRF_PLANEHACK);
	dispatch(floodFloorSegs, SSRF_RENDERFLOOR | SSRF_FLOODHACK);
	dispatch(floodCeilingSegs, SSRF_RENDERCEILING | SSRF_FLOODHACK);
}

void HWDrawInfo::AddHackedSubsector(subsector_t* sub)
{
	LogSceneCall(ESceneCall::HackedSubsector, sub->subsectornum, sub->sector, nullptr);
	if (level != nullptr && level->maptype == MAPTYPE_HEXEN) return;
	hackedSubsectors.Push({sub, 0});
}
