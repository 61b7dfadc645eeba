// The options of a map block: the flag table and the valued options with
// their handlers.

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sound_engine.h"
#include "console/colors.h"
#include "level/mapinfo/map_info.h"
#include "level/line_specials.h"
#include "utility/dmath.h"

namespace
{

enum EMIType
{
	MITYPE_IGNORE,
	MITYPE_EATNEXT,
	MITYPE_SETFLAG,
	MITYPE_CLRFLAG,
	MITYPE_SCFLAGS,
	MITYPE_SETFLAG2,
	MITYPE_CLRFLAG2,
	MITYPE_SCFLAGS2,
	MITYPE_SETFLAG3,
	MITYPE_CLRFLAG3,
	MITYPE_SCFLAGS3,
	MITYPE_COMPATFLAG,
	MITYPE_CLRCOMPATFLAG,
};

struct MapInfoFlagHandler
{
	const char* name;
	EMIType type;
	uint32_t data1;
	uint32_t data2;
};

constexpr MapInfoFlagHandler MapFlagHandlers[] = {
	{ "nointermission", MITYPE_SETFLAG, 0x1, 0 },
	{ "intermission", MITYPE_CLRFLAG, 0x1, 0 },
	{ "doublesky", MITYPE_SETFLAG, 0x4, 0 },
	{ "nosoundclipping", MITYPE_IGNORE, 0, 0 },
	{ "allowmonstertelefrags", MITYPE_SETFLAG, 0x400, 0 },
	{ "map07special", MITYPE_SETFLAG, 0x10, 0 },
	{ "baronspecial", MITYPE_SETFLAG, 0x20, 0 },
	{ "cyberdemonspecial", MITYPE_SETFLAG, 0x40, 0 },
	{ "spidermastermindspecial", MITYPE_SETFLAG, 0x80, 0 },
	{ "minotaurspecial", MITYPE_SETFLAG, 0x200000, 0 },
	{ "dsparilspecial", MITYPE_SETFLAG, 0x400000, 0 },
	{ "ironlichspecial", MITYPE_SETFLAG, 0x100000, 0 },
	{ "e1m8special", MITYPE_SETFLAG3, 0x800, 0 },
	{ "e2m8special", MITYPE_SETFLAG3, 0x1000, 0 },
	{ "e3m8special", MITYPE_SETFLAG3, 0x2000, 0 },
	{ "e4m8special", MITYPE_SETFLAG3, 0x4000, 0 },
	{ "e4m6special", MITYPE_SETFLAG3, 0x8000, 0 },
	{ "specialaction_exitlevel", MITYPE_SCFLAGS, 0, 0xfffffcff },
	{ "specialaction_opendoor", MITYPE_SCFLAGS, 0x200, 0xfffffcff },
	{ "specialaction_lowerfloor", MITYPE_SCFLAGS, 0x100, 0xfffffcff },
	{ "specialaction_lowerfloortohighest", MITYPE_SCFLAGS, 0x300, 0xfffffcff },
	{ "specialaction_killmonsters", MITYPE_SETFLAG, 0x800000, 0 },
	{ "lightning", MITYPE_SETFLAG, 0x1000000, 0 },
	{ "smoothlighting", MITYPE_SETFLAG2, 0x1000000, 0 },
	{ "noautosequences", MITYPE_SETFLAG, 0x1000, 0 },
	{ "autosequences", MITYPE_CLRFLAG, 0x1000, 0 },
	{ "forcenoskystretch", MITYPE_SETFLAG, 0x2000, 0 },
	{ "skystretch", MITYPE_CLRFLAG, 0x2000, 0 },
	{ "allowfreelook", MITYPE_SCFLAGS, 0x20000, ~0x10000u },
	{ "nofreelook", MITYPE_SCFLAGS, 0x10000, ~0x20000u },
	{ "allowjump", MITYPE_CLRFLAG, 0x8000, 0 },
	{ "nojump", MITYPE_SETFLAG, 0x8000, 0 },
	{ "fallingdamage", MITYPE_SCFLAGS, 0x80000, ~0xc0000u },
	{ "oldfallingdamage", MITYPE_SCFLAGS, 0x40000, ~0xc0000u },
	{ "forcefallingdamage", MITYPE_SCFLAGS, 0x40000, ~0xc0000u },
	{ "strifefallingdamage", MITYPE_SETFLAG, 0xc0000, 0 },
	{ "nofallingdamage", MITYPE_SCFLAGS, 0, ~0xc0000u },
	{ "noallies", MITYPE_SETFLAG, 0x20000000, 0 },
	{ "randomplayerstarts", MITYPE_SETFLAG2, 0x1, 0 },
	{ "activateowndeathspecials", MITYPE_SETFLAG, 0x800, 0 },
	{ "killeractivatesdeathspecials", MITYPE_CLRFLAG, 0x800, 0 },
	{ "missilesactivateimpactlines", MITYPE_SETFLAG2, 0x10, 0 },
	{ "missileshootersactivateimpactlines", MITYPE_CLRFLAG2, 0x10, 0 },
	{ "noinventorybar", MITYPE_SETFLAG, 0x2, 0 },
	{ "deathslideshow", MITYPE_IGNORE, 0, 0 },
	{ "strictmonsteractivation", MITYPE_CLRFLAG2, 0x4, 0x8 },
	{ "laxmonsteractivation", MITYPE_SETFLAG2, 0x4, 0x8 },
	{ "additive_scrollers", MITYPE_COMPATFLAG, 0x8000, 0 },
	{ "keepfullinventory", MITYPE_SETFLAG2, 0x40, 0 },
	{ "resetitems", MITYPE_SETFLAG3, 0x2, 0 },
	{ "monsterfallingdamage", MITYPE_SETFLAG2, 0x100, 0 },
	{ "nomonsterfallingdamage", MITYPE_CLRFLAG2, 0x100, 0 },
	{ "propermonsterfallingdamage", MITYPE_SETFLAG3, 0x200, 0 },
	{ "clipmidtextures", MITYPE_SETFLAG2, 0x200, 0 },
	{ "wrapmidtextures", MITYPE_SETFLAG2, 0x400, 0 },
	{ "allowcrouch", MITYPE_CLRFLAG, 0x4000, 0 },
	{ "nocrouch", MITYPE_SETFLAG, 0x4000, 0 },
	{ "pausemusicinmenus", MITYPE_SCFLAGS2, 0x1000, 0 },
	{ "noinfighting", MITYPE_SCFLAGS2, 0x4000, ~0x2000u },
	{ "normalinfighting", MITYPE_SCFLAGS2, 0, ~0x6000u },
	{ "totalinfighting", MITYPE_SCFLAGS2, 0x2000, ~0x4000u },
	{ "infiniteflightpowerup", MITYPE_SETFLAG2, 0x10000, 0 },
	{ "noinfiniteflightpowerup", MITYPE_CLRFLAG2, 0x10000, 0 },
	{ "allowrespawn", MITYPE_SETFLAG2, 0x20000, 0 },
	{ "teamplayon", MITYPE_SCFLAGS2, 0x40000, ~0x80000u },
	{ "teamplayoff", MITYPE_SCFLAGS2, 0x80000, ~0x40000u },
	{ "checkswitchrange", MITYPE_SETFLAG2, 0x800, 0 },
	{ "nocheckswitchrange", MITYPE_CLRFLAG2, 0x800, 0 },
	{ "grinding_polyobj", MITYPE_SETFLAG2, 0x2000000, 0 },
	{ "no_grinding_polyobj", MITYPE_CLRFLAG2, 0x2000000, 0 },
	{ "resetinventory", MITYPE_SETFLAG2, 0x4000000, 0 },
	{ "resethealth", MITYPE_SETFLAG2, 0x8000000, 0 },
	{ "endofgame", MITYPE_SETFLAG2, 0x20000000, 0 },
	{ "nostatistics", MITYPE_SETFLAG2, 0x10000000, 0 },
	{ "noautosavehint", MITYPE_SETFLAG2, 0x40000000, 0 },
	{ "forgetstate", MITYPE_SETFLAG2, 0x80000000, 0 },
	{ "rememberstate", MITYPE_CLRFLAG2, 0x80000000, 0 },
	{ "unfreezesingleplayerconversations", MITYPE_SETFLAG2, 0x100000, 0 },
	{ "spawnwithweaponraised", MITYPE_SETFLAG2, 0x80, 0 },
	{ "needclustertext", MITYPE_SETFLAG2, 0x20, 0 },
	{ "noclustertext", MITYPE_SETFLAG2, 0x200000, 0 },
	{ "forcefakecontrast", MITYPE_SETFLAG3, 0x1, 0 },
	{ "nolightfade", MITYPE_SETFLAG3, 0x8, 0 },
	{ "nocoloredspritelighting", MITYPE_SETFLAG3, 0x10, 0 },
	{ "forceworldpanning", MITYPE_SETFLAG3, 0x80, 0 },
	{ "attenuatelights", MITYPE_SETFLAG3, 0x4, 0 },
	{ "enableskyboxao", MITYPE_SETFLAG3, 0x400, 0 },
	{ "disableskyboxao", MITYPE_CLRFLAG3, 0x400, 0 },
	{ "disableshadowmap", MITYPE_SETFLAG3, 0x10000, 0 },
	{ "enableshadowmap", MITYPE_CLRFLAG3, 0x10000, 0 },
	{ "avoidmelee", MITYPE_SETFLAG3, 0x20000, 0 },
	{ "nofogofwar", MITYPE_SETFLAG3, 0x100000, 0 },
	{ "nobotnodes", MITYPE_IGNORE, 0, 0 },
	{ "filterstarts", MITYPE_SETFLAG, 0x2000000, 0 },
	{ "useplayerstartz", MITYPE_SETFLAG, 0x8000000, 0 },
	{ "compat_shorttex", MITYPE_COMPATFLAG, 0x1, 0 },
	{ "compat_stairs", MITYPE_COMPATFLAG, 0x2, 0 },
	{ "compat_limitpain", MITYPE_COMPATFLAG, 0x4, 0 },
	{ "compat_nopassover", MITYPE_COMPATFLAG, 0x10, 0 },
	{ "compat_notossdrops", MITYPE_COMPATFLAG, 0x80, 0 },
	{ "compat_useblocking", MITYPE_COMPATFLAG, 0x100, 0 },
	{ "compat_nodoorlight", MITYPE_COMPATFLAG, 0x200, 0 },
	{ "compat_ravenscroll", MITYPE_COMPATFLAG, 0x400, 0 },
	{ "compat_soundtarget", MITYPE_COMPATFLAG, 0x800, 0 },
	{ "compat_dehhealth", MITYPE_COMPATFLAG, 0x1000, 0 },
	{ "compat_trace", MITYPE_COMPATFLAG, 0x2000, 0 },
	{ "compat_dropoff", MITYPE_COMPATFLAG, 0x4000, 0 },
	{ "compat_boomscroll", MITYPE_COMPATFLAG, 0x8000, 0 },
	{ "compat_invisibility", MITYPE_COMPATFLAG, 0x10000, 0 },
	{ "compat_silent_instant_floors", MITYPE_COMPATFLAG, 0x20000, 0 },
	{ "compat_sectorsounds", MITYPE_COMPATFLAG, 0x40000, 0 },
	{ "compat_missileclip", MITYPE_COMPATFLAG, 0x80000, 0 },
	{ "compat_crossdropoff", MITYPE_COMPATFLAG, 0x100000, 0 },
	{ "compat_anybossdeath", MITYPE_COMPATFLAG, 0x200000, 0 },
	{ "compat_minotaur", MITYPE_COMPATFLAG, 0x400000, 0 },
	{ "compat_mushroom", MITYPE_COMPATFLAG, 0x800000, 0 },
	{ "compat_mbfmonstermove", MITYPE_COMPATFLAG, 0x1000000, 0 },
	{ "compat_vileghosts", MITYPE_COMPATFLAG, 0x2000000, 0 },
	{ "compat_noblockfriends", MITYPE_COMPATFLAG, 0x4000000, 0 },
	{ "compat_spritesort", MITYPE_COMPATFLAG, 0x8000000, 0 },
	{ "compat_light", MITYPE_COMPATFLAG, 0x20000000, 0 },
	{ "compat_polyobj", MITYPE_COMPATFLAG, 0x40000000, 0 },
	{ "compat_maskedmidtex", MITYPE_COMPATFLAG, 0x80000000, 0 },
	{ "compat_badangles", MITYPE_COMPATFLAG, 0, 0x1 },
	{ "compat_floormove", MITYPE_COMPATFLAG, 0, 0x2 },
	{ "compat_soundcutoff", MITYPE_COMPATFLAG, 0, 0x4 },
	{ "compat_pointonline", MITYPE_COMPATFLAG, 0, 0x8 },
	{ "compat_multiexit", MITYPE_COMPATFLAG, 0, 0x10 },
	{ "compat_teleport", MITYPE_COMPATFLAG, 0, 0x20 },
	{ "compat_pushwindow", MITYPE_COMPATFLAG, 0, 0x40 },
	{ "compat_checkswitchrange", MITYPE_COMPATFLAG, 0, 0x80 },
	{ "compat_explode1", MITYPE_COMPATFLAG, 0, 0x100 },
	{ "compat_explode2", MITYPE_COMPATFLAG, 0, 0x200 },
	{ "compat_railing", MITYPE_COMPATFLAG, 0, 0x400 },
	{ "compat_scriptwait", MITYPE_COMPATFLAG, 0, 0x800 },
	{ "compat_avoidhazards", MITYPE_COMPATFLAG, 0, 0x1000 },
	{ "compat_stayonlift", MITYPE_COMPATFLAG, 0, 0x2000 },
	{ "compat_nombf21", MITYPE_COMPATFLAG, 0, 0x4000 },
	{ "compat_voodoozombies", MITYPE_COMPATFLAG, 0, 0x8000 },
	{ "compat_noacsargcheck", MITYPE_COMPATFLAG, 0, 0x20000 },
	{ "compat_corpsegibs", MITYPE_IGNORE, 0, 0 },
	{ "nopassover", MITYPE_COMPATFLAG, 0x10, 0 },
	{ "passover", MITYPE_CLRCOMPATFLAG, 0x10, 0 },
	{ "cd_start_track", MITYPE_EATNEXT, 0, 0 },
	{ "cd_end1_track", MITYPE_EATNEXT, 0, 0 },
	{ "cd_end2_track", MITYPE_EATNEXT, 0, 0 },
	{ "cd_end3_track", MITYPE_EATNEXT, 0, 0 },
	{ "cd_intermission_track", MITYPE_EATNEXT, 0, 0 },
	{ "cd_title_track", MITYPE_EATNEXT, 0, 0 },
};

// A set flag in the new syntax may carry "= 0" to clear it instead.
bool ReadFlagValue(FMapInfoParser& parse)
{
	if (parse.SyntaxMode == FMapInfoParser::FMT_New && parse.CheckAssign())
	{
		parse.sc.MustGetNumber();
		return parse.sc.Number != 0;
	}
	return true;
}

void ApplySet(FMapInfoParser& parse, uint32_t& word, const MapInfoFlagHandler& handler)
{
	if (ReadFlagValue(parse)) word |= handler.data1;
	else word &= ~handler.data1;
	word |= handler.data2;
}

} // namespace

