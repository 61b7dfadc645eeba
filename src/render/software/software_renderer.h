#pragma once
// The software renderer's object as the view set-up sees it: made once at
// start-up, told the palette index to clear the view with, destroyed at the
// end of the run. Its drawing comes with the software scene drawer.

namespace FileSys { class FileWriter; }
struct player_t;

class FSoftwareRenderer
{
public:
	virtual ~FSoftwareRenderer() = default;

	// Readies the renderer for the first frame: no clear colour chosen yet.
	void Init();
	// The palette index the view is cleared with before drawing; the view
	// set-up passes the "r_clearbuffer" colour of each frame.
	void SetClearColor(int paletteIndex);

	bool IsInitialized() const { return initialized; }
	// -1 until a colour was set.
	int GetClearColor() const { return clearColor; }

	// Writes the savegame picture of the player's view. The software
	// renderer draws no levels yet: it writes nothing and counts the call,
	// and the savegame stores its placeholder picture.
	void WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height);
	int savePicCount = 0;

private:
	bool initialized = false;
	int clearColor = -1;
};

FSoftwareRenderer* CreateSWRenderer();
