// ExtraData: reading the lump into the loader's three record tables and
// applying the records to map things, lines and sectors; and the extra ACS
// library that MAPINFO's "loadacs" names.
#include <cstring>
#include <climits>

#include "filesystem/filesystem.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "level/mapload/map_loader.h"
#include "level/terrain.h"
#include "objects/class_registry.h"
#include "level/line_specials.h"
#include "level/sector_color.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{

// Line flags that "extflags" sets and that a record therefore owns.
enum : uint32_t
{
	EDLineRepeat = 0x200,
	EDLineAdditive = 0x400,
	EDLineBlockAll = 0x8000,
	EDLineZoneBoundary = 0x10000,
	EDLineClipMidtex = 0x80000,
	EDLineFirstSideOnly = 0x800000,
	EDLineOwnFlags = EDLineRepeat | EDLineAdditive | EDLineBlockAll | EDLineZoneBoundary | EDLineClipMidtex
		| EDLineFirstSideOnly,
	// What the translator decides for a numbered special even over extflags.
	EDLineTranslatedFlags = EDLineRepeat | EDLineFirstSideOnly,
};

// Sector flag words of "flags" and "damageflags".
enum : uint32_t
{
	EDSecretFlags = 0xC0000000,
	EDFrictionFlag = 0x10,
	EDPushFlag = 0x20,
	EDKillSoundFlag = 0x1,
	EDKillMoveSoundFlag = 0x40,
	EDSectorWordFlags = EDSecretFlags | EDFrictionFlag | EDPushFlag | EDKillSoundFlag | EDKillMoveSoundFlag,
	EDEndGodModeFlag = 0x100,
	EDEndLevelFlag = 0x200,
	EDTerrainHitFlag = 0x80,
	// Every damage bit of a sector's flags, the suit classes included.
	EDSectorDamageBits = 0x780,
	// Plane flags that a record's portal words replace.
	EDPlanePortalBits = 0x7C,
};

constexpr int EDStaticInit = 190;
constexpr int EDSectorRecordArg = 253;

// Calls word for each word of a list: strings whose words are separated by
// commas, plus signs, blanks or tabs; several strings may be joined by "|".
template<class Handler>
void ParseWordList(FScanner& sc, Handler&& word)
{
	do
	{
		sc.MustGetString();
		const FString text = sc.TokenText;
		const char* position = text.GetChars();
		while (*position != '\0')
		{
			const size_t skip = strspn(position, ",+ \t");
			position += skip;
			const size_t length = strcspn(position, ",+ \t");
			if (length == 0) break;
			const FString single(position, length);
			word(single.GetChars());
			position += length;
		}
	} while (sc.CheckString("|"));
}

void UnknownOption(FScanner& sc, const char* word)
{
	sc.ScriptError("Unknown option '%s'", word);
}

// "args": "{" value { separator value } "}". Values past the fifth are read
// and dropped, so a long list cannot write past the record's five.
void ParseArgs(FScanner& sc, int32_t (&args)[5], bool commaSeparated)
{
	sc.MustGetStringName("{");
	int count = 0;
	bool reported = false;
	while (!sc.CheckString("}"))
	{
		sc.MustGetNumber();
		if (count < 5)
		{
			args[count++] = sc.Number;
		}
		else if (!reported)
		{
			sc.ScriptMessage("Too many args, only 5 are used");
			reported = true;
		}
		if (commaSeparated && !sc.CheckString(","))
		{
			sc.MustGetStringName("}");
			break;
		}
	}
}

