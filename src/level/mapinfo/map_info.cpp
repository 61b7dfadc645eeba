#include "level/mapinfo/map_info.h"

#include <cstdlib>
#include <cstring>

#include "common/audio/sound/level_music.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "level/mapinfo/intermission_definitions.h"
#include "level/mapinfo/umapinfo.h"
#include "level/mapload/map_data.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/string_table.h"

TArray<FEpisodeEntry> EpisodeList;
TArray<int> ProcessedMapinfoLumps;

namespace
{

// The lumps being read right now, outermost first: an include of one of them
// would read it again without end.
TArray<int> IncludeStack;

struct IncludeStackEntry
{
	explicit IncludeStackEntry(int lump) { IncludeStack.Push(lump); }
	~IncludeStackEntry() { IncludeStack.Pop(); }
	IncludeStackEntry(const IncludeStackEntry&) = delete;
	IncludeStackEntry& operator=(const IncludeStackEntry&) = delete;
};

bool IsOnIncludeStack(int lump)
{
	for (int entry : IncludeStack)
	{
		if (entry == lump) return true;
	}
	return false;
}

int LevelNumberFromName(const FString& name)
{
	const char* text = name.GetChars();
	if (strncasecmp(text, "MAP", 3) == 0 && name.Len() <= 5)
	{
		const int number = atoi(text + 3);
		if (number >= 1 && number <= 99) return number;
	}
	if (name.Len() >= 4 && text[0] == 'E' && text[1] >= '0' && text[1] <= '9' && text[2] == 'M' && text[3] >= '0' &&
		text[3] <= '9')
	{
		return (text[1] - '1') * 10 + (text[3] - '0');
	}
	return 0;
}

bool IsHexenArchive(const char* archive)
{
	return archive != nullptr && (strcasecmp(archive, "HEXEN.WAD") == 0 || strcasecmp(archive, "HEXDD.WAD") == 0);
}

} // namespace

//==========================================================================
// Syntax routines
//==========================================================================

void FMapInfoParser::ParseOpenBrace()
{
	switch (SyntaxMode)
	{
	case FMT_New:
		sc.MustGetStringName("{");
		sc.SetCMode(true);
		break;
	case FMT_Old:
		break;
	default:
		sc.MustGetString();
		if (sc.Compare("{"))
		{
			SyntaxMode = FMT_New;
			sc.SetCMode(true);
		}
		else
		{
			SyntaxMode = FMT_Old;
			sc.UnGet();
		}
		break;
	}
}

bool FMapInfoParser::ParseCloseBrace()
{
	if (SyntaxMode == FMT_New) return sc.Compare("}");
	sc.UnGet();
	return true;
}

bool FMapInfoParser::CheckAssign()
{
	if (SyntaxMode == FMT_New) return sc.CheckString("=");
	return false;
}

void FMapInfoParser::ParseAssign()
{
	if (SyntaxMode == FMT_New) sc.MustGetStringName("=");
}

void FMapInfoParser::MustParseAssign()
{
	if (SyntaxMode == FMT_New) sc.MustGetStringName("=");
	else sc.ScriptError(nullptr);
}

void FMapInfoParser::ParseComma()
{
	if (SyntaxMode == FMT_New) sc.MustGetStringName(",");
}

bool FMapInfoParser::CheckNumber()
{
	if (SyntaxMode == FMT_New)
	{
		if (sc.CheckString(","))
		{
			sc.MustGetNumber();
			return true;
		}
		return false;
	}
	return sc.CheckNumber();
}

bool FMapInfoParser::CheckFloat()
{
	if (SyntaxMode == FMT_New)
	{
		if (sc.CheckString(","))
		{
			sc.MustGetFloat();
			return true;
		}
		return false;
	}
	return sc.CheckFloat();
}

void FMapInfoParser::SkipToNext()
{
	if (sc.CheckString("="))
	{
		do
		{
			sc.MustGetString();
		} while (sc.CheckString(","));
	}
}

void FMapInfoParser::CheckEndOfFile(const char* block)
{
	if (SyntaxMode == FMT_New && sc.End)
	{
		sc.ScriptError("Unexpected end of file in %s definition", block);
	}
}

void FMapInfoParser::SkipBlock()
{
	ParseOpenBrace();
	if (SyntaxMode != FMT_New) return;
	int depth = 1;
	while (depth > 0)
	{
		sc.MustGetString();
		if (sc.Compare("{")) depth++;
		else if (sc.Compare("}")) depth--;
	}
}

