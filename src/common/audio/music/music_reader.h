#pragma once
// The music library reads the engine's files through records of its own.

#include <tonary.h>

#include "filesystem/files.h"
#include "utility/fstring.h"

// Moves the reader into a new record (the reader is left closed). The
// library owns the record once it has it and closes it through the record.
TonaryCustomReader_* GetMusicReader(FileSys::FileReader& reader);

// The music lump of a name: a file of that full path in the resource files,
// else a lump of that short name in the music namespace; -1 when none. The
// lump also keys the per-song settings.
int S_FindMusicLump(const char* name);
// A reader on the music named (after "file://" is taken off): a file of that
// name, else its music lump. Closed when there is none ("Music \"%s\" not
// found\n" when asked to report it) or the lump is empty; lump gets the lump
// number or -1.
FileSys::FileReader OpenMusicReader(FString& name, int& lump, bool reportMissing);