int MapFlagOptionCount()
{
	return int(sizeof(MapFlagHandlers) / sizeof(MapFlagHandlers[0]));
}

bool ApplyMapFlagOption(FMapInfoParser& parse, level_info_t* info)
{
	FScanner& sc = parse.sc;
	for (const MapInfoFlagHandler& handler : MapFlagHandlers)
	{
		if (!sc.Compare(handler.name)) continue;
		switch (handler.type)
		{
		case MITYPE_IGNORE:
			break;
		case MITYPE_EATNEXT:
			parse.ParseAssign();
			sc.MustGetString();
			break;
		case MITYPE_SETFLAG: ApplySet(parse, info->flags, handler); break;
		case MITYPE_SETFLAG2: ApplySet(parse, info->flags2, handler); break;
		case MITYPE_SETFLAG3: ApplySet(parse, info->flags3, handler); break;
		case MITYPE_CLRFLAG: info->flags = (info->flags & ~handler.data1) | handler.data2; break;
		case MITYPE_CLRFLAG2: info->flags2 = (info->flags2 & ~handler.data1) | handler.data2; break;
		case MITYPE_CLRFLAG3: info->flags3 = (info->flags3 & ~handler.data1) | handler.data2; break;
		case MITYPE_SCFLAGS: info->flags = handler.data1 | (info->flags & handler.data2); break;
		case MITYPE_SCFLAGS2: info->flags2 = handler.data1 | (info->flags2 & handler.data2); break;
		case MITYPE_SCFLAGS3: info->flags3 = handler.data1 | (info->flags3 & handler.data2); break;
		case MITYPE_COMPATFLAG:
		{
			int set = 1;
			if (parse.SyntaxMode == FMapInfoParser::FMT_New)
			{
				if (parse.CheckAssign())
				{
					sc.MustGetNumber();
					set = sc.Number;
				}
			}
			else if (sc.CheckNumber())
			{
				set = sc.Number;
			}
			if (set)
			{
				info->compatflags |= handler.data1;
				info->compatflags2 |= handler.data2;
			}
			else
			{
				info->compatflags &= ~handler.data1;
				info->compatflags2 &= ~handler.data2;
			}
			info->CompatMask |= handler.data1;
			info->CompatMask2 |= handler.data2;
			break;
		}
		case MITYPE_CLRCOMPATFLAG:
			info->compatflags &= ~handler.data1;
			info->compatflags2 &= ~handler.data2;
			info->CompatMask |= handler.data1;
			info->CompatMask2 |= handler.data2;
			break;
		}
		return true;
	}
	return false;
}