bool FMapInfoParser::CheckMapName(const FString& name)
{
	if (strncasecmp(name.GetChars(), "file:", 5) == 0)
	{
		sc.ScriptMessage("Map name '%s' refused: file paths are not allowed in map definitions", name.GetChars());
		return false;
	}
	return true;
}

bool FMapInfoParser::ParseLookupName(FString& dest)
{
	sc.MustGetString();
	if (sc.Compare("lookup"))
	{
		if (SyntaxMode == FMT_New) sc.MustGetStringName(",");
		sc.MustGetString();
		dest = sc.TokenText;
		return true;
	}
	if (sc.TokenText[0] == '$')
	{
		dest = sc.TokenText + 1;
		return true;
	}
	if (SyntaxMode != FMT_New)
	{
		dest = sc.TokenText;
		return false;
	}
	sc.UnGet();
	dest = "";
	do
	{
		sc.MustGetString();
		dest += sc.TokenText;
		dest += '\n';
	} while (sc.CheckString(","));
	dest.DeleteLastCharacter();
	return false;
}

void FMapInfoParser::ParseLumpOrTextureName(FString& name)
{
	sc.MustGetString();
	name = sc.TokenText;
}

void FMapInfoParser::ParseMusic(FString& name, int& order)
{
	order = 0;
	sc.MustGetString();
	const char* colon = strchr(sc.TokenText, ':');
	if (colon != nullptr)
	{
		order = atoi(colon + 1);
		name = FString(sc.TokenText, size_t(colon - sc.TokenText));
		return;
	}
	name = sc.TokenText;
	if (SyntaxMode == FMT_New)
	{
		if (sc.CheckString(","))
		{
			sc.MustGetNumber();
			order = sc.Number;
		}
	}
	else if (sc.CheckNumber())
	{
		order = sc.Number;
	}
}

void FMapInfoParser::ParseNextMap(FString& mapname)
{
	FString result;
	if (sc.CheckNumber())
	{
		result.Format(NumberedMaps ? "&wt@%02d" : "MAP%02d", sc.Number);
	}
	else
	{
		sc.MustGetString();
		result = sc.TokenText;
		const FName sequence = CheckEndSequence();
		if (sequence != NAME_None) result.Format("enDSeQ%04x", sequence.GetIndex());
	}
	if (CheckMapName(result)) mapname = result;
}

void FMapInfoParser::ParseCutscene(CutsceneDef& cdef)
{
	sc.MustGetStringName("{");
	while (GetBlockWord())
	{
		if (sc.Compare("}")) return;
		if (sc.Compare("video"))
		{
			ParseAssign();
			sc.MustGetString();
			cdef.video = sc.TokenText;
			cdef.function = "";
		}
		else if (sc.Compare("function"))
		{
			ParseAssign();
			// A qualified function name ("Class.Function") is one word.
			const bool cmode = sc.CMode;
			sc.SetCMode(false);
			sc.MustGetString();
			sc.SetCMode(cmode);
			cdef.function = sc.TokenText;
			cdef.video = "";
		}
		else if (sc.Compare("sound"))
		{
			ParseAssign();
			sc.MustGetString();
			cdef.soundName = sc.TokenText;
		}
		else if (sc.Compare("soundid"))
		{
			ParseAssign();
			sc.MustGetNumber();
			cdef.soundID = sc.Number;
		}
		else if (sc.Compare("fps"))
		{
			ParseAssign();
			sc.MustGetNumber();
			cdef.framerate = sc.Number;
		}
		else if (sc.Compare("delete"))
		{
			cdef.function = "none";
			cdef.video = "";
		}
		else if (sc.Compare("clear"))
		{
			cdef.Clear();
		}
	}
	sc.ScriptError("Unexpected end of file in %s definition", "cutscene");
}

//==========================================================================
// Clusters and episodes
//==========================================================================

