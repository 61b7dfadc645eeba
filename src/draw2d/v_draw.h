#pragma once
// Scales of text drawn on the screen.

class F2DDrawer;

// The console text scale for a drawer and the value of con_scale, at least 1.
int GetConScale(F2DDrawer* drawer, int setting);
