#include "simulation/mapscripts/fragglescript/thinker.h"

// The global scope gets its built-ins, predefined variables and action
// special variables here once the built-in families exist; until then a
// script can call only what its caller entered with NewFunction.
void DFraggleThinker::InitFunctions()
{
}
