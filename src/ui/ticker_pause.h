#pragma once
// Whether the console or a menu holds the play simulation still.

// True when the simulation must pause for the console or a menu; pauses
// sound when it does.
bool P_CheckTickerPaused();
