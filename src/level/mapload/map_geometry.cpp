// Binary map geometry: vertices, sectors, lines in the Doom and Hexen
// layouts, sides, their repairs, the side-texture meanings of some specials
// and the loops of sides around sectors.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/line_specials.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/setup/line_action_numbers.h"
#include "textures/palette.h"
#include "utility/dmath.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

using namespace FileSys;

namespace
{
// Line specials whose arguments or side textures the loader reads, besides
// those of level/setup/line_action_numbers.h.
enum
{
	Line_SetIdentification = 121,
	TranslucentLine = 208,
};

// Second arguments of Static_Init.
enum
{
	Init_Color = 1,
	Init_SectorLink = 3,
	Init_EDSector = 253,
	Init_EDLine = 254,
};

constexpr uint32_t NO_SIDE = 0xFFFFFFFFu;
constexpr int NoAlpha = -32768;
constexpr const char* ColorWarning = "\034G";
constexpr const char* ColorName = "\034I";

FString ShortName(const uint8_t* bytes)
{
	return FString(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), 8));
}

int VertexIndex(FLevelLocals* level, const vertex_t* vertex)
{
	return int(vertex - level->vertexes.Data());
}

int SideIndex(FLevelLocals* level, const side_t* side)
{
	return int(side - level->sides.Data());
}

// Degrees of a direction, through the deterministic arc tangent so that
// every machine links the same loops.
double VectorAngle(const DVector2& delta)
{
	return dm_atan2(delta.Y, delta.X) * (180.0 / 3.14159265358979323846);
}

double Normalized360(double degrees)
{
	return DegreesToBAM(degrees) * (360.0 / 4294967296.0);
}
}

MapLoader::MapLoader(FLevelLocals* level) : Level(level) {}

int MapLoader::LumpLineNumber(const line_t* line) const
{
	const unsigned index = unsigned(line - Level->lines.Data());
	return index < linemap.Size() ? linemap[index] : int(index);
}

void MapLoader::LoadVertexes(MapData* map)
{
	if (map->Size(ML_VERTEXES) < MapVertexSize) I_Error("Map has no vertices.");
	const TArray<uint8_t> data = map->Read(ML_VERTEXES);
	const unsigned count = data.Size() / MapVertexSize;
	Level->vertexes.Clear();
	Level->vertexes.Resize(count);
	for (unsigned i = 0; i < count; i++)
	{
		const uint8_t* record = &data[i * MapVertexSize];
		Level->vertexes[i].set(LittleS16(record), LittleS16(record + 2));
	}
}

