#pragma once
// Small levels built in code for the software renderer's walk: rooms of
// one-sided and two-sided lines with their segs, subsectors and nodes, and
// a render thread looking at them from a chosen spot into a canvas of its
// own. Textures are fixture textures added to the texture manager.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "draw2d/software_canvas.h"
#include "level/level_locals.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/clip_segment.h"
#include "render/software/colormaps.h"
#include "render/software/draw_segment.h"
#include "render/software/drawer_fixture.h"
#include "render/software/light_visibility.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/texture_fixture.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

namespace swtest
{

// A level made of axis-aligned parts; every record lives in the level's
// own arrays, which are sized before any pointer into them is taken.
class CodeLevel
{
public:
	struct Line
	{
		int v1, v2;
		int front, back; // sector numbers, back -1 for one-sided
		FTextureID mid, top, bottom;
	};
	struct Seg
	{
		int line;
		bool backSide;
	};

	std::vector<DVector2> vertices;
	struct SectorDef
	{
		double floor = 0, ceiling = 128;
		FTextureID floorTex, ceilingTex;
		int light = 160;
	};
	std::vector<SectorDef> sectors;
	std::vector<Line> lines;
	// Subsectors as lists of segs.
	std::vector<std::vector<Seg>> subsectors;
	struct Node
	{
		int x, y, dx, dy;
		float bbox[2][4];
		// Child: >= 0 a node index, < 0 the subsector -1 - child.
		int children[2];
	};
	std::vector<Node> nodes;