void ParseEDMapthing(FScanner& sc, EDMapthingMap& table)
{
	EDMapthing mt;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("recordnum"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			mt.recordnum = sc.Number;
		}
		else if (sc.Compare("tid"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			mt.tid = sc.Number;
		}
		else if (sc.Compare("type"))
		{
			sc.CheckString("=");
			if (sc.CheckNumber())
			{
				mt.type = sc.Number;
				continue;
			}
			sc.MustGetString();
			// A game prefix ("Doom:Imp") is allowed and ignored.
			FString className = sc.TokenText;
			const long colon = className.IndexOf(':');
			if (colon >= 0) className = className.Mid(size_t(colon) + 1);
			PClass* cls = PClass::FindClass(className.GetChars());
			if (cls == nullptr) sc.ScriptError("Unknown type '%s'", className.GetChars());
			for (const auto& pair : EditorNumberMap)
			{
				if (pair.Value.Type == cls)
				{
					mt.type = pair.Key;
					break;
				}
			}
		}
		else if (sc.Compare("args"))
		{
			sc.CheckString("=");
			ParseArgs(sc, mt.args, false);
		}
		else if (sc.Compare("height"))
		{
			sc.CheckString("=");
			sc.MustGetFloat();
			mt.height = sc.Float;
		}
		else if (sc.Compare("options"))
		{
			sc.CheckString("=");
			ParseWordList(sc, [&](const char* word) {
				if (!strcasecmp(word, "EASY")) mt.skillfilter |= 0x3;
				else if (!strcasecmp(word, "NORMAL")) mt.skillfilter |= 0x4;
				else if (!strcasecmp(word, "HARD")) mt.skillfilter |= 0x18;
				else if (!strcasecmp(word, "AMBUSH")) mt.flags |= MTF_AMBUSH;
				else if (!strcasecmp(word, "FRIEND")) mt.flags |= MTF_FRIENDLY;
				else if (!strcasecmp(word, "DORMANT")) mt.flags |= 0x10;
				else if (!strcasecmp(word, "NOTSINGLE")) mt.flags &= ~uint32_t(MTF_SINGLE);
				else if (!strcasecmp(word, "NOTDM")) mt.flags &= ~uint32_t(MTF_DEATHMATCH);
				else if (!strcasecmp(word, "NOTCOOP")) mt.flags &= ~uint32_t(MTF_COOPERATIVE);
				else UnknownOption(sc, word);
			});
		}
		else
		{
			sc.ScriptError("Unknown property '%s'", sc.TokenText);
		}
	}
	table[mt.recordnum] = mt;
}

// The ".add" or ".remove" after "flags" or "damageflags": 0 the set itself,
// 1 add, 2 remove.
int ParseFlagsTarget(FScanner& sc)
{
	if (!sc.CheckString(".")) return 0;
	sc.MustGetString();
	if (sc.Compare("add")) return 1;
	if (sc.Compare("remove")) return 2;
	sc.ScriptError("Invalid property  'flags.%s'", sc.TokenText);
	return 0;
}

// Floor 0 or ceiling 1 after a ".", or -1 for any other word.
int ParsePlaneWord(FScanner& sc)
{
	sc.MustGetStringName(".");
	sc.MustGetString();
	if (sc.Compare("floor")) return 0;
	if (sc.Compare("ceiling")) return 1;
	return -1;
}

