// GL nodes: a BSP whose subsectors are closed polygons, which the renderers
// need. A classic map's own nodes keep serving the play simulation as the
// game BSP; the render BSP then comes from extended GL nodes in the map, the
// node cache, GL lumps (in the map's WAD or a ".gwa" file beside it) or the
// node builder.

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/nodes/node_builder.h"
#include "level/nodes/node_references.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"

using namespace NodeLumps;

namespace
{

constexpr const char* GLLumpNames[4] = { "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES" };

bool IsGLNodesSignature(uint32_t signature)
{
	switch (signature)
	{
	case MakeSignature('Z', 'G', 'L', 'N'):
	case MakeSignature('Z', 'G', 'L', '2'):
	case MakeSignature('Z', 'G', 'L', '3'):
	case MakeSignature('X', 'G', 'L', 'N'):
	case MakeSignature('X', 'G', 'L', '2'):
	case MakeSignature('X', 'G', 'L', '3'):
		return true;
	default:
		return false;
	}
}

// A GL_LEVEL label names its map in its text: "LEVEL=", the map's name
// (at most 8 characters of it, in any case) and a line end.
bool MatchGLLevelHeader(const char* label, const uint8_t* text, size_t length)
{
	if (length < 6 || memcmp(text, "LEVEL=", 6) != 0) return false;
	size_t nameLength = strlen(label);
	if (nameLength > 8) nameLength = 8;
	if (length < 6 + nameLength + 1) return false;
	if (strncasecmp(reinterpret_cast<const char*>(text) + 6, label, nameLength) != 0) return false;
	const uint8_t end = text[6 + nameLength];
	return end == 10 || end == 13;
}

// The GL label of a map whose label lump lies in a WAD: "GL_" and the map
// name in that WAD when it fits in 8 characters, else the first GL_LEVEL
// lump of that WAD whose text names the map. -1 when there is none.
int FindGLLabelInWad(int labelLump)
{
	const char* fullName = fileSystem.GetFileFullName(labelLump);
	if (fullName == nullptr) return -1;
	const int wad = fileSystem.GetFileContainer(labelLump);
	const std::string name = std::string("GL_") + fullName;
	if (name.size() <= 8) return fileSystem.CheckNumForName(name.c_str(), FileSys::ns_global, wad);
	if (fileSystem.CheckNumForName("GL_LEVEL", FileSys::ns_global, wad) < 0) return -1;
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("GL_LEVEL", &lastLump)) != -1)
	{
		if (fileSystem.GetFileContainer(lump) != wad) continue;
		const FileSys::FileData text = fileSystem.ReadFile(lump);
		const size_t length = strnlen(text.string() != nullptr ? text.string() : "", size_t(text.size()));
		if (MatchGLLevelHeader(fullName, text.bytes(), length)) return lump;
	}
	return -1;
}

// Whether the four lumps after a GL label are the GL lumps of that label:
// in the label's own file, under their own names. A label among the last
// lumps, or lumps of another set or file, are not taken by number.
bool GLLumpsFollowLabel(int label)
{
	const int wad = fileSystem.GetFileContainer(label);
	for (int i = 0; i < 4; ++i)
	{
		const int lump = label + 1 + i;
		const char* name = fileSystem.GetFileShortName(lump);
		if (name == nullptr || fileSystem.GetFileContainer(lump) != wad) return false;
		if (strncasecmp(name, GLLumpNames[i], 8) != 0) return false;
	}
	return true;
}

