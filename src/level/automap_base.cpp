#include "level/automap_base.h"

IMPLEMENT_CLASS(DAutomapBase, true, false)
