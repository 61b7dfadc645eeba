#pragma once
// Console variables handled many at a time: the info strings in which a
// selection travels to network peers, into demos and into older savegames;
// the backup that keeps the user's settings safe while a demo plays; and the
// writing of one class of variables into a configuration section.
//
// Info strings come in two forms, both NUL-terminated:
//   long     \name\value\name\value...           filter shared with the flags
//   compact  \\4x\value\value...                 values only, descending names
// Values are never escaped, so a backslash cannot travel inside a value: the
// writer drops it. Text read from an info string comes from another machine,
// a demo or a savegame, so every value read is marked unsafe and never
// becomes the user's saved setting.

#include <cstdint>
#include <utility>

#include "utility/fstring.h"
#include "utility/tarray.h"

class FBaseCVar;
class FConfigFile;

// The only filter the compact form carries: peers exchange server settings
// and nothing else.
constexpr uint32_t CompactInfoFilter = 0x4;
// The variables a long string may set: server settings and demo settings.
constexpr uint32_t LongInfoFilter = 0x44;

// Appends every variable that shares a bit with the filter and is not
// Ignored, then sorts the whole list by name in ascending byte order.
void FilterCompactCVars(TArray<FBaseCVar*>& list, uint32_t filter);

FString C_GetMassCVarString(uint32_t filter, bool compact = false);
// Writes the string with its NUL at *cursor and moves the cursor past it;
// the caller provides the room.
void C_WriteCVars(uint8_t** cursor, uint32_t filter, bool compact = false);
// Reads one info string from *cursor, never looking at or past bufferEnd,
// and leaves the cursor after its NUL (or at bufferEnd when the string has
// none). A text that does not begin with a backslash is not read and the
// cursor stays. A long-form string sets only variables that carry one of the
// allowed flags: a savegame may set server variables alone, a demo those and
// the demo-relevant ones.
void C_ReadCVars(uint8_t** cursor, const uint8_t* bufferEnd, uint32_t allowed = LongInfoFilter);

void C_BackupCVars();
void C_RestoreCVars();
void C_ForgetCVars();
// Names and texts the backup holds right now.
const TArray<std::pair<FString, FString>>& C_GetCVarBackup();

// Writes every variable whose saving class (its flags masked with
// ArchiveClassMask) equals the filter into the configuration's current
// section, sorted by name.
constexpr uint32_t ArchiveClassMask = 0x43507;
void C_ArchiveCVars(FConfigFile* config, uint32_t filter);

void C_ListCVarsWithoutDescription();
