#pragma once
// The game description record now lives with the other game definitions.
#include "level/gamedefs/game_info.h"
