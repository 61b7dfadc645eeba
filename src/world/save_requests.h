#pragma once
// Requests for a save or a load at the next tic: the menus, the console and
// the game ask; the game flow carries them out.

// A save was asked for; the next command carries it (and clears this), and
// savegamefile and savedescription say where and under what title.
extern bool sendsave;

// Asks for a save at the next tic, unless the save cannot be made now; the
// refusal is printed.
void G_SaveGame(const char* filename, const char* description);
// Asks for a load at the next tic; a null name does nothing.
void G_LoadGame(const char* name, bool hidecon = false);
