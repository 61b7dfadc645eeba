#pragma once
// The door into 3D drawing: once per displayed frame the display loop asks
// for the console player's view; the savegame writer asks for a small
// picture of it. Each view is rendered by RenderViewpoint, the one routine
// that draws a single view into the current render target.

#include <cstdint>

#include "textures/png_file.h"

namespace FileSys { class FileWriter; }
class AActor;
class ISceneDrawer;
struct FLevelLocals;
struct FRenderViewpoint;
struct IntRect;
struct player_t;
struct sector_t;

// The size the savegame picture is rendered and read back at.
constexpr int SavePicRenderWidth = 216;
constexpr int SavePicRenderHeight = 162;

// Renders the frame of the player's camera; returns the sector the view is
// in, for the full-screen blend.
sector_t* RenderView(player_t* player);
// targetRect: null for the screen's scene rectangle. isPlayerView: stereo
// eyes, post-processing, weapon sprites and the player's colour effects.
// drawsToScreen: false for camera textures and the save picture.
sector_t* RenderViewpoint(FRenderViewpoint& view, AActor* cameraActor, IntRect* targetRect, float fieldOfView,
	float aspect, float fovAspect, bool isPlayerView, bool drawsToScreen);
// Writes the console player's view at width x height as a PNG without its
// end chunk. False when nothing was written: the caller stores a
// placeholder then.
bool WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height);
// Applies the view blend of blendSector to the picture and writes it.
void DoWriteSavePic(FileSys::FileWriter* file, ESSType format, uint8_t* pixels, int width, int height,
	sector_t* blendSector, bool flipped);
// Fills the shadow map's light table from the level's lights.
void CollectLights(FLevelLocals* level);
// Lets the software scene drawer go; at shut-down and renderer switches.
void CleanSWDrawer();
// The software scene drawer, null until a software-rendered frame made it.
ISceneDrawer* CurrentSWDrawer();
