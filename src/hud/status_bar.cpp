#include "hud/status_bar.h"

DObject* StatusBar = nullptr;
