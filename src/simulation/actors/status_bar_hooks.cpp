#include "simulation/actors/status_bar_hooks.h"

FStatusBarHooks StatusBarHooks;