void MapLoader::LoadSectors(MapData* map, FMissingTextureTracker& missingtex)
{
	const TArray<uint8_t> data = map->Read(ML_SECTORS);
	const unsigned count = data.Size() / MapSectorSize;
	// Every side refers to a sector, and a bad sector number falls back to
	// sector 0, which must exist.
	if (count == 0) I_Error("Map has no sectors. ");
	Level->sectors.Clear();
	Level->extsectors.Clear();
	Level->sectors.Resize(count);
	Level->extsectors.Resize(count);

	for (unsigned i = 0; i < count; i++)
	{
		const uint8_t* record = &data[i * MapSectorSize];
		sector_t* ss = &Level->sectors[i];
		ss->Level = Level;
		ss->e = &Level->extsectors[i];
		if (Level->maptype == MAPTYPE_DOOM) ss->Flags = SECF_FLOORDROP;

		const double floorHeight = LittleS16(record);
		const double ceilingHeight = LittleS16(record + 2);
		ss->SetPlaneTexZ(sector_t::floor, floorHeight);
		ss->floorplane.SetAtHeight(floorHeight, sector_t::floor);
		ss->CheckOverlap();
		ss->SetPlaneTexZ(sector_t::ceiling, ceilingHeight);
		ss->ceilingplane.SetAtHeight(ceilingHeight, sector_t::ceiling);
		ss->CheckOverlap();

		SetTexture(ss, int(i), sector_t::floor, ShortName(record + 4).GetChars(), missingtex, true);
		SetTexture(ss, int(i), sector_t::ceiling, ShortName(record + 12).GetChars(), missingtex, true);
		ss->lightlevel = LittleS16(record + 20);
		const int special = LittleS16(record + 22);
		ss->special = Level->maptype == MAPTYPE_HEXEN ? special : Level->TranslateSectorSpecial(special);
		Level->tagManager.AddSectorTag(int(i), LittleS16(record + 24));

		ss->thinglist = nullptr;
		ss->touching_thinglist = nullptr;
		ss->seqType = (Level->flags & LEVEL_SNDSEQTOTALCTRL) ? 0 : -1;
		ss->SeqName = NAME_None;
		ss->prevsec = ss->nextsec = -1;
		for (uint32_t& colour : ss->SpecialColors) colour = 0xFFFFFFFF;
		for (uint32_t& colour : ss->AdditiveColors) colour = 0;
		for (int plane = 0; plane < 2; plane++)
		{
			ss->SetAlpha(plane, 1.);
			ss->SetXScale(plane, 1.);
			ss->SetYScale(plane, 1.);
		}
		ss->heightsec = nullptr;
		ss->gravity = 1.;
		ss->ZoneNumber = 0xFFFF;
		ss->terrainnum[0] = ss->terrainnum[1] = -1;
		ss->Colormap.LightColor = 0xFFFFFF;

		const bool outside = ss->GetTexture(sector_t::ceiling) == skyflatnum || (ss->special & 0xFF) == 87;
		if (Level->outsidefog != 0xFF000000 && outside) ss->Colormap.FadeColor = Level->outsidefog & 0xFFFFFF;
		else if (Level->flags & LEVEL_HASFADETABLE) ss->Colormap.FadeColor = 0x939393;
		else ss->Colormap.FadeColor = Level->fadeto & 0xFFFFFF;

		ss->friction = 0.90625;
		ss->movefactor = 0.03125;
		ss->sectornum = int(i);
		ss->ibocount = -1;
	}
}

void MapLoader::LoadLineDefs(MapData* map)
{
	const TArray<uint8_t> data = map->Read(ML_LINEDEFS);
	const unsigned count = data.Size() / MapLineDefSize;
	const unsigned sideLimit = map->Size(ML_SIDEDEFS) / MapSideDefSize;
	// Bad side numbers are repaired to side 0, which must exist.
	if (sideLimit == 0) I_Error("Map has no sidedefs.");
	const unsigned vertexCount = Level->vertexes.Size();

	TArray<maplinedef_t> kept;
	linemap.Clear();
	int sideCount = 0;
	for (unsigned i = 0; i < count; i++)
	{
		const maplinedef_t mld = ReadMapLineDef(&data[i * MapLineDefSize]);
		if (mld.v1 >= vertexCount || mld.v2 >= vertexCount)
		{
			I_Error("Line %d has invalid vertices: %d and/or %d.\nThe map only contains %u vertices.", int(i), mld.v1,
				mld.v2, vertexCount);
		}
		const vertex_t& a = Level->vertexes[mld.v1];
		const vertex_t& b = Level->vertexes[mld.v2];
		if (mld.v1 == mld.v2 || (a.p.X == b.p.X && a.p.Y == b.p.Y))
		{
			Printf("Removing 0-length line %d\n", int(i));
			NeedNodeBuild = true;
			continue;
		}
		sideCount += mld.sidenum[1] != 0xFFFF ? 2 : 1;
		kept.Push(mld);
		linemap.Push(int(i));
	}

	Level->lines.Clear();
	Level->lines.Resize(kept.Size());
	AllocateSideDefs(map, sideCount);

	for (unsigned i = 0; i < kept.Size(); i++)
	{
		maplinedef_t mld = kept[i];
		line_t* ld = &Level->lines[i];
		ld->alpha = 1.;
		ld->portalindex = ld->portaltransferred = -1;
		Level->TranslateLineDef(ld, &mld, -1);
		// ExtraData records (Static_Init 253 and 254) use the tag as their
		// record number, not as a line id.
		if (ld->special != Static_Init || (ld->args[1] != Init_EDLine && ld->args[1] != Init_EDSector))
		{
			Level->tagManager.AddLineID(int(i), mld.tag);
		}
		if (ld->special == Static_Init && ld->args[1] == Init_EDLine) ProcessEDLinedef(ld, mld.tag);
		for (uint16_t& side : mld.sidenum)
		{
			if (side != 0xFFFF && side >= sideLimit)
			{
				Printf("Linedef %d has a bad sidedef\n", int(i));
				side = 0;
			}
		}
		if (mld.sidenum[0] == 0xFFFF)
		{
			Printf("Line %d has no first side.\n", int(i));
			mld.sidenum[0] = 0;
		}
		ld->v1 = &Level->vertexes[mld.v1];
		ld->v2 = &Level->vertexes[mld.v2];
		SetSideNum(&ld->sidedef[0], mld.sidenum[0]);
		SetSideNum(&ld->sidedef[1], mld.sidenum[1]);
		ld->AdjustLine();
		SaveLineSpecial(ld);
		if (Level->flags2 & LEVEL2_CLIPMIDTEX) ld->flags |= ML_CLIP_MIDTEX;
		if (Level->flags2 & LEVEL2_WRAPMIDTEX) ld->flags |= ML_WRAP_MIDTEX;
		if (Level->flags2 & LEVEL2_CHECKSWITCHRANGE) ld->flags |= ML_CHECKSWITCHRANGE;
	}
}

