#pragma once
// Lines for whoever debugs the controls from a terminal. Release builds keep
// quiet: the stick would print one line per finger move.

#include <cstdio>

#ifdef NDEBUG
#define CONTROLS_DEBUG_LOG(...) ((void)0)
#else
#define CONTROLS_DEBUG_LOG(...) printf(__VA_ARGS__)
#endif
