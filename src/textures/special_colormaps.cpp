#include "textures/special_colormaps.h"

TArray<FSpecialColormap> SpecialColormaps;
