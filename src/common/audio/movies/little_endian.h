#pragma once
// The movie formats store their numbers least significant byte first.

#include <cstdint>

inline uint16_t MovieLe16(const uint8_t* p)
{
	return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t MovieLe32(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
