#pragma once
// Preparing the game data before anything reads it: the archive folders and
// names the file system treats as meaningful, the repairs of known defects
// of particular releases, and the file system's messages on the console.

#include <cstdarg>

#include "filesystem/resource_file.h"

struct FIWADInfo;

namespace FileSys
{
class FileSystem;
}

// Fills the reserved folders, reserved root names and blocked patterns,
// replacing what the lists held.
void GetReserved(FileSys::LumpFilterInfo& filter);

// The episode add-on of the second game, recognised by size and digest: its
// maps are renamed LEVELxx and its CWILVxx pictures NWILVxx, so that it can
// be loaded beside the game it belongs to.
void RenameNerve(FileSys::FileSystem& files, int gameType);
// The Mac release of the fourth game carries 299 lumps that break the game.
void FixMacHexen(FileSys::FileSystem& files, int gameType);
// The sprite and font renames, DeleteLumps and the Strife voice move.
// noSpriteRename is GAMEINFO's wish that add-on sprites keep their names
// turned around: when set, add-on sprites are renamed too.
void RenameSpritesAndFonts(FileSys::FileSystem& files, int gameType, const FIWADInfo& baseGame,
	bool noSpriteRename);
void MoveStrifeVoices(FileSys::FileSystem& files, int gameType, const FIWADInfo& baseGame);

// All of the above in their order; what the file system runs once every file
// is loaded.
void PostProcessGameData(FileSys::FileSystem& files, int gameType, const FIWADInfo& baseGame, bool noSpriteRename);

// The file system's report sink: errors, warnings and notices in their
// colours, the two debug levels as developer messages.
int FileSystemMessage(FileSys::FSMessageLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

struct BuildInfo;

// Mends two defects of the first releases' texture directories while the
// texture manager builds them: Doom's SKY1 and BIGDOOR7 placed their patches
// too high (only where the maps are not named MAPxx), and Heretic's skies
// are taller than their directory says.
void FixupTexture(BuildInfo& texture, int gameType, bool mapsNamedMAPxx);
