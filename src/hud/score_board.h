#pragma once
// The multiplayer score board's ordering, widths and row colours, which the
// intermission's player tables share.

struct player_t;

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