//==========================================================================
// Valued options
//==========================================================================

namespace
{

using Handler = void (*)(FMapInfoParser& parse, level_info_t* info);

void ReadWord(FMapInfoParser& parse, FString& field)
{
	parse.ParseAssign();
	parse.sc.MustGetString();
	field = parse.sc.TokenText;
}

int ReadNumber(FMapInfoParser& parse)
{
	parse.ParseAssign();
	parse.sc.MustGetNumber();
	return parse.sc.Number;
}

double ReadFloat(FMapInfoParser& parse)
{
	parse.ParseAssign();
	parse.sc.MustGetFloat();
	return parse.sc.Float;
}

PalEntry ReadColor(FMapInfoParser& parse)
{
	parse.ParseAssign();
	parse.sc.MustGetString();
	return PalEntry(uint32_t(V_GetColor(parse.sc.TokenText)));
}

int8_t ReadOptionalSwitch(FMapInfoParser& parse)
{
	if (parse.CheckAssign())
	{
		parse.sc.MustGetNumber();
		return parse.sc.Number != 0 ? 1 : 0;
	}
	return 1;
}

void ReadSky(FMapInfoParser& parse, FString& pic, float& speed)
{
	parse.ParseAssign();
	parse.ParseLumpOrTextureName(pic);
	if (parse.CheckFloat())
	{
		double value = parse.sc.Float;
		// Numbered-map lumps give sky speeds in 1/256 units.
		if (parse.NumberedMaps) value *= 1 / 256.;
		speed = float(value * 0.035);
	}
}

void ReadDestination(FMapInfoParser& parse, FName& first, FString& map)
{
	parse.ParseAssign();
	parse.sc.MustGetString();
	first = parse.sc.TokenText;
	parse.ParseComma();
	parse.ParseNextMap(map);
}

void ReadSkyRotate(FMapInfoParser& parse, float* vector)
{
	parse.ParseAssign();
	for (int i = 0; i < 3; i++)
	{
		if (i > 0) parse.ParseComma();
		parse.sc.MustGetFloat();
		vector[i] = float(parse.sc.Float);
	}
	const float length = float(dm_sqrt(double(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2])));
	if (length != 0)
	{
		const float scale = 1.f / length;
		for (int i = 0; i < 3; i++) vector[i] *= scale;
	}
}

