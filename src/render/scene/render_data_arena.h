#pragma once
// The arena that holds every draw item and decal of a frame: items are
// copied in by value and all freed at once when the frame's last view ends.

#include "utility/memory_arena.h"

extern FMemArena RenderDataAllocator;

void ResetRenderDataAllocator();
