#pragma once
// The software renderer as the scene sees it. The scene knows no back end:
// it draws the hardware scene itself and hands a frame of the software
// renderer (vid_rendermode other than 4), the save picture of such a frame
// and the clear colour of every frame to the renderer object and the scene
// drawer the makers below make. The back-end choice fills the makers at
// start-up (InstallBackendHooks, render/backends/hook_fills.cpp) in every
// program that links the software renderer; without them R_Init makes no renderer object, a
// software frame draws nothing and its save picture is the placeholder.

#include <cstdint>

#include "utility/tarray.h"

namespace FileSys { class FileWriter; }
class DCanvas;
class PClass;
struct FLevelLocals;
struct FSpecialColormap;
struct player_t;
struct sector_t;

// The software renderer's object: made by R_Init, destroyed by R_Shutdown.
class FRenderer
{
public:
	virtual ~FRenderer() = default;

	// Readies the textures a new level shows (one hit byte per texture
	// number, kept in the list) and the sprites of the actor classes it
	// has; frees the prepared pixels of textures it does not show.
	virtual void Precache(TArray<uint8_t>& textureHits, const TArray<PClass*>& actorClasses) = 0;
	// Draws the player's view into target, then copies it into the video
	// buffer (rows bufferPitch pixels apart) when that is other memory.
	virtual void RenderView(player_t* player, DCanvas* target, void* videoBuffer, int bufferPitch) = 0;

	// Readies the renderer for the first frame of a start-up pass.
	virtual void Init() = 0;
	// The palette index the view is cleared with before drawing; the view
	// set-up passes the "r_clearbuffer" colour of each frame.
	virtual void SetClearColor(int paletteIndex) = 0;
	// Writes the savegame picture of the player's view at width x height.
	virtual void WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height) = 0;
	// Draws through the 2D drawer what the last view left for it (weapon
	// layers); a renderer that leaves nothing draws nothing.
	virtual void DrawRemainingPlayerSprites() {}
	// The special colormap (invulnerability and the like) the last view was
	// drawn through, which the present pass colours the picture with; none
	// for a renderer that keeps no such view.
	virtual const FSpecialColormap* ViewSpecialColormap() const { return nullptr; }
	// Takes the colours of a level just loaded: its fade colour and its
	// MAPINFO colormap or fade table.
	virtual void SetColormap(FLevelLocals* level) = 0;
};

// What shows a software frame on the hardware device: made by the first
// software-rendered frame, kept across renderer switches until
// CleanSWDrawer.
class ISceneDrawer
{
public:
	virtual ~ISceneDrawer() = default;

	// Renders the player's view; returns the sector the view is in, for the
	// full-screen blend, or null.
	virtual sector_t* RenderView(player_t* player) = 0;
};

struct FSoftwareRendererMakers
{
	FRenderer* (*CreateRenderer)() = nullptr;
	ISceneDrawer* (*CreateSceneDrawer)() = nullptr;
};
extern FSoftwareRendererMakers SoftwareRendererMakers;
