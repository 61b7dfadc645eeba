#pragma once
// An opened map: one reader per map lump in fixed slots, and what kind of map
// it is. The loader reads the lumps through it; its owner deletes it, which
// closes the readers and the map's own archive.

#include <cstdint>

#include "filesystem/files.h"
#include "utility/tarray.h"

namespace FileSys { class FResourceFile; }

enum
{
	ML_LABEL,
	ML_THINGS,
	ML_LINEDEFS,
	ML_SIDEDEFS,
	ML_VERTEXES,
	ML_SEGS,
	ML_SSECTORS,
	ML_NODES,
	ML_SECTORS,
	ML_REJECT,
	ML_BLOCKMAP,
	ML_BEHAVIOR,
	ML_CONVERSATION,
	ML_LIGHTMAP,
	ML_MAX,

	// Text maps use some slots for their own lumps.
	ML_TEXTMAP = ML_THINGS,
	ML_GLZNODES = ML_SSECTORS,
};

// Who supplied a map name. A "file:" name opens a disk file, which only the
// local user may ask for; names from game data, savegames or the network
// never reach the disk this way.
enum class EMapNameOrigin
{
	GameData,
	LocalUser,
};

class MapData
{
public:
	struct MapLump
	{
		char Name[8] = {};
		FileSys::FileReader Reader;
	};

	MapData() = default;
	~MapData();
	MapData(const MapData&) = delete;
	MapData& operator=(const MapData&) = delete;

	MapLump MapLumps[ML_MAX];
	FileSys::FileReader nofile;
	bool HasBehavior = false;
	bool isText = false;
	bool InWad = false;
	int lumpnum = -1;
	FileSys::FResourceFile* resource = nullptr;

	// The slot's reader at its start; an empty reader for an unused slot.
	FileSys::FileReader& Reader(unsigned slot);
	// The slot's size in bytes, 0 for an unused slot.
	uint32_t Size(unsigned slot);
	// The whole slot. Raises an error when the lump cannot be read whole.
	TArray<uint8_t> Read(unsigned slot);
	bool CheckName(unsigned slot, const char* name) const;
	void GetChecksum(uint8_t digest[16]);
};

// Finds a map by name and opens its lumps. Null when there is no such map;
// with justCheck a map whose lumps break the order is null as well, without
// it that is an error.
MapData* P_OpenMapData(const char* mapname, bool justCheck, EMapNameOrigin origin = EMapNameOrigin::GameData);
bool P_CheckMapData(const char* mapname, EMapNameOrigin origin = EMapNameOrigin::GameData);
