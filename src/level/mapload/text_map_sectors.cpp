// Text-map sector blocks.
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <strings.h>

#include "level/level_locals.h"
#include "level/mapload/text_map.h"
#include "level/terrain.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/dmath.h"
#include "utility/printf.h"

static bool IsHexenSectorType(int type)
{
	return (type >= 0 && type <= 4) || type == 26 || type == 27 || (type >= 40 && type <= 51);
}

// Move factor of a sector friction: the classic fixed-point curves, one for
// slippery and one for sticky floors, kept in 16.16 units so that maps keep
// the feel they were made with.
static double MoveFactorOfFriction(double friction)
{
	const double fixed = friction * 65536;
	double factor;
	if (friction >= 0.90625) factor = ((65682 - fixed) * 1024 / 4352 + 568) / 65536;
	else factor = ((fixed - 56116) * 10 / 128) / 65536;
	return std::max(factor, 1 / 2048.);
}

// A key whose name is the pattern with the plane's word in place of "%s".
static bool MatchesPattern(const char* name, const char* pattern, const char* plane)
{
	std::string text = pattern;
	text.replace(text.find("%s"), 2, plane);
	return strcasecmp(name, text.c_str()) == 0;
}

static void SetPlane(secplane_t& plane, const double coefficients[4], int given, double texZ, int which)
{
	if (given != 0xF)
	{
		plane.SetAtHeight(texZ, which);
		return;
	}
	const double a = coefficients[0], b = coefficients[1], c = coefficients[2];
	const double length = dm_sqrt(a * a + b * b + c * c);
	const double scale = length == 0 ? 0 : 1 / length;
	plane.normal = { a * scale, b * scale, c * scale };
	plane.D = coefficients[3];
	plane.negiC = -1 / (c * scale);
}

