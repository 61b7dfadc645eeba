#pragma once
// The game's root marker: what the collector must keep alive for the game
// itself, registered with the collector when the program starts.

void G_MarkGameRoots();
