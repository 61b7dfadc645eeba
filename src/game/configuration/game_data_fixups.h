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
// Two Mac releases of Hexen carry 299 lumps the game cannot use; they are
// blanked so that nothing finds them.
void FixMacHexen(FileSys::FileSystem& files, int gameType);
// The sprite and font renames and DeleteLumps. Sprites of the base game's
// file are renamed; add-on sprites only with -oldsprites or when the
// start-up's noSpriteRename flag is set.
void RenameSpritesAndFonts(FileSys::FileSystem& files, int gameType, const FIWADInfo& baseGame,
	bool noSpriteRename);
// The Strife teaser (marked shareware) keeps its VOCnnn voice lumps among the
// global lumps; they move to the voices namespace, where speech is looked up.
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
