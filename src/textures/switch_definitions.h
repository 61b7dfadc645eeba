#pragma once
// Switch definitions: a wall texture paired with the frames it shows when
// pressed, the definition of the way back and the sound. The texture
// definitions (ANIMDEFS, SWITCHES) fill the table; tests add their own.

#include <cstdint>

#include "textures/textures.h"
#include "utility/tarray.h"

struct FSwitchDef
{
	struct Frame
	{
		// Tics the frame shows at least, and a random extra (0 none).
		uint16_t TimeMin = 0;
		uint16_t TimeRnd = 0;
		FTextureID Texture;
	};

	// The texture the switch is found by.
	FTextureID PreTexture;
	// The definition of the way back; null for none.
	FSwitchDef* PairDef = nullptr;
	uint16_t NumFrames = 0;
	bool QuestPanel = false;
	// The sound id; 0 for none.
	int Sound = 0;
	TArray<Frame> frames;
};

// The switch whose texture is id; null for a texture that is no switch.
FSwitchDef* FindSwitch(FTextureID id);
// Takes ownership of the definition; the first one added for a texture is
// the one found.
void AddSwitchDef(FSwitchDef* definition);
// Frees every definition.
void ClearSwitchDefs();
