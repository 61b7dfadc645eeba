#pragma once
// The pass after the opaque walk of a view: sorts the projected sprites by
// depth, groups the draw segments, and draws sprites and the deferred wall
// parts back to front, once per 3D-floor slice of the view.

#include "render/software/draw_segment.h"
#include "utility/tarray.h"

namespace swrenderer
{

class RenderThread;
class VisibleSprite;

class RenderTranslucentPass
{
public:
	explicit RenderTranslucentPass(RenderThread* thread) : thread(thread) {}

	// Empties the sprite list at the start of a slice.
	void Clear();
	void Render();
	// Keeps the current view's draw segments of visible line portals and
	// line mirrors seen from their front.
	void CollectPortals();
	// True when a portal line of the current view covers column x and the
	// sprite lies behind it.
	bool ClipSpriteColumnWithPortals(int x, VisibleSprite* sprite);
	// Every sprite and masked wall of the current view in one slice; renew
	// restores the masked walls' top clips for the next slice.
	void DrawMaskedSingle(bool renew, Fake3DTranslucent clip3DFloor);

	RenderThread* thread;
	TArray<DrawSegment*> portalSegments;
};

}