int ClampFog(int value)
{
	return (value < 0 ? 0 : value > 512 ? 512 : value) / 2;
}

int8_t WallShade(int value)
{
	const int half = value / 2;
	return int8_t(half < -128 ? -128 : half > 127 ? 127 : half);
}

FName ReadExitDestination(FMapInfoParser& parse)
{
	parse.ParseAssign();
	parse.sc.MustGetString();
	const FName name = parse.sc.TokenText;
	parse.ParseComma();
	return name;
}

const FMapOptInfo MapOptions[] = {
	{ "levelnum", [](FMapInfoParser& p, level_info_t* i) { i->levelnum = ReadNumber(p); }, true },
	{ "next", [](FMapInfoParser& p, level_info_t* i) { p.ParseAssign(); p.ParseNextMap(i->NextMap); }, true },
	{ "lightningsound", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->LightningSound); }, true },
	{ "author", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->AuthorName); }, true },
	{ "label", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->MapLabel); }, true },
	{ "secretnext", [](FMapInfoParser& p, level_info_t* i) { p.ParseAssign(); p.ParseNextMap(i->NextSecretMap); }, true },
	{ "secret", [](FMapInfoParser& p, level_info_t* i) { p.ParseAssign(); p.ParseNextMap(i->NextSecretMap); }, true },
	{ "cluster",
		[](FMapInfoParser& p, level_info_t* i)
		{
			i->cluster = ReadNumber(p);
			for (const cluster_info_t& c : ClusterInfos)
			{
				if (c.cluster == i->cluster) return;
			}
			cluster_info_t& added = ClusterInfos[ClusterInfos.Reserve(1)];
			added.Reset();
			added.cluster = i->cluster;
			if (p.NumberedMaps) added.flags |= CLUSTER_HUB;
		},
		true },
	{ "sky1", [](FMapInfoParser& p, level_info_t* i) { ReadSky(p, i->SkyPic1, i->skyspeed1); }, true },
	{ "sky2", [](FMapInfoParser& p, level_info_t* i) { ReadSky(p, i->SkyPic2, i->skyspeed2); }, true },
	{ "skybox",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			p.ParseLumpOrTextureName(i->SkyPic1);
			i->skyspeed1 = 0;
		},
		true },
	{ "fade", [](FMapInfoParser& p, level_info_t* i) { i->FadeTo = ReadColor(p); }, true },
	{ "outsidefog", [](FMapInfoParser& p, level_info_t* i) { i->OutsideFog = ReadColor(p); }, true },
	{ "titlepatch",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			p.ParseLumpOrTextureName(i->TitlePatch);
			if (p.SyntaxMode == FMapInfoParser::FMT_New && p.sc.CheckString(","))
			{
				p.sc.MustGetNumber();
				if (p.sc.Number) i->flags3 |= 0x100;
				else i->flags3 &= ~0x100u;
			}
		},
		true },
	{ "partime", [](FMapInfoParser& p, level_info_t* i) { i->partime = ReadNumber(p); }, true },
	{ "par", [](FMapInfoParser& p, level_info_t* i) { i->partime = ReadNumber(p); }, true },
	{ "sucktime", [](FMapInfoParser& p, level_info_t* i) { i->sucktime = ReadNumber(p); }, true },
	{ "music", [](FMapInfoParser& p, level_info_t* i) { p.ParseAssign(); p.ParseMusic(i->Music, i->musicorder); }, true },
	{ "intermusic",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			p.ParseMusic(i->InterMusic, i->InterMusicOrder);
		},
		true },
	{ "mapintermusic",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			p.sc.MustGetString();
			const FName map = p.sc.TokenText;
			p.ParseComma();
			FMusicAndOrder music;
			p.ParseMusic(music.music, music.order);
			i->MapInterMusic.Insert(map, music);
		},
		true },
	{ "fadetable", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->FadeTable); }, true },
	{ "colormap", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->Colormap); }, true },
	{ "evenlighting", [](FMapInfoParser&, level_info_t* i) { i->VertWallShade = i->HorizWallShade = 0; }, true },
	{ "cdtrack", [](FMapInfoParser& p, level_info_t* i) { i->cdtrack = ReadNumber(p); }, true },
	{ "cdid",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			p.sc.MustGetString();
			i->CdId = uint32_t(strtoul(p.sc.TokenText, nullptr, 16));
		},
		true },
	{ "warptrans", [](FMapInfoParser& p, level_info_t* i) { i->WarpTrans = ReadNumber(p); }, true },
	{ "vertwallshade", [](FMapInfoParser& p, level_info_t* i) { i->VertWallShade = WallShade(ReadNumber(p)); }, true },
	{ "horizwallshade", [](FMapInfoParser& p, level_info_t* i) { i->HorizWallShade = WallShade(ReadNumber(p)); }, true },
	{ "gravity", [](FMapInfoParser& p, level_info_t* i) { i->gravity = ReadFloat(p); }, true },
	{ "nogravity", [](FMapInfoParser&, level_info_t* i) { i->gravity = DBL_MAX; }, true },
	{ "aircontrol", [](FMapInfoParser& p, level_info_t* i) { i->aircontrol = ReadFloat(p); }, true },
	{ "airsupply", [](FMapInfoParser& p, level_info_t* i) { i->airsupply = ReadNumber(p); }, true },
	{ "interpic", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->ExitPic); }, true },
	{ "exitpic", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->ExitPic); }, true },
	{ "enterpic", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->EnterPic); }, true },
	{ "exitanim", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->ExitAnim); }, true },
	{ "enteranim", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->EnterAnim); }, true },
	{ "specialaction",
		[](FMapInfoParser& p, level_info_t* i)
		{
			FScanner& sc = p.sc;
			const bool cmode = sc.CMode;
			sc.SetCMode(true);
			p.ParseAssign();
			FSpecialActionEntry entry;
			sc.MustGetString();
			entry.Type = sc.TokenText;
			sc.CheckString(",");
			sc.MustGetString();
			int minArgs = 0;
			int maxArgs = 0;
			entry.Action = P_FindLineSpecial(sc.TokenText, &minArgs, &maxArgs);
			if (entry.Action == 0 || minArgs < 0) sc.ScriptError("Unknown specialaction '%s'", sc.TokenText);
			for (int j = 0; j < 5 && sc.CheckString(","); j++)
			{
				sc.MustGetNumber();
				entry.Args[j] = sc.Number;
			}
			sc.SetCMode(cmode);
			i->SpecialActions.Push(entry);
		},
		true },
	{ "PrecacheSounds",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			do
			{
				p.sc.MustGetString();
				const int id = GlobalSoundEngine->FindSound(p.sc.TokenText).index();
				if (id == 0) p.sc.ScriptMessage("Unknown sound \"%s\"", p.sc.TokenText);
				else i->PrecacheSounds.Push(id);
			} while (p.sc.CheckString(","));
		},
		true },
	{ "EventHandlers",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			do
			{
				p.sc.MustGetString();
				i->EventHandlers.Push(p.sc.TokenText);
			} while (p.sc.CheckString(","));
		},
		true },
	{ "PrecacheTextures",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			do
			{
				p.sc.MustGetString();
				i->PrecacheTextures.Push(p.sc.TokenText);
			} while (p.sc.CheckString(","));
		},
		true },
	{ "PrecacheClasses",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			do
			{
				p.sc.MustGetString();
				i->PrecacheClasses.Push(FName(p.sc.TokenText));
			} while (p.sc.CheckString(","));
		},
		true },
	{ "redirect", [](FMapInfoParser& p, level_info_t* i) { ReadDestination(p, i->RedirectType, i->RedirectMapName); }, true },
	{ "cvar_redirect",
		[](FMapInfoParser& p, level_info_t* i) { ReadDestination(p, i->RedirectCVar, i->RedirectCVarMapName); }, true },
	{ "sndseq", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->SndSeq); }, true },
	{ "sndinfo", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->SoundInfo); }, true },
	{ "soundinfo", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->SoundInfo); }, true },
	{ "translator", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->Translator); }, true },
	{ "deathsequence",
		[](FMapInfoParser& p, level_info_t* i)
		{
			FString word;
			ReadWord(p, word);
			i->deathsequence = word.GetChars();
		},
		false },
	{ "slideshow",
		[](FMapInfoParser& p, level_info_t* i)
		{
			FString word;
			ReadWord(p, word);
			i->SlideShow = word.GetChars();
		},
		false },
	{ "bordertexture", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->BorderTexture); }, true },
	{ "f1", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->F1Pic); }, true },
	{ "teamdamage", [](FMapInfoParser& p, level_info_t* i) { i->teamdamage = ReadFloat(p); }, true },
	{ "mapbackground", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->MapBackground); }, true },
	{ "exittext", [](FMapInfoParser& p, level_info_t* i) { p.ParseExitText(ReadExitDestination(p), i); }, false },
	{ "textmusic", [](FMapInfoParser& p, level_info_t* i) { p.ParseExitMusic(ReadExitDestination(p), i); }, false },
	{ "textflat",
		[](FMapInfoParser& p, level_info_t* i) { p.ParseExitBackdrop(ReadExitDestination(p), i, false); }, false },
	{ "textpic", [](FMapInfoParser& p, level_info_t* i) { p.ParseExitBackdrop(ReadExitDestination(p), i, true); },
		false },
	{ "defaultenvironment",
		[](FMapInfoParser& p, level_info_t* i)
		{
			p.ParseAssign();
			if (p.sc.CheckNumber())
			{
				int id = p.sc.Number << 8;
				if (p.CheckNumber()) id |= p.sc.Number;
				i->DefaultEnvironment = id;
				return;
			}
			p.sc.MustGetString();
			const ReverbContainer* reverb = S_FindEnvironment(p.sc.TokenText);
			if (reverb == nullptr)
			{
				p.sc.ScriptMessage("Unknown sound environment '%s'\n", p.sc.TokenText);
				i->DefaultEnvironment = 0;
			}
			else
			{
				i->DefaultEnvironment = reverb->ID;
			}
		},
		false },
	{ "hazardcolor", [](FMapInfoParser& p, level_info_t* i) { i->HazardColor = ReadColor(p); }, true },
	{ "hazardflash", [](FMapInfoParser& p, level_info_t* i) { i->HazardFlash = ReadColor(p); }, true },
	{ "fogdensity", [](FMapInfoParser& p, level_info_t* i) { i->fogdensity = ClampFog(ReadNumber(p)); }, false },
	{ "outsidefogdensity",
		[](FMapInfoParser& p, level_info_t* i) { i->outsidefogdensity = ClampFog(ReadNumber(p)); }, false },
	{ "skyfog", [](FMapInfoParser& p, level_info_t* i) { i->skyfog = ReadNumber(p); }, false },
	{ "pixelratio", [](FMapInfoParser& p, level_info_t* i) { i->pixelstretch = float(ReadFloat(p)); }, false },
	{ "brightfog", [](FMapInfoParser& p, level_info_t* i) { i->BrightFog = int8_t(ReadNumber(p) & 0xff); }, false },
	{ "lightmode",
		[](FMapInfoParser& p, level_info_t* i)
		{
			const int mode = ReadNumber(p);
			if (mode >= 0 && mode <= 4) i->LightMode = int8_t(mode);
			else if (mode == 8 || mode == 16) i->LightMode = -1;
			else p.sc.ScriptMessage("Invalid light mode %d", mode);
		},
		false },
	{ "lightblendmode",
		[](FMapInfoParser& p, level_info_t* i)
		{
			FScanner& sc = p.sc;
			p.ParseAssign();
			sc.MustGetString();
			if (sc.Compare("Default") || sc.Compare("Clamp"))
			{
				i->LightBlendMode = 0;
			}
			else if (sc.Compare("ColoredClamp"))
			{
				i->LightBlendMode = 1;
			}
			else if (sc.Compare("Unclamped"))
			{
				i->LightBlendMode = 2;
				if (sc.CheckString(","))
				{
					sc.MustGetString();
					if (sc.Compare("None")) i->ToneMap = 0;
					else if (sc.Compare("Linear")) i->ToneMap = 4;
					else if (sc.Compare("Uncharted2")) i->ToneMap = 1;
					else if (sc.Compare("HejlDawson")) i->ToneMap = 2;
					else if (sc.Compare("Reinhard")) i->ToneMap = 3;
					else sc.ScriptMessage("Invalid tonemap %s", sc.TokenText);
				}
			}
			else
			{
				sc.ScriptMessage("Invalid light blend mode %s", sc.TokenText);
			}
		},
		false },
	{ "notexturefill", [](FMapInfoParser& p, level_info_t* i) { i->NoTextureFill = ReadOptionalSwitch(p); }, false },
	{ "lightadditivesurfaces",
		[](FMapInfoParser& p, level_info_t* i) { i->LightAdditiveSurfaces = ReadOptionalSwitch(p); }, false },
	{ "skyrotate", [](FMapInfoParser& p, level_info_t* i) { ReadSkyRotate(p, i->SkyRotateVector); }, false },
	{ "skyrotate2", [](FMapInfoParser& p, level_info_t* i) { ReadSkyRotate(p, i->SkyRotateVector2); }, false },
	{ "fs_nocheckposition",
		[](FMapInfoParser& p, level_info_t* i) { i->FsNoCheckPosition = ReadOptionalSwitch(p) != 0; }, false },
	{ "edata", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->EDataName); }, false },
	{ "loadacs", [](FMapInfoParser& p, level_info_t* i) { ReadWord(p, i->AcsName); }, false },
	{ "intro", [](FMapInfoParser& p, level_info_t* i) { p.ParseCutscene(i->Intro); }, true },
	{ "outro", [](FMapInfoParser& p, level_info_t* i) { p.ParseCutscene(i->Outro); }, true },
};

} // namespace

