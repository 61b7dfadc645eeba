// The blockmap: a grid of 128-unit cells, each listing the lines that cross
// it. Read from the BLOCKMAP lump when that is usable, built otherwise.
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

CVAR(Bool, genblockmap, false, ServerInfo | GlobalSection)

namespace
{
// A grid wider or higher than this is no map anyone can play; it also keeps
// the cell table and the link heads within reach of a 32-bit index.
constexpr int64_t MaxBlockmapCells = 4096;

int64_t Scale(int64_t a, int64_t b, int64_t c)
{
	return c == 0 ? 0 : a * b / c;
}
}

bool FBlockmap::VerifyBlockMap(int count, unsigned numlines)
{
	// The header alone takes four words, and a negative size would pass
	// the cell loop untouched and then size the link heads.
	if (count < 4)
	{
		Printf("VerifyBlockMap: header too short\n");
		return false;
	}
	const int width = blockmaplump[2];
	const int height = blockmaplump[3];
	if (width < 0 || height < 0)
	{
		Printf("VerifyBlockMap: negative size\n");
		return false;
	}

	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const int64_t entry = 4 + int64_t(y) * width + x;
			if (entry >= count)
			{
				Printf("VerifyBlockMap: block offset overflow\n");
				return false;
			}
			const int offset = blockmaplump[unsigned(entry)];
			if (offset < 4 || offset >= count)
			{
				Printf("VerifyBlockMap: list offset overflow\n");
				return false;
			}
			int end = offset;
			while (end < count && blockmaplump[unsigned(end)] != -1) end++;
			if (end >= count)
			{
				Printf("VerifyBlockMap: open blocklist\n");
				return false;
			}
			if (blockmaplump[unsigned(offset)] != 0)
			{
				Printf("VerifyBlockMap: first entry is not 0.\n");
				return false;
			}
			for (int word = offset + 1; word < end; word++)
			{
				if (unsigned(blockmaplump[unsigned(word)]) >= numlines)
				{
					Printf("VerifyBlockMap: index >= numlines\n");
					return false;
				}
			}
		}
	}
	return true;
}