void ParseEDSector(FScanner& sc, EDSectorMap& table)
{
	EDSector sec;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("recordnum"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			sec.recordnum = sc.Number;
		}
		else if (sc.Compare("flags"))
		{
			const int target = ParseFlagsTarget(sc);
			uint32_t* into = target == 1 ? &sec.flagsAdd : target == 2 ? &sec.flagsRemove : &sec.flags;
			if (target == 0) sec.flagsSet = true;
			sc.CheckString("=");
			ParseWordList(sc, [&](const char* word) {
				if (!strcasecmp(word, "SECRET")) *into |= EDSecretFlags;
				else if (!strcasecmp(word, "FRICTION")) *into |= EDFrictionFlag;
				else if (!strcasecmp(word, "PUSH")) *into |= EDPushFlag;
				else if (!strcasecmp(word, "KILLSOUND")) *into |= EDKillSoundFlag;
				else if (!strcasecmp(word, "KILLMOVESOUND")) *into |= EDKillMoveSoundFlag;
				else UnknownOption(sc, word);
			});
		}
		else if (sc.Compare("damage"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			sec.damageamount = sc.Number;
		}
		else if (sc.Compare("damagemod"))
		{
			sc.CheckString("=");
			sc.MustGetString();
			sec.damagetype = FName(sc.TokenText);
		}
		else if (sc.Compare("damagemask"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			sec.damageinterval = sc.Number;
		}
		else if (sc.Compare("damageflags"))
		{
			const int target = ParseFlagsTarget(sc);
			uint32_t* flags = target == 1 ? &sec.damageflagsAdd : target == 2 ? &sec.damageflagsRemove : &sec.damageflags;
			uint8_t* leak = target == 1 ? &sec.leakyadd : target == 2 ? &sec.leakyremove : &sec.leaky;
			if (target == 0) sec.damageflagsSet = true;
			sc.CheckString("=");
			ParseWordList(sc, [&](const char* word) {
				if (!strcasecmp(word, "LEAKYSUIT")) *leak |= 0x1;
				else if (!strcasecmp(word, "IGNORESUIT")) *leak |= 0x2;
				else if (!strcasecmp(word, "ENDGODMODE")) *flags |= EDEndGodModeFlag;
				else if (!strcasecmp(word, "ENDLEVEL")) *flags |= EDEndLevelFlag;
				else if (!strcasecmp(word, "TERRAINHIT")) *flags |= EDTerrainHitFlag;
				else UnknownOption(sc, word);
			});
		}
		else if (sc.Compare("floorterrain") || sc.Compare("ceilingterrain"))
		{
			int32_t* terrain = sc.Compare("floorterrain") ? &sec.floorterrain : &sec.ceilingterrain;
			sc.CheckString("=");
			sc.MustGetString();
			*terrain = P_FindTerrain(FName(sc.TokenText));
		}
		else if (sc.Compare("floorangle") || sc.Compare("ceilingangle"))
		{
			const int plane = sc.Compare("floorangle") ? 0 : 1;
			sc.CheckString("=");
			sc.MustGetFloat();
			sec.angle[plane] = sc.Float;
		}
		else if (sc.Compare("flooroffsetx") || sc.Compare("ceilingoffsetx"))
		{
			const int plane = sc.Compare("flooroffsetx") ? 0 : 1;
			sc.CheckString("=");
			sc.MustGetFloat();
			sec.xoffs[plane] = sc.Float;
		}
		else if (sc.Compare("flooroffsety") || sc.Compare("ceilingoffsety"))
		{
			const int plane = sc.Compare("flooroffsety") ? 0 : 1;
			sc.CheckString("=");
			sc.MustGetFloat();
			sec.yoffs[plane] = sc.Float;
		}
		else if (sc.Compare("colormaptop") || sc.Compare("colormapbottom"))
		{
			// Colour maps above and below a height transfer are not kept.
			sc.CheckString("=");
			sc.MustGetString();
		}
		else if (sc.Compare("colormapmid"))
		{
			sc.CheckString("=");
			sc.MustGetString();
			char name[9] = {};
			strncpy(name, sc.TokenText, 8);
			const int colormap = R_ColormapNumForName(name);
			if (colormap != 0)
			{
				sec.color = R_BlendForColormap(uint32_t(colormap)) & 0xFF000000;
				sec.colorSet = true;
			}
		}
		else if (sc.Compare("overlayalpha"))
		{
			const int plane = ParsePlaneWord(sc);
			if (plane == 0)
			{
				sc.MustGetNumber();
				const int value = sc.Number;
				sec.Overlayalpha[0] = sc.CheckString("%") ? value / 100. : value / 255.;
			}
			else if (plane == 1)
			{
				sc.MustGetFloat();
				const int value = ScaledWithin(sc.Float, 1, INT_MIN, INT_MAX);
				sec.Overlayalpha[1] = sc.CheckString("%") ? value / 100. : value / 255.;
			}
		}
		else if (sc.Compare("portalflags"))
		{
			const int plane = ParsePlaneWord(sc);
			if (plane < 0) sc.ScriptError("Unknown portal type '%s'", sc.TokenText);
			sc.CheckString("=");
			uint32_t& portal = sec.portalflags[plane];
			ParseWordList(sc, [&](const char* word) {
				if (!strcasecmp(word, "DISABLED")) portal |= 0x40;
				else if (!strcasecmp(word, "NORENDER")) portal |= 0x8;
				else if (!strcasecmp(word, "NOPASS")) portal |= 0x10;
				else if (!strcasecmp(word, "BLOCKSOUND")) portal |= 0x20;
				else if (!strcasecmp(word, "ADDITIVE")) portal |= 0x4;
				else if (!strcasecmp(word, "OVERLAY") || !strcasecmp(word, "USEGLOBALTEX")) {}
				else UnknownOption(sc, word);
			});
		}
		else
		{
			sc.ScriptError("Unknown property '%s'", sc.TokenText);
		}
	}
	table[sec.recordnum] = sec;
}

} // namespace