void TextMapReader::ParseSector(sector_t* sec, int index)
{
	*sec = sector_t();
	sec->Level = level;
	sec->lightlevel = 160;
	sec->seqType = (level->flags & LEVEL_SNDSEQTOTALCTRL) ? 0 : -1;
	sec->prevsec = sec->nextsec = -1;
	sec->sectornum = index;
	sec->damageinterval = 32;
	sec->terrainnum[0] = sec->terrainnum[1] = -1;
	sec->Flags = floorDropSectors ? int(SECF_FLOORDROP) : 0;
	sec->ibocount = -1;

	int lightcolor = -1, fadecolor = -1, desaturation = -1, fogdensity = -1;
	double scrollX[2] = {}, scrollY[2] = {};
	int scrollType[2] = {};
	double thrustX = 0, thrustY = 0;
	int thrustGroup = 0, thrustLocation = 0;
	double planeCoefficients[2][4] = {};
	int planeGiven[2] = {};
	double frictionFactor = -FLT_MAX, moveFactor = -FLT_MAX;
	FString moreids;

	struct FlagKey
	{
		const char* name;
		bool more;
		uint32_t bit;
	};
	static const FlagKey flagKeys[] = { { "Silent", false, 0x1 }, { "Nofallingdamage", false, 0x2 },
		{ "Dropactors", false, 0x4 }, { "NoRespawn", false, 0x8 }, { "damageterraineffect", false, 0x80 },
		{ "damagehazard", false, 0x400 }, { "Noattack", false, 0x800 }, { "Waterzone", true, 0x20 },
		{ "hidden", true, 0x100 }, { "NoSkyWalls", true, 0x400 }, { "hurtmonsters", true, 0x1000 },
		{ "harminair", true, 0x2000 } };
	static const char* const planeKeyNames[2] = { "floor", "ceiling" };

	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		const FName key = ParseKey();
		const char* name = key.GetChars();
		if (IsKey(key, "Special"))
		{
			const int value = CheckInt(key);
			sec->special = int16_t(value & 0xFFFF);
			if (translateSpecials) sec->special = level->TranslateSectorSpecial(sec->special);
			else if (IsKey(namespaceName, "Hexen") && !IsHexenSectorType(value & 0xFFFF)) sec->special = 0;
			continue;
		}
		if (IsKey(key, "Id")) { level->tagManager.AddSectorTag(index, CheckInt(key)); continue; }
		if (IsKey(key, "Heightfloor"))
		{
			sec->SetPlaneTexZ(sector_t::floor, CheckCoordinate(key));
			sec->CheckOverlap();
			continue;
		}
		if (IsKey(key, "Heightceiling"))
		{
			sec->SetPlaneTexZ(sector_t::ceiling, CheckCoordinate(key));
			sec->CheckOverlap();
			continue;
		}
		if (IsKey(key, "Lightlevel"))
		{
			sec->lightlevel = int16_t(std::clamp(CheckInt(key), -32768, 32767));
			continue;
		}
		if (IsKey(key, "Texturefloor")) { loader->SetTexture(sec, index, sector_t::floor, CheckString(key), tally, false); continue; }
		if (IsKey(key, "Textureceiling")) { loader->SetTexture(sec, index, sector_t::ceiling, CheckString(key), tally, false); continue; }
		if (IsKey(key, "comment")) continue;
		if (!IsExtended()) continue;

		bool handled = false;
		for (const FlagKey& entry : flagKeys)
		{
			if (strcasecmp(entry.name, name) != 0) continue;
			const bool on = CheckBool(key);
			if (entry.more) sec->MoreFlags = on ? (sec->MoreFlags | entry.bit) : (sec->MoreFlags & ~entry.bit);
			else sec->Flags = on ? (sec->Flags | entry.bit) : (sec->Flags & ~entry.bit);
			handled = true;
		}
		if (handled) continue;

		for (int plane = 0; plane < 2 && !handled; plane++)
		{
			const char* planeName = planeKeyNames[plane];
			const char* portalName = plane == 0 ? "floor" : "ceil";
			auto named = [&](const char* pattern) { return MatchesPattern(name, pattern, planeName); };
			auto portal = [&](const char* pattern) { return MatchesPattern(name, pattern, portalName); };
			sector_t::splane& sp = sec->planes[plane];
			auto planeFlag = [&](int bit) {
				if (CheckBool(key)) sp.Flags |= bit;
				else sp.Flags &= ~bit;
			};
			handled = true;
			if (named("Xpanning%s")) sp.xform.xOffs = CheckFloat(key);
			else if (named("Ypanning%s")) sp.xform.yOffs = CheckFloat(key);
			else if (named("Xscale%s")) sp.xform.xScale = CheckFloat(key);
			else if (named("Yscale%s")) sp.xform.yScale = CheckFloat(key);
			else if (named("Rotation%s")) sp.xform.Angle = CheckAngle(key);
			else if (named("Light%s")) sp.Light = CheckInt(key);
			else if (named("Light%sabsolute")) planeFlag(0x1);
			else if (named("Alpha%s")) sp.alpha = CheckFloat(key);
			else if (named("Renderstyle%s"))
			{
				CheckString(key);
				if (lastString.CompareNoCase("translucent") == 0) sp.Flags &= ~0x4;
				else if (lastString.CompareNoCase("add") == 0) sp.Flags |= 0x4;
				else sc.ScriptMessage("Unknown value \"%s\" for 'renderstyle%s'\n", lastString.GetChars(), planeName);
			}
			else if (portal("portal_%s_blocksound")) planeFlag(0x20);
			else if (portal("portal_%s_disabled")) planeFlag(0x40);
			else if (portal("portal_%s_nopass")) planeFlag(0x10);
			else if (portal("portal_%s_norender")) planeFlag(0x8);
			else if (portal("portal_%s_overlaytype"))
			{
				CheckString(key);
				if (lastString.CompareNoCase("translucent") == 0) sp.Flags &= ~0x4;
				else if (lastString.CompareNoCase("additive") == 0) sp.Flags |= 0x4;
			}
			else if (named("%sglowcolor")) sp.GlowColor = uint32_t(CheckInt(key));
			else if (named("%sglowheight")) sp.GlowHeight = float(CheckFloat(key));
			// No colorization is defined yet; every name clears the effect.
			else if (named("colorization_%s")) CheckString(key);
			else if (named("sky%s")) sp.skyTexture[0] = TexMan.CheckForTexture(CheckString(key), 1, 5);
			else if (named("sky%s2")) sp.skyTexture[1] = TexMan.CheckForTexture(CheckString(key), 1, 5);
			else if (named("%s_reflect")) sec->reflect[plane] = float(CheckFloat(key));
			else if (named("%sterrain")) sec->terrainnum[plane] = P_FindTerrain(FName(CheckString(key)));
			else if (named("lm_sampledist_%s")) {}
			else if (strncasecmp(name, planeName, strlen(planeName)) == 0 && strlen(name) == strlen(planeName) + 7
				&& strncasecmp(name + strlen(planeName), "plane_", 6) == 0)
			{
				const char letter = char(name[strlen(planeName) + 6] | 0x20);
				if (letter >= 'a' && letter <= 'd')
				{
					planeCoefficients[plane][letter - 'a'] = CheckFloat(key);
					planeGiven[plane] |= 1 << (letter - 'a');
				}
				else handled = false;
			}
			else handled = false;
		}
		if (handled) continue;

		static const char* const colorKeys[] = { "Color_Floor", "Color_Ceiling", "Color_Walltop", "Color_Wallbottom",
			"Color_Sprites" };
		static const char* const addKeys[] = { "ColorAdd_Floor", "ColorAdd_Ceiling", "ColorAdd_Walls", nullptr,
			"ColorAdd_Sprites" };
		for (int slot = 0; slot < 5 && !handled; slot++)
		{
			if (strcasecmp(name, colorKeys[slot]) == 0)
			{
				sec->SpecialColors[slot] = uint32_t(CheckInt(key)) | 0xFF000000;
				handled = true;
			}
			else if (addKeys[slot] != nullptr && strcasecmp(name, addKeys[slot]) == 0)
			{
				sec->AdditiveColors[slot] = uint32_t(CheckInt(key)) | 0xFF000000;
				handled = true;
			}
		}
		if (handled) continue;

		if (IsKey(key, "Gravity")) sec->gravity = CheckFloat(key);
		else if (IsKey(key, "Lightcolor")) lightcolor = CheckInt(key);
		else if (IsKey(key, "Fadecolor")) fadecolor = CheckInt(key);
		else if (IsKey(key, "Desaturation")) desaturation = int(std::clamp(255 * CheckFloat(key) + 1.0 / 8388608, -2.0, 256.0));
		else if (IsKey(key, "fogdensity")) fogdensity = CheckInt(key);
		else if (IsKey(key, "SoundSequence"))
		{
			sec->SeqName = FName(CheckString(key));
			sec->seqType = -1;
		}
		else if (IsKey(key, "damageamount")) sec->damageamount = CheckInt(key);
		else if (IsKey(key, "damagetype")) sec->damagetype = FName(CheckString(key));
		else if (IsKey(key, "damageinterval"))
		{
			const int value = CheckInt(key);
			sec->damageinterval = int16_t(value <= 1 ? 1 : value);
		}
		else if (IsKey(key, "leakiness")) sec->leakydamage = int16_t(CheckInt(key));
		else if (IsKey(key, "HealthFloor")) sec->healthfloor = CheckInt(key);
		else if (IsKey(key, "HealthCeiling")) sec->healthceiling = CheckInt(key);
		else if (IsKey(key, "Health3D")) sec->health3d = CheckInt(key);
		else if (IsKey(key, "HealthFloorGroup")) sec->healthfloorgroup = CheckInt(key);
		else if (IsKey(key, "HealthCeilingGroup")) sec->healthceilinggroup = CheckInt(key);
		else if (IsKey(key, "Health3DGroup")) sec->health3dgroup = CheckInt(key);
		else if (IsKey(key, "colormap")) sec->colormapNumber = R_ColormapNumForName(CheckString(key));
		else if (IsKey(key, "MoreIds")) moreids = CheckString(key);
		// Scroll speeds in map units per tic as other editors write them.
		else if (IsKey(key, "scroll_floor_x")) scrollX[0] = CheckFloat(key) * 0.3125;
		else if (IsKey(key, "scroll_floor_y")) scrollY[0] = CheckFloat(key) * 0.3125;
		else if (IsKey(key, "scroll_ceil_x")) scrollX[1] = CheckFloat(key) * 0.3125;
		else if (IsKey(key, "scroll_ceil_y")) scrollY[1] = CheckFloat(key) * 0.3125;
		else if (IsKey(key, "scroll_floor_type")) scrollType[0] = strcasecmp(CheckString(key), "physical") == 0 ? 14 : 0;
		else if (IsKey(key, "scroll_ceil_type")) scrollType[1] = strcasecmp(CheckString(key), "physical") == 0 ? 14 : 0;
		else if (IsKey(key, "xscrollfloor")) scrollX[0] = CheckFloat(key);
		else if (IsKey(key, "yscrollfloor")) scrollY[0] = CheckFloat(key);
		else if (IsKey(key, "xscrollceiling")) scrollX[1] = CheckFloat(key);
		else if (IsKey(key, "yscrollceiling")) scrollY[1] = CheckFloat(key);
		else if (IsKey(key, "scrollfloormode")) scrollType[0] = CheckInt(key);
		else if (IsKey(key, "scrollceilingmode")) scrollType[1] = CheckInt(key);
		else if (IsKey(key, "xthrust")) thrustX = CheckFloat(key);
		else if (IsKey(key, "ythrust")) thrustY = CheckFloat(key);
		else if (IsKey(key, "thrustgroup")) thrustGroup = CheckInt(key);
		else if (IsKey(key, "thrustlocation")) thrustLocation = CheckInt(key);
		else if (IsKey(key, "frictionfactor")) frictionFactor = CheckFloat(key);
		else if (IsKey(key, "movefactor")) moveFactor = CheckFloat(key);
		else if (IsNative() && strncasecmp(name, "user_", 5) == 0) StoreUserKey(level, UDMF_Sector, index, key);
		else if (strncasecmp(name, "user_", 5) != 0) UnknownKey("Unknown UDMF sector key %s\n", key);
	}

	ReadMoreIds(moreids, true, index);
	if (sec->damageamount == 0)
	{
		sec->damagetype = NAME_None;
		sec->damageinterval = 0;
		sec->leakydamage = 0;
		sec->Flags &= ~0x780u;
	}
	if (scrollType[1] != 0) sectorScrolls.Push({ 1, index, scrollX[1], scrollY[1], scrollType[1] });
	if (scrollType[0] != 0) sectorScrolls.Push({ 0, index, scrollX[0], scrollY[0], scrollType[0] });
	if (thrustX != 0 || thrustY != 0) thrusts.Push({ thrustLocation, index, thrustX, thrustY, thrustGroup });

	SetPlane(sec->floorplane, planeCoefficients[0], planeGiven[0], sec->GetPlaneTexZ(sector_t::floor), 0);
	SetPlane(sec->ceilingplane, planeCoefficients[1], planeGiven[1], sec->GetPlaneTexZ(sector_t::ceiling), 1);
	sec->CheckOverlap();

	uint32_t fade = level->fadeto;
	if (level->outsidefog != 0xFF000000
		&& (sec->GetTexture(sector_t::ceiling) == skyflatnum || (sec->special & 0xFF) == 87))
	{
		fade = level->outsidefog;
	}
	if (lightcolor == -1 && fadecolor == -1 && desaturation == -1 && fogdensity == -1)
	{
		sec->Colormap.LightColor = 0xFFFFFF;
		sec->Colormap.FadeColor = fade & 0xFFFFFF;
		sec->Colormap.Desaturation = 0;
		sec->Colormap.FogDensity = 0;
	}
	else
	{
		sec->Colormap.LightColor = lightcolor == -1 ? 0xFFFFFF : uint32_t(lightcolor) & 0xFFFFFF;
		sec->Colormap.FadeColor = (fadecolor == -1 ? fade : uint32_t(fadecolor)) & 0xFFFFFF;
		sec->Colormap.Desaturation = uint8_t(std::clamp(desaturation, 0, 255));
		sec->Colormap.FogDensity = uint16_t(std::clamp(fogdensity, 0, 512) / 2);
	}

	if (frictionFactor > -FLT_MAX)
	{
		sec->friction = std::clamp(frictionFactor, 0.0, 1.0);
		sec->movefactor = MoveFactorOfFriction(sec->friction);
		sec->Flags |= 0x10;
	}
	if (moveFactor > -FLT_MAX) sec->movefactor = std::max(moveFactor, 1 / 2048.);
}
