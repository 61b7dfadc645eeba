#pragma once
// The stored record layouts of binary maps (little-endian, packed). Fields
// are read one at a time from the lump bytes, never by casting, so the
// layouts are described by their sizes and offsets below.

#include <cstdint>
#include <cstring>

struct maplinedef_t
{
	uint16_t v1;
	uint16_t v2;
	uint16_t flags;
	int16_t special;
	int16_t tag;
	uint16_t sidenum[2];
};

struct maplinedef2_t
{
	uint16_t v1;
	uint16_t v2;
	uint16_t flags;
	uint8_t special;
	uint8_t args[5];
	uint16_t sidenum[2];
};

enum : unsigned
{
	MapVertexSize = 4,
	MapSectorSize = 26,
	MapSideDefSize = 30,
	MapLineDefSize = 14,
	MapLineDef2Size = 16,
	MapThingSize = 10,
	MapThing2Size = 20,
};

inline uint16_t LittleU16(const uint8_t* bytes)
{
	return uint16_t(bytes[0] | (bytes[1] << 8));
}

inline int16_t LittleS16(const uint8_t* bytes)
{
	return int16_t(LittleU16(bytes));
}

inline maplinedef_t ReadMapLineDef(const uint8_t* record)
{
	return maplinedef_t{ LittleU16(record), LittleU16(record + 2), LittleU16(record + 4), LittleS16(record + 6),
		LittleS16(record + 8), { LittleU16(record + 10), LittleU16(record + 12) } };
}

inline maplinedef2_t ReadMapLineDef2(const uint8_t* record)
{
	maplinedef2_t line;
	line.v1 = LittleU16(record);
	line.v2 = LittleU16(record + 2);
	line.flags = LittleU16(record + 4);
	line.special = record[6];
	memcpy(line.args, record + 7, 5);
	line.sidenum[0] = LittleU16(record + 12);
	line.sidenum[1] = LittleU16(record + 14);
	return line;
}
