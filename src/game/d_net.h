#pragma once
// Network game state read by the console and the configuration.

// A network game runs.
extern bool netgame;
// The local player's index.
extern int consoleplayer;
