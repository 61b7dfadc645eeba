#include "registry.h"

// Nothing names this object: only its static initialiser keeps it alive.
static BuildCheckRecord elsewhereRecord("record_elsewhere");
