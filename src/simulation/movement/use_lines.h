#pragma once
// Using lines and talking to the actor a player faces.

class AActor;
struct player_t;

// Starts a dialogue with the actor the player's pawn faces; false when none
// starts.
bool P_TalkFacing(AActor* player);
// Uses what the player faces: the sector's use actions answer first, and a
// use that reaches nothing makes the player grunt.
void P_UseLines(player_t* player);
