// The FraggleScript header of a map: its scripts section becomes the level
// script of a new thinker, its level-info section changes level settings at
// once; and the actors of the map's things get their script numbers.

#include <cstring>
#include <strings.h>
#include <utility>

#include "common/audio/music/music.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/sky_setup.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/map_data.h"
#include "level/script_starts.h"
#include "level/setup/line_translator.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "world/actor.h"

namespace
{

enum
{
	HeaderScripts = 0,
	HeaderLevelInfo = 1,
	HeaderNone = 2,
};

// The special that runs a FraggleScript script from a line.
constexpr int FsExecuteSpecial = 158;

// The text after the first "=" with its leading blanks, up to any "//";
// false when the line has no "=".
bool ValueAfterEquals(const FString& line, FString& value)
{
	const long equals = line.IndexOf('=');
	if (equals < 0) return false;
	const char* text = line.GetChars() + equals + 1;
	while (*text == ' ' || *text == '\t') text++;
	value = text;
	const long comment = value.IndexOf("//");
	if (comment >= 0) value.Truncate(comment);
	return true;
}

}

class FScriptLoader
{
public:
	explicit FScriptLoader(FLevelLocals* level) : level(level) {}

	bool ParseInfo(MapData* map);

private:
	void ParseInfoCmd(char* line, FString& scriptsrc);
	void LevelInfoKey(const FString& line);

	int32_t headerMode = HeaderNone;
	int32_t drowning = -1;
	bool sawScripts = false;
	bool stopReading = false;
	FLevelLocals* level;
};

void FScriptLoader::ParseInfoCmd(char* line, FString& scriptsrc)
{
	for (char* c = line; *c != 0; c++)
	{
		if (uint8_t(*c) < 32 || uint8_t(*c) >= 128) *c = ' ';
	}
	if (headerMode != HeaderScripts)
	{
		size_t length = strlen(line);
		while (length > 0 && line[length - 1] == ' ') line[--length] = 0;
		while (*line == ' ') line++;
		if (*line == 0 || *line == '#' || *line == ';' || strncmp(line, "//", 2) == 0) return;
	}
	if (*line == '[')
	{
		const char* name = line + 1;
		if (strncasecmp(name, "scripts", 7) == 0)
		{
			headerMode = HeaderScripts;
			sawScripts = true;
		}
		else if (strncasecmp(name, "level info", 10) == 0)
		{
			headerMode = HeaderLevelInfo;
		}
		return;
	}
	if (headerMode == HeaderScripts)
	{
		scriptsrc += line;
		scriptsrc += "\n";
	}
	else if (headerMode == HeaderLevelInfo)
	{
		LevelInfoKey(line);
	}
}

void FScriptLoader::LevelInfoKey(const FString& line)
{
	FScanner sc;
	sc.OpenString("LEVELINFO", line);
	sc.SetCMode(true);
	if (!sc.GetString()) return;
	const FString key = sc.TokenText;
	FString value;

	if (key.CompareNoCase("levelname") == 0)
	{
		if (ValueAfterEquals(line, value)) level->LevelName = value;
	}
	else if (key.CompareNoCase("partime") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetNumber();
		level->partime = sc.Number;
	}
	else if (key.CompareNoCase("music") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		if (!FS_ChangeMusic(sc.TokenText)) S_ChangeMusic(level->Music.GetChars(), level->musicorder, true, false);
	}
	else if (key.CompareNoCase("skyname") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		level->skytexture1 = level->skytexture2 =
			TexMan.GetTextureID(sc.TokenText, ETextureType::Wall, TEXMAN_Overridable | TEXMAN_ReturnFirst);
		InitSkyMap(level);
	}
	else if (key.CompareNoCase("interpic") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		if (level->info != nullptr) level->info->ExitPic = sc.TokenText;
	}
	else if (key.CompareNoCase("gravity") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetNumber();
		level->gravity = sc.Number * 8.0;
	}
	else if (key.CompareNoCase("nextlevel") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		level->NextMap = sc.TokenText;
	}
	else if (key.CompareNoCase("nextsecret") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		level->NextSecretMap = sc.TokenText;
	}
	else if (key.CompareNoCase("drown") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetNumber();
		drowning = sc.Number != 0;
	}
	else if (key.CompareNoCase("consolecmd") == 0)
	{
		if (ValueAfterEquals(line, value)) FS_EmulateCmd(level, value.GetChars());
	}
	else if (key.CompareNoCase("ignore") == 0)
	{
		sc.MustGetStringName("=");
		sc.MustGetNumber();
		stopReading = sc.Number != 0;
	}
}

