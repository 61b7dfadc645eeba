#pragma once
// A sector's light colour as map data and scripts set it.

struct sector_t;

// The direct entry of the script method _Sector.SetColor: the light colour
// and its desaturation.
void SetSectorColor(sector_t* sector, int color, int desaturation);
