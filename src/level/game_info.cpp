#include "level/game_info.h"

gameinfo_t gameinfo;