bool FScriptLoader::ParseInfo(MapData* map)
{
	stopReading = false;
	TArray<char> text;
	bool global = false;
	if (map != nullptr && map->Size(ML_LABEL) > 0)
	{
		TArray<uint8_t> bytes = map->Read(ML_LABEL);
		text.Resize(bytes.Size());
		if (bytes.Size() != 0) memcpy(text.Data(), bytes.Data(), bytes.Size());
	}
	else
	{
		const int lump = fileSystem.CheckNumForName("FSGLOBAL");
		if (lump < 0 || fileSystem.FileLength(lump) <= 0) return false;
		FileSys::FileData data = fileSystem.ReadFile(lump);
		text.Resize(unsigned(data.size()));
		if (data.size() != 0) memcpy(text.Data(), data.data(), size_t(data.size()));
		global = true;
	}
	text.Push('\n');
	text.Push('\r');
	text.Push(0);
	sawScripts = false;
	headerMode = HeaderNone;
	drowning = -1;

	// A zero byte inside the lump ends a line of it as well as the text.
	FString scriptsrc;
	char* line = text.Data();
	char* const end = text.Data() + text.Size() - 1;
	for (char* c = line; c < end; c++)
	{
		if (*c != '\n') continue;
		*c = 0;
		if (!stopReading) ParseInfoCmd(line, scriptsrc);
		line = c + 1;
	}

	if (sawScripts)
	{
		if (FraggleThinkerOf(level) != nullptr)
		{
			I_Error("Only one FraggleThinker is allowed to exist at a time.\nCheck your code.");
		}
		DFraggleThinker* thinker = CreateFraggleThinker(level);
		DFsScript* script = thinker->levelscript;
		script->data.Resize(unsigned(scriptsrc.Len() + 1));
		memcpy(script->data.Data(), scriptsrc.GetChars(), scriptsrc.Len() + 1);
		if (drowning < 0) drowning = (level->maptype != MAPTYPE_DOOM || global) ? 1 : 0;
		if (drowning == 0) level->airsupply = 0;
	}
	return sawScripts;
}

void T_LoadScripts(FLevelLocals* level, MapData* map)
{
	FScriptLoader loader(level);
	const bool hasScripts = loader.ParseInfo(map);

	// Maps made for FraggleScript put its line type at 272; other Doom maps
	// keep the translator's order.
	FXlatTranslator* translator = level->Translator;
	if ((gameinfo.gametype & (GAME_Doom | GAME_Heretic)) && (level->info == nullptr || level->info->Translator.IsEmpty())
		&& level->maptype == MAPTYPE_DOOM && translator != nullptr && translator->LineEntries.Size() >= 273
		&& translator->LineEntries[hasScripts ? 270 : 272].Special == FsExecuteSpecial)
	{
		std::swap(translator->LineEntries[270], translator->LineEntries[272]);
	}
}

void T_AddSpawnedThing(FLevelLocals* level, AActor* actor)
{
	DFraggleThinker* thinker = FraggleThinkerOf(level);
	if (thinker == nullptr) return;
	TObjPtr<AActor> entry;
	entry = actor;
	thinker->spawnedthings.Push(entry);
}
