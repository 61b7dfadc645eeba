#pragma once
// The pass after the opaque walk that draws sprites, particles and the
// deferred wall parts back to front. Sprites are not projected yet, so it
// has nothing to draw: its list is only emptied for each slice.

namespace swrenderer
{

class RenderThread;

class RenderTranslucentPass
{
public:
	explicit RenderTranslucentPass(RenderThread* thread) : thread(thread) {}

	// Empties the sprite list at the start of a slice.
	void Clear() {}
	void Render() {}

	RenderThread* thread;
};

}
