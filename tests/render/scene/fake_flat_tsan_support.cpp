// What the fake-flat store needs of the texture library in the
// ThreadSanitizer build (scripts/tsan), which links only the utility library
// besides the store: the sky flat's id, which no test sector uses.

#include "textures/textures.h"

FTextureID skyflatnum;
