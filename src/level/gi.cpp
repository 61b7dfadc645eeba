#include "gi.h"

gameinfo_t gameinfo;
