#include "level/mapinfo/umapinfo.h"

#include <cstring>

#include "level/gamedefs/game_info.h"
#include "level/mapinfo/intermission_definitions.h"
#include "level/mapinfo/map_info.h"
#include "utility/cmdlib.h"
#include "utility/scanner.h"

namespace
{

struct FUMapinfoEntry
{
	FString MapName;
	FString LevelName;
	FString InterText;
	FString InterTextSecret;
	FString Author;
	FString Label;
	TArray<FSpecialActionEntry> BossActions;
	bool BossCleared = false;
	char LevelPic[9] = "";
	char NextMap[9] = "";
	char NextSecret[9] = "";
	char Music[9] = "";
	char SkyTexture[9] = "";
	char EndPic[9] = "";
	char ExitPic[9] = "";
	char EnterPic[9] = "";
	char ExitAnim[9] = "";
	char EnterAnim[9] = "";
	char InterBackdrop[9] = "FLOOR4_8";
	char InterMusic[9] = "";
	int partime = 0;
	int nointermission = 0;
};

TArray<FUMapinfoEntry> PendingUMapEntries;

void ParseUMapLumpName(FScanner& sc, char* target)
{
	sc.MustGetToken(TK_StringConst);
	if (strlen(sc.TokenText) > 8) sc.ScriptError("String too long. Maximum size is 8 characters.");
	uppercopy(target, sc.TokenText);
	target[8] = 0;
}

// Map names reach the map opener, which opens "file:" names as local paths.
bool IsRefusedMapName(FScanner& sc, const char* name)
{
	if (strncasecmp(name, "file:", 5) != 0) return false;
	sc.ScriptMessage("Map name '%s' refused: file paths are not allowed in map definitions", name);
	return true;
}

void ParseUMapMapName(FScanner& sc, char* target)
{
	char name[9];
	ParseUMapLumpName(sc, name);
	if (!IsRefusedMapName(sc, name)) memcpy(target, name, sizeof(name));
}

FString ParseUMapMultiString(FScanner& sc)
{
	if (sc.CheckToken(TK_Identifier))
	{
		if (!sc.Compare("clear")) sc.ScriptError("Either 'clear' or string constant expected");
		return "-";
	}
	FString result;
	do
	{
		sc.MustGetToken(TK_StringConst);
		if (result.IsNotEmpty()) result += '\n';
		result += sc.TokenText;
	} while (sc.CheckToken(','));
	return result;
}

void ApplyEpisode(const FString& text, const FString& map)
{
	if (text.IsEmpty()) return;
	if (text.Compare("-") == 0)
	{
		EpisodeList.Clear();
		return;
	}
	TArray<FString> parts;
	long start = 0;
	for (;;)
	{
		const long end = text.IndexOf('\n', start);
		if (end < 0)
		{
			parts.Push(text.Mid(size_t(start)));
			break;
		}
		parts.Push(text.Mid(size_t(start), size_t(end - start)));
		start = end + 1;
	}
	FEpisodeEntry entry;
	entry.EpisodeMap = map;
	entry.PicName = parts[0];
	if (parts.Size() > 1) entry.EpisodeName = strbin1(parts[1].GetChars());
	if (parts.Size() > 2 && parts[2].IsNotEmpty()) entry.Shortcut = char(tolower(uint8_t(parts[2][0])));
	for (FEpisodeEntry& existing : EpisodeList)
	{
		if (existing.EpisodeMap.CompareNoCase(map) == 0)
		{
			existing = entry;
			return;
		}
	}
	EpisodeList.Push(entry);
}

void ParseMapEntry(FScanner& sc, FUMapinfoEntry& val)
{
	sc.MustGetToken(TK_Identifier);
	val.MapName = sc.TokenText;
	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		sc.MustGetToken(TK_Identifier);
		const FString key = sc.TokenText;
		sc.MustGetToken('=');
		const char* k = key.GetChars();
		if (!strcasecmp(k, "levelname"))
		{
			sc.MustGetToken(TK_StringConst);
			val.LevelName = sc.TokenText;
		}
		else if (!strcasecmp(k, "author"))
		{
			sc.MustGetToken(TK_StringConst);
			val.Author = sc.TokenText;
		}
		else if (!strcasecmp(k, "label"))
		{
			if (sc.CheckToken(TK_Identifier))
			{
				if (!sc.Compare("clear")) sc.ScriptError("Either 'clear' or string constant expected");
				val.Label = "*";
			}
			else
			{
				sc.MustGetToken(TK_StringConst);
				val.Label = sc.TokenText;
			}
		}
		else if (!strcasecmp(k, "next")) ParseUMapMapName(sc, val.NextMap);
		else if (!strcasecmp(k, "nextsecret")) ParseUMapMapName(sc, val.NextSecret);
		else if (!strcasecmp(k, "levelpic")) ParseUMapLumpName(sc, val.LevelPic);
		else if (!strcasecmp(k, "skytexture")) ParseUMapLumpName(sc, val.SkyTexture);
		else if (!strcasecmp(k, "music")) ParseUMapLumpName(sc, val.Music);
		else if (!strcasecmp(k, "endpic")) ParseUMapLumpName(sc, val.EndPic);
		else if (!strcasecmp(k, "exitpic")) ParseUMapLumpName(sc, val.ExitPic);
		else if (!strcasecmp(k, "enterpic")) ParseUMapLumpName(sc, val.EnterPic);
		else if (!strcasecmp(k, "exitanim")) ParseUMapLumpName(sc, val.ExitAnim);
		else if (!strcasecmp(k, "enteranim")) ParseUMapLumpName(sc, val.EnterAnim);
		else if (!strcasecmp(k, "interbackdrop")) ParseUMapLumpName(sc, val.InterBackdrop);
		else if (!strcasecmp(k, "intermusic")) ParseUMapLumpName(sc, val.InterMusic);
		else if (!strcasecmp(k, "endcast") || !strcasecmp(k, "endbunny") || !strcasecmp(k, "endgame"))
		{
			sc.MustGetBoolToken();
			const char* picture = !strcasecmp(k, "endcast") ? "$CAST" : !strcasecmp(k, "endbunny") ? "$BUNNY" : "!";
			strcpy(val.EndPic, sc.Number ? picture : "-");
		}
		else if (!strcasecmp(k, "nointermission"))
		{
			sc.MustGetBoolToken();
			val.nointermission = sc.Number;
		}
		else if (!strcasecmp(k, "partime"))
		{
			sc.MustGetValue(false);
			val.partime = sc.Number;
		}
		else if (!strcasecmp(k, "intertext"))
		{
			val.InterText = ParseUMapMultiString(sc);
		}
		else if (!strcasecmp(k, "intertextsecret"))
		{
			val.InterTextSecret = ParseUMapMultiString(sc);
		}
		else if (!strcasecmp(k, "episode"))
		{
			const FString episode = ParseUMapMultiString(sc);
			if (!IsRefusedMapName(sc, val.MapName.GetChars())) ApplyEpisode(episode, val.MapName);
		}
		else if (!strcasecmp(k, "bossaction"))
		{
			sc.MustGetToken(TK_Identifier);
			if (sc.Compare("clear"))
			{
				val.BossActions.Clear();
				val.BossCleared = true;
			}
			else
			{
				FSpecialActionEntry action;
				action.Type = FName(sc.TokenText);
				sc.MustGetToken(',');
				sc.MustGetValue(false);
				const int special = sc.Number;
				sc.MustGetToken(',');
				sc.MustGetValue(false);
				const int tag = sc.Number;
				// Without a tag only the exit specials do anything.
				if (tag != 0 || special == 11 || special == 51 || special == 52 || special == 124)
				{
					action.Action = special | 0x40000000;
					action.Args[0] = tag;
					val.BossActions.Push(action);
				}
			}
		}
		else
		{
			do
			{
				if (!sc.CheckValue(true))
				{
					sc.MustGetAnyToken();
					if (sc.TokenKind != TK_Identifier && sc.TokenKind != TK_StringConst && sc.TokenKind != TK_True &&
						sc.TokenKind != TK_False)
					{
						sc.ScriptError("Identifier or value expected");
					}
				}
			} while (sc.CheckToken(','));
		}
	}
	if (val.EndPic[0] != 0)
	{
		val.NextMap[0] = 0;
		val.NextSecret[0] = 0;
		if (val.EndPic[0] == '!') val.EndPic[0] = 0;
	}
}

