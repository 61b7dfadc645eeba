#pragma once
// The tint drawn over the whole 3D view: the colour of the water or coloured
// area the eye is in, power-ups, and the player's pick-up, pain, poison,
// hazard and ice flashes, plus a colour set on the player directly. Light
// amplification and the torch give a separate multiply colour.

#include <array>
#include <cstdint>

struct player_t;
struct sector_t;

// 0..113, indexed by the scaled damage count.
extern const uint8_t PainAlphaTable[114];

// Composites a colour (components 0..1) over the accumulator
// (red, green, blue, alpha); nothing for an alpha of 0 or less.
void V_AddBlend(float r, float g, float b, float a, float blend[4]);
// The player's flashes; the final alpha is capped at maxinvalpha or at the
// strongest item blend, whichever is higher.
void V_AddPlayerBlend(player_t* player, float blend[4], float maxinvalpha, int maxpainblend);
// Red, green and blue 0..255 and the alpha 0..1 of the view's tint. With a
// modulate output, a multiply colour (0xFFFFFFFF for none).
std::array<float, 4> V_CalcBlend(sector_t* viewSector, uint32_t* modulate);
// Draws the tint over the whole screen.
void V_DrawBlend(sector_t* viewSector);
