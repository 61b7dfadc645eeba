#pragma once
// Raisers that walk over corpses bring them back to life.

#include "common/audio/sound/sound_engine.h"

class AActor;
struct FState;

// Whether the raiser may raise the corpse, as both their classes' scripts
// decide; a null corpse asks only the raiser.
bool P_CanResurrect(AActor* raiser, AActor* corpse);
// Raises the first fitting corpse at the raiser's next step. state is the
// raiser's own state for it (null: its "Heal" state, or the archvile's
// with usevilestates); sound the raise sound (none: "vile/raise").
bool P_CheckForResurrection(AActor* raiser, bool usevilestates, FState* state = nullptr, FSoundID sound = FSoundID());
