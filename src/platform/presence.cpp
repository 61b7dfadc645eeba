#include "platform/presence.h"

#include <ctime>

#include "platform/presence_client.h"
#include "utility/printf.h"

const char* const DefaultPresenceApplicationId = "951713805968736286";

namespace
{

void HandleDiscordReady(const PresenceUser* user)
{
	Printf("\nDiscord: connected to user %s#%s - %s\n", user->username, user->discriminator, user->userId);
}

void HandleDiscordDisconnected(int code, const char* message)
{
	Printf("\nDiscord: disconnected (%d: %s)\n", code, message);
}

void HandleDiscordError(int code, const char* message)
{
	Printf("\nDiscord: error (%d: %s)\n", code, message);
}

// Secrets admit whoever holds them to a game: they stay out of the console
// and the log.
void HandleDiscordJoin(const char* secret)
{
	Printf("\nDiscord: join received\n");
}

void HandleDiscordSpectate(const char* secret)
{
	Printf("\nDiscord: spectate received\n");
}

// The engine has no way to let a stranger in: every request is refused.
void HandleDiscordJoinRequest(const PresenceUser* user)
{
	PresenceReplyToJoin(user->userId, 0);
	Printf("\nDiscord: join request from %s#%s - %s\n", user->username, user->discriminator, user->userId);
}

}

void I_UpdateDiscordPresence(bool send, const char* status, const char* applicationId, const char* steamApplicationId)
{
	const char* id = applicationId != nullptr && applicationId[0] != '\0' ? applicationId : DefaultPresenceApplicationId;

	if (!PresenceStarted())
	{
		if (!send) return;
		PresenceHandlers engineHandlers{};
		engineHandlers.onReady = HandleDiscordReady;
		engineHandlers.onDisconnected = HandleDiscordDisconnected;
		engineHandlers.onError = HandleDiscordError;
		engineHandlers.onJoin = HandleDiscordJoin;
		engineHandlers.onSpectate = HandleDiscordSpectate;
		engineHandlers.onJoinRequest = HandleDiscordJoinRequest;
		PresenceStart(id, &engineHandlers, 1, steamApplicationId);
	}

	if (!send)
	{
		PresenceClear();
		return;
	}

	// The shown playing time counts from the first presence of the process.
	static const time_t startTime = time(nullptr);
	DiscordRichPresence presence{};
	presence.state = "Playing";
	presence.details = status;
	presence.startTimestamp = startTime;
	presence.largeImageKey = "game-image";
	presence.instance = 0;
	PresenceSet(&presence);
}
