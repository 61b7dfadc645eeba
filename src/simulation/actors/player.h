#pragma once
// The players of a game: a fixed array, referred to by index.

constexpr int MAXPLAYERS = 8;

struct player_t
{
	bool ingame = false;
};

extern player_t players[MAXPLAYERS];
