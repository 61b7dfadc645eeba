#pragma once
// The main loop's pass over the queued input events: each goes to the
// console, the menus and the game in that order.

// Hands every queued event to the responders.
void D_ProcessEvents();
