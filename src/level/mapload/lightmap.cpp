// The LIGHTMAP lump: a zlib stream holding lightmap textures, the surfaces
// that use them and light probes. Every count and number in it comes from
// the file, so each is checked against the inflated data or the level before
// anything is allocated or followed; a lump that fails any check leaves the
// level without lightmaps.
#include <cmath>
#include <cstring>

#include "filesystem/files.h"
#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "utility/arguments.h"
#include "utility/printf.h"
#include "utility/stable_sort.h"

namespace
{

constexpr size_t LightmapHeaderSize = 24;
constexpr size_t LightProbeSize = 24;
constexpr size_t LightmapSurfaceSize = 20;
constexpr size_t TexCoordPairSize = 8;
constexpr uint32_t NoControlSector = 0xFFFFFFFF;
constexpr float MaxProbeCoordinate = 2147483648.f;
// A grid may not have more cells than this; probes spread wider than any
// map would otherwise ask for billions of them.
constexpr uint64_t MaxProbeCells = 16u * 1024 * 1024;

// The inflated lump with bounds-checked little-endian reads.
struct LightmapStream
{
	TArray<uint8_t> bytes;
	size_t position = 0;

	size_t Remaining() const { return bytes.Size() - position; }
	uint32_t U32()
	{
		const uint8_t* p = &bytes[unsigned(position)];
		position += 4;
		return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
	}
	uint16_t U16()
	{
		const uint8_t* p = &bytes[unsigned(position)];
		position += 2;
		return uint16_t(p[0] | (p[1] << 8));
	}
	float Float()
	{
		const uint32_t bits = U32();
		float value;
		memcpy(&value, &bits, 4);
		return value;
	}
};

// Inflates the whole lump; the decompressed length is what every count is
// checked against.
bool InflateLightmap(FileSys::FileReader& lump, TArray<uint8_t>& out)
{
	FileSys::FileReader inflated;
	try
	{
		if (!FileSys::OpenDecompressor(inflated, lump, -1, FileSys::MethodZlib,
				FileSys::DecompressThrows | FileSys::DecompressToMemory))
		{
			return false;
		}
		const int64_t length = inflated.GetLength();
		if (length <= 0 || length > int64_t(UINT32_MAX / 2)) return false;
		out.Resize(unsigned(length));
		if (inflated.Read(out.Data(), length) != length) return false;
	}
	catch (const FileSys::FileSystemException&)
	{
		return false;
	}
	return true;
}

int CellOf(float coordinate)
{
	return int(std::floor(coordinate / LightProbeCellSize));
}

unsigned FloorCount(const sector_t* sector)
{
	return sector != nullptr && sector->e != nullptr ? sector->e->extraFloors.Size() : 0;
}

}

void MapLoader::SetSubsectorLightmap(const LightmapSurface& surface)
{
	subsector_t* sub = surface.Subsector;
	const bool ceiling = surface.Type == ST_CEILING;
	if (surface.ControlSector == nullptr)
	{
		sub->lightmap[ceiling ? 1 : 0][0] = surface;
		return;
	}
	const unsigned floors = FloorCount(sub->sector);
	const sectorextra_t* extra = floors > 0 ? sub->sector->e : nullptr;
	for (unsigned i = 0; i < floors; i++)
	{
		if (extra->extraFloors[i]->model == surface.ControlSector)
		{
			sub->lightmap[ceiling ? 0 : 1][i + 1] = surface;
		}
	}
}

void MapLoader::SetSideLightmap(const LightmapSurface& surface)
{
	side_t* side = surface.Side;
	if (surface.ControlSector == nullptr)
	{
		switch (surface.Type)
		{
		case ST_UPPERSIDE: side->lightmap[0] = surface; break;
		case ST_MIDDLESIDE: side->lightmap[1] = surface; side->lightmap[2] = surface; break;
		case ST_LOWERSIDE: side->lightmap[3] = surface; break;
		default: break;
		}
		return;
	}
	const unsigned floors = FloorCount(side->sector);
	for (unsigned i = 0; i < floors; i++)
	{
		if (side->sector->e->extraFloors[i]->model == surface.ControlSector)
		{
			side->lightmap[4 + i] = surface;
		}
	}
}

