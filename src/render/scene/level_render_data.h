#pragma once
// What the renderers build from a loaded level and free with it: the render
// sections, the flat vertices, the lightmap textures, the level mesh, the
// texture precache and the views remembered from earlier frames.

#include <cstdint>

#include "utility/tarray.h"

class PClass;
struct FLevelLocals;

// The level's render sections, built from its final subsectors, segs and
// sides (render/scene/sections.cpp); PrintSections lists them for the
// "printsections" command, the edges in the log file only.
void CreateSections(FLevelLocals* level);
void PrintSections(FLevelLocals* level);
void CreateVBO(FLevelLocals* level);
// Hands the level's light-map texels to the device, which uploads them and
// empties the array.
void InitLightmap(uint32_t textureSize, uint32_t textureCount, TArray<uint16_t>& texels);
// The shadow maps' tree over the one-sided lines, and the level as one
// triangle mesh: built by the map loader after the geometry, deleted with
// the level.
void CreateLevelAABBTree(FLevelLocals* level);
void DeleteLevelAABBTree(FLevelLocals* level);
void CreateLevelMesh(FLevelLocals* level);
void DeleteLevelMesh(FLevelLocals* level);
// hits: one weight byte per texture id; classes: the actor classes to keep.
void hw_PrecacheTexture(const TArray<uint8_t>& hits, const TArray<PClass*>& classes);
// Scrolls the primary level's skies to where they are at the time, in
// milliseconds; the display loop calls it each frame.
void R_UpdateSky(unsigned long long milliseconds);
