#include "world/deh_info.h"

#include "scripting/vm/natives.h"

DehInfo deh;
VELMOR_NATIVE_GLOBAL(deh, deh)
