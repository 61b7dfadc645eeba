#pragma once
// Solid ("3D") middle textures: their vertical extent on a line and the way
// they narrow a line opening.

#include "level/level_locals.h"

class AActor;
struct FLineOpening;

// Projectiles and bouncers pass through the line's solid middle texture.
constexpr uint32_t ML_3DMIDTEX_IMPASS = 0x10000000;

bool P_GetMidTexturePosition(const line_t* line, int sideno, double* ptextop, double* ptexbot);

// Attaches the solid-middle-texture lines with the line id and/or in the
// sectors with the tag to the sector's floor or ceiling.
void P_Attach3dMidtexLinesToSector(sector_t* dest, int lineid, int tag, bool ceiling);
// Moves the attached textures with their plane; false when a sector beside
// them blocked.
bool P_Scroll3dMidtex(sector_t* sector, int crush, double move, bool ceiling, bool instant = false);
