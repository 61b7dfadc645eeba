#pragma once
// Whether the local player may cheat now. The game installs this as the
// cheat test of SystemHooks, which the console's cheat-flagged variables ask.

// True when cheats are refused. In a network game any peer's cheat would
// change every node, so there they need the server's sv_cheats, and
// singlePlayerOnly refuses them outright; single player is always allowed.
// printMessage prints why.
bool CheckCheatmode(bool printMessage = true, bool singlePlayerOnly = false);
