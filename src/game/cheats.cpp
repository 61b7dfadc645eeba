#include "game/cheats.h"

// The effects need inventory, pawns and damage, which arrive with the actor
// classes; the commands that carry them are already read and checked.
void cht_DoCheat(player_t*, int)
{
}

void cht_Give(player_t*, const char*, int)
{
}

void cht_Take(player_t*, const char*, int)
{
}

void cht_SetInv(player_t*, const char*, int, bool)
{
}

void cht_Suicide(player_t*)
{
}

void cht_DoMDK(player_t*, const char*)
{
}

FString cht_Morph(player_t*, const char*)
{
	return FString();
}
