#include "render/software/visible_sprite_list.h"

#include <algorithm>

#include "level/level_locals.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "render/software/visible_sprite.h"
#include "world/viewpoint.h"

namespace swrenderer
{

void VisibleSpriteList::Clear()
{
	drawOrder.Clear();
	collected.Clear();
	portalStarts.Clear();
}

void VisibleSpriteList::PushPortal()
{
	portalStarts.Push(collected.Size());
}

void VisibleSpriteList::PopPortal()
{
	if (portalStarts.Size() == 0)
		return;
	collected.Resize(portalStarts.Last());
	portalStarts.Pop();
}

void VisibleSpriteList::Sort(RenderThread* thread)
{
	const FLevelLocals* level = thread->viewport->viewpoint.Level;
	Sort(level != nullptr && (level->i_compatflags & COMPATF_SPRITESORT) != 0);
}

void VisibleSpriteList::Sort(bool reverse)
{
	const unsigned first = portalStarts.Size() > 0 ? portalStarts.Last() : 0;
	const unsigned count = collected.Size() - first;
	drawOrder.Resize(count);
	// The reversed order counts back from the end of the whole list, as the
	// compatibility setting has always done.
	const unsigned last = collected.Size() - 1;
	for (unsigned i = 0; i < count; i++)
		drawOrder[i] = reverse ? collected[last - i] : collected[first + i];
	std::stable_sort(drawOrder.begin(), drawOrder.end(),
		[](const VisibleSprite* a, const VisibleSprite* b) { return a->inverseDepth > b->inverseDepth; });
}

}
