// Text-map linedef and sidedef blocks.
#include <cstring>
#include <strings.h>

#include "level/level_locals.h"
#include "level/mapload/text_map.h"
#include "utility/printf.h"

static bool IsHexenLineSpecial(int special)
{
	static const int ranges[][2] = { { 0, 8 }, { 10, 13 }, { 20, 32 }, { 35, 36 }, { 40, 46 }, { 60, 75 },
		{ 80, 83 }, { 90, 96 }, { 100, 103 }, { 109, 116 }, { 120, 120 }, { 129, 138 }, { 140, 140 } };
	for (const auto& range : ranges)
	{
		if (special >= range[0] && special <= range[1]) return true;
	}
	return false;
}

void TextMapReader::ReadMoreIds(const FString& text, bool sectors, int element)
{
	if (text.IsEmpty()) return;
	FScanner ids;
	ids.OpenString("tagstring", text);
	while (ids.CheckNumber())
	{
		if (ids.Number == 0) continue;
		if (sectors) level->tagManager.AddSectorTag(element, ids.Number);
		else lineIds[element].Push(ids.Number);
	}
}

void TextMapReader::ParseLinedef(line_t* ld, int index)
{
	*ld = line_t();
	ld->alpha = 1.0;
	ld->portalindex = ld->portaltransferred = -1;
	if (level->flags2 & LEVEL2_CLIPMIDTEX) ld->flags |= ML_CLIP_MIDTEX;
	if (level->flags2 & 0x400) ld->flags |= ML_WRAP_MIDTEX;
	if (level->flags2 & 0x800) ld->flags |= ML_CHECKSWITCHRANGE;
	if (lineIds.Size() <= unsigned(index)) lineIds.Resize(index + 1);
	if (lineUserKeys.Size() <= unsigned(index)) lineUserKeys.Resize(index + 1);

	FString arg0str, arg1str, moreids;
	bool translucent = false, transparent = false, passuse = false;
	intptr_t v1 = 0, v2 = 0, front = 0, back = 0;
	const bool untranslated = !translateSpecials;

	struct BitKey
	{
		const char* name;
		int group; // 0 all, 1 Strife+extended, 2 untranslated (activation), 3 extended
		int field; // 0 flags, 1 flags2, 2 activation
		uint32_t bit;
	};
	static const BitKey bitKeys[] = {
		{ "Blocking", 0, 0, 0x1 }, { "Blockmonsters", 0, 0, 0x2 }, { "Twosided", 0, 0, 0x4 },
		{ "Dontpegtop", 0, 0, 0x8 }, { "Dontpegbottom", 0, 0, 0x10 }, { "Secret", 0, 0, 0x20 },
		{ "Blocksound", 0, 0, 0x40 }, { "Dontdraw", 0, 0, 0x80 }, { "Mapped", 0, 0, 0x100 },
		{ "Jumpover", 1, 0, 0x20000 }, { "Blockfloaters", 1, 0, 0x40000 }, { "Blocklandmonsters", 1, 1, 0x1 },
		{ "Repeatspecial", 2, 0, 0x200 }, { "Playercross", 2, 2, 0x1 }, { "Playeruse", 2, 2, 0x2 },
		{ "Monstercross", 2, 2, 0x4 }, { "Impact", 2, 2, 0x8 }, { "Playerpush", 2, 2, 0x10 },
		{ "Missilecross", 2, 2, 0x20 }, { "Monsteruse", 2, 2, 0x100 }, { "Monsterpush", 2, 2, 0x200 },
		{ "Playeruseback", 2, 2, 0x400 }, { "Walking", 2, 2, 0x2000 }, { "Anycross", 3, 2, 0x80 },
		{ "DamageSpecial", 3, 2, 0x800 }, { "DeathSpecial", 3, 2, 0x1000 }, { "Monsteractivate", 3, 0, 0x2000 },
		{ "Blockplayers", 3, 0, 0x4000 }, { "Blockeverything", 3, 0, 0x8000 }, { "Zoneboundary", 3, 0, 0x10000 },
		{ "Clipmidtex", 3, 0, 0x80000 }, { "Wrapmidtex", 3, 0, 0x100000 }, { "Midtex3d", 3, 0, 0x200000 },
		{ "Checkswitchrange", 3, 0, 0x400000 }, { "Firstsideonly", 3, 0, 0x800000 }, { "NoSkyWalls", 3, 0, 0x1000 },
		{ "blockprojectiles", 3, 0, 0x1000000 }, { "blockuse", 3, 0, 0x2000000 }, { "blocksight", 3, 0, 0x4000000 },
		{ "blockhitscan", 3, 0, 0x8000000 }, { "Midtex3dimpassible", 3, 0, 0x10000000 },
		{ "Revealed", 3, 0, 0x20000000 }, { "DrawFullHeight", 3, 0, 0x40000000 },
	};

	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		const FName key = ParseKey();
		const char* name = key.GetChars();
		const BitKey* bitKey = nullptr;
		for (const BitKey& entry : bitKeys)
		{
			if (strcasecmp(entry.name, name) == 0) bitKey = &entry;
		}
		if (bitKey != nullptr)
		{
			const bool allowed = bitKey->group == 0 || (bitKey->group == 1 && Allows(NSMASK_Strife | NSMASK_Extended))
				|| (bitKey->group == 2 && untranslated) || (bitKey->group == 3 && IsExtended());
			if (allowed)
			{
				uint32_t& field = bitKey->field == 0 ? ld->flags : bitKey->field == 1 ? ld->flags2 : ld->activation;
				if (CheckBool(key)) field |= bitKey->bit;
				else field &= ~bitKey->bit;
				continue;
			}
		}
		else if (IsKey(key, "Id"))
		{
			lineIds[index].Push(CheckInt(key));
			continue;
		}
		else if (IsKey(key, "V1")) { v1 = CheckInt(key); continue; }
		else if (IsKey(key, "V2")) { v2 = CheckInt(key); continue; }
		else if (IsKey(key, "Special"))
		{
			ld->special = CheckInt(key);
			if (IsKey(namespaceName, "Hexen") && (ld->special > 140 || !IsHexenLineSpecial(ld->special))) ld->special = 0;
			continue;
		}
		else if (strncasecmp(name, "Arg", 3) == 0 && name[3] >= '0' && name[3] <= '4' && name[4] == 0)
		{
			ld->args[name[3] - '0'] = CheckInt(key);
			continue;
		}
		else if (IsKey(key, "Sidefront")) { front = intptr_t(CheckInt(key)) + 1; continue; }
		else if (IsKey(key, "Sideback")) { back = intptr_t(CheckInt(key)) + 1; continue; }
		else if (IsKey(key, "comment")) continue;

		if (Allows(NSMASK_Orvik) && IsKey(key, "Arg0Str")) arg0str = CheckString(key);
		else if (Allows(NSMASK_Orvik) && IsKey(key, "Arg1Str")) arg1str = CheckString(key);
		else if (Allows(NSMASK_Strife | NSMASK_Extended) && IsKey(key, "Translucent")) translucent = CheckBool(key);
		else if (Allows(NSMASK_Strife | NSMASK_Extended) && IsKey(key, "Transparent")) transparent = CheckBool(key);
		else if (Allows(NSMASK_Doom | NSMASK_Extended) && IsKey(key, "Passuse")) passuse = CheckBool(key);
		else if (IsExtended() && IsKey(key, "Alpha")) ld->alpha = CheckFloat(key);
		else if (IsExtended() && IsKey(key, "Health")) ld->health = CheckInt(key);
		else if (IsExtended() && IsKey(key, "HealthGroup")) ld->healthgroup = CheckInt(key);
		else if (IsExtended() && IsKey(key, "Locknumber")) ld->locknumber = CheckInt(key);
		else if (IsExtended() && IsKey(key, "AutomapStyle")) ld->automapstyle = CheckInt(key);
		else if (IsExtended() && IsKey(key, "MoreIds")) moreids = CheckString(key);
		else if (IsExtended() && IsKey(key, "Renderstyle"))
		{
			CheckString(key);
			if (lastString.CompareNoCase("translucent") == 0) ld->flags &= ~ML_ADDTRANS;
			else if (lastString.CompareNoCase("add") == 0) ld->flags |= ML_ADDTRANS;
			else sc.ScriptMessage("Unknown value \"%s\" for 'renderstyle'\n", lastString.GetChars());
		}
		else if (IsExtended() && strncasecmp(name, "lm_sampledist", 13) == 0) {}
		else if (IsNative() && strncasecmp(name, "user_", 5) == 0)
		{
			FUDMFKeyValue value = ReadUserValue();
			value.Key = key;
			lineUserKeys[index].Push(value);
		}
		else if (IsExtended() && strncasecmp(name, "user_", 5) != 0) UnknownKey("Unknown UDMF linedef key %s\n", key);
	}

	ReadMoreIds(moreids, false, index);
	if (translateSpecials)
	{
		const uint32_t kept = ld->flags;
		maplinedef_t record = {};
		record.special = int16_t(ld->special);
		record.tag = int16_t(ld->args[0]);
		level->TranslateLineDef(ld, &record, -1);
		ld->flags = kept | (ld->flags & 0x802200);
	}
	if (passuse && (ld->activation & 0x2)) ld->activation = (ld->activation & ~0x2u) | 0x40;
	if (translucent && ld->alpha == 1.0) ld->alpha = 0.75;
	if (transparent && ld->alpha == 1.0) ld->alpha = 0.25;
	if (front == 0)
	{
		front = 1;
		Printf("Line %d has no first side.\n", index);
	}
	const int special = ld->special;
	if (arg0str.IsNotEmpty() && (special == 0 || (special >= 80 && special <= 85) || special == 226))
	{
		ld->args[0] = -FName(arg0str.GetChars()).GetIndex();
	}
	if (arg1str.IsNotEmpty()
		&& (special == 0 || (special >= 134 && special <= 137) || special == 139 || special == 175 || special == 178))
	{
		ld->args[1] = -FName(arg1str.GetChars()).GetIndex();
	}
	if ((ld->flags & 0x10000000) && !(ld->flags & 0x200000))
	{
		Printf("Line %d has midtex3dimpassible without midtex3d.\n", index);
	}
	// Numbers stand in the pointer fields until the level is assembled.
	ld->v1 = reinterpret_cast<vertex_t*>(uintptr_t(v1));
	ld->v2 = reinterpret_cast<vertex_t*>(uintptr_t(v2));
	ld->sidedef[0] = reinterpret_cast<side_t*>(uintptr_t(front));
	ld->sidedef[1] = reinterpret_cast<side_t*>(uintptr_t(back));
}

