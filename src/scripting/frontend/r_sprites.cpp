#include "r_sprites.h"

TArray<spritedef_t> sprites;
