// 3D floors declared by Sector_Set3DFloor and ExtraFloor_LightOnly lines.
#include <algorithm>
#include <iterator>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "level/setup/line_action_numbers.h"
#include "simulation/movement/extra_floors.h"
#include "level/tag_manager.h"

namespace
{

enum
{
	ExtraFloor_LightOnly = 50,
	Sector_SetContents = 161,
};

// Fog colours of the Vavoom-style contents (water, lava, slime, ...).
const uint32_t VavoomColors[] = {
	0x000000, 0x825032, 0xFF5000, 0x32FF32, 0x001905, 0xFF5000, 0xA00A0A, 0x80A080, 0x80A080, 0x004FA5,
};

const uint32_t DefaultFlags[] = { 0, 0x2, 0x6004210, 0x6000000 };
const uint32_t LightOnlyFlags[] = { 0xA00, 0xA02, 0xE00 };

}

int MapLoader::Set3DFloor(line_t* line, int type, int flags2, int alpha)
{
	sector_t* control = line->frontsector;
	side_t* side = line->sidedef[0];
	for (int index : SectorsTagged(Level, line->args[0]))
	{
		sector_t* target = &Level->sectors[unsigned(index)];
		uint32_t flags;
		int floorAlpha = alpha;
		if (type == 4)
		{
			flags = (flags2 & 1) ? 0x2202029 : 0x202029;
			floorAlpha = 255;
		}
		else if (type == 0)
		{
			flags = 0x40000F;
			floorAlpha = 255;
			for (int i = 0; control != nullptr && i < control->LinesCount; i++)
			{
				const line_t* contents = control->Lines[i];
				if (contents->special != Sector_SetContents || contents->frontsector != control) continue;
				const int* args = contents->args;
				flags = (args[2] & 1) ? 0x40000D : 0x40000F;
				flags |= uint32_t((args[2] >> 1) & 3) << 25;
				if (args[2] & 8) flags |= 0x10000000;
				if (args[1] <= 99) flags |= 0x800;
				if (args[0] != 0)
				{
					flags |= 0x20004210;
					if (unsigned(args[0]) < std::size(VavoomColors)) control->Colormap.FadeColor = VavoomColors[args[0]];
					control->Colormap.FogDensity = 0;
				}
				floorAlpha = std::clamp(args[1], 0, 100) * 255 / 100;
				break;
			}
		}
		else
		{
			flags = DefaultFlags[type & 3] | ((type & 4) ? 0x420D : 0xD);
			flags ^= uint32_t((type >> 4) & 3) << 25;
			static const struct
			{
				int bit;
				uint32_t flags;
			} extra[] = {
				{ 1, 0x20 }, { 2, 0x10000 }, { 4, 0x1000 }, { 8, 0x80000 }, { 16, 0x20000 }, { 32, 0x40000 },
				{ 64, 0x10000800 }, { 512, 0x8000000 }, { 1024, 0x80000000 }, { 2048, 0x100000 },
			};
			for (const auto& bit : extra)
			{
				if (flags2 & bit.bit) flags |= bit.flags;
			}
			// Sides drawn from inside only suit slabs that do not block.
			if ((flags2 & 128) && !(flags & 0x2)) flags |= 0x26000000;
			if (side != nullptr && side->GetTexture(side_t::top).GetIndex() < 0 && floorAlpha < 255)
			{
				floorAlpha = -side->GetTexture(side_t::top).GetIndex();
			}
			floorAlpha = std::clamp(floorAlpha, 0, 255);
			if (floorAlpha == 0) flags &= ~uint32_t(0x420C);
			else if (floorAlpha != 255) flags |= 0x800;
		}
		P_Add3DFloor(target, control, line, flags, floorAlpha);
	}
	// A negative top texture id carried an alpha, not a texture.
	if (side != nullptr && side->GetTexture(side_t::top).GetIndex() <= 0) side->SetTexture(side_t::top, FTextureID(0));
	return 1;
}

void MapLoader::Spawn3DFloors()
{
	for (line_t& line : Level->lines)
	{
		switch (line.special)
		{
		case Sector_Set3DFloor:
			if (Level->maptype == MAPTYPE_HEXEN)
			{
				if (line.args[1] & 8)
				{
					Level->tagManager.AddLineID(line.Index(), line.args[4]);
				}
				else
				{
					// The fifth argument is the tag's high byte.
					line.args[0] += line.args[4] * 256;
					line.args[4] = 0;
				}
			}
			Set3DFloor(&line, line.args[1] & ~8, line.args[2], line.args[3]);
			break;
		case ExtraFloor_LightOnly:
			if (unsigned(line.args[1]) >= 3) line.args[1] = 0;
			if (line.args[0] != 0) Set3DFloor(&line, 3, int(LightOnlyFlags[line.args[1]]), 0);
			break;
		default:
			continue;
		}
		line.special = 0;
		for (int& arg : line.args) arg = 0;
	}
	for (sector_t& sector : Level->sectors) P_Recalculate3DFloors(&sector);
}