void TextMapReader::ParseSidedef(side_t* sd, intmapsidedef_t* names, int index)
{
	*sd = side_t();
	sd->UDMFIndex = index;
	int offsetX = 0, offsetY = 0;
	double scrollX = 0, scrollY = 0;
	double partScroll[3][2] = {};
	intptr_t sectorNumber = 0;
	static const char* const partNames[3] = { "top", "mid", "bottom" };
	static const char* const skewNames[3] = { "top", "middle", "bottom" };
	static const char* const scrollNames[3] = { "top", "mid", "bottom" };

	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		const FName key = ParseKey();
		const char* name = key.GetChars();
		if (IsKey(key, "Offsetx")) { offsetX = CheckInt(key); continue; }
		if (IsKey(key, "Offsety")) { offsetY = CheckInt(key); continue; }
		if (IsKey(key, "Texturetop")) { names->toptexture = CheckString(key); continue; }
		if (IsKey(key, "Texturebottom")) { names->bottomtexture = CheckString(key); continue; }
		if (IsKey(key, "Texturemiddle")) { names->midtexture = CheckString(key); continue; }
		if (IsKey(key, "Sector")) { sectorNumber = CheckInt(key); continue; }
		if (IsKey(key, "comment")) continue;
		if (!IsExtended()) continue;

		struct SideBit
		{
			const char* name;
			uint16_t bit;
		};
		static const SideBit sideBits[] = { { "Nodecals", 0x2 }, { "Clipmidtex", 0x10 }, { "Wrapmidtex", 0x20 },
			{ "lightabsolute", 0x1 }, { "nofakecontrast", 0x4 }, { "smoothlighting", 0x8 }, { "lightfog", 0x80 },
			{ "lightabsolute_top", 0x200 }, { "lightabsolute_mid", 0x400 }, { "lightabsolute_bottom", 0x800 } };
		bool handled = false;
		for (const SideBit& entry : sideBits)
		{
			if (strcasecmp(entry.name, name) == 0)
			{
				if (CheckBool(key)) sd->Flags |= entry.bit;
				else sd->Flags &= ~entry.bit;
				handled = true;
			}
		}
		if (handled) continue;
		if (IsKey(key, "light")) { sd->Light = int16_t(CheckInt(key)); continue; }
		if (IsKey(key, "xscroll")) { scrollX = CheckFloat(key); continue; }
		if (IsKey(key, "yscroll")) { scrollY = CheckFloat(key); continue; }

		for (int part = 0; part < 3 && !handled; part++)
		{
			FString suffix = FString("_") + partNames[part];
			auto named = [&](const char* stem) { return strcasecmp(name, (FString(stem) + suffix).GetChars()) == 0; };
			side_t::part& tier = sd->textures[part];
			auto partFlag = [&](int bit) {
				const bool on = CheckBool(key);
				if (on) tier.flags |= bit;
				else tier.flags &= ~bit;
				return on;
			};
			handled = true;
			if (named("light")) sd->TierLights[part] = int16_t(CheckInt(key));
			else if (named("offsetx")) tier.xOffset = CheckFloat(key);
			else if (named("offsety")) tier.yOffset = CheckFloat(key);
			else if (named("scalex"))
			{
				const double value = CheckFloat(key);
				tier.xScale = value == 0 ? 1.0 : value;
			}
			else if (named("scaley"))
			{
				const double value = CheckFloat(key);
				tier.yScale = value == 0 ? 1.0 : value;
			}
			else if (named("nogradient")) partFlag(0x1);
			else if (named("flipgradient")) partFlag(0x2);
			else if (named("clampgradient")) partFlag(0x4);
			else if (named("useowncolors"))
			{
				if (partFlag(0x8)) sd->Flags |= WALLF_LIGHT_FOG;
			}
			else if (named("uppercolor") || named("lowercolor"))
			{
				tier.SpecialColors[named("uppercolor") ? 0 : 1] = (uint32_t(CheckInt(key)) & 0xFFFFFF) | 0xFF000000;
				tier.flags |= 0x8;
				sd->Flags |= WALLF_LIGHT_FOG;
			}
			else if (named("useowncoloradd"))
			{
				if (partFlag(0x10)) sd->Flags |= WALLF_LIGHT_FOG;
			}
			else if (named("coloradd")) tier.AdditiveColor = (uint32_t(CheckInt(key)) & 0xFFFFFF) | 0xFF000000;
			// No colorization is defined yet, so every name clears the effect,
			// which the records do not hold yet either.
			else if (named("colorization")) CheckString(key);
			else if (IsNative() && strcasecmp(name, (FString("skew_") + skewNames[part]).GetChars()) == 0)
			{
				tier.skew = CheckInt(key);
			}
			else if (strcasecmp(name, (FString("xscroll") + scrollNames[part]).GetChars()) == 0)
			{
				partScroll[part][0] = CheckFloat(key);
			}
			else if (strcasecmp(name, (FString("yscroll") + scrollNames[part]).GetChars()) == 0)
			{
				partScroll[part][1] = CheckFloat(key);
			}
			else handled = false;
		}
		if (handled) continue;
		if (strncasecmp(name, "lm_sampledist", 13) == 0) continue;
		if (IsNative() && strncasecmp(name, "user_", 5) == 0) StoreUserKey(level, UDMF_Side, index, key);
		else if (strncasecmp(name, "user_", 5) != 0) UnknownKey("Unknown UDMF sidedef key %s\n", key);
	}

	for (side_t::part& tier : sd->textures)
	{
		tier.xOffset += offsetX;
		tier.yOffset += offsetY;
	}
	int mask = 7;
	for (int part = 0; part < 3; part++)
	{
		if (partScroll[part][0] != 0 || partScroll[part][1] != 0)
		{
			wallScrolls.Push({ 1 << part, index, partScroll[part][0], partScroll[part][1], 0 });
			mask &= ~(1 << part);
		}
	}
	if ((scrollX != 0 || scrollY != 0) && mask != 0) wallScrolls.Push({ mask, index, scrollX, scrollY, 0 });
	sd->sector = reinterpret_cast<sector_t*>(uintptr_t(sectorNumber));
}