int MapValuedOptionCount()
{
	return int(sizeof(MapOptions) / sizeof(MapOptions[0]));
}

const FMapOptInfo* FindMapOption(const char* key)
{
	for (const FMapOptInfo& option : MapOptions)
	{
		if (strcasecmp(option.name, key) == 0) return &option;
	}
	return nullptr;
}

//==========================================================================
// Exit texts
//==========================================================================

void FMapInfoParser::ParseExitText(FName formap, level_info_t* info)
{
	FString text;
	const bool lookup = ParseLookupName(text);
	FExitTextEntry* entry = info->ExitTexts.CheckKey(formap);
	if (entry != nullptr)
	{
		entry->mText = text;
		entry->mDefined |= FExitTextEntry::DEF_TEXT;
		if (lookup) entry->mDefined |= FExitTextEntry::DEF_LOOKUP;
		else entry->mDefined &= ~FExitTextEntry::DEF_LOOKUP;
		return;
	}
	FExitTextEntry added;
	added.mDefined = uint16_t(FExitTextEntry::DEF_TEXT | (lookup ? FExitTextEntry::DEF_LOOKUP : 0));
	added.mText = text;
	info->ExitTexts.Insert(formap, added);
}

void FMapInfoParser::ParseExitMusic(FName formap, level_info_t* info)
{
	FString music;
	int order;
	ParseMusic(music, order);
	FExitTextEntry* entry = info->ExitTexts.CheckKey(formap);
	if (entry != nullptr)
	{
		entry->mMusic = music;
		entry->mOrder = int16_t(order);
		entry->mDefined |= FExitTextEntry::DEF_MUSIC;
		return;
	}
	FExitTextEntry added;
	added.mDefined = FExitTextEntry::DEF_MUSIC;
	added.mOrder = int16_t(order);
	added.mMusic = music;
	info->ExitTexts.Insert(formap, added);
}

void FMapInfoParser::ParseExitBackdrop(FName formap, level_info_t* info, bool ispic)
{
	sc.MustGetString();
	const FString backdrop = sc.TokenText;
	FExitTextEntry* entry = info->ExitTexts.CheckKey(formap);
	if (entry != nullptr)
	{
		entry->mBackdrop = backdrop;
		entry->mDefined |= FExitTextEntry::DEF_BACKDROP;
		if (ispic) entry->mDefined |= FExitTextEntry::DEF_PIC;
		else entry->mDefined &= ~FExitTextEntry::DEF_PIC;
		return;
	}
	FExitTextEntry added;
	// A backdrop-only entry counts its empty music as given, so the exit
	// text screen keeps silence instead of falling back to other music.
	added.mDefined =
		uint16_t(FExitTextEntry::DEF_BACKDROP | FExitTextEntry::DEF_MUSIC | (ispic ? FExitTextEntry::DEF_PIC : 0));
	added.mBackdrop = backdrop;
	info->ExitTexts.Insert(formap, added);
}
