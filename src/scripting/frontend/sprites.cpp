#include "scripting/frontend/sprites.h"

TArray<spritedef_t> sprites;