void MapLoader::LoadLineDefs2(MapData* map)
{
	const TArray<uint8_t> data = map->Read(ML_LINEDEFS);
	const unsigned count = data.Size() / MapLineDef2Size;
	const unsigned sideLimit = map->Size(ML_SIDEDEFS) / MapSideDefSize;
	if (sideLimit == 0) I_Error("Map has no sidedefs.");
	const unsigned vertexCount = Level->vertexes.Size();

	TArray<maplinedef2_t> kept;
	linemap.Clear();
	int sideCount = 0;
	bool removed = false;
	for (unsigned i = 0; i < count; i++)
	{
		maplinedef2_t mld = ReadMapLineDef2(&data[i * MapLineDef2Size]);
		if (mld.v1 >= vertexCount || mld.v2 >= vertexCount)
		{
			I_Error("Line %d has invalid vertices: %d and/or %d.\nThe map only contains %u vertices.", int(i), mld.v1,
				mld.v2, vertexCount);
		}
		const vertex_t& a = Level->vertexes[mld.v1];
		const vertex_t& b = Level->vertexes[mld.v2];
		if (mld.v1 == mld.v2 || (a.p.X == b.p.X && a.p.Y == b.p.Y))
		{
			Printf("Removing 0-length line %d\n", int(i));
			removed = true;
			continue;
		}
		if (mld.sidenum[0] == 0xFFFF)
		{
			Printf("Line %d has no first side.\n", int(kept.Size()));
			mld.sidenum[0] = 0;
		}
		sideCount += mld.sidenum[1] != 0xFFFF ? 2 : 1;
		kept.Push(mld);
		linemap.Push(int(i));
	}
	if (removed) NeedNodeBuild = true;

	Level->lines.Clear();
	Level->lines.Resize(kept.Size());
	AllocateSideDefs(map, sideCount);

	for (unsigned i = 0; i < kept.Size(); i++)
	{
		maplinedef2_t mld = kept[i];
		line_t* ld = &Level->lines[i];
		for (uint16_t& side : mld.sidenum)
		{
			if (side != 0xFFFF && side >= sideLimit)
			{
				Printf("Linedef %d has a bad sidedef\n", int(i));
				side = 0;
			}
		}
		ld->portalindex = ld->portaltransferred = -1;
		for (int k = 0; k < 5; k++) ld->args[k] = mld.args[k];
		ld->flags = mld.flags;
		ld->special = mld.special;
		ld->v1 = &Level->vertexes[mld.v1];
		ld->v2 = &Level->vertexes[mld.v2];
		ld->alpha = 1.;
		SetSideNum(&ld->sidedef[0], mld.sidenum[0]);
		SetSideNum(&ld->sidedef[1], mld.sidenum[1]);
		ld->AdjustLine();
		SetLineID(int(i), ld);
		SaveLineSpecial(ld);
		if (Level->flags2 & LEVEL2_CLIPMIDTEX) ld->flags |= ML_CLIP_MIDTEX;
		if (Level->flags2 & LEVEL2_WRAPMIDTEX) ld->flags |= ML_WRAP_MIDTEX;
		if (Level->flags2 & LEVEL2_CHECKSWITCHRANGE) ld->flags |= ML_CHECKSWITCHRANGE;

		// The stored activation type, moved out of the flags.
		const int type = (ld->flags >> 10) & 7;
		ld->activation = (type == 3 || type == 7) ? 8 + 32 : 1u << type;
		ld->flags &= ~0x1C00u;
	}
}

