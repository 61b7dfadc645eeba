#pragma once
// The bits of line, side and level flags that the scene's wall and flat
// code reads, under names.

#include <cstdint>

inline constexpr uint32_t Line3DMidTex = 0x200000;
// The tiers are drawn to their full height even where the other side's
// planes would hide a part.
inline constexpr uint32_t LineDrawFullHeight = 0x40000000;
inline constexpr uint16_t SideWrapMidTex = 0x20;
inline constexpr uint16_t SidePolyobject = 0x40;
// MAPINFO "forceworldpanning" (FLevelLocals::flags3).
inline constexpr uint32_t LevelForceWorldPanning = 0x80;
