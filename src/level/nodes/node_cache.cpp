// The node cache: GL nodes that took long to build are kept per map in the
// cache folder as a ".vrc" file (a header naming the map by checksum and
// line count, each line's vertices, then the nodes in the "ZGL3" form), so
// the next load of the same map takes them instead of building again.

#include "level/nodes/node_cache.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <zlib.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/nodes/node_references.h"
#include "utility/user_paths.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

// Makes the map loader build nodes for every map, whatever the map brings.
CVAR(Bool, gennodes, false, ServerInfo | GlobalSection)

using namespace NodeLumps;

namespace
{

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
	const uint8_t bytes[4] = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
	out.insert(out.end(), bytes, bytes + 4);
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
	out.push_back(uint8_t(value));
	out.push_back(uint8_t(value >> 8));
}

// The extended "ZGL3" body of the level's render BSP; all vertices of the
// level are written as new ones, so the file stands on its own.
std::vector<uint8_t> SerializeNodes(FLevelLocals& level)
{
	auto& vertexes = level.vertexes;
	auto& segs = level.segs;
	auto& subsectors = level.subsectors;
	auto& nodes = level.nodes;
	std::vector<uint8_t> body;
	body.reserve(16 + vertexes.Size() * 8 + subsectors.Size() * 4 + segs.Size() * 13 + nodes.Size() * 40);

	Put32(body, 0);
	Put32(body, vertexes.Size());
	for (const vertex_t& vertex : vertexes)
	{
		Put32(body, uint32_t(int32_t(int64_t(vertex.fX() * 65536))));
		Put32(body, uint32_t(int32_t(int64_t(vertex.fY() * 65536))));
	}
	Put32(body, subsectors.Size());
	for (const subsector_t& sub : subsectors) Put32(body, sub.numlines);
	Put32(body, segs.Size());
	for (const seg_t& seg : segs)
	{
		Put32(body, uint32_t(seg.v1 - vertexes.Data()));
		Put32(body, seg.PartnerSeg != nullptr ? uint32_t(seg.PartnerSeg - segs.Data()) : 0xFFFFFFFFu);
		Put32(body, seg.linedef != nullptr ? uint32_t(seg.linedef - level.lines.Data()) : 0xFFFFFFFFu);
		body.push_back(seg.linedef != nullptr && seg.sidedef != seg.linedef->sidedef[0] ? 1 : 0);
	}
	Put32(body, nodes.Size());
	for (const node_t& node : nodes)
	{
		Put32(body, uint32_t(node.x));
		Put32(body, uint32_t(node.y));
		Put32(body, uint32_t(node.dx));
		Put32(body, uint32_t(node.dy));
		for (const auto& box : node.bbox)
		{
			for (float value : box) Put16(body, uint16_t(int16_t(int32_t(value))));
		}
		for (void* child : node.children)
		{
			if (IsSubsectorChild(child)) Put32(body, 0x80000000u | uint32_t(ChildSubsector(child) - subsectors.Data()));
			else Put32(body, uint32_t(static_cast<node_t*>(child) - nodes.Data()));
		}
	}
	return body;
}

// Removes everything below a folder, deepest first. Symbolic links are
// removed themselves and never followed, so nothing outside the folder is
// touched; hidden entries are kept.
void RemoveContents(const std::filesystem::path& folder)
{
	std::error_code error;
	std::vector<std::filesystem::path> entries;
	for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
	{
		const std::string name = it->path().filename().string();
		if (!name.empty() && name[0] == '.') continue;
		entries.push_back(it->path());
	}
	for (auto it = entries.rbegin(); it != entries.rend(); ++it)
	{
		const std::filesystem::file_status status = std::filesystem::symlink_status(*it, error);
		if (!error && std::filesystem::is_directory(status))
		{
			RemoveContents(*it);
			RemoveDir(it->c_str());
		}
		else
		{
			RemoveFile(it->c_str());
		}
	}
}

}

FString NodeCacheFileName(MapData* map, bool create)
{
	if (map == nullptr || map->lumpnum < 0) return FString();
	const std::string fullPath = fileSystem.GetFileFullPath(map->lumpnum);
	const size_t colon = fullPath.find(':');
	if (colon == std::string::npos) return FString();

	FString path = M_GetCachePath(create);
	path += "/";
	path += fullPath.substr(0, colon).c_str();
	if (create) CreatePath(path.GetChars());

	std::string flat = fullPath;
	for (char& c : flat)
	{
		if (c == '/') c = '%';
		else if (c == ':') c = '$';
	}
	path += "/";
	path += flat.substr(flat.find('$') + 1).c_str();
	path += ".vrc";
	return path;
}

void ClearNodeCache()
{
	const FString path = M_GetCachePath(false) + "/";
	std::error_code error;
	std::filesystem::directory_iterator probe(path.GetChars(), error);
	if (error)
	{
		Printf("Unable to scan node cache directory %s\n", path.GetChars());
		return;
	}
	RemoveContents(path.GetChars());
}

