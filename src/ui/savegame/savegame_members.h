#pragma once
// The size a member of a savegame archive may have. Every member is read
// whole into memory and parsed there, so a member that claims more than any
// game writes is refused before it is read: a few compressed megabytes of a
// damaged or hostile file inflate to a gigabyte.

#include <cstdint>

#include "utility/fstring.h"

namespace FileSys
{
class FResourceFile;
}

// The largest member a game writes is a map's saved state, about a kilobyte
// for each of its objects: 0.8 MB for the largest map of freedoom2, some tens
// of MB for the largest maps of mods. The limit lies far above both.
constexpr uint64_t MaxSavegameMemberSize = uint64_t(256) << 20;

// Empty when every member of the archive is within the limit; otherwise why
// the first one that is not cannot be read, naming it and its size.
FString OversizedSavegameMember(const FileSys::FResourceFile& archive);
// The same for one member, by its index in the archive.
FString OversizedSavegameMember(const FileSys::FResourceFile& archive, uint32_t entry);
