#pragma once
// The shape of the screen: the active aspect ratio and the width of the
// 320x200 virtual screen at that ratio.

#include "console/cvars.h"

// The index into the forced-ratio table for vid_aspect 1..6, else -1.
int ActiveFakeRatio(int width, int height);
// The forced ratio, or the measured one corrected by the pixel aspect;
// trueRatio, when given, receives width / height.
float ActiveRatio(int width, int height, float* trueRatio = nullptr);
bool AspectTallerThanWide(float ratio);
int AspectBaseWidth(float ratio);
// Height of the virtual screen at a ratio, times 3.
int AspectBaseHeight(float ratio);
// How far weapon sprites move down on a screen taller than 4:3.
double AspectPspriteOffset(float ratio);
// The scale of 320x200 layouts at a ratio, in 48ths.
int AspectMultiplier(float ratio);

EXTERN_CVAR(Float, classic_scaling_factor)
EXTERN_CVAR(Float, classic_scaling_pixelaspect)
EXTERN_CVAR(Bool, ui_screenborder_classic_scaling)
EXTERN_CVAR(Int, vid_allowtrueultrawide)