// The GL label of a map in a resource file: the entry "GL_" + label, or for
// a longer label the GL_LEVEL entry whose first 16 bytes name it. -1 when
// there is none.
int FindGLLabelInFile(FileSys::FResourceFile* file, const char* label)
{
	std::string name = std::string("GL_") + std::string(label, strnlen(label, 8));
	const bool testText = name.size() > 8;
	if (testText) name = "GL_LEVEL";
	const uint32_t count = file->EntryCount();
	if (count < 5) return -1;
	for (uint32_t i = 0; i + 4 < count; ++i)
	{
		const char* entryName = file->Entries()[i].name;
		if (entryName == nullptr || strncasecmp(entryName, name.c_str(), 8) != 0) continue;
		if (!testText) return int(i);
		uint8_t header[16] = {};
		FileSys::FileReader reader = file->GetEntryReader(i, FileSys::READERKIND_MEMORY, 0);
		if (reader.isOpen()) reader.Read(header, sizeof(header));
		if (MatchGLLevelHeader(label, header, sizeof(header))) return int(i);
	}
	return -1;
}

// The ".gwa" file beside a WAD: its extension replaced, or ".gwa" appended
// when the file name has none (a '.' in a folder name is no extension).
std::string GwaPath(const char* wadPath)
{
	std::string path = wadPath;
	const size_t slash = path.rfind('/');
	const size_t dot = path.rfind('.');
	if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
	return path + ".gwa";
}

// The whole lump behind a reader, from its start.
std::vector<uint8_t> ReadLump(FileSys::FileReader& reader)
{
	reader.Seek(0, SEEK_SET);
	return ReadAll(reader);
}

}

// ---------------------------------------------------------------------------
// GL lump readers

int64_t MapLoader::checkGLVertex(uint16_t num) const
{
	if (num & 0x8000) return int64_t(num & 0x7FFF) + FirstGLVertex;
	return num;
}

int64_t MapLoader::checkGLVertex3(uint32_t num) const
{
	if (num & 0xC0000000u) return int64_t(num & 0x3FFFFFFFu) + FirstGLVertex;
	return num;
}

bool MapLoader::LoadGLVertexes(FileSys::FileReader& reader)
{
	auto& vertexes = Level->vertexes;
	FirstGLVertex = int(vertexes.Size());
	const std::vector<uint8_t> data = ReadLump(reader);
	if (data.size() <= 3) return false;
	const uint32_t signature = U32(data.data());
	if (signature == MakeSignature('g', 'N', 'd', '4') || (signature != MakeSignature('g', 'N', 'd', '2') &&
		signature != MakeSignature('g', 'N', 'd', '5')))
	{
		Printf("GL nodes v%d found. This format is not supported by Velmor\n",
			signature == MakeSignature('g', 'N', 'd', '4') ? 4 : 1);
		return false;
	}
	GLFormat5 = signature == MakeSignature('g', 'N', 'd', '5');

	const size_t count = (data.size() - 4) / 8;
	vertex_t* oldBase = vertexes.Data();
	vertexes.Resize(unsigned(FirstGLVertex + count));
	vertex_t* newBase = vertexes.Data();
	if (newBase != oldBase)
	{
		for (line_t& line : Level->lines)
		{
			line.v1 = newBase + (line.v1 - oldBase);
			line.v2 = newBase + (line.v2 - oldBase);
		}
	}
	for (size_t k = 0; k < count; ++k)
	{
		const uint8_t* record = data.data() + 4 + 8 * k;
		vertexes[unsigned(FirstGLVertex + k)].set(int32_t(U32(record)) / 65536., int32_t(U32(record + 4)) / 65536.);
	}
	return true;
}

