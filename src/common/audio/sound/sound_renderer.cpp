#include "common/audio/sound/sound_renderer.h"

namespace
{
SoundRenderer NullRenderer;
}

SoundRenderer* GSnd = &NullRenderer;

void SoundRenderer::SetSfxPaused(bool paused, int slot)
{
	if (slot < 0 || slot >= 32)
	{
		return;
	}
	const unsigned bit = 1u << slot;
	pausedSlots = paused ? (pausedSlots | bit) : (pausedSlots & ~bit);
}
