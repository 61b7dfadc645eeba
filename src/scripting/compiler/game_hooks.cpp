#include "scripting/compiler/game_hooks.h"

FxGameHooks GameHooks;