bool MapLoader::LoadGLSegs(FileSys::FileReader& reader)
{
	const std::vector<uint8_t> data = ReadLump(reader);
	if (data.size() <= 3) return false;
	const bool headed = !GLFormat5 && U32(data.data()) == MakeSignature('g', 'N', 'd', '3');
	const bool wide = GLFormat5 || headed;
	const size_t header = headed ? 4 : 0;
	const size_t recordSize = wide ? 16 : 10;
	const size_t count = (data.size() - header) / recordSize;

	auto& segs = Level->segs;
	auto& vertexes = Level->vertexes;
	auto& lines = Level->lines;
	segs.Clear();
	segs.Resize(unsigned(count));
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t* record = data.data() + header + recordSize * i;
		int64_t v1, v2;
		uint32_t partner;
		bool noPartner;
		if (wide)
		{
			v1 = checkGLVertex3(U32(record));
			v2 = checkGLVertex3(U32(record + 4));
			partner = U32(record + 12);
			noPartner = partner == 0xFFFFFFFFu;
			record += 8;
		}
		else
		{
			v1 = checkGLVertex(U16(record));
			v2 = checkGLVertex(U16(record + 2));
			partner = U16(record + 8);
			noPartner = partner == 0xFFFF;
			record += 4;
		}
		const uint16_t lineNumber = U16(record);
		const uint16_t side = U16(record + 2);
		if (v1 >= int64_t(vertexes.Size()) || v2 >= int64_t(vertexes.Size())) return false;
		if (!noPartner && partner >= count) return false;

		seg_t& seg = segs[unsigned(i)];
		seg.v1 = &vertexes[unsigned(v1)];
		seg.v2 = &vertexes[unsigned(v2)];
		seg.PartnerSeg = noPartner ? nullptr : &segs[partner];
		if (lineNumber == 0xFFFF) continue;
		if (lineNumber >= lines.Size() || side > 1) return false;

		line_t& line = lines[lineNumber];
		seg.linedef = &line;
		seg.sidedef = line.sidedef[side];
		seg.frontsector = seg.sidedef != nullptr ? seg.sidedef->sector : nullptr;
		if ((line.flags & ML_TWOSIDED) && line.sidedef[side ^ 1] != nullptr)
		{
			seg.backsector = line.sidedef[side ^ 1]->sector;
		}
		else
		{
			seg.backsector = nullptr;
			line.flags &= ~ML_TWOSIDED;
		}
	}
	return true;
}

bool MapLoader::LoadGLSubsectors(FileSys::FileReader& reader)
{
	const std::vector<uint8_t> data = ReadLump(reader);
	if (data.size() < 4) return false;
	const bool headed = !GLFormat5 && U32(data.data()) == MakeSignature('g', 'N', 'd', '3');
	const bool wide = GLFormat5 || headed;
	const size_t header = headed ? 4 : 0;
	// Records end within the lump: a headed lump whose length is a multiple
	// of 8 has room for one record less than its length says.
	const size_t count = (data.size() - header) / (wide ? 8 : 4);

	auto& subsectors = Level->subsectors;
	auto& segs = Level->segs;
	subsectors.Clear();
	subsectors.Resize(unsigned(count));
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t* record = data.data() + header + (wide ? 8 : 4) * i;
		const uint32_t segCount = wide ? U32(record) : U16(record);
		const uint32_t firstSeg = wide ? U32(record + 4) : U16(record + 2);
		if (segCount == 0 || firstSeg >= segs.Size() || uint64_t(firstSeg) + segCount > segs.Size()) return false;
		subsectors[unsigned(i)].firstline = &segs[firstSeg];
		subsectors[unsigned(i)].numlines = segCount;
	}
	for (subsector_t& sub : subsectors)
	{
		for (uint32_t j = 0; j < sub.numlines; ++j)
		{
			seg_t& seg = sub.firstline[j];
			if (seg.linedef == nullptr) seg.frontsector = seg.backsector = sub.firstline[0].frontsector;
		}
		if (sub.firstline[sub.numlines - 1].v2 != sub.firstline[0].v1) return false;
	}
	return true;
}

