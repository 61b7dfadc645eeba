#include "utility/lump_source.h"

LumpSource LumpSourceHooks;
