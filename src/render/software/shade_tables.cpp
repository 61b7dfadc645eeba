#include "render/software/shade_tables.h"

namespace swrenderer
{

uint8_t shadetables[16 * 32 * 256];
FDynamicColormap ShadeFakeColormap[16];
uint8_t identitymap[256];
FSWColormap identitycolormap = { identitymap, 0xFFFFFFFF, 0xFF000000, 0 };

void R_InitShadeMaps()
{
	for (int table = 0; table < 16; table++)
	{
		FDynamicColormap& record = ShadeFakeColormap[table];
		record.lightColor = 0xFFFFFFFF;
		record.desaturation = -1;
		record.next.store(nullptr, std::memory_order_relaxed);
		record.maps = shadetables + table * 32 * 256;
		for (int row = 0; row < 32; row++)
		{
			// The entry for pixel value k is an alpha 0..64 scaled by
			// (16 - table) / 16 and by the light row; bits 20 and 21 catch
			// the sums that would pass 64.
			const unsigned lightScale = unsigned(8192 - 256 * row) >> 5;
			unsigned value = unsigned(32 - 2 * table) * lightScale + 256;
			const unsigned step = unsigned(16 - table) * lightScale;
			uint8_t* entries = record.maps + row * 256;
			for (int k = 0; k < 256; k++)
			{
				entries[k] = (value & 0x300000) != 0 ? 64 : uint8_t(value >> 14);
				value += step;
			}
		}
	}
	for (int i = 0; i < 256; i++)
	{
		identitymap[i] = uint8_t(i);
	}
}

}
