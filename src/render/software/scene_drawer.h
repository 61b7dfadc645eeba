#pragma once
// Shows the software renderer's frames on whichever hardware device is
// active: each frame is drawn into a canvas of the screen's size, copied
// into the mapped upload buffer of a screen-sized texture and drawn over the
// whole screen through the 2D layer and the device's post-processing. An
// 8-bit frame texture holds palette indices and carries the game palette as
// a second layer, through which the device's paletted shader looks the
// colours up. The scene's frame entry (render/scene/scene_entry.cpp) makes
// one drawer with the first software-rendered frame.

#include <memory>

#include "render/scene/software_entry.h"
#include "textures/image.h"

class DCanvas;
class FGameTexture;

// The 256 colours of the game palette as a 256 x 1 picture, each opaque.
class FSWPaletteTexture : public FImageSource
{
public:
	FSWPaletteTexture();
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
};

class SWSceneDrawer : public ISceneDrawer
{
public:
	// Finds the "@@palette@@" texture, making it on first use.
	SWSceneDrawer();
	~SWSceneDrawer() override;
	SWSceneDrawer(const SWSceneDrawer&) = delete;
	SWSceneDrawer& operator=(const SWSceneDrawer&) = delete;

	// Draws one frame of the player's view and returns the sector of the
	// main view, for the full-screen blend.
	sector_t* RenderView(player_t* player) override;

	// The texture holding the game palette.
	FGameTexture* PaletteTexture() const { return paletteTexture; }
	// The frame texture of this frame (0 or 1), and the textures themselves.
	int CurrentTexture() const { return currentTexture; }
	FGameTexture* FrameTexture(int index) const { return frameTextures[index & 1].get(); }
	DCanvas* Canvas() const { return canvas.get(); }

private:
	FGameTexture* paletteTexture = nullptr;
	std::unique_ptr<FGameTexture> frameTextures[2];
	// The first frame flips it to 1.
	int currentTexture = 0;
	std::unique_ptr<DCanvas> canvas;
};
