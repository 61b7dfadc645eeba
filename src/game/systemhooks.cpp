#include "systemhooks.h"

SystemCallbacks SystemHooks = {};
