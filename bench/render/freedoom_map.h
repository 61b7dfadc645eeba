#pragma once
// A map of freedoom2.wad as the level set-up loads it, for the scene
// benchmarks; the user's settings are kept out of the way.

#include "level/level_locals.h"
#include "textures/textures.h"
#include "utility/render_style.h"
#include "world/viewpoint.h"

class AActor;
struct HWDrawInfo;

// Loaded once per process and kept: loading MAP12 takes longer than most
// measurements.
struct LoadedMap
{
	FLevelLocals level;
	bool loaded = false;
};

// The map, or null when freedoom2.wad is not installed; loaded is false for
// a map without nodes.
LoadedMap* LoadRenderBenchMap(const char* name);

// The average of the subsector's seg starts.
DVector2 SubsectorCentre(const subsector_t& sub);

// A picture of its own for a benchmark's things, walls or planes; sprites
// stand on their bottom edge.
FTextureID BenchPicture(const char* name, int width, int height, ETextureType use);

// The render benchmarks' maps come without the game's textures; walls and
// planes are only made with one, so every wall tier a line shows and every
// plane gets a picture of its own kind (one wall and one plane picture
// shared by every map painted).
void PaintBenchMap(FLevelLocals& level);

// A thing 32 wide and 56 tall standing on the floor at (x, y) of the
// subsector, showing the picture in the style.
AActor* SpawnBenchThing(FLevelLocals& level, subsector_t& sub, const DVector2& at, FTextureID picture,
	ERenderStyle style, double alpha);

// The eye at player height over the first subsector's centre, looking 30
// degrees down the x axis with a 90-degree field of view.
void FirstSubsectorView(FLevelLocals& level, FRenderViewpoint& view);

// One view's draw info on the scene tests' recording device; the vertices of
// the previous view are given back.
HWDrawInfo* StartBenchView(FLevelLocals& level, FRenderViewpoint& view);
