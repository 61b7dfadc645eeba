#pragma once
// Solid ("3D") middle textures: their vertical extent on a line and the way
// they narrow a line opening.

#include "level/level_locals.h"

class AActor;
struct FLineOpening;

constexpr uint32_t ML_DONTPEGBOTTOM = 0x10;
// Projectiles and bouncers pass through the line's solid middle texture.
constexpr uint32_t ML_3DMIDTEX_IMPASS = 0x10000000;

bool P_GetMidTexturePosition(const line_t* line, int sideno, double* ptextop, double* ptexbot);