void MapLoader::SetSideNum(side_t** sidenum_p, uint16_t sidenum)
{
	if (sidenum == 0xFFFF)
	{
		*sidenum_p = nullptr;
		return;
	}
	if (sidecount >= int(Level->sides.Size())) I_Error("%d sidedefs is not enough", sidecount);
	sidetemp[sidecount].a.map = sidenum;
	*sidenum_p = &Level->sides[sidecount];
	sidecount++;
}

void MapLoader::SetLineID(int i, line_t* ld)
{
	int id = -1;
	bool found = true;
	switch (ld->special)
	{
	case Polyobj_StartLine: id = ld->args[3]; break;
	case Polyobj_ExplicitLine: id = ld->args[4]; break;
	case TranslucentLine:
		id = ld->args[0];
		ld->flags |= uint32_t(ld->args[3]) << 16;
		break;
	case Teleport_Line:
	case Scroll_Texture_Model: id = ld->args[0]; break;
	case Static_Init:
		if (ld->args[1] == Init_SectorLink) id = ld->args[0];
		else found = false;
		break;
	case Line_SetPortal: id = ld->args[1]; break;
	case Plane_Align:
		if (!(Level->forcedbcompatflags & BCOMPATF_NOSLOPEID)) id = ld->args[2];
		else found = false;
		break;
	case Line_SetIdentification:
		id = ld->args[0];
		if (!(Level->flags2 & LEVEL2_HEXENHACK))
		{
			ld->flags |= uint32_t(ld->args[1]) << 16;
			id += ld->args[4] * 256;
		}
		ld->special = 0;
		break;
	default: found = false; break;
	}
	if (found) Level->tagManager.AddLineID(i, id);
}

void MapLoader::SaveLineSpecial(line_t* ld)
{
	if (ld->sidedef[0] == nullptr) return;
	const int sidenum = SideIndex(Level, ld->sidedef[0]);
	// Static_Init keeps its special only for colour set-up.
	sidetemp[sidenum].a.special =
		(ld->special != Static_Init || ld->args[1] == Init_Color) ? int16_t(ld->special) : int16_t(0);
	sidetemp[sidenum].a.tag = int16_t(ld->args[0]);
}

void MapLoader::AllocateSideDefs(MapData* map, int count)
{
	Level->sides.Clear();
	Level->sides.Resize(unsigned(count));
	sidetemp.Clear();
	sidetemp.Resize(std::max(unsigned(count), Level->vertexes.Size()));
	for (int i = 0; i < count; i++)
	{
		sidetemp[i].a.tag = 0;
		sidetemp[i].a.special = 0;
		sidetemp[i].a.alpha = NoAlpha;
		sidetemp[i].a.map = NO_SIDE;
	}
	const int stored = int(map->Size(ML_SIDEDEFS) / MapSideDefSize);
	if (count < stored) Printf("Map has %d unused sidedefs\n", stored - count);
	sidecount = 0;
}

