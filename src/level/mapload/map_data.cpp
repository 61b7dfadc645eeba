#include "level/mapload/map_data.h"

#include <cstring>
#include <memory>
#include <strings.h>

#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/fstring.h"
#include "utility/md5.h"

using namespace FileSys;

namespace
{
struct MapLumpCheck
{
	const char* name;
	bool required;
};

// The lumps of a binary map in the order they must come in. Positions 0 to
// 11 are also the slots; LIGHTMAP goes to its own slot.
const MapLumpCheck LumpOrder[] = {
	{ nullptr, true },
	{ "THINGS", true },
	{ "LINEDEFS", true },
	{ "SIDEDEFS", true },
	{ "VERTEXES", true },
	{ "SEGS", false },
	{ "SSECTORS", false },
	{ "NODES", false },
	{ "SECTORS", true },
	{ "REJECT", false },
	{ "BLOCKMAP", false },
	{ "BEHAVIOR", false },
	{ "LIGHTMAP", false },
};
constexpr int LumpOrderCount = int(sizeof(LumpOrder) / sizeof(LumpOrder[0]));
constexpr int MapEnded = -1;
constexpr int MapBroken = -2;

int SlotForPosition(int position)
{
	return position == 12 ? ML_LIGHTMAP : position;
}

// The position of a lump after the one at lastPosition, MapEnded when the
// lump is not part of the map, MapBroken when a required lump is missing.
int GetMapIndex(const char* mapname, int lastPosition, const char* lumpname, bool raise)
{
	if (lumpname == nullptr) lumpname = "";
	for (int i = lastPosition + 1; i < LumpOrderCount; i++)
	{
		if (strncasecmp(lumpname, LumpOrder[i].name, 8) == 0) return i;
		if (LumpOrder[i].required)
		{
			if (raise) I_Error("'%s' not found in %s\n", LumpOrder[i].name, mapname);
			return MapBroken;
		}
	}
	return MapEnded;
}

void SetSlotName(MapData::MapLump& slot, const char* name, bool upper)
{
	memset(slot.Name, 0, sizeof(slot.Name));
	for (int i = 0; i < 8 && name[i] != 0; i++)
	{
		slot.Name[i] = upper ? char(toupper(uint8_t(name[i]))) : name[i];
	}
}

void OpenLump(MapData& map, int slot, int lump)
{
	SetSlotName(map.MapLumps[slot], fileSystem.GetFileShortName(lump), false);
	try
	{
		map.MapLumps[slot].Reader = fileSystem.OpenFileReader(lump, READERKIND_MEMORY, 0);
	}
	catch (const FileSystemException& error)
	{
		I_Error("Cannot read map lump %.8s: %s", map.MapLumps[slot].Name, error.what());
	}
}

void OpenEntry(MapData& map, int slot, uint32_t entry)
{
	SetSlotName(map.MapLumps[slot], map.resource->Entries()[entry].name, true);
	try
	{
		map.MapLumps[slot].Reader = map.resource->GetEntryReader(entry, READERKIND_MEMORY, 0);
	}
	catch (const FileSystemException& error)
	{
		I_Error("Cannot read map lump %.8s: %s", map.MapLumps[slot].Name, error.what());
	}
}

// A text map's lumps after TEXTMAP, by name, up to ENDMAP.
bool TextMapLumpSlot(const char* name, int& slot, bool& ends)
{
	ends = false;
	static const struct { const char* name; int slot; } textLumps[] = {
		{ "ONODES", ML_GLZNODES },
		{ "BLOCKMAP", ML_BLOCKMAP },
		{ "REJECT", ML_REJECT },
		{ "DIALOGUE", ML_CONVERSATION },
		{ "BEHAVIOR", ML_BEHAVIOR },
		{ "LIGHTMAP", ML_LIGHTMAP },
	};
	if (strncasecmp(name, "ENDMAP", 8) == 0)
	{
		ends = true;
		return false;
	}
	for (const auto& entry : textLumps)
	{
		if (strncasecmp(name, entry.name, 8) == 0)
		{
			slot = entry.slot;
			return true;
		}
	}
	return false;
}

MapData* OpenFromContainer(std::unique_ptr<MapData> map, const char* mapname, bool justCheck)
{
	FResourceFile* resource = map->resource;
	char magic[4] = {};
	resource->reader.Seek(0, SEEK_SET);
	if (resource->reader.Read(magic, 4) != 4) return nullptr;
	if (memcmp(magic, "IWAD", 4) != 0 && memcmp(magic, "PWAD", 4) != 0) return nullptr;
	const uint32_t count = resource->EntryCount();
	if (count == 0) return nullptr;

	OpenEntry(*map, ML_LABEL, 0);
	if (count > 1 && strncasecmp(resource->Entries()[1].name, "TEXTMAP", 8) == 0)
	{
		map->isText = true;
		OpenEntry(*map, ML_TEXTMAP, 1);
		for (uint32_t i = 2; i < count; i++)
		{
			int slot;
			bool ends;
			if (TextMapLumpSlot(resource->Entries()[i].name, slot, ends))
			{
				if (slot == ML_BEHAVIOR) map->HasBehavior = true;
				OpenEntry(*map, slot, i);
			}
			if (ends) return map.release();
		}
		I_Error("Invalid map definition for %s", mapname);
	}

	int position = 0;
	for (uint32_t i = 1; i < count; i++)
	{
		position = GetMapIndex(mapname, position, resource->Entries()[i].name, !justCheck);
		if (position == MapBroken) return nullptr;
		if (position == MapEnded) break;
		if (position == ML_BEHAVIOR) map->HasBehavior = true;
		OpenEntry(*map, SlotForPosition(position), i);
	}
	// A map WAD that ends before all required lumps came.
	if (position != MapEnded && GetMapIndex(mapname, position, "", !justCheck) == MapBroken) return nullptr;
	return map.release();
}
}

