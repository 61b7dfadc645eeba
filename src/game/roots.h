#pragma once
// The game's root marker: what the collector must keep alive for the game
// itself. The main function registers it with GC::AddMarkerFunc.

void G_MarkGameRoots();
