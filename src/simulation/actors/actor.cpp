#include "actor.h"

IMPLEMENT_CLASS(AActor, false, false)
