#pragma once
// The cheats a player's net commands run, on every node at the same tic.

#include "utility/fstring.h"

struct player_t;

// Cheat numbers of cht_DoCheat that other code names.
enum : int
{
	CHT_CHASECAM = 20,
};

void cht_DoCheat(player_t* player, int cheat);
void cht_Give(player_t* player, const char* name, int amount);
void cht_Take(player_t* player, const char* name, int amount);
void cht_SetInv(player_t* player, const char* name, int amount, bool beyondMax);
void cht_Suicide(player_t* player);
void cht_DoMDK(player_t* player, const char* damageType);
// Morphs the player into the class; the message to show, empty on failure.
FString cht_Morph(player_t* player, const char* className);
