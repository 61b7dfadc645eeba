#include "game/flow/game_ticker.h"
#include "simulation/movement/bots/bots.h"

#include <cstring>

#include "common/audio/movies/screen_job.h"
#include "common/audio/music/music.h"
#include "console/bindings.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "game/cheats/cheat_keys.h"
#include "game/demos/demos.h"
#include "level/events.h"
#include "game/flow/intermission.h"
#include "game/flow/level_exit.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "simulation/actors/player_starts.h"
#include "simulation/specials/dialogues/conversations.h"
#include "game/display/screenshots.h"
#include "game/flow/play_ticker.h"
#include "game/savegame/savegame.h"
#include "world/world_state.h"
#include "game/flow/system_callbacks.h"
#include "game/network/tic_building.h"
#include "game/flow/title_sequence.h"
#include "ui/chat.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "level/gamedefs/game_info.h"
#include "common/audio/sound/level_sounds.h"
#include "game/flow/level_setup.h"
#include "objects/object.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/actors/weapon_layers.h"
#include "ui/automap/automap.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "ui/menu/message_box.h"
#include "utility/printf.h"
#include "utility/string_table.h"

CVAR(Bool, enablescriptscreenshot, false, Archived)

FString shotfile;
bool ToggleFullscreen = false;
namespace
{

void FullConsole()
{
	const gamestate_t oldState = gamestate;
	if (hud_toggled)
	{
		D_ToggleHud();
	}
	if (demoplayback)
	{
		G_CheckDemoStatus();
	}
	D_QuitNetGame();
	advancedemo = false;
	C_FullConsole();
	if (oldState != GS_STARTUP)
	{
		if (Level != nullptr)
		{
			Level->Music = "";
		}
		S_Start();
		S_StopMusic(true);
		P_FreeLevelData(false);
		// So did whatever waited to travel: a level that failed to load
		// leaves the travelling pawns without a level to enter.
		if (Level != nullptr)
		{
			Level->DestroyTravellers();
		}
		// The pawns went with the level: nothing may reach them through the
		// players now (a network game's prediction did, after an error).
		for (player_t& player : players)
		{
			player.mo = nullptr;
			player.camera = nullptr;
		}
	}
	gameaction = ga_nothing;
}

// Runs the handler of the pending action; false when the loop must end
// without the console adjustment (the deferred new game).
bool DispatchAction()
{
	switch (int(gameaction))
	{
	case ga_newgame:
		G_DoNewGame();
		break;
	case ga_newgame2:
		// This tic still runs with the old state, the new game starts with
		// the next one.
		gameaction = ga_newgame;
		return false;
	case ga_recordgame:
		G_CheckDemoStatus();
		G_RecordDemo(newdemoname.GetChars());
		G_BeginRecording(newdemomap.GetChars());
		G_DoNewGame();
		break;
	case ga_loadgame:
	case ga_loadgamehidecon:
	case ga_autoloadgame:
	{
		FString refused;
		if (!G_DoLoadGame(&refused) && (gamestate == GS_STARTUP || gamestate == GS_FULLCONSOLE || gamestate == GS_HIDECONSOLE))
		{
			// A refused savegame leaves a running game as it was; with none
			// (-loadgame at start-up, a load typed at the full console) the
			// player gets the title and its menu, not an empty console, and
			// over it the reason, which the console alone would hide.
			D_StartTitle();
			M_StartMessage(refused.GetChars(), 1);
		}
		break;
	}
	case ga_loadgameplaydemo:
		G_DoLoadGame();
		G_DoPlayDemo();
		break;
	case ga_savegame:
		G_DoSaveGame(true, false, savegamefile, savedescription.GetChars());
		gameaction = ga_nothing;
		savegamefile = "";
		savedescription = "";
		break;
	case ga_autosave:
		G_DoAutoSave();
		gameaction = ga_nothing;
		break;
	case ga_playdemo:
		G_DoPlayDemo();
		break;
	case ga_completed:
		G_DoCompleted();
		break;
	case ga_worlddone:
		G_DoWorldDone();
		break;
	case ga_screenshot:
		M_ScreenShot(shotfile.GetChars());
		shotfile = "";
		gameaction = ga_nothing;
		break;
	case ga_togglemap:
		AM_ToggleMap();
		gameaction = ga_nothing;
		break;
	case ga_fullconsole:
		FullConsole();
		break;
	case ga_resumeconversation:
		P_ResumeConversation();
		gameaction = ga_nothing;
		break;
	case ga_intro:
		gamestate = GS_INTRO;
		gameaction = ga_nothing;
		C_HideConsole();
		break;
	case ga_intermission:
		gamestate = GS_CUTSCENE;
		gameaction = ga_nothing;
		break;
	case ga_titleloop:
		D_StartTitle();
		break;
	default:
		// 1 and 13 mean nothing and nothing above 21 exists; left alone they
		// would be read again and again and the tic would never run.
		DPrintf(1, "Unknown game action %d reset\n", int(gameaction));
		gameaction = ga_nothing;
		break;
	}
	return true;
}

void RunPlayerCommands(int slot, int32_t randomSum)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		player_t& player = players[i];
		if (gametic % ticdup == 0)
		{
			RunNetSpecs(i, slot);
		}
		ticcmd_t* agreed = &netcmds[i][slot];
		if (demorecording)
		{
			G_WriteDemoTiccmd(agreed, i, slot);
		}
		player.oldbuttons = player.cmd.ucmd.buttons;
		if (demoplayback)
		{
			G_ReadDemoTiccmd(&player.cmd, i);
		}
		else
		{
			player.cmd = *agreed;
		}
		// One warning per player every 256 tics, each player in its own
		// 32-tic window.
		if (multiplayer && player.cmd.ucmd.forwardmove >= 12801 && (gametic & 31) == 0 &&
			((gametic >> 5) & 7) == i && turbo > 100.f)
		{
			Printf("%s is turbo!\n", player.userinfo.GetName());
		}
		Net_CheckConsistency(i, slot, randomSum);
	}
}

