#pragma once
// The border around a reduced view and beside a status bar narrower than
// the screen: the tiled border flat and the bevelled frame of the game's
// border pieces.

#include "textures/textures.h"

class F2DDrawer;
struct FLevelLocals;

// The flat that fills the border: the level's own when it names one that
// exists, else the game's.
FTextureID GetBorderTexture(const FLevelLocals* level);

// The bevelled frame of the game's border pieces around a rectangle. With
// classic scaling the pieces grow with the screen as on a 320x200 one and
// sit flush against the rectangle; without it they keep their pixel size
// and the corners stand out by the border offset.
void V_DrawFrame(F2DDrawer* drawer, int left, int top, int width, int height, bool classicScaling);
