#pragma once
// The engine's rich presence: what the user plays, published to a local
// Discord client through the presence client (platform/presence_client.h).

// The application id used when the game gives none: the engine's own
// registration with the presence service.
extern const char* const DefaultPresenceApplicationId;

// Called with every window-title change. Starts the presence client with the
// first call whose `send` is true; `send` false clears the published activity
// and keeps the client. The status text becomes the activity's details.
void I_UpdateDiscordPresence(bool send, const char* status, const char* applicationId, const char* steamApplicationId);