void FMapInfoParser::ParseCluster()
{
	sc.MustGetNumber();
	const int number = sc.Number;
	cluster_info_t* clusterinfo = nullptr;
	for (cluster_info_t& existing : ClusterInfos)
	{
		if (existing.cluster == number)
		{
			clusterinfo = &existing;
			break;
		}
	}
	if (clusterinfo == nullptr) clusterinfo = &ClusterInfos[ClusterInfos.Reserve(1)];
	clusterinfo->Reset();
	clusterinfo->cluster = number;

	ParseOpenBrace();
	while (GetBlockWord())
	{
		if (sc.Compare("name"))
		{
			ParseAssign();
			if (ParseLookupName(clusterinfo->ClusterName)) clusterinfo->flags |= CLUSTER_LOOKUPCLUSTERNAME;
		}
		else if (sc.Compare("entertext") || sc.Compare("exittext"))
		{
			const bool enter = sc.Compare("entertext");
			FString& text = enter ? clusterinfo->EnterText : clusterinfo->ExitText;
			const uint32_t lookupFlag = enter ? CLUSTER_LOOKUPENTERTEXT : CLUSTER_LOOKUPEXITTEXT;
			ParseAssign();
			if (ParseLookupName(text))
			{
				clusterinfo->flags |= lookupFlag;
			}
			else
			{
				FString key;
				key.Format(enter ? "CLUSTERENTER%d" : "CLUSTEREXIT%d", number);
				if (LocalStrings.MatchDefaultString(key.GetChars(), text.GetChars()))
				{
					text = key;
					clusterinfo->flags |= lookupFlag;
				}
			}
		}
		else if (sc.Compare("music"))
		{
			ParseAssign();
			ParseMusic(clusterinfo->MessageMusic, clusterinfo->musicorder);
		}
		else if (sc.Compare("flat"))
		{
			ParseAssign();
			ParseLumpOrTextureName(clusterinfo->FinaleFlat);
		}
		else if (sc.Compare("pic"))
		{
			ParseAssign();
			ParseLumpOrTextureName(clusterinfo->FinaleFlat);
			clusterinfo->flags |= CLUSTER_FINALEPIC;
		}
		else if (sc.Compare("hub"))
		{
			clusterinfo->flags |= CLUSTER_HUB;
		}
		else if (sc.Compare("allowintermission"))
		{
			clusterinfo->flags |= CLUSTER_ALLOWINTERMISSION;
		}
		else if (sc.Compare("entertextislump"))
		{
			clusterinfo->flags |= CLUSTER_ENTERTEXTINLUMP;
		}
		else if (sc.Compare("exittextislump"))
		{
			clusterinfo->flags |= CLUSTER_EXITTEXTINLUMP;
		}
		else if (sc.Compare("cdtrack"))
		{
			ParseAssign();
			sc.MustGetNumber();
			clusterinfo->cdtrack = sc.Number;
		}
		else if (sc.Compare("cdid"))
		{
			ParseAssign();
			sc.MustGetString();
			clusterinfo->CdId = uint32_t(strtoul(sc.TokenText, nullptr, 16));
		}
		else if (sc.Compare("intro"))
		{
			ParseCutscene(clusterinfo->Intro);
		}
		else if (sc.Compare("outro"))
		{
			ParseCutscene(clusterinfo->Outro);
		}
		else if (sc.Compare("gameover"))
		{
			ParseCutscene(clusterinfo->GameOver);
		}
		else if (ParseCloseBrace())
		{
			break;
		}
		else
		{
			sc.ScriptMessage("Unknown property '%s' found in map definition\n", sc.TokenText);
			SkipToNext();
		}
	}
	if (clusterinfo->flags & CLUSTER_EXITTEXTINLUMP)
	{
		const int lump = fileSystem.CheckNumForFullName(clusterinfo->ExitText.GetChars(), true);
		if (lump > 0)
		{
			const char* archive = fileSystem.GetResourceFileName(fileSystem.GetFileContainer(lump));
			if (IsHexenArchive(archive))
			{
				FString key;
				key.Format("TXT_%.5s_%s", archive, clusterinfo->ExitText.GetChars());
				if (LocalStrings.exists(key.GetChars()))
				{
					clusterinfo->ExitText = key;
					clusterinfo->flags &= ~CLUSTER_EXITTEXTINLUMP;
					clusterinfo->flags |= CLUSTER_LOOKUPEXITTEXT;
				}
			}
		}
	}
	CheckEndOfFile("cluster");
}