	void Build(FLevelLocals& level)
	{
		level.vertexes.Resize(unsigned(vertices.size()));
		for (size_t i = 0; i < vertices.size(); i++)
		{
			level.vertexes[unsigned(i)].p = vertices[i];
		}
		level.sectors.Resize(unsigned(sectors.size()));
		for (size_t i = 0; i < sectors.size(); i++)
		{
			sector_t& s = level.sectors[unsigned(i)];
			s.Level = &level;
			s.sectornum = int(i);
			s.floorplane.SetAtHeight(sectors[i].floor, 0);
			s.ceilingplane.SetAtHeight(sectors[i].ceiling, 1);
			s.SetPlaneTexZ(sector_t::floor, sectors[i].floor);
			s.SetPlaneTexZ(sector_t::ceiling, sectors[i].ceiling);
			s.SetTexture(sector_t::floor, sectors[i].floorTex);
			s.SetTexture(sector_t::ceiling, sectors[i].ceilingTex);
			s.lightlevel = int16_t(sectors[i].light);
			s.centerspot = DVector2(0, 0);
		}
		size_t sideCount = 0;
		for (const Line& l : lines)
			sideCount += l.back >= 0 ? 2 : 1;
		level.sides.Resize(unsigned(sideCount));
		level.lines.Resize(unsigned(lines.size()));
		unsigned side = 0;
		for (size_t i = 0; i < lines.size(); i++)
		{
			const Line& def = lines[i];
			line_t& l = level.lines[unsigned(i)];
			l.index = int(i);
			l.v1 = &level.vertexes[unsigned(def.v1)];
			l.v2 = &level.vertexes[unsigned(def.v2)];
			l.delta = DVector2(l.v2->fX() - l.v1->fX(), l.v2->fY() - l.v1->fY());
			l.frontsector = &level.sectors[unsigned(def.front)];
			l.backsector = def.back >= 0 ? &level.sectors[unsigned(def.back)] : nullptr;
			l.flags = def.back >= 0 ? ML_TWOSIDED : 0;
			for (int s = 0; s < (def.back >= 0 ? 2 : 1); s++)
			{
				side_t& sd = level.sides[side];
				sd.sidenum = int(side++);
				sd.linedef = &l;
				sd.sector = s == 0 ? l.frontsector : l.backsector;
				sd.SetTexture(side_t::mid, def.mid);
				sd.SetTexture(side_t::top, def.top);
				sd.SetTexture(side_t::bottom, def.bottom);
				sd.TexelLength = uint16_t(std::hypot(l.delta.X, l.delta.Y));
				l.sidedef[s] = &sd;
			}
		}
		size_t segCount = 0;
		for (const auto& sub : subsectors)
			segCount += sub.size();
		level.segs.Resize(unsigned(segCount));
		level.subsectors.Resize(unsigned(subsectors.size()));
		unsigned segIndex = 0;
		for (size_t i = 0; i < subsectors.size(); i++)
		{
			subsector_t& ss = level.subsectors[unsigned(i)];
			ss.subsectornum = int(i);
			ss.firstline = &level.segs[segIndex];
			ss.numlines = uint32_t(subsectors[i].size());
			for (const Seg& def : subsectors[i])
			{
				seg_t& seg = level.segs[segIndex];
				seg.segnum = int(segIndex++);
				line_t& l = level.lines[unsigned(def.line)];
				seg.linedef = &l;
				seg.v1 = def.backSide ? l.v2 : l.v1;
				seg.v2 = def.backSide ? l.v1 : l.v2;
				seg.sidedef = l.sidedef[def.backSide ? 1 : 0];
				seg.frontsector = def.backSide ? l.backsector : l.frontsector;
				seg.backsector = def.backSide ? l.frontsector : l.backsector;
				seg.Subsector = &ss;
				ss.sector = seg.frontsector;
				ss.render_sector = seg.frontsector;
			}
		}
		level.nodes.Resize(unsigned(nodes.size()));
		for (size_t i = 0; i < nodes.size(); i++)
		{
			node_t& n = level.nodes[unsigned(i)];
			n.x = nodes[i].x << 16;
			n.y = nodes[i].y << 16;
			n.dx = nodes[i].dx << 16;
			n.dy = nodes[i].dy << 16;
			std::memcpy(n.bbox, nodes[i].bbox, sizeof(n.bbox));
			for (int c = 0; c < 2; c++)
			{
				const int child = nodes[i].children[c];
				n.children[c] = child >= 0 ? static_cast<void*>(&level.nodes[unsigned(child)])
										   : static_cast<void*>(reinterpret_cast<uint8_t*>(&level.subsectors[unsigned(-1 - child)]) + 1);
			}
		}
	}
};

// A render thread looking at a code level from (x, y, z) along a yaw in
// degrees, drawing into an 8-bit canvas of 640 × 400.
class WalkTest : public DrawerTest
{
protected:
	void SetUp() override
	{
		DrawerTest::SetUp();
		savedActive = viewactive;
		viewactive = true;
		MakeCanvas(640, 400, false);
		Fill8(0);
		normalColormap.maps = fixtureColormap.maps.data();
		normalColormap.lightColor = 0x00FFFFFF;
		normalColormap.fadeColor = 0;
		normalColormap.desaturation = 0;
		// A frame test before this one may have freed the engine's tables
		// or left its player's fixed light behind.
		fullbrightColormap.maps = fixtureColormap.maps.data();
		thread.viewport->cameraLight = swrenderer::CameraLight();
		TexMan.Init();
	}

	void TearDown() override
	{
		normalColormap.maps = nullptr;
		fullbrightColormap.maps = nullptr;
		viewactive = savedActive;
		TexMan.Init();
		DrawerTest::TearDown();
	}

	// A fixture texture of one colour index in the texture manager.
	FTextureID AddTexture(uint8_t index, int width = 64, int height = 64)
	{
		FixtureGameTexture fixture(width, height, [index](int, int) { return uint32_t(index) | 0xFF000000; });
		return TexMan.AddGameTexture(std::move(fixture.game));
	}

	void LookFrom(FLevelLocals* level, double x, double y, double z, double yaw)
	{
		swrenderer::RenderViewport& viewport = *thread.viewport;
		viewport.viewWindow.FocalTangent = 1.0;
		viewport.viewWindow.CenterX = 320;
		viewport.viewWindow.CenterXScaled = 320;
		viewport.viewWindow.CenterY = 200;
		viewport.viewWindow.AspectRatio = 1.6f;
		viewport.viewpoint = FRenderViewpoint();
		viewport.viewpoint.Level = level;
		viewport.viewpoint.Pos = TVector3<double>(x, y, z);
		viewport.viewpoint.Angles.Yaw = DAngle::fromDeg(yaw);
		viewport.viewpoint.SetViewAngle(viewport.viewWindow);
		viewport.SetViewport(level, &thread, 640, 400, 1.6f);
		viewport.SetupFreelook();
		StartSlice();
	}