void MapLoader::LoadSideDefs2(MapData* map, FMissingTextureTracker& missingtex)
{
	const TArray<uint8_t> data = map->Read(ML_SIDEDEFS);
	const unsigned stored = data.Size() / MapSideDefSize;
	const unsigned sectorCount = Level->sectors.Size();

	for (unsigned i = 0; i < Level->sides.Size(); i++)
	{
		side_t* sd = &Level->sides[i];
		const uint32_t recordNumber = sidetemp[i].a.map;
		// The line readers hand out every side with a checked record number;
		// a side without one would mean the counts disagree.
		if (recordNumber >= stored) I_Error("Side %u has no sidedef record", i);
		const uint8_t* record = &data[recordNumber * MapSideDefSize];

		int16_t yOffset = LittleS16(record + 2);
		if (gameinfo.gametype == GAME_Strife && memcmp(record + 20, "LASERB01", 8) == 0) yOffset += 102;
		const double x = LittleS16(record);
		for (int part = 0; part < 3; part++)
		{
			sd->SetTextureXOffset(part, x);
			sd->SetTextureYOffset(part, yOffset);
			sd->SetTextureXScale(part, 1.);
			sd->SetTextureYScale(part, 1.);
		}
		sd->linedef = nullptr;
		sd->Flags = 0;
		sd->UDMFIndex = int(i);

		const int sectorNumber = LittleS16(record + 28);
		if (sectorNumber >= 0 && unsigned(sectorNumber) < sectorCount)
		{
			sd->sector = &Level->sectors[sectorNumber];
		}
		else
		{
			Printf("Sidedef %d has a bad sector\n", int(i));
			sd->sector = &Level->sectors[0];
		}

		intmapsidedef_t names;
		names.toptexture = ShortName(record + 4);
		names.bottomtexture = ShortName(record + 12);
		names.midtexture = ShortName(record + 20);
		ProcessSideTextures(Level->maptype == MAPTYPE_DOOM, sd, sd->sector, &names, sidetemp[i].a.special,
			sidetemp[i].a.tag, &sidetemp[i].a.alpha, missingtex);
	}
}

void MapLoader::ProcessSideTextures(bool checktranmap, side_t* sd, sector_t* sec, intmapsidedef_t* msd, int special,
	int tag, int16_t* alpha, FMissingTextureTracker& missingtex)
{
	switch (special)
	{
	case Transfer_Heights:
		SetTexture(sd, side_t::bottom, &sec->bottommap, msd->bottomtexture.GetChars());
		SetTexture(sd, side_t::mid, &sec->midmap, msd->midtexture.GetChars());
		SetTexture(sd, side_t::top, &sec->topmap, msd->toptexture.GetChars());
		break;

	case Sector_Set3DFloor:
		// "#n" on the top names the 3D floor's alpha, kept as a negative
		// texture number for the 3D-floor set-up.
		if (msd->toptexture[0] == '#')
		{
			sd->SetTexture(side_t::top, FTextureID(-int(strtol(msd->toptexture.GetChars() + 1, nullptr, 10))));
		}
		else
		{
			SetTexture(sd, side_t::top, msd->toptexture.GetChars(), missingtex);
		}
		SetTexture(sd, side_t::mid, msd->midtexture.GetChars(), missingtex);
		SetTexture(sd, side_t::bottom, msd->bottomtexture.GetChars(), missingtex);
		break;

	case Static_Init:
	{
		uint32_t color = 0xFFFFFF, fog = 0;
		bool colorgood = false, foggood = false;
		SetTextureNoErr(sd, side_t::bottom, &fog, msd->bottomtexture.GetChars(), &foggood, true);
		SetTextureNoErr(sd, side_t::top, &color, msd->toptexture.GetChars(), &colorgood, false);
		SetTexture(sd, side_t::mid, msd->midtexture.GetChars(), missingtex);
		if (colorgood || foggood)
		{
			for (int s : Level->tagManager.SectorsWithTag(tag))
			{
				sector_t& target = Level->sectors[s];
				if (colorgood)
				{
					target.Colormap.LightColor = color & 0xFFFFFF;
					target.Colormap.BlendFactor = uint8_t(color >> 24);
				}
				if (foggood) target.Colormap.FadeColor = fog & 0xFFFFFF;
			}
		}
		break;
	}

	case TranslucentLine:
		if (checktranmap)
		{
			int lumpnum;
			if (strncasecmp("TRANMAP", msd->midtexture.GetChars(), 8) == 0)
			{
				sd->SetTexture(side_t::mid, FTextureID(0));
			}
			else if ((lumpnum = fileSystem.CheckNumForName(msd->midtexture.GetChars())) > 0 &&
				fileSystem.FileLength(lumpnum) == 65536)
			{
				FileReader reader = fileSystem.OpenFileReader(lumpnum, READERKIND_MEMORY, 0);
				*alpha = int16_t(GPalette.DetermineTranslucency(reader));
				sd->SetTexture(side_t::mid, FTextureID(0));
				char lumpName[9] = {};
				memcpy(lumpName, fileSystem.GetFileShortName(lumpnum), 8);
				if (*alpha < 0)
				{
					DPrintf(3, "%s appears to be additive translucency %d (%d%%)\n", lumpName, -*alpha,
						-*alpha * 100 / 255);
				}
				else
				{
					DPrintf(3, "%s appears to be translucency %d (%d%%)\n", lumpName, *alpha, *alpha * 100 / 255);
				}
			}
			else
			{
				SetTexture(sd, side_t::mid, msd->midtexture.GetChars(), missingtex);
			}
			SetTexture(sd, side_t::top, msd->toptexture.GetChars(), missingtex);
			SetTexture(sd, side_t::bottom, msd->bottomtexture.GetChars(), missingtex);
			break;
		}
		[[fallthrough]];

	default:
		SetTexture(sd, side_t::mid, msd->midtexture.GetChars(), missingtex);
		SetTexture(sd, side_t::top, msd->toptexture.GetChars(), missingtex);
		SetTexture(sd, side_t::bottom, msd->bottomtexture.GetChars(), missingtex);
		break;
	}
}

