#include "level/sector_color.h"

#include <cstdint>

#include "level/mapload/map_records.h"
#include "scripting/vm/natives.h"

void SetSectorColor(sector_t* sector, int color, int desaturation)
{
	sector->Colormap.LightColor = uint32_t(color);
	sector->Colormap.Desaturation = uint8_t(desaturation);
}

VELMOR_NATIVE_DIRECT(_Sector, SetColor, SetSectorColor)
{
	VELMOR_NATIVE_SELF(sector_t);
	SetSectorColor(self, paramCount > 1 ? param[1].i : 0, paramCount > 2 ? param[2].i : 0);
	return 0;
}