void FMapInfoParser::ParseEpisodeInfo()
{
	FString map;
	FString name;
	FString pic;
	bool remove = false;
	char key = 0;
	bool noskill = false;
	bool optional = false;
	bool extended = false;
	CutsceneDef intro;

	sc.MustGetString();
	map = sc.TokenText;
	if (sc.CheckString("teaser"))
	{
		sc.MustGetString();
		if (gameinfo.flags & GI_SHAREWARE) map = sc.TokenText;
	}
	ParseOpenBrace();
	while (GetBlockWord())
	{
		if (sc.Compare("optional"))
		{
			optional = true;
		}
		else if (sc.Compare("extended"))
		{
			extended = true;
		}
		else if (sc.Compare("remove"))
		{
			remove = true;
		}
		else if (sc.Compare("noskillmenu"))
		{
			noskill = true;
		}
		else if (sc.Compare("name"))
		{
			ParseAssign();
			sc.MustGetString();
			name = strbin1(sc.TokenText);
		}
		else if (sc.Compare("picname"))
		{
			ParseAssign();
			sc.MustGetString();
			pic = sc.TokenText;
			if (name.IsEmpty()) name = FString("$") + pic;
		}
		else if (sc.Compare("key"))
		{
			ParseAssign();
			sc.MustGetString();
			key = sc.TokenText[0];
		}
		else if (sc.Compare("intro"))
		{
			ParseCutscene(intro);
		}
		else if (SyntaxMode != FMT_New)
		{
			sc.UnGet();
			break;
		}
		else if (sc.Compare("}"))
		{
			break;
		}
		else
		{
			sc.ScriptMessage("Unknown property '%s' found in episode definition\n", sc.TokenText);
			SkipToNext();
		}
	}
	CheckEndOfFile("episode");

	if (!CheckMapName(map)) return;
	if (extended && !(gameinfo.flags & GI_MENUHACK_EXTENDED)) return;
	if (optional && !remove && !P_CheckMapData(map.GetChars())) return;

	unsigned i;
	for (i = 0; i < EpisodeList.Size(); i++)
	{
		if (EpisodeList[i].EpisodeMap.CompareNoCase(map) == 0) break;
	}
	if (remove)
	{
		if (i < EpisodeList.Size()) EpisodeList.Delete(i);
		return;
	}
	if (i == EpisodeList.Size()) EpisodeList.Reserve(1);
	FEpisodeEntry& epi = EpisodeList[i];
	epi.EpisodeMap = map;
	epi.EpisodeName = name;
	epi.PicName = pic;
	epi.Shortcut = char(tolower(uint8_t(key)));
	epi.NoSkillMenu = noskill;
	epi.Intro = intro;
}

//==========================================================================
// Maps
//==========================================================================

level_info_t* FMapInfoParser::ParseMapHeader(level_info_t& defaultinfo)
{
	FString mapname;
	if (sc.CheckNumber())
	{
		if (SyntaxMode == FMT_New)
		{
			mapname = sc.TokenText;
		}
		else
		{
			mapname.Format("MAP%02d", sc.Number);
			mapname.Truncate(mapname.Len() > 7 ? 7 : mapname.Len());
			NumberedMaps = true;
			SyntaxMode = FMT_Old;
		}
	}
	else
	{
		sc.MustGetString();
		mapname = sc.TokenText;
	}

	level_info_t* levelinfo = nullptr;
	if (CheckMapName(mapname))
	{
		levelinfo = FindLevelInfo(mapname.GetChars(), false);
		if (levelinfo == nullptr) levelinfo = &LevelInfos[LevelInfos.Reserve(1)];
		*levelinfo = defaultinfo;
	}
	else
	{
		// The block is still read, into a record nobody keeps.
		static level_info_t discarded;
		discarded = defaultinfo;
		levelinfo = &discarded;
	}

	if (NumberedMaps)
	{
		levelinfo->VertWallShade = levelinfo->HorizWallShade = 0;
		levelinfo->flags |= 0x81801;
		levelinfo->flags2 |= 0x810110;
	}
	mapname.ToUpper();
	levelinfo->MapName = mapname;

	sc.MustGetString();
	if (sc.TokenText[0] == '$')
	{
		levelinfo->LevelName = sc.TokenText + 1;
		levelinfo->flags |= LEVEL_LOOKUPLEVELNAME;
	}
	else if (sc.Compare("lookup"))
	{
		sc.MustGetString();
		levelinfo->LevelName = sc.TokenText;
		levelinfo->flags |= LEVEL_LOOKUPLEVELNAME;
	}
	else if (LocalStrings.MatchDefaultString(levelinfo->MapName.GetChars(), sc.TokenText))
	{
		levelinfo->LevelName = levelinfo->MapName;
		levelinfo->flags |= LEVEL_LOOKUPLEVELNAME;
	}
	else
	{
		levelinfo->LevelName = sc.TokenText;
		if (NumberedMaps && sc.ScriptLump >= 0)
		{
			const char* archive = fileSystem.GetResourceFileName(fileSystem.GetFileContainer(sc.ScriptLump));
			if (IsHexenArchive(archive))
			{
				FString key;
				key.Format("TXT_%.5s_%s", archive, levelinfo->MapName.GetChars());
				if (LocalStrings.exists(key.GetChars()))
				{
					levelinfo->LevelName = key;
					levelinfo->flags |= LEVEL_LOOKUPLEVELNAME;
				}
			}
		}
	}

	levelinfo->levelnum = LevelNumberFromName(levelinfo->MapName);
	if (levelinfo->levelnum != 0)
	{
		const FString* music = LevelNumberMusic.CheckKey(levelinfo->levelnum);
		if (music != nullptr) levelinfo->Music = *music;
	}
	return levelinfo;
}