MapData::~MapData()
{
	for (MapLump& lump : MapLumps) lump.Reader.Close();
	delete resource;
}

FileReader& MapData::Reader(unsigned slot)
{
	if (slot < ML_MAX && MapLumps[slot].Reader.isOpen())
	{
		MapLumps[slot].Reader.Seek(0, SEEK_SET);
		return MapLumps[slot].Reader;
	}
	return nofile;
}

uint32_t MapData::Size(unsigned slot)
{
	if (slot >= ML_MAX || !MapLumps[slot].Reader.isOpen()) return 0;
	const int64_t length = MapLumps[slot].Reader.GetLength();
	return length > 0 ? uint32_t(length) : 0;
}

TArray<uint8_t> MapData::Read(unsigned slot)
{
	TArray<uint8_t> bytes;
	const uint32_t size = Size(slot);
	if (size == 0) return bytes;
	bytes.Resize(size);
	FileReader& reader = Reader(slot);
	if (reader.Read(bytes.Data(), size) != int64_t(size))
	{
		I_Error("Map lump %.8s could not be read whole", MapLumps[slot].Name);
	}
	return bytes;
}

bool MapData::CheckName(unsigned slot, const char* name) const
{
	return slot < ML_MAX && strncasecmp(MapLumps[slot].Name, name, 8) == 0;
}

void MapData::GetChecksum(uint8_t digest[16])
{
	MD5Context md5;
	md5.Init();
	const auto feed = [&](unsigned slot) {
		const TArray<uint8_t> bytes = Read(slot);
		if (!bytes.IsEmpty()) md5.Update(bytes.Data(), bytes.Size());
	};
	if (isText)
	{
		feed(ML_TEXTMAP);
	}
	else
	{
		for (unsigned slot : { ML_LABEL, ML_THINGS, ML_LINEDEFS, ML_SIDEDEFS, ML_SECTORS }) feed(slot);
	}
	if (HasBehavior) feed(ML_BEHAVIOR);
	md5.Final(digest);
}

MapData* P_OpenMapData(const char* mapname, bool justCheck, EMapNameOrigin origin)
{
	if (mapname == nullptr) return nullptr;
	auto map = std::make_unique<MapData>();

	if (strncasecmp(mapname, "file:", 5) == 0)
	{
		if (origin != EMapNameOrigin::LocalUser) return nullptr;
		const char* path = mapname + 5;
		if (!FileExists(path)) return nullptr;
		map->resource = FResourceFile::OpenResourceFile(path, false);
		if (map->resource == nullptr) return nullptr;
		map->lumpnum = -1;
		return OpenFromContainer(std::move(map), mapname, justCheck);
	}

	const int labelLump = strlen(mapname) <= 8 ? fileSystem.CheckNumForName(mapname) : -1;
	FString fullName;
	fullName.Format("maps/%s.wad", mapname);
	const int wadLump = fileSystem.CheckNumForFullName(fullName.GetChars());
	fullName.Format("maps/%s.map", mapname);
	const int mapLump = fileSystem.CheckNumForFullName(fullName.GetChars());

	if (labelLump >= 0 && labelLump > wadLump && labelLump > mapLump)
	{
		if (fileSystem.GetFileContainer(labelLump) != fileSystem.GetFileContainer(labelLump + 1)) return nullptr;
		map->InWad = true;
		map->lumpnum = labelLump;
		OpenLump(*map, ML_LABEL, labelLump);
		const char* next = fileSystem.GetFileShortName(labelLump + 1);
		if (next != nullptr && strncasecmp(next, "TEXTMAP", 8) == 0)
		{
			map->isText = true;
			OpenLump(*map, ML_TEXTMAP, labelLump + 1);
			for (int i = labelLump + 2;; i++)
			{
				const char* name = fileSystem.GetFileShortName(i);
				if (name == nullptr) I_Error("Invalid map definition for %s", mapname);
				int slot;
				bool ends;
				if (TextMapLumpSlot(name, slot, ends))
				{
					if (slot == ML_BEHAVIOR) map->HasBehavior = true;
					OpenLump(*map, slot, i);
				}
				if (ends) return map.release();
			}
		}
		int position = 0;
		for (int i = labelLump + 1;; i++)
		{
			position = GetMapIndex(mapname, position, fileSystem.GetFileShortName(i), !justCheck);
			if (position == MapBroken) return nullptr;
			if (position == MapEnded) break;
			if (position == ML_BEHAVIOR) map->HasBehavior = true;
			OpenLump(*map, SlotForPosition(position), i);
		}
		return map.release();
	}

	const int containerLump = mapLump > wadLump ? mapLump : wadLump;
	if (containerLump < 0) return nullptr;
	map->lumpnum = containerLump;
	FileReader reader;
	try
	{
		reader = fileSystem.OpenFileReader(containerLump, READERKIND_MEMORY, READERFLAG_RANDOMACCESS);
	}
	catch (const FileSystemException&)
	{
		return nullptr;
	}
	map->resource = FResourceFile::OpenResourceFile(fileSystem.GetFileFullName(containerLump), reader, true);
	if (map->resource == nullptr) return nullptr;
	return OpenFromContainer(std::move(map), mapname, justCheck);
}

bool P_CheckMapData(const char* mapname, EMapNameOrigin origin)
{
	std::unique_ptr<MapData> map(P_OpenMapData(mapname, true, origin));
	return map != nullptr;
}
