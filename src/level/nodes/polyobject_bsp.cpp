// Rebuilding a subsector's polyobject mini BSP with the process-wide mini
// builder.

#include "level/nodes/polyobject_bsp.h"

#include "level/level_locals.h"
#include "level/nodes/node_builder.h"

static FNodeBuilder::FLevel PolyNodeLevel;

FNodeBuilder& PolyNodeBuilder()
{
	static FNodeBuilder builder(PolyNodeLevel);
	return builder;
}

void subsector_t::BuildPolyBSP()
{
	FLevelLocals* level = sector != nullptr ? sector->Level : nullptr;
	if (level == nullptr || firstline == nullptr) return;

	PolyNodeLevel.Verts = level->vertexes.Data();
	PolyNodeLevel.VertCount = int(level->vertexes.Size());
	PolyNodeLevel.SideList = level->sides.Data();
	PolyNodeLevel.SideCount = int(level->sides.Size());
	PolyNodeLevel.LineList = level->lines.Data();
	PolyNodeLevel.LineCount = int(numlines);

	FNodeBuilder& builder = PolyNodeBuilder();
	builder.Clear();
	builder.AddSegs(firstline, int(numlines));
	for (FPolyNode* node = polys; node != nullptr; node = node->pnext)
	{
		builder.AddPolySegs(node->segs.Data(), int(node->segs.Size()));
	}
	builder.BuildMini(false);
	if (BSP == nullptr) BSP = new FMiniBSP;
	builder.ExtractMini(BSP);
	// The pieces stand in this subsector: the scene's jobs and lights look
	// the sector and the section up through them.
	for (subsector_t& piece : BSP->Subsectors)
	{
		piece.sector = sector;
		piece.render_sector = render_sector;
		piece.section = section;
		piece.mapsection = mapsection;
		piece.subsectornum = subsectornum;
	}
	for (seg_t& seg : BSP->Segs) seg.Subsector = this;
}
