// The game's answer to the music player: what a music name means here ("*"
// for the level's own music, string-table names, SNDINFO aliases).

#include "game/flow/music_callbacks.h"

#include <cstring>
#include <strings.h>

#include "common/audio/music/music.h"
#include "common/audio/sound/music_tables.h"
#include "console/game_state.h"
#include "level/level_locals.h"
#include "utility/printf.h"
#include "utility/string_table.h"

namespace
{

FString LookupMusic(const char* musicName, int& order)
{
	FString name;
	if (musicName != nullptr && strcmp(musicName, "*") == 0)
	{
		if ((gamestate != GS_LEVEL && gamestate != GS_TITLELEVEL) || Level == nullptr) return "";
		name = Level->Music;
		order = Level->musicorder;
	}
	else
	{
		name = musicName != nullptr ? musicName : "";
	}
	if (name.IsEmpty()) return "";
	if (strncasecmp(name.GetChars(), ",CD,", 4) == 0)
	{
		static bool warned = false;
		if (!warned) Printf("\x1cGCD Audio no longer supported\n");
		warned = true;
		return "";
	}
	if (name[0] == '/') name = name.Mid(1);
	if (name[0] == '$')
	{
		const char* text = LocalStrings.GetString(name.GetChars() + 1);
		if (text != nullptr && LocalStrings.exists(name.GetChars() + 1)) name = FString("D_") + text;
	}
	if (const FName* alias = MusicAliasMap.CheckKey(FName(name.GetChars())))
	{
		if (*alias == NAME_None)
		{
			order = -1;
			return "";
		}
		return alias->GetChars();
	}
	return name;
}

}

void G_SetMusicCallbacks()
{
	static MusicCallbacks callbacks = { LookupMusic };
	S_SetMusicCallbacks(&callbacks);
}
