// Passes the bots' wish to attach the status bar on to the status bar's own
// hooks; the bots live in movement, which does not include the actors.

#include "simulation/actors/status_bar_hooks.h"
#include "simulation/movement/bots/bots.h"

namespace
{

void AttachStatusBar(player_t* player)
{
	if (StatusBarHooks.AttachToPlayer != nullptr) StatusBarHooks.AttachToPlayer(player);
}

const bool BotServicesInstalled = (BotServices = FBotServices { AttachStatusBar }, true);

} // namespace
