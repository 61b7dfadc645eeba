// Passes the bots' wish to attach the status bar on to the status bar's own
// hooks; the bots live in movement, which does not include the actors.

#include "simulation/actors/actor_helpers.h"
#include "hud/status_bar.h"
#include "simulation/movement/bots/bots.h"

namespace
{

void AttachStatusBar(player_t* player)
{
	if (StatusBar != nullptr)
	{
		StatusBar->AttachToPlayer(player);
	}
}

const bool BotServicesInstalled = (BotServices = FBotServices { AttachStatusBar }, true);

} // namespace