bool MapLoader::LoadNodes(FileSys::FileReader& reader)
{
	const std::vector<uint8_t> data = ReadLump(reader);
	const size_t recordSize = GLFormat5 ? 32 : 28;
	const size_t count = data.size() / recordSize;
	if (count == 0) return false;

	auto& nodes = Level->nodes;
	auto& subsectors = Level->subsectors;
	nodes.Clear();
	nodes.Resize(unsigned(count));
	std::vector<int> takenBy(count, -1);
	const uint32_t subsectorBit = GLFormat5 ? 0x80000000u : 0x8000u;
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t* record = data.data() + recordSize * i;
		node_t& node = nodes[unsigned(i)];
		node.x = int(uint32_t(int32_t(S16(record))) << 16);
		node.y = int(uint32_t(int32_t(S16(record + 2))) << 16);
		node.dx = int(uint32_t(int32_t(S16(record + 4))) << 16);
		node.dy = int(uint32_t(int32_t(S16(record + 6))) << 16);
		for (int j = 0; j < 2; ++j)
		{
			const uint32_t raw = GLFormat5 ? U32(record + 24 + 4 * j) : U16(record + 24 + 2 * j);
			const bool isSubsector = (raw & subsectorBit) != 0;
			const uint32_t child = raw & ~subsectorBit;
			if (!CheckChild(unsigned(i), child, isSubsector, unsigned(count), subsectors.Size(), takenBy, false))
			{
				return false;
			}
			node.children[j] = isSubsector ? SubsectorChild(&subsectors[child]) : static_cast<void*>(&nodes[child]);
			for (int k = 0; k < 4; ++k) node.bbox[j][k] = float(S16(record + 8 + 8 * j + 2 * k));
		}
	}
	return true;
}

bool MapLoader::DoLoadGLNodes(FileSys::FileReader* lumps)
{
	bool loaded = LoadGLVertexes(lumps[0]) && LoadGLSegs(lumps[1]) && LoadGLSubsectors(lumps[2]) && LoadNodes(lumps[3]);
	if (loaded)
	{
		for (const subsector_t& sub : Level->subsectors)
		{
			if (sub.firstline[0].sidedef == nullptr)
			{
				Printf("GL nodes contain invalid data. The BSP has to be rebuilt.\n");
				loaded = false;
				break;
			}
		}
	}
	if (loaded)
	{
		const int missing = CheckForMissingSegs();
		if (missing > 0) Printf("%d missing segs counted in GL nodes.\nThe BSP has to be rebuilt.\n", missing);
		return missing == 0;
	}
	Level->nodes.Clear();
	Level->subsectors.Clear();
	Level->segs.Clear();
	return false;
}

// ---------------------------------------------------------------------------
// Sources of GL nodes

bool MapLoader::LoadGLNodes(MapData* map)
{
	if (map->Size(ML_GLZNODES) >= 4)
	{
		FileSys::FileReader& reader = map->Reader(ML_GLZNODES);
		uint8_t head[4];
		if (reader.Read(head, 4) == 4 && IsGLNodesSignature(U32(head)))
		{
			Level->subsectors.Clear();
			Level->segs.Clear();
			Level->nodes.Clear();
			if (LoadExtendedNodes(reader, U32(head))) return true;
		}
	}

	if (CheckCachedNodes(map)) return true;

	FileSys::FResourceFile* file = nullptr;
	std::unique_ptr<FileSys::FResourceFile> gwa;
	if (map->InWad)
	{
		const int label = FindGLLabelInWad(map->lumpnum);
		if (label >= 0 && GLLumpsFollowLabel(label))
		{
			FileSys::FileReader lumps[4];
			try
			{
				for (int i = 0; i < 4; ++i) lumps[i] = fileSystem.OpenFileReader(label + 1 + i, FileSys::READERKIND_MEMORY, 0);
			}
			catch (const FileSys::FileSystemException&)
			{
				return false;
			}
			return DoLoadGLNodes(lumps);
		}
		const char* wadPath = fileSystem.GetResourceFileFullName(fileSystem.GetFileContainer(map->lumpnum));
		if (wadPath == nullptr) return false;
		const std::string path = GwaPath(wadPath);
		if (!FileExists(path.c_str())) return false;
		gwa.reset(FileSys::FResourceFile::OpenResourceFile(path.c_str(), true));
		if (gwa == nullptr) return false;
		const char* labelName = fileSystem.GetFileFullName(map->lumpnum);
		if (labelName != nullptr)
		{
			// The eight-character name field has no terminator of its own.
			char* name = map->MapLumps[ML_LABEL].Name;
			memset(name, 0, sizeof(map->MapLumps[ML_LABEL].Name));
			memcpy(name, labelName, strnlen(labelName, sizeof(map->MapLumps[ML_LABEL].Name)));
		}
		file = gwa.get();
	}
	else
	{
		file = map->resource;
		if (file == nullptr) return false;
	}

	char label[9] = {};
	memcpy(label, map->MapLumps[ML_LABEL].Name, 8);
	const int entry = FindGLLabelInFile(file, label);
	if (entry < 0) return false;
	for (int i = 0; i < 4; ++i)
	{
		const char* name = file->Entries()[entry + 1 + i].name;
		if (name == nullptr || strncasecmp(name, GLLumpNames[i], 8) != 0) return false;
	}
	FileSys::FileReader lumps[4];
	for (int i = 0; i < 4; ++i)
	{
		lumps[i] = file->GetEntryReader(uint32_t(entry + 1 + i), FileSys::READERKIND_MEMORY, 0);
		if (!lumps[i].isOpen()) return false;
	}
	return DoLoadGLNodes(lumps);
}

