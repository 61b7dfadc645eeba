#include "world/player_colors.h"

TArray<FColorSetEntry> ColorSets;
TArray<FPainFlashEntry> PainFlashes;
