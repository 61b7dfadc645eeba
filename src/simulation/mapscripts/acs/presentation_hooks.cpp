#include "simulation/mapscripts/acs/presentation_hooks.h"

#include "common/audio/music/music.h"

// Music needs nothing of the HUD: its entry is ours from the start.
FACSPresentationHooks ACSPresentationHooks = { nullptr, nullptr, S_ChangeMusic };