void MapLoader::parseEDLinedef(FScanner& sc, EDLinedefMap& table)
{
	EDLinedef ld;
	bool argsGiven = false;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("recordnum"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			ld.recordnum = sc.Number;
		}
		else if (sc.Compare("tag"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			ld.tag = sc.Number;
		}
		else if (sc.Compare("id"))
		{
			sc.CheckString("=");
			sc.MustGetNumber();
			ld.id = sc.Number;
		}
		else if (sc.Compare("special"))
		{
			sc.CheckString("=");
			if (sc.CheckNumber())
			{
				// A number is an old-style line type, translated below.
				ld.special = -sc.Number;
			}
			else
			{
				sc.MustGetString();
				ld.special = P_FindLineSpecial(sc.TokenText);
			}
		}
		else if (sc.Compare("args"))
		{
			sc.CheckString("=");
			ParseArgs(sc, ld.args, true);
			argsGiven = true;
		}
		else if (sc.Compare("alpha"))
		{
			sc.CheckString("=");
			sc.MustGetFloat();
			ld.alpha = sc.Float;
		}
		else if (sc.Compare("extflags"))
		{
			sc.CheckString("=");
			uint32_t who = 0, how = 0;
			ParseWordList(sc, [&](const char* word) {
				if (!strcasecmp(word, "USE")) how |= 0x102;
				else if (!strcasecmp(word, "CROSS")) how |= 0x25;
				else if (!strcasecmp(word, "PUSH")) how |= 0x10;
				else if (!strcasecmp(word, "PLAYER")) who |= 0x13;
				else if (!strcasecmp(word, "MONSTER")) who |= 0x304;
				else if (!strcasecmp(word, "MISSILE")) who |= 0x20;
				else if (!strcasecmp(word, "IMPACT")) ld.activation |= 0x8;
				else if (!strcasecmp(word, "REPEAT")) ld.flags |= EDLineRepeat;
				else if (!strcasecmp(word, "1SONLY")) ld.flags |= EDLineFirstSideOnly;
				else if (!strcasecmp(word, "ADDITIVE")) ld.flags |= EDLineAdditive;
				else if (!strcasecmp(word, "BLOCKALL")) ld.flags |= EDLineBlockAll;
				else if (!strcasecmp(word, "ZONEBOUNDARY")) ld.flags |= EDLineZoneBoundary;
				else if (!strcasecmp(word, "CLIPMIDTEX")) ld.flags |= EDLineClipMidtex;
				else UnknownOption(sc, word);
			});
			ld.activation |= who & how;
		}
		else
		{
			sc.ScriptError("Unknown property '%s'", sc.TokenText);
		}
	}

	if (ld.tag == 0) ld.tag = ld.id;
	if (ld.special < 0)
	{
		const maplinedef_t old{ 0, 0, 0, int16_t(-ld.special), int16_t(ld.tag), { 0xFFFF, 0xFFFF } };
		line_t translated;
		Level->TranslateLineDef(&translated, &old, -1);
		ld.special = translated.special;
		ld.flags = (ld.flags & ~uint32_t(EDLineTranslatedFlags)) | (translated.flags & EDLineTranslatedFlags);
		ld.activation = translated.activation;
		if (!argsGiven) memcpy(ld.args, translated.args, sizeof(ld.args));
	}
	table[ld.recordnum] = ld;
}

void MapLoader::InitED()
{
	// The lump reads the same on every use, so one load reads it once.
	if (EDRead) return;
	EDRead = true;
	if (Level->info == nullptr || Level->info->EDataName.IsEmpty()) return;
	const int lump = fileSystem.CheckNumForFullName(Level->info->EDataName.GetChars(), true, FileSys::ns_global, false);
	if (lump < 0) return;

	FScanner sc(lump);
	sc.SetCMode(true);
	while (sc.GetString())
	{
		if (sc.Compare("linedef")) parseEDLinedef(sc, EDLines);
		else if (sc.Compare("mapthing")) ParseEDMapthing(sc, EDThings);
		else if (sc.Compare("sector")) ParseEDSector(sc, EDSectors);
		else sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
	}
}

