#pragma once
// A small level made in memory for the wall and flat processors: sectors
// with textured planes, lines with textured sides, one seg per side, one
// subsector and one section per sector, and the flat vertex buffer on a
// recording device, mapped as a frame maps it. The view is a draw info of
// the level that the case points where it needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "level/level_locals.h"
#include "recording_backend.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/level_render_data.h"
#include "render/scene/render_data_arena.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/wall.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace walltest
{

struct SideTextures
{
	FTextureID upper, middle, lower;
};

class WallScene : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedSky = skyflatnum;
		device = std::make_unique<scenetest::RecordingFrameBuffer>();
		active = std::make_unique<scenetest::ActiveDevice>(device.get());
		device->flatVertices = new FFlatVertexBuffer(640, 400);
		device->flatVertices->Map();
		wallTexture = Texture("SCNWALL", 64, 128, TexUse_Wall);
		flatTexture = Texture("SCNFLAT", 64, 64, TexUse_Flat);
		skyTexture = Texture("SCNSKY", 64, 64, TexUse_Flat);
		skyflatnum = skyTexture;
		SceneCallLog = &calls;
	}

	void TearDown() override
	{
		SceneCallLog = nullptr;
		if (di != nullptr)
		{
			for (HWDrawList& list : di->drawLists) list.Reset();
		}
		di.reset();
		ResetRenderDataAllocator();
		delete device->flatVertices;
		device->flatVertices = nullptr;
		skyflatnum = savedSky;
		// The processors count what they made; other tests read the pages.
		for (FRenderCounter* counter : {&wallVertexCount, &wallTSplitCount, &flatCount, &flatVertexCount,
				 &flatPrimitiveCount, &wallLightsProcessed, &wallLightsRendered, &flatLightsProcessed, &flatLightsRendered})
		{
			*counter = 0;
		}
	}

	// A texture of the size whose texels are known to be opaque.
	static FTextureID Texture(const char* name, int width, int height, ETextureType use)
	{
		auto* base = new FTexture(width, height);
		base->Translucency = 0;
		return TexMan.AddGameTexture(std::make_unique<FGameTexture>(base, name, use));
	}

	int AddSector(double floor, double ceiling, int light = 160)
	{
		sectorDefs.push_back({floor, ceiling, light, flatTexture, flatTexture});
		return int(sectorDefs.size() - 1);
	}

	void SetSectorTextures(int sector, FTextureID floorTexture, FTextureID ceilingTexture)
	{
		sectorDefs[size_t(sector)].floorTexture = floorTexture;
		sectorDefs[size_t(sector)].ceilingTexture = ceilingTexture;
	}

	int AddLine(double x1, double y1, double x2, double y2, int front, int back = -1, SideTextures frontSide = {},
		SideTextures backSide = {}, uint32_t flags = 0)
	{
		lineDefs.push_back({x1, y1, x2, y2, front, back, frontSide, backSide, flags});
		return int(lineDefs.size() - 1);
	}

	// A box of one-sided walls facing in, counter-clockwise seen from above.
	void Box(double left, double bottom, double right, double top, int sector, SideTextures textures)
	{
		AddLine(left, top, right, top, sector, -1, textures);
		AddLine(right, top, right, bottom, sector, -1, textures);
		AddLine(right, bottom, left, bottom, sector, -1, textures);
		AddLine(left, bottom, left, top, sector, -1, textures);
	}

	void Finish()
	{
		level.sectors.Resize(unsigned(sectorDefs.size()));
		level.extsectors.Resize(unsigned(sectorDefs.size()));
		for (unsigned i = 0; i < level.sectors.Size(); i++)
		{
			sector_t& sector = level.sectors[i];
			const SectorDef& def = sectorDefs[i];
			sector.Level = &level;
			sector.e = &level.extsectors[i];
			sector.sectornum = int(i);
			sector.lightlevel = int16_t(def.light);
			sector.floorplane.SetAtHeight(def.floor, sector_t::floor);
			sector.ceilingplane.SetAtHeight(def.ceiling, sector_t::ceiling);
			sector.SetPlaneTexZ(sector_t::floor, def.floor);
			sector.SetPlaneTexZ(sector_t::ceiling, def.ceiling);
			sector.SetTexture(sector_t::floor, def.floorTexture);
			sector.SetTexture(sector_t::ceiling, def.ceilingTexture);
		}

		std::map<std::pair<double, double>, unsigned> vertexIndex;
		const auto vertexAt = [&](double x, double y) {
			auto found = vertexIndex.find({x, y});
			if (found != vertexIndex.end()) return found->second;
			const unsigned index = unsigned(vertexIndex.size());
			vertexIndex[{x, y}] = index;
			return index;
		};
		std::vector<std::pair<unsigned, unsigned>> lineVertices;
		for (const LineDef& def : lineDefs) lineVertices.push_back({vertexAt(def.x1, def.y1), vertexAt(def.x2, def.y2)});
		level.vertexes.Resize(unsigned(vertexIndex.size()));
		for (const auto& [position, index] : vertexIndex) level.vertexes[index].set(position.first, position.second);

		unsigned sideCount = 0;
		for (const LineDef& def : lineDefs) sideCount += def.back >= 0 ? 2 : 1;
		level.lines.Resize(unsigned(lineDefs.size()));
		level.sides.Resize(sideCount);
		unsigned nextSide = 0;
		for (unsigned i = 0; i < level.lines.Size(); i++)
		{
			const LineDef& def = lineDefs[i];
			line_t& line = level.lines[i];
			line.index = int(i);
			line.v1 = &level.vertexes[lineVertices[i].first];
			line.v2 = &level.vertexes[lineVertices[i].second];
			line.frontsector = &level.sectors[unsigned(def.front)];
			line.backsector = def.back >= 0 ? &level.sectors[unsigned(def.back)] : nullptr;
			line.flags = def.flags | (def.back >= 0 ? ML_TWOSIDED : 0);
			line.AdjustLine();
			for (int s = 0; s < (def.back >= 0 ? 2 : 1); s++)
			{
				side_t& side = level.sides[nextSide];
				side.sidenum = int(nextSide++);
				side.sector = s == 0 ? line.frontsector : line.backsector;
				side.linedef = &line;
				const SideTextures& textures = s == 0 ? def.frontSide : def.backSide;
				side.SetTexture(side_t::top, textures.upper);
				side.SetTexture(side_t::mid, textures.middle);
				side.SetTexture(side_t::bottom, textures.lower);
				side.TexelLength = uint16_t(std::lround(std::hypot(line.delta.X, line.delta.Y)));
				line.sidedef[s] = &side;
			}
		}

		// Segs grouped by the sector in front of them: one subsector each.
		level.segs.Resize(sideCount);
		level.subsectors.Resize(level.sectors.Size());
		unsigned nextSeg = 0;
		for (unsigned s = 0; s < level.sectors.Size(); s++)
		{
			subsector_t& sub = level.subsectors[s];
			sub.sector = &level.sectors[s];
			sub.render_sector = sub.sector;
			sub.subsectornum = int(s);
			sub.firstline = &level.segs[nextSeg];
			level.sectors[s].subsectors.Push(&sub);
			for (side_t& side : level.sides)
			{
				if (side.sector != &level.sectors[s]) continue;
				line_t* line = side.linedef;
				const bool front = line->sidedef[0] == &side;
				seg_t& seg = level.segs[nextSeg];
				seg.segnum = int(nextSeg++);
				seg.v1 = front ? line->v1 : line->v2;
				seg.v2 = front ? line->v2 : line->v1;
				seg.sidedef = &side;
				seg.linedef = line;
				seg.frontsector = side.sector;
				seg.backsector = front ? line->backsector : line->frontsector;
				seg.Subsector = &sub;
				seg.sidefrac = 1;
				side.segs.Push(&seg);
				sub.numlines++;
			}
		}
		for (seg_t& seg : level.segs)
		{
			// The seg on the line's other side.
			for (seg_t& other : level.segs)
			{
				if (&other != &seg && other.linedef == seg.linedef) seg.PartnerSeg = &other;
			}
		}

		for (sector_t& sector : level.sectors)
		{
			for (line_t& line : level.lines)
			{
				if (line.frontsector == &sector || line.backsector == &sector) level.linebuffer.Push(&line);
			}
		}
		unsigned nextLine = 0;
		for (sector_t& sector : level.sectors)
		{
			sector.Lines = level.linebuffer.Data() + nextLine;
			for (line_t& line : level.lines)
			{
				if (line.frontsector == &sector || line.backsector == &sector) sector.LinesCount++;
			}
			nextLine += unsigned(sector.LinesCount);
		}

		// The sectors around each vertex, for the seamless edge splits.
		for (line_t& line : level.lines)
		{
			for (vertex_t* vertex : {line.v1, line.v2})
			{
				for (sector_t* sector : {line.frontsector, line.backsector})
				{
					if (sector == nullptr) continue;
					bool known = false;
					for (sector_t* s : vertex->sectors) known |= s == sector;
					if (!known) vertex->sectors.Push(sector);
				}
			}
		}
		for (vertex_t& vertex : level.vertexes)
		{
			vertex.numsectors = int(vertex.sectors.Size());
			vertex.heightlist.Resize(vertex.sectors.Size() * 2);
			vertex.dirty = true;
		}

		CreateSections(&level);
		di = std::make_unique<HWDrawInfo>();
		di->level = &level;
		di->ClearBuffers();
	}

	// The view stands at (x, y, z) looking along +x.
	void View(double x, double y, double z)
	{
		di->view.Pos = TVector3<double>(x, y, z);
		di->view.ViewVector3D = TVector3<double>(1, 0, 0);
	}

	// What Process made of the seg of the side (0 front, 1 back) of the line.
	void ProcessLine(int line, int side = 0)
	{
		seg_t* seg = level.lines[unsigned(line)].sidedef[side]->segs[0];
		HWWallDispatcher dispatcher(di.get());
		HWWall wall;
		wall.sub = seg->Subsector;
		wall.Process(&dispatcher, seg, seg->frontsector, seg->backsector);
	}

	// Every wall in all lists, in list order.
	std::vector<HWWall*> Walls() const
	{
		std::vector<HWWall*> walls;
		for (const HWDrawList& list : di->drawLists)
		{
			for (HWWall* wall : list.walls) walls.push_back(wall);
		}
		return walls;
	}

	std::vector<HWWall*> WallsOfType(int type) const
	{
		std::vector<HWWall*> found;
		for (HWWall* wall : Walls())
		{
			if (wall->type == type) found.push_back(wall);
		}
		return found;
	}

	std::vector<HWFlat*> Flats() const
	{
		std::vector<HWFlat*> flats;
		for (const HWDrawList& list : di->drawLists)
		{
			for (HWFlat* flat : list.flats) flats.push_back(flat);
		}
		return flats;
	}

	struct SectorDef
	{
		double floor, ceiling;
		int light;
		FTextureID floorTexture, ceilingTexture;
	};
	struct LineDef
	{
		double x1, y1, x2, y2;
		int front, back;
		SideTextures frontSide, backSide;
		uint32_t flags;
	};

	FLevelLocals level;
	std::vector<SectorDef> sectorDefs;
	std::vector<LineDef> lineDefs;
	std::unique_ptr<scenetest::RecordingFrameBuffer> device;
	std::unique_ptr<scenetest::ActiveDevice> active;
	std::unique_ptr<HWDrawInfo> di;
	FSceneCallLog calls;
	FTextureID savedSky, wallTexture, flatTexture, skyTexture;
};

}
