#pragma once
// The savegame picture: the player's view rendered small and written as a
// PNG without its end chunk, so that the caller can append text chunks.

namespace FileSys { class FileWriter; }
struct player_t;

// Installed by the renderer that can draw the view off screen; writes the
// picture and answers whether it did.
extern bool (*SavePicRenderer)(player_t* player, FileSys::FileWriter* file, int width, int height);

// False when no renderer is installed or it wrote nothing: the caller then
// stores its placeholder picture instead.
bool WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height);
