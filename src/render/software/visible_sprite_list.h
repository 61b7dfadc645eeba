#pragma once
// One render thread's projected sprites, nested per portal view, and their
// back-to-front drawing order.

#include <cstdint>

#include "utility/tarray.h"

namespace swrenderer
{

class RenderThread;
class VisibleSprite;

class VisibleSpriteList
{
public:
	void Push(VisibleSprite* sprite) { collected.Push(sprite); }
	void Clear();
	// A portal view's sprites begin here; PopPortal drops them again.
	void PushPortal();
	void PopPortal();
	// Orders the current portal view's sprites by depth for the thread's
	// level (its compatibility setting may reverse equal depths).
	void Sort(RenderThread* thread);
	// The same with the reversal given: drawOrder walked from its end draws
	// the farthest first, and of equal depths the one pushed first last,
	// or with reverse the one pushed last.
	void Sort(bool reverse);

	TArray<VisibleSprite*> drawOrder;
	// In push order.
	TArray<VisibleSprite*> collected;
	TArray<uint32_t> portalStarts;
};

}
