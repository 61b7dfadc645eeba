#pragma once
// Lightning: at random intervals every outdoor sector (sky ceiling) and every
// sector with a lightning special flashes bright and fades back, with
// thunder. One thinker per level, in list 35.

#include "common/audio/sound/sound_engine.h"
#include "objects/thinker.h"
#include "utility/tarray.h"

enum : int
{
	// A flash is running: the sky renderers brighten the sky.
	LEVEL_LIGHTNING_FLASHING = 0x10000000,
	// MAPINFO asked for lightning at the level's start.
	LEVEL_LIGHTNING_AT_START = 0x1000000,
};

class DLightningThinker : public DThinker
{
	DECLARE_CLASS(DLightningThinker, DThinker)
public:
	// The saved level of a sector the running flash leaves alone.
	static constexpr int16_t NotLit = 32767;

	void Construct(FSoundID tempSound = FSoundID());
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	void ForceLightning(int mode, FSoundID tempSound = FSoundID());

	// Tics until the next flash.
	int next = 0;
	// Tics left of the running flash; 0 between flashes.
	int count = 0;
	bool stopped = false;
	FSoundID tempsound;
	// Per sector: the light to give back when the flash ends, or NotLit.
	TArray<int16_t> levels;

private:
	void LightningFlash();
};