	// The state of a slice before the walk, as the scene leaves it.
	void StartSlice()
	{
		thread.frameMemory->Clear();
		thread.clip3D->Cleanup();
		thread.portal->CopyStackedViewParameters();
		thread.clipSegments->Clear(0, int16_t(ViewWidth));
		thread.drawSegments->Clear();
		thread.planeList->Clear();
		thread.opaquePass->ClearClip();
		thread.opaquePass->ResetUnderwater();
		thread.sliceStart = 0;
		thread.sliceEnd = ViewWidth;
		thread.portal->SetMainPortal();
	}

	std::vector<std::pair<int, int>> Ranges() const
	{
		std::vector<std::pair<int, int>> ranges;
		for (auto* r = thread.clipSegments->solidsegs; r != thread.clipSegments->rangesEnd; r++)
			ranges.push_back({ r->first, r->last });
		return ranges;
	}

	int PlaneCount() const
	{
		int count = 0;
		for (auto* head : thread.planeList->visplanes)
			for (auto* p = head; p != nullptr; p = p->nextInBucket)
				count++;
		return count;
	}

	bool savedActive = false;
};

// One square room 0..256 × 0..256 of four one-sided walls, one subsector,
// no nodes.
inline CodeLevel SquareRoom(FTextureID wall = FTextureID(), FTextureID flat = FTextureID())
{
	CodeLevel level;
	level.vertices = { { 0, 0 }, { 0, 256 }, { 256, 256 }, { 256, 0 } };
	level.sectors = { {} };
	level.sectors[0].floorTex = flat;
	level.sectors[0].ceilingTex = flat;
	level.lines = { { 0, 1, 0, -1, wall, {}, {} }, { 1, 2, 0, -1, wall, {}, {} }, { 2, 3, 0, -1, wall, {}, {} },
		{ 3, 0, 0, -1, wall, {}, {} } };
	level.subsectors = { { { 0, false }, { 1, false }, { 2, false }, { 3, false } } };
	return level;
}

// Two rooms side by side, 0..128 and 128..256 along x, joined by a
// two-sided line at x = 128 (front the left room); one node splits them.
inline CodeLevel TwoRooms(const CodeLevel::SectorDef& left, const CodeLevel::SectorDef& right,
	FTextureID wall = FTextureID())
{
	CodeLevel level;
	level.vertices = { { 0, 0 }, { 0, 256 }, { 128, 256 }, { 256, 256 }, { 256, 0 }, { 128, 0 } };
	level.sectors = { left, right };
	level.lines = {
		{ 0, 1, 0, -1, wall, {}, {} },
		{ 1, 2, 0, -1, wall, {}, {} },
		{ 2, 3, 1, -1, wall, {}, {} },
		{ 3, 4, 1, -1, wall, {}, {} },
		{ 4, 5, 1, -1, wall, {}, {} },
		{ 5, 0, 0, -1, wall, {}, {} },
		// The joining line from (128, 256) down to (128, 0): its front
		// (right-hand) side faces the left room.
		{ 2, 5, 0, 1, {}, wall, wall },
	};
	level.subsectors = {
		{ { 0, false }, { 1, false }, { 6, false }, { 5, false } },
		{ { 2, false }, { 3, false }, { 4, false }, { 6, true } },
	};
	// Partition from (128, 0) up along +y: the left room is on side 1.
	CodeLevel::Node node { 128, 0, 0, 256, {}, { -2, -1 } };
	const float rightBox[4] = { 256, 0, 128, 256 };
	const float leftBox[4] = { 256, 0, 0, 128 };
	std::memcpy(node.bbox[0], rightBox, sizeof(rightBox));
	std::memcpy(node.bbox[1], leftBox, sizeof(leftBox));
	level.nodes = { node };
	return level;
}

}
