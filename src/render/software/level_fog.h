#pragma once
// Small questions about a level's sectors that every pass of the software
// renderer asks.

#include "level/level_locals.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace swrenderer
{

// The level fades to a colour or uses a fade table of its own.
inline bool LevelFoggy(const FLevelLocals* level)
{
	return level != nullptr && (level->fadeto != 0 || (level->flags & LEVEL_HASFADETABLE) != 0);
}

inline bool IsSkyFlat(FTextureID id)
{
	return id == skyflatnum;
}

}
