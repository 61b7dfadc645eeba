#pragma once
// The settings of the hardware renderer that live with its shared code: fog,
// portals and mirrors, the gamma ramp, texture filtering, shadow maps.

#include "console/cvars.h"

// The plain copy of gl_plane_reflection, which the front end reads in its
// inner loops.
extern bool planeReflectionEnabled;
