#pragma once
// Starting a game on a map.

// Starts the map; a title level runs behind the title screen instead of a
// game the player controls.
void G_InitNew(const char* mapname, bool titleLevel);
