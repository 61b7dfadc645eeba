// The generated parser of the line translation language, compiled as C++ so
// that its actions reach the translator directly.

#include <cstdlib>

#include "level/setup/translation_actions.h"
#include "level/setup/translation_grammar.h"

// The generator's output is kept as it comes; its own style is not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wpragmas"
#include "level/setup/translation_grammar.c"
#pragma GCC diagnostic pop
