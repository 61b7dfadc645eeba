#pragma once
// The actions a sector runs when actors enter, leave or hit its planes.

#include "level/level_locals.h"

// Activations of a sector action.
enum
{
	SECSPAC_HitFloor = 4,
	SECSPAC_HitCeiling = 8,
};

// Runs one sector's action chain. The action actors' own behaviour arrives
// with them; until then the runner answers no activation and reports none
// used. Tests install a recorder.
using SectorActionRunner = bool (*)(sector_t* sector, AActor* thing, int activation);
extern SectorActionRunner RunSectorActions;