void SetInterText(level_info_t* info, const char* destination, const FString& text, const FUMapinfoEntry& entry)
{
	if (text.IsEmpty()) return;
	FExitTextEntry exitText;
	if (text.Compare("-") == 0)
	{
		exitText.mDefined = 0;
	}
	else
	{
		exitText.mDefined = FExitTextEntry::DEF_TEXT | FExitTextEntry::DEF_MUSIC | FExitTextEntry::DEF_BACKDROP;
		exitText.mOrder = 0;
		exitText.mText = text;
		exitText.mMusic = entry.InterMusic[0] != 0 ? FString(entry.InterMusic) : gameinfo.intermissionMusic;
		exitText.mBackdrop = entry.InterBackdrop;
	}
	info->ExitTexts.Insert(FName(destination), exitText);
}

} // namespace

int PendingUMapEntryCount()
{
	return int(PendingUMapEntries.Size());
}

bool ParseUMapInfo(int lumpnum)
{
	FScanner sc(lumpnum);
	sc.SetCMode(true);
	while (sc.GetToken())
	{
		sc.TokenMustBe(TK_Map);
		FUMapinfoEntry parsed;
		ParseMapEntry(sc, parsed);
		if (IsRefusedMapName(sc, parsed.MapName.GetChars())) continue;
		for (FUMapinfoEntry& queued : PendingUMapEntries)
		{
			if (queued.MapName.Compare(parsed.MapName) == 0) queued = parsed;
		}
		PendingUMapEntries.Push(parsed);
	}
	return true;
}