void MapLoader::SetTexture(side_t* side, int position, const char* name, FMissingTextureTracker& track)
{
	FTextureID texture = TexMan.CheckForTexture(name, ETextureType::Wall, TEXMAN_Overridable | TEXMAN_TryAny);
	if (!texture.Exists())
	{
		FMissingCount& missing = track[FString(name)];
		if (missing.Count++ < 20) ReportSideOwners(side, position, name);
		texture = TexMan.GetDefaultTexture();
	}
	side->SetTexture(position, texture);
}

void MapLoader::ReportSideOwners(const side_t* side, int position, const char* name)
{
	static const char* const positionNames[] = { "top", "middle", "bottom" };
	static const char* const sideNames[] = { "first", "second" };
	// A side that knows its line (the text map reader links each side as it
	// reads it, one side per line slot) is reported from it: the lines after
	// it are not linked yet, so an index built now would miss their sides.
	if (side->linedef != nullptr)
	{
		const line_t* line = side->linedef;
		for (int j = 0; j < 2; j++)
		{
			if (line->sidedef[j] != side) continue;
			Printf("%sUnknown %s texture '%s%s%s' on %s side of linedef %d\n", ColorWarning, positionNames[position],
				ColorName, name, ColorWarning, sideNames[j], int(line - Level->lines.Data()));
		}
		return;
	}
	// The binary reader has linked every line to its sides before it reads
	// the first side's textures.
	const unsigned sideCount = Level->sides.Size();
	const unsigned lineCount = Level->lines.Size();
	if (sideOwnerFirst.Size() != sideCount || sideOwnerNext.Size() != lineCount * 2)
	{
		// Entries are appended at the end of each side's list, so a side's
		// lines come out in line order, as a scan of the lines gives them.
		sideOwnerFirst.Resize(sideCount);
		sideOwnerNext.Resize(lineCount * 2);
		std::vector<int> last(sideCount, -1);
		for (unsigned i = 0; i < sideCount; i++) sideOwnerFirst[i] = -1;
		for (unsigned entry = 0; entry < lineCount * 2; entry++)
		{
			sideOwnerNext[entry] = -1;
			const side_t* owned = Level->lines[entry / 2].sidedef[entry % 2];
			if (owned == nullptr || owned < Level->sides.Data() || owned >= Level->sides.Data() + sideCount) continue;
			const unsigned index = unsigned(owned - Level->sides.Data());
			if (last[index] < 0) sideOwnerFirst[index] = int(entry);
			else sideOwnerNext[unsigned(last[index])] = int(entry);
			last[index] = int(entry);
		}
	}
	if (side < Level->sides.Data() || side >= Level->sides.Data() + sideCount) return;
	for (int entry = sideOwnerFirst[unsigned(side - Level->sides.Data())]; entry >= 0; entry = sideOwnerNext[unsigned(entry)])
	{
		Printf("%sUnknown %s texture '%s%s%s' on %s side of linedef %d\n", ColorWarning, positionNames[position],
			ColorName, name, ColorWarning, sideNames[entry % 2], entry / 2);
	}
}

