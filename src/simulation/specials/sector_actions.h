#pragma once
// The actions a sector runs when actors enter, leave or hit its planes.

#include "level/level_locals.h"

// Runs one sector's action chain: each SectorAction actor from the sector's
// SecActTarget along its tracer is asked through its script virtual
// "TriggerAction"; true when one fired. Tests of the actors that trigger
// actions put recorders in its place.
using SectorActionRunner = bool (*)(sector_t* sector, AActor* thing, int activation);
extern SectorActionRunner RunSectorActions;

