#pragma once
// The automap's state as the rest of the game sees it.

// True while the automap covers the view.
extern bool automapactive;

// Closes the automap.
void AM_Stop();
