#include "game/display/window_title.h"

#include <cstring>

#include "console/cvars.h"
#include "game/configuration/iwad.h"
#include "platform/presence.h"

CUSTOM_CVAR(Bool, i_discordrpc, false, Archived | GlobalSection)
{
	I_UpdateWindowTitle();
}

CUSTOM_CVAR(Int, I_FriendlyWindowTitle, 1, Archived | GlobalSection | NoInitialCallback)
{
	I_UpdateWindowTitle();
}

FString StripColorEscapes(const char* text)
{
	FString result;
	if (text == nullptr)
		return result;
	for (const char* p = text; *p != '\0'; p++)
	{
		if (*p != '\x1c')
		{
			result += *p;
			continue;
		}
		if (p[1] == '\0')
			break;
		if (p[1] != '[')
		{
			p++;
			continue;
		}
		const char* close = strchr(p + 2, ']');
		if (close == nullptr)
			break;
		p = close;
	}
	return result;
}

void I_UpdateWindowTitle()
{
	const char* applicationId = GameStartupInfo.DiscordAppId.GetChars();
	const char* steamId = GameStartupInfo.SteamAppId.GetChars();
	FString title;
	switch (*I_FriendlyWindowTitle)
	{
	case 1:
	case 2:
		// The level name joins once levels run; until then the game's name
		// is the whole title.
		title = StripColorEscapes(GameStartupInfo.Name.GetChars());
		break;
	default:
		I_UpdateDiscordPresence(false, nullptr, applicationId, steamId);
		return;
	}
	const bool send = *i_discordrpc;
	I_UpdateDiscordPresence(send, send ? title.GetChars() : nullptr, send ? applicationId : nullptr,
		send ? steamId : nullptr);
}
