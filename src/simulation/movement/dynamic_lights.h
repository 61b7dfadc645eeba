#pragma once
// Dynamic lights of actors: the records themselves are the level's
// (level/dynamic_light.h); an actor attaches and drops its own here.

#include "level/dynamic_light.h"
