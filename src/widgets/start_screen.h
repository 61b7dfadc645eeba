#pragma once
// The graphical start screen of a base game, drawn while the engine loads.

class FStartScreen;

// The start screen of the base game being loaded; null while the platform
// shows its progress on the terminal only.
FStartScreen* GetGameStartScreen(int maxProgress);
