#pragma once
// What the world tells the status bar, which lies above it: a pickup's
// crosshair flash, the player to show, the fading messages of kill sprees,
// and the messages a level load drops and the level document carries. The HUD fills the table at start-up (hud/world_hooks.cpp); unset
// entries do nothing and no player is shown.

#include <cstdint>

class FFont;
class FSerializer;
struct player_t;

struct FStatusBarHooks
{
	void (*FlashCrosshair)() = nullptr;
	// The player the status bar shows, null for none.
	player_t* (*ShownPlayer)() = nullptr;
	void (*AttachToPlayer)(player_t* player) = nullptr;
	// A message fading out after hold seconds over fade seconds, at the
	// relative height y, replacing the one shown under the same id. A null
	// font is the messages' default.
	void (*ShowFadingMessage)(FFont* font, const char* text, float y, int colorRange, float hold, float fade,
		uint32_t id) = nullptr;
	// A level load drops the messages of the level before.
	void (*DetachAllMessages)() = nullptr;
	// The messages shown, in the level document (a savegame or a hub
	// snapshot) at their place among the level's other parts.
	void (*SerializeMessages)(FSerializer& arc) = nullptr;
	// How far the status bar moves the weapon up, as a share of its own
	// height; 0 without a status bar.
	double (*Displacement)() = nullptr;
};
extern FStatusBarHooks StatusBarHooks;
