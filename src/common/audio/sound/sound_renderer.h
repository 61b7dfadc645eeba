#pragma once
// The sound backend as the engine sees it. Until the OpenAL backend exists
// the process-wide renderer is this base, which plays nothing but keeps the
// pause state its callers set.

class SoundRenderer
{
public:
	SoundRenderer() = default;
	virtual ~SoundRenderer() = default;
	SoundRenderer(const SoundRenderer&) = delete;
	SoundRenderer& operator=(const SoundRenderer&) = delete;

	// Sound effects are held while any pause slot is set; each caller pauses
	// and resumes its own slot (the screen wipes use slot 1).
	virtual void SetSfxPaused(bool paused, int slot);
	bool SfxPaused() const { return pausedSlots != 0; }
	unsigned PausedSlots() const { return pausedSlots; }

private:
	unsigned pausedSlots = 0;
};

// Never null: the base renderer until a backend replaces it.
extern SoundRenderer* GSnd;
