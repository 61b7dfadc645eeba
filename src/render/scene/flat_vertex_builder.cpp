#include "render/scene/flat_vertex_builder.h"

#include "draw2d/buffers.h"
#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "render/scene/flat_vertex_buffer.h"
#include "simulation/movement/extra_floors.h"
#include "ui/automap/polygon_triangulation.h"

namespace
{

// A subsector whose outline is not convex: it is cut by ear clipping
// instead of as a fan.
constexpr uint16_t SubsectorNeedsTriangulation = 8;

void AddSubsector(FlatVertexBuilder& builder, subsector_t* sub)
{
	if (sub->numlines <= 2) return;
	seg_t* segs = sub->firstline;
	if (sub->numlines > 3 && (sub->flags & SubsectorNeedsTriangulation))
	{
		std::vector<std::vector<FPolygonPoint>> rings(1);
		for (uint32_t i = 0; i < sub->numlines; i++)
		{
			rings[0].push_back({segs[i].v1->fX(), segs[i].v1->fY()});
		}
		for (uint32_t corner : TriangulatePolygon(rings))
		{
			builder.indices.Push(builder.UniqueIndex(segs[corner].v1));
		}
		return;
	}
	const unsigned hub = builder.UniqueIndex(segs[0].v1);
	unsigned previous = builder.UniqueIndex(segs[1].v1);
	for (uint32_t i = 2; i < sub->numlines; i++)
	{
		const unsigned next = builder.UniqueIndex(segs[i].v1);
		builder.indices.Push(hub);
		builder.indices.Push(previous);
		builder.indices.Push(next);
		previous = next;
	}
}

// What CreateVBO appends to while it runs.
struct VertexOutput
{
	TArray<FFlatVertex> vertices;
	TArray<uint32_t> indices;
	// The buffer index of vertices[0]: behind the reserved vertices.
	unsigned base = FFlatVertexBuffer::NUM_RESERVED;

