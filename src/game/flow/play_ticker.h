#pragma once
// One tic of the play simulation of the primary level.

// True while the simulation is between tics and the renderer must not
// interpolate: set by every P_Ticker call, cleared when a tic really runs.
extern bool r_NoInterpolate;
// Everything but the players stands still; the freeze cheat asks for a
// change through globalchangefreeze, which takes effect on a tic whose map
// time is a multiple of 4.
extern bool globalfreeze;
extern bool globalchangefreeze;

// Runs one tic of the primary level; it stands still while the console or a
// menu pauses it (ui/ticker_pause.h).
void P_Ticker();
