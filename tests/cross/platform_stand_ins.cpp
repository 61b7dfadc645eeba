// The few platform services that the engine folders' console commands,
// variable callbacks and script natives name, from the platform files that
// need SDL (left out of this build). The checks never call them; the
// linker only needs them because registrations keep their callers.

#include "platform/input.h"
#include "platform/presence.h"
#include "platform/system_services.h"

bool I_SetCursor(FGameTexture* cursor)
{
	return false;
}

void I_OpenShellFolder(const char* path)
{
}

void I_UpdateDiscordPresence(bool send, const char* status, const char* applicationId, const char* steamApplicationId)
{
}