void RunGameState()
{
	switch (int(gamestate))
	{
	case GS_LEVEL:
		P_Ticker();
		AM_Ticker();
		break;
	case GS_TITLELEVEL:
		P_Ticker();
		break;
	case GS_DEMOSCREEN:
		D_PageTicker();
		break;
	case GS_STARTUP:
		// A title about to start is something to do.
		if (gameaction == ga_nothing && !advancedemo)
		{
			gamestate = GS_FULLCONSOLE;
			gameaction = ga_fullconsole;
		}
		break;
	case GS_INTRO:
	case GS_CUTSCENE:
		// Every node ends the job at the same tic through the command.
		if (!ScreenJobTick())
		{
			Net_WriteInt8(NETCMD_ENDOFTIC);
		}
		break;
	default:
		break;
	}
}

// A binding that opens a menu or asks a question of the menus (help, save,
// load, options, end game, quit).
bool IsMenuCommand(const FString& binding)
{
	return binding.Len() >= 5 && strncasecmp(binding.GetChars(), "menu_", 5) == 0;
}

bool IsDemoScreenCommand(const FString& binding)
{
	static const char* const commands[] = {"toggleconsole", "sizeup", "sizedown", "togglemap", "spynext", "spyprev",
		"chase", "+showscores", "bumpgamma", "screenshot"};
	if (IsMenuCommand(binding))
	{
		return true;
	}
	for (const char* command : commands)
	{
		if (binding.CompareNoCase(command) == 0)
		{
			return true;
		}
	}
	return false;
}

// On the title screens and during demo playback a key opens the main menu,
// unless it is bound to one of the commands that make sense there.
bool DemoScreenResponder(event_t* event)
{
	CT_Stop();
	const FString* binding = nullptr;
	if ((event->type == EV_KeyDown || event->type == EV_KeyUp) && event->data1 >= 0 && event->data1 < NUM_KEYS)
	{
		binding = &Bindings.GetBinding(event->data1);
		if (binding->IsEmpty())
		{
			binding = nullptr;
		}
	}
	if (event->type == EV_KeyDown)
	{
		if (binding == nullptr || !IsDemoScreenCommand(*binding))
		{
			M_StartControlPanel(true, false);
			M_SetMenu(FName("Mainmenu"), -1);
			return true;
		}
		return C_DoKey(event, &Bindings, &DoubleBindings);
	}
	if (binding != nullptr && (*binding)[0] == '+')
	{
		return C_DoKey(event, &Bindings, &DoubleBindings);
	}
	return false;
}

}

void G_Ticker()
{
	// Bots join before anything of the tic runs, as on every peer.
	bglobal.Main(Level);
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		if (players[i].playerstate == PST_GONE)
		{
			G_DoPlayerPop(i);
		}
		if ((players[i].playerstate == PST_REBORN || players[i].playerstate == PST_ENTER) && Level != nullptr)
		{
			Level->DoReborn(i, false);
		}
	}

	if (ToggleFullscreen)
	{
		ToggleFullscreen = false;
		AddCommandString("toggle vid_fullscreen");
	}

	while (gameaction != ga_nothing)
	{
		if (!DispatchAction())
		{
			break;
		}
		C_AdjustBottom();
	}

	const int slot = (gametic / ticdup) % BACKUPTICS;
	const int32_t randomSum = Net_RandomStateSum();
	// The weapon layers' offsets of the last tic are where drawing
	// interpolates from.
	DPSprite::NewTick();
	RunPlayerCommands(slot, randomSum);

	if (Level != nullptr)
	{
		Level->localEventManager.UiTick();
	}
	C_RunDelayedCommands();
	RunGameState();
	if (Level != nullptr)
	{
		Level->localEventManager.PostUiTick();
	}
}

