#pragma once
// What every reader of stored nodes shares: the little-endian fields of the
// lumps, the tagged form of a subsector child, and the checks of node
// children and seg sides that keep outside data from naming what is not
// there.

#include <cstdint>
#include <vector>

#include "level/mapload/map_records.h"

namespace FileSys { class FileReader; }

namespace NodeLumps
{

constexpr uint32_t MakeSignature(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

inline uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t S16(const uint8_t* p) { return int16_t(U16(p)); }
inline uint32_t U32(const uint8_t* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void* SubsectorChild(subsector_t* sub) { return reinterpret_cast<uint8_t*>(sub) + 1; }
inline bool IsSubsectorChild(const void* child) { return (reinterpret_cast<uintptr_t>(child) & 1) != 0; }
inline subsector_t* ChildSubsector(void* child)
{
	return reinterpret_cast<subsector_t*>(reinterpret_cast<uint8_t*>(child) - 1);
}

// Checks one node child against the tables; takenBy holds, per node, the
// node that took it as a child (-1 while none did). Besides a child beyond
// its table and a node taken by two parents, a node taking itself or the
// root as a child is refused: either makes point location walk in a circle
// for ever. With single parents and a parentless root no other cycle can be
// reached. With report set the reason is printed.
bool CheckChild(unsigned nodeIndex, uint32_t child, bool isSubsector, unsigned nodeCount, unsigned subsectorCount,
	std::vector<int>& takenBy, bool report);

// Sets a seg's line, side and sectors from a checked line and a side the
// line has. A two-sided line without its other side loses the flag, so
// nothing later looks for a back sector that is not there.
void AttachSegToLine(seg_t& seg, line_t& line, int side);

// The rest of a reader; stream readers may not know their length, so it
// reads until the reader runs dry. More than `limit` bytes is a recoverable
// error, raised before the rest is read.
std::vector<uint8_t> ReadAll(FileSys::FileReader& reader, uint64_t limit = UINT64_MAX);

}