void FMapInfoParser::ParseMapDefinition(level_info_t& info)
{
	ParseOpenBrace();
	while (GetBlockWord())
	{
		if (ApplyMapFlagOption(*this, &info)) continue;
		const FMapOptInfo* option = FindMapOption(sc.TokenText);
		if (option != nullptr)
		{
			if (!option->old && SyntaxMode != FMT_New)
			{
				sc.ScriptError("MAPINFO option '%s' requires the new MAPINFO format", sc.TokenText);
			}
			option->handler(*this, &info);
			continue;
		}
		if (SyntaxMode != FMT_New)
		{
			sc.UnGet();
			break;
		}
		if (sc.Compare("}")) break;
		sc.ScriptMessage("Unknown property '%s' found in map definition\n", sc.TokenText);
		SkipToNext();
	}
	CheckEndOfFile("map");
}

//==========================================================================
// One lump
//==========================================================================

void FMapInfoParser::ParseMapInfo(int lump, level_info_t& gamedefaults, level_info_t& defaultinfo)
{
	sc.OpenLumpNum(lump);
	if (SyntaxMode == FMT_New) sc.SetCMode(true);
	IncludeStackEntry stackEntry(lump);
	const FLevelInfoIndexScope index;

	defaultinfo = gamedefaults;
	NumberedMaps = false;

	bool processed = false;
	for (int seen : ProcessedMapinfoLumps)
	{
		if (seen == lump) processed = true;
	}
	if (processed) sc.ScriptMessage("MAPINFO file is processed more than once\n");
	else ProcessedMapinfoLumps.Push(lump);

	// The keywords of the new syntax only, with the error the old syntax gives.
	static const struct
	{
		const char* keyword;
		const char* oldSyntaxError;
	} newOnly[] = {
		{ "gameinfo", "gameinfo definitions not supported with old MAPINFO syntax" },
		{ "intermission", "intermission definitions not supported with old MAPINFO syntax" },
		{ "doomednums", "doomednums definitions not supported with old MAPINFO syntax" },
		{ "damagetype", "damagetype definitions not supported with old MAPINFO syntax" },
		{ "spawnnums", "spawnnums definitions not supported with old MAPINFO syntax" },
		{ "conversationids", "conversationids definitions not supported with old MAPINFO syntax" },
		{ "automap", "automap colorset definitions not supported with old MAPINFO syntax" },
		{ "automap_overlay", "automap colorset definitions not supported with old MAPINFO syntax" },
	};

	while (GetBlockWord())
	{
		int newOnlyIndex = -1;
		for (int i = 0; i < int(sizeof(newOnly) / sizeof(newOnly[0])); i++)
		{
			if (sc.Compare(newOnly[i].keyword)) newOnlyIndex = i;
		}
		if (newOnlyIndex >= 0)
		{
			if (SyntaxMode == FMT_Old) sc.ScriptError("%s", newOnly[newOnlyIndex].oldSyntaxError);
			SyntaxMode = FMT_New;
			switch (newOnlyIndex)
			{
			case 0: ParseGameInfo(); break;
			case 1: ParseIntermission(); break;
			case 2: ParseDoomEdNums(); break;
			case 3: ParseDamageDefinition(); break;
			case 4: ParseSpawnNums(); break;
			case 5: ParseConversationIDs(); break;
			case 6: ParseAMColors(false); break;
			case 7: ParseAMColors(true); break;
			}
			continue;
		}

		if (sc.Compare("include"))
		{
			sc.MustGetString();
			const FString name = sc.TokenText;
			const int inclump = fileSystem.CheckNumForFullName(name.GetChars(), true);
			if (inclump < 0) sc.ScriptError("include file '%s' not found", name.GetChars());
			if (IsOnIncludeStack(inclump))
			{
				sc.ScriptError("MAPINFO include loop: '%s' is already being read", name.GetChars());
			}
			// The stack holds this lump and those that include it.
			if (int(IncludeStack.Size()) > MAX_MAPINFO_INCLUDE_DEPTH)
			{
				sc.ScriptError("MAPINFO includes nest more than %d deep at '%s'", MAX_MAPINFO_INCLUDE_DEPTH,
					name.GetChars());
			}
			if (fileSystem.GetFileContainer(sc.ScriptLump) == 0 && fileSystem.GetFileContainer(inclump) > 0)
			{
				I_FatalError("File %s is overriding core lump %s.",
					fileSystem.GetResourceFileFullName(fileSystem.GetFileContainer(inclump)), name.GetChars());
			}
			FMapInfoParser nested(sc.ActiveSymbols, SyntaxMode);
			nested.ParseMapInfo(inclump, gamedefaults, defaultinfo);
		}
		else if (sc.Compare("gamedefaults"))
		{
			gamedefaults.Reset();
			ParseMapDefinition(gamedefaults);
			defaultinfo = gamedefaults;
		}
		else if (sc.Compare("defaultmap"))
		{
			defaultinfo = gamedefaults;
			ParseMapDefinition(defaultinfo);
		}
		else if (sc.Compare("adddefaultmap"))
		{
			ParseMapDefinition(defaultinfo);
		}
		else if (sc.Compare("map"))
		{
			level_info_t* levelinfo = ParseMapHeader(defaultinfo);
			ParseMapDefinition(*levelinfo);
			if (levelinfo->SkyPic2.CompareNoCase("-NOFLAT-") == 0) levelinfo->SkyPic2 = levelinfo->SkyPic1;
			if (levelinfo->MapName.IsNotEmpty()) ClaimLevelNumber(*levelinfo);
		}
		else if (sc.Compare("clusterdef") || (SyntaxMode != FMT_Old && sc.Compare("cluster")))
		{
			ParseCluster();
		}
		else if (sc.Compare("episode"))
		{
			ParseEpisodeInfo();
		}
		else if (sc.Compare("clearepisodes"))
		{
			EpisodeList.Clear();
		}
		else if (sc.Compare("skill"))
		{
			ParseSkill();
		}
		else if (sc.Compare("clearskills"))
		{
			SkillList.Clear();
			DefaultSkillIndex = -1;
		}
		else
		{
			sc.ScriptError("%s: Unknown top level keyword", sc.TokenText);
		}
	}
}

