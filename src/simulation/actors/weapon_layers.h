#pragma once
// The player's weapon sprite layers: what spawning and revival need of them
// until the layers themselves exist.

struct player_t;

// Starts raising the pending weapon; the pawn's script "BringUpWeapon" does
// the work.
void P_BringUpWeapon(player_t* player);
// Drops every layer and raises the weapon again: the ready one, or none
// pending when startWeaponUp (the weapon shows fully raised).
void P_SetupPsprites(player_t* player, bool startWeaponUp);
