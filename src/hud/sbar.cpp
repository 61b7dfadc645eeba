#include "sbar.h"

DObject* StatusBar = nullptr;
