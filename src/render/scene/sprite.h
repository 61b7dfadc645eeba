#pragma once
// A thing or particle as the scene draws it. The traversal hands every
// visible thing and particle to it; the sprite pass turns them into draw
// items. Until that pass exists each call only records itself.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "render/scene/fake_flat.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "utility/tarray.h"

class AActor;
class DVisualThinker;
class FGameTexture;
class FRenderState;
struct FSpriteModelFrame;
struct HWDrawInfo;
struct particle_t;
struct sector_t;

class HWSprite
{
public:
	// throughPortal: 1 when the thing is seen through its sector's portal;
	// spriteShadow: the thing's shadow rather than the thing itself.
	void Process(HWDrawInfo* drawInfo, AActor* thing, sector_t* sector, area_t area, int throughPortal,
		bool spriteShadow = false);
	// thinker: the visual thinker the particle belongs to, null for a plain
	// particle.
	void ProcessParticle(HWDrawInfo* drawInfo, particle_t* particle, sector_t* sector, DVisualThinker* thinker);
	// Writes the quad into the flat vertex buffer (vertexIndex); the
	// translucent sort calls it for both halves of a split sprite.
	void CreateVertices(HWDrawInfo* drawInfo);
	// Draws the finished item from a draw list; translucent: the translucent
	// pass.
	void DrawSprite(HWDrawInfo* drawInfo, FRenderState& state, bool translucent);

	int lightLevel = 0;
	// The sector's own light level, for the fog.
	uint8_t fogLevel = 0;
	// 0 alpha-tested, 1 opaque (solid list), 2 blended without alpha test.
	uint8_t styleClass = 0;
	bool fullbright = false;
	bool depthBias = false;
	PalEntry thingColor = 0xFFFFFFFF;
	FColormap colormap;
	// Non-null when the actor is drawn as a model or voxel.
	FSpriteModelFrame* modelFrame = nullptr;
	int modelFrameFlags = 0;
	FRenderStyle renderStyle;
	// -1: the material's own shader.
	int shaderOverride = -1;
	int translation = 0;
	// The actor's spawn order; -1 for sprite shadows, 0 for particles.
	int sortIndex = 0;
	// Along the view direction: the translucent sort draws farther first.
	float depth = 0;
	// First of the four vertices in the flat vertex buffer; -1 until made.
	int vertexIndex = -1;
	// Portal plane heights that clip the sprite.
	float topClip = 1e19f;
	float bottomClip = -1e19f;
	float x = 0, y = 0, z = 0;
	float ul = 0, ur = 0, vt = 0, vb = 0;
	float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
	float offsetX = 0, offsetY = 0;
	float alpha = 1;
	int dynLightIndex = -1;
	FGameTexture* texture = nullptr;
	// Null for particles.
	AActor* actor = nullptr;
	// Null for actors.
	particle_t* particle = nullptr;
	// Set when the sprite is drawn in light slices of the sector's 3D floors.
	TArray<lightlist_t>* lightList = nullptr;
	// Pitch, yaw and roll in degrees.
	double angles[3] = {0, 0, 0};
};
