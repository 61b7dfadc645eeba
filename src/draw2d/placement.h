#pragma once
// Placement of textures on the drawer's viewport from their parsed draw
// parameters, and the conversion of virtual coordinates into real pixels.

struct DrawParms;
struct DoubleRect;
class F2DDrawer;
class FGameTexture;

// Fills the placed position and destination size of parms for the texture
// drawn at (x, y); nothing happens without a texture.
bool SetTextureParms(F2DDrawer* drawer, DrawParms* parms, FGameTexture* texture, double x, double y);
// Where a picture of the given size goes in a full-screen mode, within the
// viewport of parms.
void CalcFullscreenScale(DrawParms* parms, double sourceWidth, double sourceHeight, int mode, DoubleRect& rect);
// The same on the whole screen drawer.
void GetFullscreenRect(double width, double height, int mode, DoubleRect* rect);
// Converts a rectangle of a virtual screen into real pixels of the drawer,
// keeping the 4:3 virtual screen undistorted on wide and tall screens.
void VirtualToRealCoords(F2DDrawer* drawer, double& x, double& y, double& w, double& h, double virtualWidth,
	double virtualHeight, bool anchorBottom = false, bool handleAspect = true);
void VirtualToRealCoordsInt(F2DDrawer* drawer, int& x, int& y, int& w, int& h, int virtualWidth, int virtualHeight,
	bool anchorBottom = false, bool handleAspect = true);