static void ClearLightmaps(FLevelLocals* level)
{
	level->lightmaps.Clear();
	for (side_t& side : level->sides) side.lightmap = nullptr;
	for (subsector_t& sub : level->subsectors) sub.lightmap[0] = sub.lightmap[1] = nullptr;
}

void MapLoader::LoadLightmap(MapData* map)
{
	ClearLightmaps(Level);
	if (Args == nullptr || Args->CheckParm("-enablelightmaps") == 0) return;
	if (map->Size(ML_LIGHTMAP) == 0) return;

	LightmapStream stream;
	if (!InflateLightmap(map->Reader(ML_LIGHTMAP), stream.bytes)) return;
	if (stream.Remaining() < 4) return;
	if (int32_t(stream.U32()) != 0)
	{
		Printf("LoadLightmap: unsupported lightmap lump version\n");
		return;
	}
	if (stream.Remaining() < LightmapHeaderSize - 4) return;
	const uint32_t textureSize = stream.U16();
	const uint32_t textureCount = stream.U16();
	const uint32_t surfaceCount = stream.U32();
	const uint32_t coordCount = stream.U32();
	const uint32_t probeCount = stream.U32();
	stream.U32(); // Written by the lightmap tools and not needed to load.

	const uint64_t texels = uint64_t(textureSize) * textureSize * textureCount;
	if (surfaceCount == 0 || coordCount == 0 || texels == 0) return;

	Printf("WARNING! Lightmaps are an experimental feature and are subject to change before being finalized. "
		"Do not expect this to work as-is in future releases of %s!\n", "Velmor");

	// Every section must lie inside the stream before any of it is
	// allocated: the counts alone could ask for more memory than exists.
	{
		uint64_t need = uint64_t(probeCount) * LightProbeSize + uint64_t(surfaceCount) * LightmapSurfaceSize
			+ uint64_t(coordCount) * TexCoordPairSize;
		if (need > stream.Remaining() || texels > (stream.Remaining() - need) / 6) return;
	}

	FLevelLightmaps& lm = Level->lightmaps;
	if (probeCount > 0)
	{
		lm.LightProbes.Resize(probeCount);
		for (LightProbe& probe : lm.LightProbes)
		{
			probe.X = stream.Float();
			probe.Y = stream.Float();
			probe.Z = stream.Float();
			probe.Red = stream.Float();
			probe.Green = stream.Float();
			probe.Blue = stream.Float();
		}
		// A cell number must fit an int: coordinates that are not numbers or
		// lie beyond any map cannot be placed in a grid.
		for (const LightProbe& probe : lm.LightProbes)
		{
			if (!(std::fabs(probe.X) < MaxProbeCoordinate) || !(std::fabs(probe.Y) < MaxProbeCoordinate))
			{
				ClearLightmaps(Level);
				return;
			}
		}
		// Stable, so probes of one cell stay in file order on every platform.
		StableSort(lm.LightProbes, [](const LightProbe& a, const LightProbe& b) {
			const int rowA = CellOf(a.Y), rowB = CellOf(b.Y);
			if (rowA != rowB) return rowA < rowB;
			return CellOf(a.X) < CellOf(b.X);
		});
		int minX = CellOf(lm.LightProbes[0].X), maxX = minX;
		int minY = CellOf(lm.LightProbes[0].Y), maxY = minY;
		for (const LightProbe& probe : lm.LightProbes)
		{
			minX = std::min(minX, CellOf(probe.X));
			maxX = std::max(maxX, CellOf(probe.X));
			minY = std::min(minY, CellOf(probe.Y));
			maxY = std::max(maxY, CellOf(probe.Y));
		}
		lm.LPMinX = minX;
		lm.LPMinY = minY;
		lm.LPWidth = maxX - minX + 1;
		lm.LPHeight = maxY - minY + 1;
		if (uint64_t(lm.LPWidth) * uint64_t(lm.LPHeight) > MaxProbeCells)
		{
			ClearLightmaps(Level);
			return;
		}
		lm.LPCells.Resize(unsigned(lm.LPWidth * lm.LPHeight));
		for (LightProbe& probe : lm.LightProbes)
		{
			const int x = CellOf(probe.X) - lm.LPMinX;
			const int y = CellOf(probe.Y) - lm.LPMinY;
			if (x < 0 || y < 0 || x >= lm.LPWidth || y >= lm.LPHeight) continue;
			LightProbeCell& cell = lm.LPCells[unsigned(y * lm.LPWidth + x)];
			if (cell.NumProbes++ == 0) cell.FirstProbe = &probe;
		}
	}

	lm.LMTexCoords.Resize(coordCount * 2);
	size_t surfaceSlots = 0;
	for (const side_t& side : Level->sides) surfaceSlots += 4 + FloorCount(side.sector);
	for (const subsector_t& sub : Level->subsectors) surfaceSlots += 2 + 2 * FloorCount(sub.sector);
	lm.LMSurfaces.Resize(unsigned(surfaceSlots));
	{
		LightmapSurface* next = lm.LMSurfaces.Data();
		for (side_t& side : Level->sides)
		{
			side.lightmap = next;
			next += 4 + FloorCount(side.sector);
		}
		for (subsector_t& sub : Level->subsectors)
		{
			const unsigned run = 1 + FloorCount(sub.sector);
			sub.lightmap[0] = next;
			sub.lightmap[1] = next + run;
			next += 2 * run;
		}
	}

	for (uint32_t i = 0; i < surfaceCount; i++)
	{
		LightmapSurface surface;
		surface.Type = stream.U32();
		const uint32_t element = stream.U32();
		const uint32_t controlSector = stream.U32();
		surface.LightmapNum = stream.U32();
		const uint32_t firstCoord = stream.U32();

		const bool badNumbers = surface.Type > ST_FLOOR || surface.LightmapNum >= textureCount
			|| firstCoord >= coordCount || (controlSector != NoControlSector && controlSector >= Level->sectors.Size());
		const bool isPlane = surface.Type == ST_CEILING || surface.Type == ST_FLOOR;
		const bool isSide = surface.Type >= ST_MIDDLESIDE && surface.Type <= ST_LOWERSIDE;
		if (badNumbers || (isPlane && element >= Level->subsectors.Size())
			|| (isSide && element >= Level->sides.Size()))
		{
			ClearLightmaps(Level);
			return;
		}
		surface.ControlSector = controlSector != NoControlSector ? &Level->sectors[controlSector] : nullptr;
		surface.TexCoords = &lm.LMTexCoords[firstCoord * 2];

		if (isPlane)
		{
			surface.Subsector = &Level->subsectors[element];
			const subsector_t* sub = surface.Subsector;
			// A plane whose first seg is a miniseg marks the subsector's own
			// sector: a miniseg has no side to name one.
			sector_t* marked = sub->firstline != nullptr && sub->firstline->sidedef != nullptr
				? sub->firstline->sidedef->sector : sub->sector;
			if (marked != nullptr) marked->HasLightmaps = true;
			SetSubsectorLightmap(surface);
		}
		else if (isSide)
		{
			surface.Side = &Level->sides[element];
			SetSideLightmap(surface);
		}
	}

	for (float& value : lm.LMTexCoords) value = stream.Float();
	lm.LMTextureCount = textureCount;
	lm.LMTextureSize = textureSize;
	lm.LMTextureData.Resize(unsigned(texels * 3));
	for (uint16_t& value : lm.LMTextureData) value = stream.U16();
}