void MapLoader::SetTexture(sector_t* sector, int index, int position, const char* name,
	FMissingTextureTracker& track, bool truncate)
{
	static const char* const planeNames[] = { "floor", "ceiling" };
	char cut[9] = {};
	if (truncate)
	{
		strncpy(cut, name, 8);
		name = cut;
	}
	FTextureID texture = TexMan.CheckForTexture(name, ETextureType::Flat, TEXMAN_Overridable | TEXMAN_TryAny);
	if (!texture.Exists())
	{
		FMissingCount& missing = track[FString(name)];
		if (missing.Count++ < 20)
		{
			Printf("%sUnknown %s texture '%s%s%s' in sector %d\n", ColorWarning, planeNames[position], ColorName, name,
				ColorWarning, index);
		}
		texture = TexMan.GetDefaultTexture();
	}
	sector->SetTexture(position, texture);
	// Things standing in the sector take their floor clip from the floor's
	// terrain; no thing exists while a map is being read.
}

void MapLoader::SetTexture(side_t* side, int position, uint32_t* blend, const char* name)
{
	char cut[9] = {};
	strncpy(cut, name, 8);
	const int colormap = R_ColormapNumForName(cut);
	if (colormap != 0)
	{
		*blend = uint32_t(colormap);
		side->SetTexture(position, FTextureID(0));
		return;
	}
	const FTextureID texture = TexMan.CheckForTexture(name, ETextureType::Wall, TEXMAN_Overridable | TEXMAN_TryAny);
	if (texture.Exists())
	{
		side->SetTexture(position, texture);
		*blend = 0;
		return;
	}
	*blend = uint32_t(strtoul(cut, nullptr, 16));
	side->SetTexture(position, FTextureID(0));
}

void MapLoader::SetTextureNoErr(side_t* side, int position, uint32_t* color, const char* name, bool* validcolor,
	bool isFog)
{
	const FTextureID texture = TexMan.CheckForTexture(name, ETextureType::Wall, TEXMAN_Overridable | TEXMAN_TryAny);
	if (texture.Exists())
	{
		side->SetTexture(position, texture);
		*validcolor = false;
		return;
	}
	*validcolor = false;
	if (name[0] != '#')
	{
		char* stop;
		*color = uint32_t(strtoul(name, &stop, 16));
		const ptrdiff_t length = stop - name;
		*validcolor = *stop == 0 && length >= 2 && length <= 6;
		return;
	}
	const size_t length = strlen(name);
	if (length < 7) return;
	char digits[7];
	for (int i = 0; i < 6; i++)
	{
		digits[i] = isxdigit(uint8_t(name[i + 1])) ? name[i + 1] : '0';
	}
	digits[6] = 0;
	const uint32_t rgb = uint32_t(strtoul(digits, nullptr, 16));
	int factor = length == 7 ? 0 : toupper(uint8_t(name[7])) - 'A';
	factor = std::clamp(factor, 0, 25);
	if (isFog)
	{
		*color = rgb;
		*validcolor = true;
		return;
	}
	if (factor == 0) return;
	*color = (uint32_t(factor * 255 / 25) << 24) | rgb;
	*validcolor = true;
}

void MapLoader::SummarizeMissingTextures(const FMissingTextureTracker& missing)
{
	for (const auto& pair : missing)
	{
		if (pair.Value.Count > 20)
		{
			Printf("%sMissing texture '%s%s%s' is used %d more times\n", ColorWarning, ColorName, pair.Key.GetChars(),
				ColorWarning, pair.Value.Count - 20);
		}
	}
}

