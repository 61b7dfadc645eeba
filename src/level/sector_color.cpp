#include "level/sector_color.h"

#include <cstdint>

#include "level/mapload/map_records.h"

void SetSectorColor(sector_t* sector, int color, int desaturation)
{
	sector->Colormap.LightColor = uint32_t(color);
	sector->Colormap.Desaturation = uint8_t(desaturation);
}