void MapLoader::ProcessEDMapthing(FMapThing* mt, int recordnum)
{
	InitED();
	const EDMapthing* record = EDThings.CheckKey(recordnum);
	if (record == nullptr)
	{
		Printf("EDF Mapthing record %d not found\n", recordnum);
		mt->EdNum = 0;
		return;
	}
	mt->thingid = record->tid;
	mt->EdNum = int16_t(record->type);
	mt->info = FindEditorNumber(mt->EdNum);
	mt->pos.Z = record->height;
	memcpy(mt->args, record->args, sizeof(mt->args));
	mt->SkillFilter = record->skillfilter;
	mt->flags = record->flags;
}

void MapLoader::ProcessEDLinedef(line_t* line, int recordnum)
{
	InitED();
	const EDLinedef* record = EDLines.CheckKey(recordnum);
	if (record == nullptr)
	{
		Printf("EDF Linedef record %d not found\n", recordnum);
		line->special = 0;
		return;
	}
	line->activation = record->activation;
	line->special = record->special;
	line->flags = record->flags | (line->flags & ~uint32_t(EDLineOwnFlags));
	line->alpha = record->alpha;
	memcpy(line->args, record->args, sizeof(line->args));
	Level->tagManager.AddLineID(int(line - Level->lines.Data()), record->tag);
}

void MapLoader::ProcessEDSectors()
{
	InitED();
	if (EDSectors.CountUsed() == 0) return;

	TArray<int> recordOf;
	recordOf.Resize(Level->sectors.Size());
	for (int& record : recordOf) record = -1;
	for (line_t& line : Level->lines)
	{
		if (line.special != EDStaticInit || line.args[1] != EDSectorRecordArg) continue;
		if (line.frontsector != nullptr) recordOf[unsigned(line.frontsector - Level->sectors.Data())] = line.args[0];
		line.special = 0;
	}
	for (unsigned i = 0; i < Level->sectors.Size(); i++)
	{
		if (recordOf[i] >= 0) ProcessEDSector(&Level->sectors[i], recordOf[i]);
	}
}

void MapLoader::ProcessEDSector(sector_t* sec, int recordnum)
{
	const EDSector* record = EDSectors.CheckKey(recordnum);
	if (record == nullptr)
	{
		Printf("EDF Sector record %d not found\n", recordnum);
		return;
	}

	if (record->flagsSet) sec->Flags &= ~uint32_t(EDSectorWordFlags);
	sec->Flags = (sec->Flags | record->flags | record->flagsAdd) & ~record->flagsRemove;

	uint8_t leak = 0;
	if (record->damageflagsSet)
	{
		sec->Flags &= ~uint32_t(EDSectorDamageBits);
	}
	else
	{
		leak = sec->leakydamage > 255 ? 2 : sec->leakydamage > 4 ? 1 : 0;
	}
	leak = uint8_t((record->leaky | record->leakyadd | leak) & ~record->leakyremove);

	sec->Flags = (sec->Flags | record->damageflags | record->damageflagsAdd) & ~record->damageflagsRemove;
	// The suit classes as damage amounts: none, leaks now and then, always.
	sec->leakydamage = leak == 0 ? 0 : leak == 1 ? 5 : 256;
	sec->damageamount = record->damageamount;
	sec->damageinterval = int16_t(record->damageinterval);
	sec->damagetype = record->damagetype;
	sec->terrainnum[sector_t::floor] = record->floorterrain;
	sec->terrainnum[sector_t::ceiling] = record->ceilingterrain;
	if (record->colorSet) SetSectorColor(sec, int(record->color), 0);

	for (int plane = sector_t::floor; plane <= sector_t::ceiling; plane++)
	{
		sector_t::splane& part = sec->planes[plane];
		part.xform.xOffs = record->xoffs[plane];
		part.xform.yOffs = record->yoffs[plane];
		part.xform.Angle = record->angle[plane];
		part.alpha = record->Overlayalpha[plane];
		part.Flags = int((uint32_t(part.Flags) & ~uint32_t(EDPlanePortalBits)) | record->portalflags[plane]);
	}
}