bool G_Responder(event_t* event)
{
	if (event->type != EV_Mouse && Level != nullptr && Level->localEventManager.Responder(event))
	{
		return true;
	}
	if (gamestate == GS_INTRO || gamestate == GS_CUTSCENE)
	{
		// The console, screenshots and the menus' keys stay at hand during a
		// cutscene, as in the game and at the title (quit asks before it
		// quits); the runner never sees their keys, so that they do not also
		// turn its page.
		if (event->type == EV_KeyDown)
		{
			const FString& binding = Bindings.GetBinding(event->data1);
			if (binding.CompareNoCase("toggleconsole") == 0 || binding.CompareNoCase("screenshot") == 0 ||
				IsMenuCommand(binding))
			{
				return C_DoKey(event, &Bindings, &DoubleBindings);
			}
		}
		return ScreenJobResponder(event);
	}
	if (gameaction == ga_nothing &&
		(demoplayback || gamestate == GS_DEMOSCREEN || gamestate == GS_TITLELEVEL))
	{
		return DemoScreenResponder(event);
	}
	if (CT_Responder(event))
	{
		return true;
	}
	if (gamestate == GS_LEVEL && ST_Responder(event))
	{
		return true;
	}
	// The full-screen map takes its keys before the bindings; as an overlay
	// it only gets what no binding wanted (below).
	if (gamestate == GS_LEVEL && !viewactive && AM_Responder(event, false))
	{
		return true;
	}
	switch (event->type)
	{
	case EV_KeyDown:
		if (C_DoKey(event, &Bindings, &DoubleBindings))
		{
			return true;
		}
		break;
	case EV_KeyUp:
		C_DoKey(event, &Bindings, &DoubleBindings);
		break;
	case EV_Mouse:
		// The event queue applied invertmouse and invertmousex when it made
		// the event; turning the deltas again here would cancel them.
		mousex = event->x;
		mousey = event->y;
		break;
	default:
		break;
	}
	if (gamestate == GS_LEVEL && viewactive && AM_Responder(event, true))
	{
		return true;
	}
	return event->type == EV_KeyDown || event->type == EV_Mouse;
}

void G_DoPlayerPop(int playerNumber)
{
	if (playerNumber < 0 || playerNumber >= MAXPLAYERS)
	{
		return;
	}
	playeringame[playerNumber] = false;
	player_t& leaving = players[playerNumber];

	const char* key = deathmatch != 0 ? "TXT_LEFTWITHFRAGS" : "TXT_LEFTTHEGAME";
	FString message = LocalStrings.GetString(key);
	message.Substitute("%s", leaving.userinfo.GetName());
	message.Substitute("%d", FStringf("%d", leaving.fragcount));
	Printf("%s\n", message.GetChars());

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		player_t& other = players[i];
		if (other.camera != nullptr && (other.camera->Flags & FlagDestroyed))
		{
			other.camera = nullptr;
		}
		if (leaving.mo != nullptr && other.camera == leaving.mo)
		{
			other.camera = other.mo;
			if (i == consoleplayer && StatusBar != nullptr)
			{
				StatusBar->AttachToPlayer(&other);
			}
		}
	}

	if (AActor* pawn = leaving.mo)
	{
		FLevelLocals* level = pawn->Level;
		if (level != nullptr)
		{
			level->localEventManager.PlayerDisconnected(playerNumber);
			// 14: the disconnect scripts, run at once with the player's number.
			level->Behaviors.StartTypedScripts(14, pawn, true, playerNumber, true);
		}
		pawn->player = nullptr;
		pawn->Destroy();
		// Destroying a morphed pawn puts back the pawn it replaced.
		if (leaving.mo != nullptr && leaving.mo != pawn && !(leaving.mo->Flags & FlagDestroyed))
		{
			leaving.mo->Destroy();
		}
		leaving.mo = nullptr;
		leaving.camera = nullptr;
	}
	leaving.DestroyPSprites();
}

void G_ScreenShot(const char* fileName)
{
	if (gameaction != ga_nothing)
	{
		return;
	}
	shotfile = fileName != nullptr ? fileName : "";
	gameaction = ga_screenshot;
}

void G_MakeAutoSave()
{
	if (gameaction == ga_nothing)
	{
		gameaction = ga_autosave;
	}
}

FString CalcMapName(int episode, int level)
{
	// Games whose maps are numbered MAPxx set flag 0x1.
	if (gameinfo.flags & 0x1)
	{
		return FStringf("MAP%02d", level);
	}
	return FStringf("E%01dM%01d", episode, level);
}
