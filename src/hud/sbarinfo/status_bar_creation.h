#pragma once
// The making of the status bar at each level start.

// Replaces the status bar with a new one for the level starting.
void ST_CreateStatusBar(bool titleLevel);