	unsigned NextVertex() const { return base + vertices.Size(); }
};

float PlaneVertexZ(const secplane_t& plane, const sector_t* sector, bool floor, double x, double y)
{
	// A see-through door's floor sits a unit low so that its neighbours'
	// floors are drawn over it.
	const double lowering = floor && sector->transdoor ? 1 : 0;
	return float(plane.ZatPoint(x, y) - lowering);
}

int CreateLightmappedSectorVertices(VertexOutput& out, sector_t* sector, const secplane_t& plane, bool floor,
	int side, int slot)
{
	const unsigned firstVertex = out.NextVertex();
	const unsigned indexStart = out.indices.Size();
	unsigned position = firstVertex;
	for (subsector_t* sub : sector->subsectors)
	{
		LightmapSurface* surface = sub->lightmap[side & 1] != nullptr ? &sub->lightmap[side & 1][slot] : nullptr;
		if (surface != nullptr && surface->Type == ST_NONE) surface = nullptr;
		const unsigned subFirst = position;
		for (uint32_t i = 0; i < sub->numlines; i++)
		{
			const vertex_t* v = sub->firstline[i].v1;
			FFlatVertex vertex;
			vertex.Set(float(v->fX()), PlaneVertexZ(plane, sector, floor, v->fX(), v->fY()), float(v->fY()),
				float(v->fX() / 64), float(-v->fY() / 64));
			if (surface != nullptr && surface->TexCoords != nullptr)
			{
				vertex.lightmapU = surface->TexCoords[i * 2];
				vertex.lightmapV = surface->TexCoords[i * 2 + 1];
				vertex.lightmapIndex = float(surface->LightmapNum);
			}
			out.vertices.Push(vertex);
			position++;
		}
		for (uint32_t i = 2; i < sub->numlines; i++)
		{
			out.indices.Push(subFirst);
			out.indices.Push(subFirst + i - 1);
			out.indices.Push(subFirst + i);
		}
	}
	sector->ibocount = int(out.indices.Size() - indexStart);
	return int(indexStart);
}

// The sector's triangles at the plane's heights; returns their index start.
int CreateIndexedSectorVertices(VertexOutput& out, sector_t* sector, const secplane_t& plane, bool floor,
	FlatVertexBuilder& builder, int side, int lightmapSlot)
{
	if (sector->HasLightmaps && lightmapSlot != -1)
	{
		return CreateLightmappedSectorVertices(out, sector, plane, floor, side, lightmapSlot);
	}
	const unsigned firstVertex = out.NextVertex();
	for (const FlatVertexBuilder::Key& key : builder.uniqueVertices)
	{
		const double x = key.vertex->fX();
		const double y = key.vertex->fY();
		FFlatVertex vertex;
		vertex.Set(float(x), PlaneVertexZ(plane, sector, floor, x, y), float(y), float(x / 64), float(-y / 64));
		out.vertices.Push(vertex);
	}
	const unsigned indexStart = out.indices.Size();
	for (uint32_t index : builder.indices)
	{
		out.indices.Push(firstVertex + index);
	}
	return int(indexStart);
}

const secplane_t& SectorPlane(const sector_t& sector, int which)
{
	return which == sector_t::floor ? sector.floorplane : sector.ceilingplane;
}

void UpdatePlane(FFlatVertexBuffer* buffer, sector_t* sector, int which)
{
	const int slot = buffer->pipelinePosition;
	const double height = sector->GetPlaneTexZ(which);
	if (height == sector->vboheight[slot][which]) return;
	const secplane_t& plane = SectorPlane(*sector, which);
	const unsigned start = unsigned(sector->vboindex[which]);
	const unsigned count = unsigned(sector->vbocount[which]);
	if (start + count <= buffer->shadowVertices.Size())
	{
		auto* mapped = buffer->currentBuffer != nullptr ? static_cast<FFlatVertex*>(buffer->currentBuffer->Memory())
														 : nullptr;
		for (unsigned i = start; i < start + count; i++)
		{
			FFlatVertex& vertex = buffer->shadowVertices[i];
			vertex.z = PlaneVertexZ(plane, sector, which == sector_t::floor, vertex.x, vertex.y);
			if (mapped != nullptr) mapped[i].z = vertex.z;
		}
		if (buffer->currentBuffer != nullptr && count > 0)
		{
			if (mapped != nullptr)
				buffer->currentBuffer->CommitRange(size_t(start) * sizeof(FFlatVertex), size_t(count) * sizeof(FFlatVertex));
			else
				buffer->currentBuffer->SetSubData(size_t(start) * sizeof(FFlatVertex), size_t(count) * sizeof(FFlatVertex),
					&buffer->shadowVertices[start]);
		}
	}
	sector->vboheight[slot][which] = height;
}

void UpdateSector(FFlatVertexBuffer* buffer, sector_t* sector)
{
	UpdatePlane(buffer, sector, sector_t::ceiling);
	UpdatePlane(buffer, sector, sector_t::floor);
}

} // namespace

unsigned FlatVertexBuilder::UniqueIndex(vertex_t* vertex, int qualifier)
{
	const Key key{vertex, qualifier};
	auto found = vertexMap.find(key);
	if (found != vertexMap.end()) return found->second;
	const unsigned index = uniqueVertices.Size();
	uniqueVertices.Push(key);
	vertexMap.emplace(key, index);
	return index;
}

std::vector<FlatVertexBuilder> BuildVertices(TArray<sector_t>& sectors)
{
	std::vector<FlatVertexBuilder> builders(sectors.Size());
	for (unsigned i = 0; i < sectors.Size(); i++)
	{
		sector_t& sector = sectors[i];
		FLevelLocals* level = sector.Level;
		if (sector.sectornum < 0 || unsigned(sector.sectornum) >= sectors.Size() || level == nullptr) continue;
		const unsigned number = unsigned(sector.sectornum);
		if (number >= level->sections.SectorCount()) continue;
		const unsigned first = unsigned(level->sections.FirstSectionForSector(int(number)));
		const unsigned count = unsigned(level->sections.NumSectionsForSector(int(number)));
		FlatVertexBuilder& builder = builders[i];
		for (unsigned j = first; j < first + count && j < level->sections.Size(); j++)
		{
			FSection& section = level->sections[j];
			section.vertexindex = int(builder.indices.Size());
			for (subsector_t* sub : section.subsectors)
			{
				AddSubsector(builder, sub);
			}
			section.vertexcount = int(builder.indices.Size()) - section.vertexindex;
		}
	}
	return builders;
}

