// The actors' and specials' answers to the bots, which live in movement.

#include "simulation/actors/actor_helpers.h"
#include "hud/status_bar.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/specials/actions/line_activation.h"

namespace
{

bool TestActivateLine(line_t* line, AActor* activator, int side, int activationType)
{
	return P_TestActivateLine(line, activator, side, activationType);
}

void AttachStatusBar(player_t* player)
{
	if (StatusBar != nullptr)
	{
		StatusBar->AttachToPlayer(player);
	}
}

const bool BotServicesInstalled = (BotServices = FBotServices { P_GetRealMaxHealth, TestActivateLine, AttachStatusBar }, true);

} // namespace