void MapLoader::FinishLoadingLineDef(line_t* ld, int alpha)
{
	bool additive = false;
	ld->frontsector = ld->sidedef[0] != nullptr ? ld->sidedef[0]->sector : nullptr;
	ld->backsector = ld->sidedef[1] != nullptr ? ld->sidedef[1]->sector : nullptr;
	if (ld->frontsector == nullptr) Printf("Line %d has no front sector\n", LumpLineNumber(ld));

	const double dx = ld->v2->p.X - ld->v1->p.X;
	const double dy = ld->v2->p.Y - ld->v1->p.Y;
	const int length = int(dm_sqrt(dx * dx + dy * dy) + 0.5);
	for (side_t* side : ld->sidedef)
	{
		if (side == nullptr) continue;
		side->linedef = ld;
		side->TexelLength = uint16_t(length);
	}

	if (ld->special != TranslucentLine) return;
	if (alpha == NoAlpha)
	{
		alpha = ld->args[1];
		additive = ld->args[2] != 0;
	}
	else if (alpha < 0)
	{
		alpha = -alpha;
		additive = true;
	}
	const double value = alpha / 255.;
	if (ld->args[0] == 0)
	{
		ld->alpha = value;
		if (additive) ld->flags |= ML_ADDTRANS;
	}
	else
	{
		for (int lineIndex : Level->tagManager.LinesWithID(ld->args[0]))
		{
			Level->lines[lineIndex].alpha = value;
			if (additive) Level->lines[lineIndex].flags |= ML_ADDTRANS;
		}
	}
	ld->special = 0;
}

void MapLoader::FinishLoadingLineDefs()
{
	for (line_t& line : Level->lines)
	{
		const int alpha = line.sidedef[0] != nullptr ? sidetemp[SideIndex(Level, line.sidedef[0])].a.alpha : NoAlpha;
		FinishLoadingLineDef(&line, alpha);
	}
}

void MapLoader::LoopSidedefs(bool firstloop)
{
	const unsigned numsides = Level->sides.Size();
	const unsigned numvertexes = Level->vertexes.Size();
	sidetemp.Resize(std::max(numvertexes, numsides));
	for (unsigned i = 0; i < sidetemp.Size(); i++)
	{
		if (i < numvertexes) sidetemp[i].b.first = NO_SIDE;
		sidetemp[i].b.next = NO_SIDE;
	}

	for (unsigned i = 0; i < numsides; i++)
	{
		side_t& side = Level->sides[i];
		side.LeftSide = side.RightSide = -1;
		const line_t* line = side.linedef;
		if (line == nullptr) continue;
		const uint8_t lineside = line->sidedef[0] != &side;
		const unsigned vertex = unsigned(VertexIndex(Level, lineside ? line->v2 : line->v1));
		sidetemp[i].b.lineside = lineside;
		sidetemp[i].b.next = sidetemp[vertex].b.first;
		sidetemp[vertex].b.first = i;
	}

	for (unsigned i = 0; i < numsides; i++)
	{
		const line_t* line = Level->sides[i].linedef;
		if (line == nullptr) continue;
		uint32_t right;
		if (line->frontsector == line->backsector)
		{
			const side_t* other = line->sidedef[!sidetemp[i].b.lineside];
			if (other == nullptr) continue;
			right = uint32_t(SideIndex(Level, other));
		}
		else
		{
			const unsigned vertex = unsigned(VertexIndex(Level, sidetemp[i].b.lineside ? line->v1 : line->v2));
			right = sidetemp[vertex].b.first;
			if (right == NO_SIDE)
			{
				if (firstloop) Printf("Line %d's right edge is unconnected\n", LumpLineNumber(line));
				continue;
			}
			if (sidetemp[right].b.next != NO_SIDE)
			{
				uint32_t bestright = right;
				double bestangle = 360.;
				double leftAngle = VectorAngle(line->delta);
				if (!sidetemp[i].b.lineside) leftAngle += 180.;
				for (; right != NO_SIDE; right = sidetemp[right].b.next)
				{
					if (Level->sides[right].LeftSide != -1) continue;
					const line_t* rightline = Level->sides[right].linedef;
					if (rightline->frontsector == rightline->backsector) continue;
					double rightAngle = VectorAngle(rightline->delta);
					if (sidetemp[right].b.lineside) rightAngle += 180.;
					const double difference = Normalized360(rightAngle - leftAngle);
					if (difference != 0 && difference <= bestangle)
					{
						bestright = right;
						bestangle = difference;
					}
				}
				right = bestright;
			}
		}
		Level->sides[i].RightSide = int(right);
		Level->sides[right].LeftSide = int(i);
	}
}
