#pragma once
// The automap's state as the rest of the game sees it.

// True while the automap covers the view.
extern bool automapactive;

// Closes the automap.
void AM_Stop();

// Switches the automap from off to full screen to overlay and back to off.
void AM_ToggleMap();
// True while the full-screen automap hides the view.
extern bool viewactive;