void BuildBlockMapWords(const TArray<vertex_t>& vertexes, const TArray<line_t>& lines, TArray<int>& result)
{
	result.Clear();
	if (vertexes.IsEmpty()) return;

	double minXf = vertexes[0].p.X, maxXf = minXf, minYf = vertexes[0].p.Y, maxYf = minYf;
	for (const vertex_t& vertex : vertexes)
	{
		if (vertex.p.X < minXf) minXf = vertex.p.X;
		else if (vertex.p.X > maxXf) maxXf = vertex.p.X;
		if (vertex.p.Y < minYf) minYf = vertex.p.Y;
		else if (vertex.p.Y > maxYf) maxYf = vertex.p.Y;
	}
	// Later fix-ups may move vertices anywhere; measure the grid in doubles
	// before anything is converted to integers.
	const double widthCells = std::floor((std::trunc(maxXf) - std::trunc(minXf)) / 128.) + 1;
	const double heightCells = std::floor((std::trunc(maxYf) - std::trunc(minYf)) / 128.) + 1;
	const bool originFits = std::fabs(minXf) < 2147483647. && std::fabs(minYf) < 2147483647.;
	if (!(widthCells <= MaxBlockmapCells) || !(heightCells <= MaxBlockmapCells) || !originFits)
	{
		const auto shown = [](double cells) { return cells <= 2147483647. ? int(cells) : 2147483647; };
		I_Error("Map is too large for a blockmap (%d x %d cells)", shown(widthCells), shown(heightCells));
	}

	const int64_t minx = int64_t(minXf), miny = int64_t(minYf);
	const int64_t maxx = int64_t(maxXf), maxy = int64_t(maxYf);
	const int64_t width = ((maxx - minx) >> 7) + 1;
	const int64_t height = ((maxy - miny) >> 7) + 1;
	const int64_t cellCount = width * height;

	std::vector<std::vector<int>> cells;
	cells.resize(size_t(cellCount));
	for (unsigned lineIndex = 0; lineIndex < lines.Size(); lineIndex++)
	{
		const line_t& line = lines[lineIndex];
		const int lineNumber = int(lineIndex);
		const auto add = [&](int64_t column, int64_t row) {
			// Rounding at a cell corner must never reach past the grid.
			if (column < 0 || row < 0 || column >= width || row >= height) return;
			cells[size_t(row * width + column)].push_back(lineNumber);
		};
		const int64_t x1 = int64_t(line.v1->p.X), y1 = int64_t(line.v1->p.Y);
		const int64_t x2 = int64_t(line.v2->p.X), y2 = int64_t(line.v2->p.Y);
		const int64_t dx = x2 - x1, dy = y2 - y1;
		int64_t bx = (x1 - minx) >> 7, by = (y1 - miny) >> 7;
		const int64_t bx2 = (x2 - minx) >> 7, by2 = (y2 - miny) >> 7;

		if (bx == bx2 && by == by2)
		{
			add(bx, by);
		}
		else if (by == by2)
		{
			for (int64_t column = std::min(bx, bx2); column <= std::max(bx, bx2); column++) add(column, by);
		}
		else if (bx == bx2)
		{
			for (int64_t row = std::min(by, by2); row <= std::max(by, by2); row++) add(bx, row);
		}
		else
		{
			const int64_t xchange = dx < 0 ? -1 : 1;
			const int64_t ychange = dy < 0 ? -1 : 1;
			int64_t adx = dx < 0 ? -dx : dx;
			const int64_t ady = dy < 0 ? -dy : dy;
			if (adx == ady)
			{
				// An exact diagonal through a cell corner: decide which of the
				// two neighbouring cells it enters first.
				int64_t xb = (x1 - minx) & 127, yb = (y1 - miny) & 127;
				if (dx < 0) xb = 128 - xb;
				if (dy < 0) yb = 128 - yb;
				if (xb < yb) adx--;
			}
			// Steps along the major axis, a cell on the minor axis each time
			// the line crosses one of its cell borders. major and minor are bx
			// and by in either order, so the cell is added as it is.
			const auto walk = [&](int64_t& major, int64_t& minor, int64_t majorEnd, int64_t minorEnd,
								  int64_t majorChange, int64_t minorChange, int64_t majorOrigin, int64_t minorOrigin,
								  int64_t dMajor, int64_t dMinor) {
				const int64_t minorAdd = dMinor < 0 ? -1 : 128;
				do
				{
					const int64_t stop = (Scale((minor << 7) + minorAdd - minorOrigin, dMajor, dMinor) + majorOrigin) >> 7;
					while ((stop - major) * majorChange > 0)
					{
						add(bx, by);
						major += majorChange;
					}
					add(bx, by);
					minor += minorChange;
				} while ((minorEnd - minor) * minorChange > 0);
				while ((majorEnd - major) * majorChange > 0)
				{
					add(bx, by);
					major += majorChange;
				}
				add(bx, by);
			};
			if (adx >= ady)
				walk(bx, by, bx2, by2, xchange, ychange, x1 - minx, y1 - miny, dx, dy);
			else
				walk(by, bx, by2, bx2, ychange, xchange, y1 - miny, x1 - minx, dy, dx);
		}
	}

	// Cells with identical lists share one copy, found through a hash of
	// the list; most cells of a map are empty and share the empty list.
	constexpr int BucketCount = 4096;
	std::vector<int64_t> buckets(BucketCount, -1);
	std::vector<int64_t> nextInBucket(size_t(cellCount), -1);
	std::vector<int> cellOffset(size_t(cellCount), 0);
	result.Grow(size_t(4 + cellCount));
	result.Push(int(minx));
	result.Push(int(miny));
	result.Push(int(width));
	result.Push(int(height));
	result.Reserve(size_t(cellCount));
	for (int64_t cell = 0; cell < cellCount; cell++)
	{
		const std::vector<int>& list = cells[size_t(cell)];
		uint32_t hash = 0;
		for (int line : list) hash = hash * 12235u + uint32_t(line);
		const unsigned bucket = hash & (BucketCount - 1);
		int64_t match = buckets[bucket];
		for (; match >= 0; match = nextInBucket[size_t(match)])
		{
			if (cells[size_t(match)] == list) break;
		}
		if (match >= 0)
		{
			cellOffset[size_t(cell)] = cellOffset[size_t(match)];
		}
		else
		{
			nextInBucket[size_t(cell)] = buckets[bucket];
			buckets[bucket] = cell;
			cellOffset[size_t(cell)] = int(result.Size());
			result.Push(0);
			for (int line : list) result.Push(line);
			result.Push(-1);
		}
		result[unsigned(4 + cell)] = cellOffset[size_t(cell)];
	}
}

void MapLoader::CreateBlockMap()
{
	BuildBlockMapWords(Level->vertexes, Level->lines, Level->blockmap.blockmaplump);
}

void MapLoader::LoadBlockMap(MapData* map)
{
	FBlockmap& bmap = Level->blockmap;
	bmap.Clear();
	const uint32_t size = map->Size(ML_BLOCKMAP);
	const bool optionGiven = Args != nullptr && Args->CheckParm("-blockmap") > 0;
	if (NeedNodeBuild || genblockmap || size == 0 || size >= 0x20000 || optionGiven)
	{
		DPrintf(4, "Generating BLOCKMAP\n");
		CreateBlockMap();
	}
	else
	{
		const TArray<uint8_t> data = map->Read(ML_BLOCKMAP);
		const unsigned count = data.Size() / 2;
		bmap.blockmaplump.Resize(count);
		for (unsigned i = 0; i < count; i++)
		{
			const uint16_t word = LittleU16(&data[i * 2]);
			if (i < 4) bmap.blockmaplump[i] = int16_t(word);
			else bmap.blockmaplump[i] = word == 0xFFFF ? -1 : int(word);
		}
		if (!bmap.VerifyBlockMap(int(count), Level->lines.Size()))
		{
			DPrintf(4, "Generating BLOCKMAP\n");
			CreateBlockMap();
		}
	}

	// A map without vertices has no grid at all.
	if (bmap.blockmaplump.Size() < 4) return;
	bmap.bmaporgx = bmap.blockmaplump[0];
	bmap.bmaporgy = bmap.blockmaplump[1];
	bmap.bmapwidth = bmap.blockmaplump[2];
	bmap.bmapheight = bmap.blockmaplump[3];
	bmap.blockmap = bmap.blockmaplump.Data() + 4;
	bmap.blocklinks.Resize(unsigned(int64_t(bmap.bmapwidth) * bmap.bmapheight));
	for (void*& link : bmap.blocklinks) link = nullptr;
}
