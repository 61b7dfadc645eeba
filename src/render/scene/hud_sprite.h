#pragma once
// One weapon layer of a view as the weapon pass draws it: the picture or
// model frame, its light, colour and style.

#include "level/mapload/map_records.h"
#include "render/scene/fake_flat.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"

class AActor;
class DPSprite;
class FGameTexture;
struct FSpriteModelFrame;
struct HWDrawInfo;
struct player_t;

// How the weapon is lit where the view stands.
struct WeaponLighting
{
	FColormap colormap;
	int lightLevel = 0;
	// The view is below a deep-water surface of a height-transfer sector.
	bool isBelow = false;
};

struct HUDSprite
{
	// The console player's camera actor.
	AActor* owner = nullptr;
	DPSprite* weapon = nullptr;
	FGameTexture* texture = nullptr;
	// Null for 2D layers.
	FSpriteModelFrame* modelFrame = nullptr;
	FColormap colormap;
	int lightLevel = 0;
	PalEntry objectColor;
	FRenderStyle renderStyle;
	float alpha = 1;
	// -1, or a fuzz shader.
	int shaderOverride = -1;
	// Models: the layer's offset; 2D layers: layerX carries the first vertex.
	float layerX = 0, layerY = 0;
	float dynLightColor[3] = {};
	float modelRotation[3] = {};
	float modelTranslation[3] = {};
	float modelPivot[3] = {};
	int lightIndex = -1;

	// False when the layer is invisible.
	bool GetWeaponRenderStyle(DPSprite* layer, AActor* playermo, sector_t* viewsector, WeaponLighting& lighting);
	// The layer's screen quad for the offset (sx, sy) in the 320 × 200 weapon
	// space, written into the flat vertex buffer; false when nothing is drawn.
	bool GetWeaponRect(HWDrawInfo* di, DPSprite* layer, float sx, float sy, player_t* player, double ticfrac);
	// A fullbright layer: white light, or brightened under deep water.
	void SetBright(bool isBelow);
};
