#pragma once
// A packed 32-bit colour: alpha in the top byte, then red, green and blue.

#include <cstdint>

struct PalEntry
{
	union
	{
		struct
		{
			// Little-endian byte order, so d reads 0xAARRGGBB.
			uint8_t b, g, r, a;
		};
		uint32_t d;
	};

	constexpr PalEntry() : d(0) {}
	constexpr PalEntry(uint32_t argb) : d(argb) {}
	constexpr PalEntry(uint8_t red, uint8_t green, uint8_t blue) : b(blue), g(green), r(red), a(0) {}
	constexpr PalEntry(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) : b(blue), g(green), r(red), a(alpha) {}

	constexpr operator uint32_t() const { return d; }
	constexpr bool operator==(const PalEntry& other) const { return d == other.d; }
	constexpr bool operator!=(const PalEntry& other) const { return d != other.d; }
};

static_assert(sizeof(PalEntry) == 4, "PalEntry is stored as one 32-bit word");
