#pragma once
// What the texture code needs to know of the loaded game, which the level
// layer above it keeps: switch definitions and the standard translations
// depend on the game's type. Filled by level (level/gamedefs/game_info.cpp)
// at start-up; unfilled, every answer is "no game".

struct TextureGameHooks
{
	// The type bits of the loaded game: Doom 1, Heretic 2, Hexen 4, Strife
	// 8, Chex 16.
	int (*GameType)() = nullptr;
};
extern TextureGameHooks textureGameHooks;

// 0 while the hook is not filled.
int TextureGameType();
