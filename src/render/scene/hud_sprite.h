#pragma once
// One weapon layer of a view as the weapon pass draws it: the picture or
// model frame, its light, colour and style.

#include "level/mapload/map_records.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"

class AActor;
class DPSprite;
class FGameTexture;
struct FSpriteModelFrame;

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
};
