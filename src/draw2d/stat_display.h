#pragma once
// Drawing of the active on-screen statistics (utility/stats.h).

class F2DDrawer;

// Draws the active statistics upwards from the bottom edge, the first in
// registry order lowest, in the console font at the console's scale.
void PrintStat(F2DDrawer* drawer);
