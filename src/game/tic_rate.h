#pragma once
// The game's tic rate.

// Game tics per second; 35 for every supported game.
extern int GameTicRate;
