#pragma once
// Ambient sounds: the table of $ambient definitions that ambient-sound map
// things play from, continuously, periodically or at random intervals.

#include "common/audio/sound/sound_engine.h"

class FScanner;

struct FAmbientSound
{
	int32_t ModeBits;    // 1 random, 2 periodic (both: continuous), 4 positional, 16 surround
	int32_t IntervalMin; // tics
	int32_t IntervalMax; // tics
	float Volume;
	float Attenuation;   // -1 surround, 0 heard everywhere alike
	FSoundID Sound;
};

enum : int32_t
{
	AMBIENT_Random = 1,
	AMBIENT_Periodic = 2,
	AMBIENT_Continuous = 3,
	AMBIENT_Point = 4,
	AMBIENT_Surround = 16,
};

extern TMap<int, FAmbientSound> AmbientTable;

// Reads "$ambient index sound [point [attenuation] | surround | world] mode
// volume" after the keyword.
void S_ReadAmbientSound(FScanner& sc);
