#pragma once
// ExtraData: numbered thing, line and sector records from the text lump that
// MAPINFO's "edata" names, for binary Doom-format maps, which have no room
// for thing ids, arguments, activation types or most sector properties.
// Marked map elements point at a record by number; the map loader keeps the
// three tables for one load.

#include <cstdint>

#include "utility/name.h"
#include "utility/tarray.h"

struct EDLinedef
{
	int32_t recordnum = 0;
	// Negative: an old-style line type that the translator still turns into
	// the engine's special.
	int32_t special = 0;
	int32_t tag = 0;
	int32_t id = 0;
	int32_t args[5] = {};
	double alpha = 1.0;
	uint32_t flags = 0;
	uint32_t activation = 0;
};

struct EDMapthing
{
	int32_t recordnum = 0;
	int32_t tid = 0;
	int32_t type = 0;
	double height = 0;
	int32_t args[5] = {};
	uint16_t skillfilter = 0;
	// Single, cooperative and deathmatch.
	uint32_t flags = 0x700;
};

struct EDSector
{
	int32_t recordnum = 0;

	uint32_t flags = 0;
	uint32_t flagsAdd = 0;
	uint32_t flagsRemove = 0;

	int32_t damageamount = 0;
	int32_t damageinterval = 0;
	FName damagetype = NAME_None;
	// 0x1 leaky suit, 0x2 ignores the suit.
	uint8_t leaky = 0;
	uint8_t leakyadd = 0;
	uint8_t leakyremove = 0;
	int32_t floorterrain = -1;
	int32_t ceilingterrain = -1;

	uint32_t color = 0;

	uint32_t damageflags = 0;
	uint32_t damageflagsAdd = 0;
	uint32_t damageflagsRemove = 0;

	bool flagsSet = false;
	bool damageflagsSet = false;
	bool colorSet = false;

	// Floor, then ceiling.
	double xoffs[2] = {};
	double yoffs[2] = {};
	double angle[2] = {};
	uint32_t portalflags[2] = {};
	double Overlayalpha[2] = { 1.0, 1.0 };
};

using EDLinedefMap = TMap<int, EDLinedef>;
using EDMapthingMap = TMap<int, EDMapthing>;
using EDSectorMap = TMap<int, EDSector>;
