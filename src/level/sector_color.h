#pragma once
// A sector's light colour as map data and scripts set it.

struct sector_t;

// The light colour and its desaturation as map data gives them; at run time
// sector_t::SetColor also updates the lights that depend on them.
void SetSectorColor(sector_t* sector, int color, int desaturation);
