#pragma once
// The software renderer's object as the scene sees it (FRenderer,
// render/scene/software_entry.h): made once at start-up, told the palette
// index to clear the view with, destroyed at the end of the run. Its
// drawing comes with the software scene drawer.

#include "render/scene/software_entry.h"

class FSoftwareRenderer : public FRenderer
{
public:
	// Frees the colormaps; the engine's shut-down destroys the renderer.
	~FSoftwareRenderer() override;

	// Builds the shade tables and the colormaps (again on a restart, for
	// the game data now loaded); no clear colour chosen yet.
	void Init() override;
	// The palette index the view is cleared with before drawing; the view
	// set-up passes the "r_clearbuffer" colour of each frame.
	void SetClearColor(int paletteIndex) override;

	bool IsInitialized() const { return initialized; }
	// -1 until a colour was set.
	int GetClearColor() const { return clearColor; }

	// Writes the savegame picture of the player's view. The software
	// renderer draws no levels yet: it writes nothing and counts the call,
	// and the savegame stores its placeholder picture.
	void WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height) override;
	int savePicCount = 0;

	// The normal colormap goes back to the plain white light of the base
	// colormap, fades towards the level's fade colour, and block 0 of the
	// colormap table becomes the level's MAPINFO "colormap" lump when it
	// names one, else its "fadetable" lump when the level has no fade
	// colour.
	void SetColormap(FLevelLocals* level) override;

private:
	bool initialized = false;
	int clearColor = -1;
};

FSoftwareRenderer* CreateSWRenderer();
