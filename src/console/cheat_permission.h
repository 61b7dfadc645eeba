#pragma once
// Whether the local player may cheat now.

// True when cheats are refused: in a network game unless the server allows
// them with sv_cheats, and anywhere but a single-player game when
// singlePlayerOnly is set. printMessage prints why.
bool CheckCheatmode(bool printMessage = true, bool singlePlayerOnly = false);