// ---------------------------------------------------------------------------
// Game BSP and render BSP

uint64_t MapLoader::BuildNodes(MapData* map, TArray<int>* oldVertexTable)
{
	const auto start = std::chrono::steady_clock::now();
	TArray<FNodeBuilder::FPolyStart> spots, anchors;
	GetPolySpots(map, spots, anchors);
	FNodeBuilder::FLevel description;
	description.Verts = Level->vertexes.Data();
	description.VertCount = int(Level->vertexes.Size());
	description.SideList = Level->sides.Data();
	description.SideCount = int(Level->sides.Size());
	description.LineList = Level->lines.Data();
	description.LineCount = int(Level->lines.Size());
	description.FindMapBounds();
	{
		FNodeBuilder builder(description, spots, anchors, true);
		builder.Extract(*Level);
		if (oldVertexTable != nullptr)
		{
			*oldVertexTable = builder.GetOldVertexTable();
		}
	}
	const uint64_t elapsed = uint64_t(
		std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
	DPrintf(3, "BSP generation took %.3f sec (%u segs)\n", double(elapsed) * 0.001, Level->segs.Size());
	return elapsed;
}

bool MapLoader::CheckNodes(MapData* map, bool rebuilt, int buildtime)
{
	bool result = false;
	if (!rebuilt && !CheckForGLNodes())
	{
		for (subsector_t& sub : Level->subsectors)
		{
			if (sub.firstline == nullptr || sub.numlines == 0) continue;
			const seg_t& first = sub.firstline[0];
			sub.sector = first.sidedef != nullptr ? first.sidedef->sector : first.frontsector;
		}
		Level->gamenodes = std::move(Level->nodes);
		Level->gamesubsectors = std::move(Level->subsectors);
		// The play simulation walks the game BSP to a subsector's sector
		// only; its segs go with the seg list, so nothing may point there.
		for (subsector_t& sub : Level->gamesubsectors)
		{
			sub.firstline = nullptr;
			sub.numlines = 0;
		}
		Level->nodes.Clear();
		Level->subsectors.Clear();
		Level->segs.Clear();

		if (LoadGLNodes(map)) return true;

		buildtime = int(BuildNodes(map, nullptr));
		result = true;
	}

	// A map without GL nodes is built again at every load unless its nodes
	// are kept, and even a quick build costs more than reading them back:
	// it was a fifth of a start-up. Only nodes the loader rebuilt for its
	// own reasons wait for a build long enough to be worth the file.
	const float seconds = float(buildtime / 1000.);
	if (gl_cachenodes && (result || seconds >= gl_cachetime))
	{
		DPrintf(3, "Caching nodes\n");
		CreateCachedNodes(map);
	}
	else
	{
		DPrintf(3, "Not caching nodes (time = %f)\n", double(seconds));
	}
	return result;
}
