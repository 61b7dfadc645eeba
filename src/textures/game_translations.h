#pragma once
// The game's own colour translations: the per-player tables built from each
// player's colour, colour set and skin, the standard remaps of each game with
// the ice translation, player-corpse slots, and the named translations of
// TRNSLATE lumps.

#include <cstdint>

#include "textures/palette.h"

class PClass;
using PClassActor = PClass;

// The palette range a player skin recolours, as the player code knows it.
struct PlayerSkinColors
{
	int RangeStart = 0;
	int RangeEnd = 0;
	// Drawn in another game's palette: the remap and colours below.
	bool OtherGame = false;
	const uint8_t* OtherGameRemap = nullptr;
	const uint32_t* OtherGamePalette = nullptr;
	// Hexen's fighter look (sprite PLAY) shades differently.
	bool SpriteIsPlay = false;
};

// A player class's colour set, as the player code knows it.
struct PlayerColorSetColors
{
	struct ExtraRange
	{
		int RangeStart;
		int RangeEnd;
		int FirstColor;
		int LastColor;
	};
	// A translation lump of 256 palette indices, or -1.
	int Lump = -1;
	int FirstColor = 0;
	int LastColor = 0;
	int RepresentativeColor = 0;
	int NumExtraRanges = 0;
	ExtraRange Extra[6] = {};
};

// Everything one player's tables are built from.
struct PlayerRemapInputs
{
	float Hue = 0;
	float Saturation = 0;
	float Value = 0;
	bool HasColorSet = false;
	PlayerColorSetColors ColorSet;
	PlayerSkinColors Skin;
};

// The players live in the layers above; filled by game
// (player_translation_inputs.cpp) at start-up.
struct PlayerTranslationHooks
{
	// The inputs of a player's tables; with a class, the skin and colour set
	// that class gives the player. False when there is no such player.
	bool (*GetPlayerRemapInputs)(int player, PClassActor* playerClass, PlayerRemapInputs& inputs) = nullptr;
};
extern PlayerTranslationHooks playerTranslationHooks;

// Creates the numbered tables at renderer start: players, their extras and
// rain pillars, the standard remaps with ice, the corpse slots.
void R_InitTranslationTables();
// Fills table (and the extra and pillar tables when given) for a player of
// that skin, colour set (may be null) and colour.
void MakePlayerRemaps(const PlayerColorSetColors* colorset, const PlayerSkinColors& skin, FRemapTable* table,
	FRemapTable* alttable, FRemapTable* pillartable, float h, float s, float v);
// One table for a colour (0xRRGGBB) or, with a colour set, the set's
// representative colour.
void R_GetPlayerTranslation(int color, const PlayerColorSetColors* colorset, const PlayerSkinColors& skin,
	FRemapTable* table);
// Rebuilds the player's three tables from the player's colour, colour set
// and skin.
void R_BuildPlayerTranslation(int player);
// The native of _Translation.SetPlayerTranslation: false unless 0 <= player
// < 8, 0 <= table < TTABLE_Count and 0 <= index < 65535.
bool SetScriptPlayerTranslation(int table, int index, int player, PClassActor* playerClass);
// The native of _Translation.AddTranslation: the colours' table in the
// script-added table.
FTranslationID AddScriptTranslation(const PalEntry* colors);
// Reads every TRNSLATE lump into the named translations.
void R_ParseTrnslate();