UNSAFE_CCMD(clearnodecache)
{
	ClearNodeCache();
}

bool MapLoader::CheckCachedNodes(MapData* map)
{
	// A map opened from a disk path ("file:") has no lump to name its
	// cache file after.
	if (map->lumpnum < 0) return false;
	const FString path = NodeCacheFileName(map, false);
	if (path.IsEmpty()) return false;
	FileSys::FileReader reader;
	if (!reader.OpenFile(path.GetChars())) return false;

	uint8_t head[8];
	if (reader.Read(head, 8) != 8 || memcmp(head, "CACH", 4) != 0) return false;
	const uint32_t lineCount = U32(head + 4);
	auto& lines = Level->lines;
	if (lineCount != lines.Size()) return false;
	uint8_t stored[16], digest[16];
	if (reader.Read(stored, 16) != 16) return false;
	map->GetChecksum(digest);
	if (memcmp(stored, digest, 16) != 0) return false;
	std::vector<uint8_t> lineVertices(size_t(lineCount) * 8);
	if (reader.Read(lineVertices.data(), int64_t(lineVertices.size())) != int64_t(lineVertices.size())) return false;
	uint8_t signature[4];
	if (reader.Read(signature, 4) != 4 || memcmp(signature, "ZGL", 3) != 0 || (signature[3] & ~1) != '2') return false;

	// The cached vertices are written over the map's own from the first
	// one on; a file refused after that must not leave the lines standing
	// on them.
	auto& vertexes = Level->vertexes;
	const unsigned vertexCount = vertexes.Size();
	std::vector<DVector2> positions(vertexCount);
	for (unsigned i = 0; i < vertexCount; ++i) positions[i] = vertexes[i].p;
	const auto refuse = [&]() {
		Level->subsectors.Clear();
		Level->segs.Clear();
		Level->nodes.Clear();
		vertexes.Resize(vertexCount);
		for (unsigned i = 0; i < vertexCount; ++i) vertexes[i].p = positions[i];
		return false;
	};

	try
	{
		if (!LoadExtendedNodes(reader, U32(signature), true)) return refuse();
	}
	catch (const CRecoverableError& error)
	{
		Printf("Error loading nodes: %s\n", error.GetMessage());
		return refuse();
	}

	for (uint32_t i = 0; i < lineCount; ++i)
	{
		const uint32_t v1 = U32(&lineVertices[i * 8]), v2 = U32(&lineVertices[i * 8 + 4]);
		if (v1 >= vertexes.Size() || v2 >= vertexes.Size()) return refuse();
	}
	for (uint32_t i = 0; i < lineCount; ++i)
	{
		lines[i].v1 = &vertexes[U32(&lineVertices[i * 8])];
		lines[i].v2 = &vertexes[U32(&lineVertices[i * 8 + 4])];
	}
	return true;
}

void MapLoader::CreateCachedNodes(MapData* map)
{
	if (map->lumpnum < 0) return;
	const std::vector<uint8_t> body = SerializeNodes(*Level);
	auto& lines = Level->lines;
	const size_t headerSize = 28 + size_t(8) * lines.Size();
	// The fastest level: a big map's body shrinks only a few percent less
	// than at the default level, in a quarter of the time, and the write
	// follows a build the player is waiting for.
	uLongf compressedSize = compressBound(uLong(body.size()));
	std::vector<uint8_t> file(headerSize + compressedSize);
	if (compress2(file.data() + headerSize, &compressedSize, body.data(), uLong(body.size()), Z_BEST_SPEED) != Z_OK)
	{
		Printf("Error saving nodes to file %s\n", NodeCacheFileName(map, false).GetChars());
		return;
	}
	file.resize(headerSize + compressedSize);

	memcpy(file.data(), "CACH", 4);
	std::vector<uint8_t> words;
	Put32(words, lines.Size());
	memcpy(file.data() + 4, words.data(), 4);
	map->GetChecksum(file.data() + 8);
	words.clear();
	for (const line_t& line : lines)
	{
		Put32(words, uint32_t(line.v1 - Level->vertexes.Data()));
		Put32(words, uint32_t(line.v2 - Level->vertexes.Data()));
	}
	if (!words.empty()) memcpy(file.data() + 24, words.data(), words.size());
	memcpy(file.data() + 24 + words.size(), "ZGL3", 4);

	const FString path = NodeCacheFileName(map, true);
	// A file truncated in place is flushed to the disk on close by ext4 and
	// others, which costs more than all the rest; a new file is not. A link
	// put in the file's place goes, rather than being written through.
	RemoveFile(path.GetChars());
	FileSys::FileWriter* writer = FileSys::FileWriter::Open(path.GetChars());
	if (writer == nullptr)
	{
		Printf("Cannot open nodes file %s for writing\n", path.GetChars());
		return;
	}
	if (writer->Write(file.data(), file.size()) != file.size())
	{
		Printf("Error saving nodes to file %s\n", path.GetChars());
	}
	delete writer;
}