void CreateVBO(FFlatVertexBuffer* buffer, TArray<sector_t>& sectors)
{
	VertexOutput out;
	std::vector<FlatVertexBuilder> builders = BuildVertices(sectors);
	const auto builderOf = [&](sector_t* sector) -> FlatVertexBuilder& { return builders[unsigned(sector - sectors.Data())]; };

	for (int h = sector_t::floor; h <= sector_t::ceiling; h++)
	{
		for (unsigned i = 0; i < sectors.Size(); i++)
		{
			sector_t& s = sectors[i];
			const secplane_t& plane = SectorPlane(s, h);
			s.vboindex[h] = int(out.NextVertex());
			for (auto& heights : s.vboheight) heights[h] = s.GetPlaneTexZ(h);
			s.ibocount = int(builders[i].indices.Size());
			s.iboindex[h] = CreateIndexedSectorVertices(out, &s, plane, h == sector_t::floor, builders[i], h, 0);

			if (s.e != nullptr)
			{
				for (sector_t* user : s.e->fakefloor_sectors)
				{
					user->iboindex[2 + h] = CreateIndexedSectorVertices(out, user, plane, false, builderOf(user), h, -1);
				}
				for (sector_t* target : s.e->attachedSectors)
				{
					if (target->e == nullptr) continue;
					TArray<F3DFloor*>& floors = target->e->extraFloors;
					for (unsigned k = 0; k < floors.Size(); k++)
					{
						F3DFloor* floor = floors[k];
						if (floor->model != &s || (floor->flags & FF_THISINSIDE)) continue;
						if (floor->flags & FF_RENDERPLANES)
						{
							const bool top = floor->top.model == &s && floor->top.isCeiling == h;
							const bool bottom = floor->bottom.model == &s && floor->bottom.isCeiling == h;
							if (top || bottom)
							{
								const int start = CreateIndexedSectorVertices(out, target, plane, false, builderOf(target), h,
									int(k) + 1);
								if (top) floor->top.vertexIndex = start;
								if (bottom) floor->bottom.vertexIndex = start;
							}
						}
						break;
					}
				}
			}
			s.vbocount[h] = int(out.NextVertex()) - s.vboindex[h];
		}
	}

	for (sector_t& s : sectors)
	{
		if (s.e == nullptr) continue;
		for (F3DFloor* floor : s.e->extraFloors)
		{
			if (floor->top.model == &s) floor->top.vertexIndex = s.iboindex[floor->top.isCeiling];
			if (floor->bottom.model == &s) floor->bottom.vertexIndex = s.iboindex[floor->bottom.isCeiling];
		}
	}

	buffer->SetStaticVertices(out.vertices.Data(), out.vertices.Size());
	buffer->shadowIndices = std::move(out.indices);
	if (buffer->indexBuffer != nullptr && buffer->shadowIndices.Size() > 0)
	{
		buffer->indexBuffer->SetData(buffer->shadowIndices.Size() * sizeof(uint32_t), buffer->shadowIndices.Data(),
			BufferUsage_Static);
	}
}

void CheckUpdate(FFlatVertexBuffer* buffer, sector_t* sector)
{
	UpdateSector(buffer, sector);
	if (sector->heightsec != nullptr && !(sector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
	{
		UpdateSector(buffer, sector->heightsec);
	}
	if (sector->e != nullptr)
	{
		for (F3DFloor* floor : sector->e->extraFloors)
		{
			if (floor->model != nullptr) UpdateSector(buffer, floor->model);
		}
	}
}
