#include "game/systemhooks.h"

SystemCallbacks SystemHooks = {};
