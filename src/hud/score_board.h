#pragma once
// The multiplayer score board: the players with their colour, score, icon,
// name and network delay; its ordering, widths and row colours are shared
// with the intermission's player tables.

#include "console/cvars.h"

struct player_t;

// Real pixels per score-board text pixel: max(screen height / 400, 1), set
// by every HU_DrawScores.
extern int ScoreFontScale;
// Flipped by "togglescoreboard": the board shows without its key held.
extern bool ScoreBoardForced;

// Draws the board for the player, or for the player its camera shows.
void HU_DrawScores(player_t* player);
// The player's colour as a bar 24 text pixels wide.
void HU_DrawColorBar(int x, int y, int height, int playerNumber);

// Sort comparators over player pointers: true when a comes first.
// By score (frags in deathmatch, else kills) descending, then name.
bool comparepoints(const player_t* a, const player_t* b);
// By team ascending, then frags descending, then name.
bool compareteams(const player_t* a, const player_t* b);

// The widest name of the players in the game (at least that of "Name") and
// the widest and tallest score icon of theirs (0 without icons).
void HU_GetPlayerWidths(int& maxnamewidth, int& maxscorewidth, int& maxiconheight);
// The colour range of a player's row.
int HU_GetRowColor(const player_t* player, bool highlight);

EXTERN_CVAR(Int, sb_cooperative_otherplayercolor)
EXTERN_CVAR(Bool, sb_deathmatch_enable)
EXTERN_CVAR(Int, sb_deathmatch_yourplayercolor)
