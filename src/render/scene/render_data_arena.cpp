#include "render/scene/render_data_arena.h"

FMemArena RenderDataAllocator(1024 * 1024);

void ResetRenderDataAllocator()
{
	RenderDataAllocator.FreeAll();
}