void CommitUMapinfo(level_info_t* defaultinfo)
{
	for (const FUMapinfoEntry& map : PendingUMapEntries)
	{
		level_info_t* levelinfo = FindLevelInfo(map.MapName.GetChars(), false);
		if (levelinfo == nullptr)
		{
			levelinfo = &LevelInfos[LevelInfos.Reserve(1)];
			*levelinfo = *defaultinfo;
		}
		levelinfo->MapName = map.MapName;
		if (map.LevelName.IsNotEmpty())
		{
			levelinfo->LevelName = map.LevelName;
			levelinfo->TitlePatch = "";
		}
		if (map.Author.IsNotEmpty()) levelinfo->AuthorName = map.Author;
		if (map.Label.IsNotEmpty()) levelinfo->MapLabel = map.Label;
		if (map.LevelPic[0]) levelinfo->TitlePatch = map.LevelPic;
		if (map.NextMap[0])
		{
			levelinfo->NextMap = map.NextMap;
		}
		else if (map.EndPic[0])
		{
			FName sequence;
			if (!strcasecmp(map.EndPic, "$CAST")) sequence = "INTER_CAST";
			else if (!strcasecmp(map.EndPic, "$BUNNY")) sequence = "INTER_BUNNY";
			else sequence = MakeEndPic(map.EndPic);
			if (sequence != NAME_None) levelinfo->NextMap.Format("enDSeQ%04x", sequence.GetIndex());
		}
		if (map.NextSecret[0]) levelinfo->NextSecretMap = map.NextSecret;
		if (map.Music[0])
		{
			levelinfo->Music = map.Music;
			levelinfo->musicorder = 0;
		}
		if (map.SkyTexture[0])
		{
			levelinfo->SkyPic1 = map.SkyTexture;
			levelinfo->skyspeed1 = 0;
			levelinfo->SkyPic2 = "";
			levelinfo->skyspeed2 = 0;
		}
		if (map.partime > 0) levelinfo->partime = map.partime;
		if (map.EnterPic[0]) levelinfo->EnterPic = map.EnterPic;
		if (map.ExitPic[0]) levelinfo->ExitPic = map.ExitPic;
		if (map.EnterAnim[0]) levelinfo->EnterAnim = map.EnterAnim;
		if (map.ExitAnim[0]) levelinfo->ExitAnim = map.ExitAnim;
		if (map.BossActions.Size() > 0 || map.BossCleared)
		{
			levelinfo->SpecialActions = map.BossActions;
			levelinfo->flags &= ~(0x10u | 0x20 | 0x40 | 0x80 | 0x100000 | 0x200000 | 0x400000 | 0x800000 | 0x300);
			levelinfo->flags3 &= ~(0x800u | 0x1000 | 0x2000 | 0x4000 | 0x8000);
		}
		SetInterText(levelinfo, "Normal", map.InterText, map);
		SetInterText(levelinfo, "Secret", map.InterTextSecret, map);
		if (map.nointermission) levelinfo->flags |= 0x1;
		if (!(levelinfo->flags2 & LEVEL2_NEEDCLUSTERTEXT)) levelinfo->flags2 |= LEVEL2_NOCLUSTERTEXT;
	}
	PendingUMapEntries.Reset();
}
