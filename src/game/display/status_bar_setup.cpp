// The game's answers to the status bar: the console player, foreign demos,
// the event handlers' render hooks around the status bar, the network's view
// of each player, the menus and the console, and the HUD-scale hook of the
// size factor and aspect settings.

#include "game/demos/demos.h"
#include "level/events.h"
#include "game/flow/game_main.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"

namespace
{
EventManager& RenderEvents()
{
	return Level != nullptr ? Level->localEventManager : staticEventManager;
}

struct InstallStatusBarGameCalls
{
	InstallStatusBarGameCalls()
	{
		StatusBarGameCalls.ConsolePlayer = [] { return consoleplayer; };
		StatusBarGameCalls.PlayingForeignDemo = [] { return demoplayback && demover != DEMOGAMEVERSION; };
		StatusBarGameCalls.RenderUnderlay = [](EHudState state) { RenderEvents().RenderUnderlay(state); };
		StatusBarGameCalls.RenderOverlay = [](EHudState state) { RenderEvents().RenderOverlay(state); };
		StatusBarGameCalls.BatchRun = [] { return batchrun; };
		StatusBarGameCalls.Multiplayer = [] { return multiplayer; };
		StatusBarGameCalls.InconsistentTic = [](int player) { return playernet[player].inconsistent; };
		StatusBarGameCalls.Waiting = [](int player) { return playernet[player].waiting; };
		StatusBarGameCalls.AverageDelay = [](int player) {
			const int node = nodeforplayer[player];
			if (node < 0 || node >= MAXPLAYERS)
			{
				return 0;
			}
			int total = 0;
			for (int delay : netdelay[node])
			{
				total += delay;
			}
			return total / BACKUPTICS;
		};
		StatusBarGameCalls.MenuActive = [] { return menuactive != MENU_Off; };
		StatusBarGameCalls.HideConsole = [] { C_HideConsole(); };
	}
};

InstallStatusBarGameCalls statusBarGameCallsInstaller;
}