//==========================================================================
// The pass
//==========================================================================

namespace
{

struct CompatLevel
{
	const char* word;
	uint32_t flags1;
	uint32_t flags2;
};

constexpr uint32_t BoomCompat1 = 0x800 | 0x2000 | 0x8000 | 0x10000 | 0x80000 | 0x80000000;
constexpr CompatLevel CompatLevels[] = {
	{ "mbf", BoomCompat1 | 0x800000 | 0x1000000 | 0x4000000, 0x8 | 0x100 | 0x1000 | 0x2000 | 0x4000 },
	{ "boom", BoomCompat1, 0x8 | 0x100 | 0x4000 },
	{ "mbf21", BoomCompat1 | 0x800000, 0x8 | 0x100 | 0x1000 | 0x2000 },
	{ nullptr, 0, 0 },
	{ nullptr, 0, 0 },
	{ "vanilla",
		0x1 | 0x2 | 0x4 | 0x100 | 0x200 | 0x800 | 0x1000 | 0x2000 | 0x10000 | 0x80000 | 0x100000 | 0x2000000 |
			0x8000000 | 0x20000000 | 0x80000000,
		0x2 | 0x8 | 0x100 | 0x4000 },
};

} // namespace

void G_ParseMapInfo(FString basemapinfo)
{
	const FLevelInfoIndexScope index;
	level_info_t gamedefaults;

	uint32_t compatMask1 = 0;
	uint32_t compatMask2 = 0;
	if (gameinfo.gametype == GAME_Doom)
	{
		const int lump = fileSystem.CheckNumForName("COMPLVL");
		if (lump >= 0)
		{
			const int length = fileSystem.FileLength(lump);
			// The word to compare with is chosen by the lump's exact length.
			if (length >= 3 && length <= 7)
			{
				const CompatLevel& level = CompatLevels[length - 3];
				if (level.word != nullptr)
				{
					auto data = fileSystem.ReadFile(lump);
					if (strncasecmp(static_cast<const char*>(data.data()), level.word, size_t(length)) == 0)
					{
						compatMask1 = level.flags1;
						compatMask2 = level.flags2;
					}
				}
			}
		}
	}

	if (basemapinfo.IsNotEmpty())
	{
		const int baselump = fileSystem.GetNumForFullName(basemapinfo.GetChars());
		if (fileSystem.GetFileContainer(baselump) > 0)
		{
			I_FatalError("File %s is overriding core lump %s.",
				fileSystem.GetResourceFileName(fileSystem.GetFileContainer(baselump)), basemapinfo.GetChars());
		}
		level_info_t defaultinfo;
		FMapInfoParser parse(nullptr, FMapInfoParser::FMT_Unknown);
		parse.ParseMapInfo(baselump, gamedefaults, defaultinfo);
	}

	gamedefaults.compatflags |= compatMask1;
	gamedefaults.CompatMask |= compatMask1;
	gamedefaults.compatflags2 |= compatMask2;
	gamedefaults.CompatMask2 |= compatMask2;

	static const char* mapinfonames[] = { "MAPINFO", "OMAPINFO", "UMAPINFO", nullptr };
	int lastlump = 0;
	int nameindex;
	int lump;
	while ((lump = fileSystem.FindLumpMulti(mapinfonames, &lastlump, false, &nameindex)) != -1)
	{
		const int container = fileSystem.GetFileContainer(lump);
		if (nameindex == 0)
		{
			if (fileSystem.CheckNumForName("OMAPINFO", FileSys::ns_global, container, true) != -1) continue;
		}
		else if (nameindex == 2)
		{
			if (fileSystem.CheckNumForName("OMAPINFO", FileSys::ns_global, container, true) != -1 ||
				fileSystem.CheckNumForName("MAPINFO", FileSys::ns_global, container, true) != -1)
			{
				continue;
			}
			ParseUMapInfo(lump);
			continue;
		}
		CommitUMapinfo(&gamedefaults);
		level_info_t defaultinfo;
		FMapInfoParser parse(nullptr, nameindex == 1 ? FMapInfoParser::FMT_New : FMapInfoParser::FMT_Unknown);
		parse.ParseMapInfo(lump, gamedefaults, defaultinfo);
	}
	CommitUMapinfo(&gamedefaults);

	if (EpisodeList.Size() == 0)
	{
		I_FatalError("You cannot use clearepisodes in a MAPINFO if you do not define any new episodes after it.");
	}
	if (SkillList.Size() == 0)
	{
		I_FatalError("You cannot use clearskills in a MAPINFO if you do not define any new skills after it.");
	}

	TArray<FString> secretMaps;
	for (const level_info_t& info : LevelInfos)
	{
		if (info.NextSecretMap.IsNotEmpty() && info.NextSecretMap.Compare(info.NextMap) != 0)
		{
			secretMaps.Push(info.NextSecretMap);
		}
	}
	for (const FString& name : secretMaps)
	{
		level_info_t* secret = FindLevelInfo(name.GetChars(), false);
		if (secret != nullptr) secret->flags3 |= LEVEL3_SECRET;
	}
}

void G_ClearMapinfo()
{
	LevelInfos.Clear();
	ClusterInfos.Clear();
	EpisodeList.Clear();
	SkillList.Clear();
	DefaultSkillIndex = -1;
	DeinitIntermissions();
	if (Level != nullptr)
	{
		Level->info = nullptr;
	}
	ProcessedMapinfoLumps.Clear();
}
