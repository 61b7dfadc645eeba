#include "utility/system_hooks.h"

SystemCallbacks SystemHooks = {};
