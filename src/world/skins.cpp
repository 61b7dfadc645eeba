#include "world/skins.h"

TArray<FPlayerSkin> PlayerSkins;
