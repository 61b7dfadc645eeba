// New games and level loads: the deferred request and its commands, the
// reset before a new game, the start of a game on a map, and the load of a
// map into the primary level around the level's own part
// (simulation/actors/level_load.cpp).
#include "game/flow/new_game.h"

#include <cfloat>
#include <cstring>
#include <strings.h>
#include <utility>

#include "common/audio/music/sound_pausing.h"
#include "common/audio/sound/sound_engine.h"
#include "console/buttons.h"
#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "console/notify.h"
#include "world/world_state.h"
#include "level/events.h"
#include "level/hub_statistics.h"
#include "game/flow/intermission.h"
#include "common/audio/movies/screen_job.h"
#include "objects/garbage_collector.h"
#include "level/level_object.h"
#include "game/network/network.h"
#include "simulation/actors/player_starts.h"
#include "level/statistics.h"
#include "game/network/tic_building.h"
#include "world/user_info.h"
#include "game/display/window_title.h"
#include "game/display/wipes.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "hud/sbarinfo/status_bar_creation.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/skills.h"
#include "level/mapload/map_data.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/effects.h"
#include "game/flow/level_setup.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "simulation/actors/player_classes.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/sight.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "ui/automap/automap.h"
#include "ui/console_pane.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "console/cvar_definitions.h"
#include "simulation/actors/user_info_cvars.h"

FString deferredmap;
EMapNameOrigin deferredmapOrigin = EMapNameOrigin::GameData;
EMapNameOrigin loadingMapOrigin = EMapNameOrigin::GameData;
int deferredskill = -1;
bool multiplayernext = false;
int GameSpeed = 0;
int SinglePlayerClass[8] = {};

FRandom pr_classchoice("RandomPlayerClassChoice");


namespace
{

constexpr int GAME_STRIFE_TYPE = 8;

void SetIntSetting(FBaseCVar& variable, int value, bool force = false)
{
	UCVarValue rep;
	rep.Int = value;
	if (force) variable.ForceSet(rep, ECVarType::Int);
	else variable.SetGenericRep(rep, ECVarType::Int);
}

void StartNewGameNow(bool)
{
	gameaction = ga_newgame2;
}

// The episode's intro before a new game: a runner with the intro, whose
// completion starts the game. False when there is nothing valid to play
// (the runner is then deleted and the completion never called).
bool StartIntroCutscene(const CutsceneDef& intro, void (*completion)(bool))
{
	cutscene.runner = CreateRunner(false);
	GC::WriteBarrier(cutscene.runner);
	if (!CreateCutscene(const_cast<CutsceneDef*>(&intro), cutscene.runner, nullptr))
	{
		// Nothing to play: the runner has no use, the game starts at once.
		DeleteScreenJob();
		return false;
	}
	cutscene.completion = completion;
	if (ScreenJobValidate()) return true;
	cutscene.completion = nullptr;
	DeleteScreenJob();
	return false;
}

// "coop" or "dm" in the mode position; any other word is ignored.
void ApplyGameMode(FCommandLine& argv, int index)
{
	if (argv.argc() <= index) return;
	if (strcasecmp(argv[index], "coop") == 0)
	{
		SetIntSetting(*deathmatch.get(), 0);
		multiplayernext = true;
	}
	else if (strcasecmp(argv[index], "dm") == 0)
	{
		SetIntSetting(*deathmatch.get(), 1);
		multiplayernext = true;
	}
}

// The map commands check the map first; a recoverable error on the way is
// shown, not thrown into the console.
template <class Body>
void RunMapCommand(Body body)
{
	try
	{
		body();
	}
	catch (const CRecoverableError& error)
	{
		if (error.GetMessage() != nullptr && error.GetMessage()[0] != '\0') Printf("%s", error.GetMessage());
	}
}

}

void G_DeferedInitNew(const char* mapname, int skill)
{
	deferredmap = mapname;
	deferredmapOrigin = EMapNameOrigin::GameData;
	deferredskill = skill;
	CheckWarpTransMap(deferredmap, true);
	gameaction = ga_newgame2;
}

void G_DeferedInitNew(FNewGameStartup* startup)
{
	if (startup->setsPlayerClass)
	{
		UCVarValue value;
		value.String = startup->playerClassName.GetChars();
		playerclass->SetGenericRep(value, ECVarType::String);
	}
	const unsigned episode = unsigned(startup->episodeIndex);
	deferredmap = episode < EpisodeList.Size() ? EpisodeList[episode].EpisodeMap : FString();
	deferredmapOrigin = EMapNameOrigin::GameData;
	deferredskill = startup->skillIndex;
	CheckWarpTransMap(deferredmap, true);
	gameaction = ga_newgame2;
	finishstate = 2;

	if (episode >= EpisodeList.Size()) return;
	const CutsceneDef& intro = EpisodeList[episode].Intro;
	if (intro.function.IsEmpty() && intro.video.IsEmpty()) return;
	if (StartIntroCutscene(intro, &StartNewGameNow))
	{
		gameaction = ga_intermission;
	}
}

void G_ResetPlayerRecord(player_t& player)
{
	userinfo_t userinfo;
	userinfo.TransferFrom(player.userinfo);
	const uint32_t chasecam = player.cheats & CF_CHASECAM;
	const bool settingsController = player.settings_controller;
	player.~player_t();
	::new (&player) player_t();
	player.cheats |= chasecam;
	player.settings_controller = settingsController;
	player.userinfo.TransferFrom(userinfo);
}

void G_NewInit()
{
	// Pawns waiting to travel belong to players who start afresh.
	if (::Level != nullptr)
	{
		::Level->DestroyTravellers();
	}
	G_ClearSnapshots();
	netgame = false;
	multiplayer = multiplayernext;
	multiplayernext = false;
	if (demoplayback)
	{
		C_RestoreCVars();
		demoplayback = false;
		D_SetupUserInfo();
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		G_ResetPlayerRecord(players[i]);
		players[i].playerstate = PST_DEAD;
		playeringame[i] = false;
	}
	LastSavegameName = "";
	consoleplayer = 0;
	NextSkill = -1;
}

void G_DoNewGame()
{
	G_NewInit();
	playeringame[consoleplayer] = true;
	if (deferredskill != -1) SetIntSetting(*skill.get(), deferredskill);
	// The start may replace deferredmap (a death restarting the map).
	const FString mapname = deferredmap;
	G_InitNew(mapname.GetChars(), false, deferredmapOrigin);
	gameaction = ga_nothing;
}

void G_InitNew(const char* requestedMap, bool titleLevel, EMapNameOrigin origin)
{
	FString mapname = requestedMap;
	if (::Level != nullptr && ::Level->info != nullptr)
	{
		staticEventManager.WorldUnloaded(FString());
	}
	UnlatchCVars();

	if (!savegamerestore)
	{
		G_ClearHubInfo();
		G_ClearSnapshots();
		P_RemoveDefereds();
		for (level_info_t& info : LevelInfos) info.flags &= ~LEVEL_VISITED;
		if (level_info_t* info = FindLevelInfo(mapname.GetChars(), false))
		{
			if (info->RedirectCVar != NAME_None) info = info->CheckLevelRedirect();
			if (info != nullptr && info->MapName.Len() > 0) mapname = info->MapName;
		}
	}

	G_VerifySkill();
	UnlatchCVars();

	if (::Level != nullptr)
	{
		::Level->Thinkers.NormalLists[StatnumPersistent].DestroyThinkers();
		::Level->Thinkers.FreshLists[StatnumPersistent].DestroyThinkers();
		::Level->frozenstate = 0;
	}
	if (paused)
	{
		paused = 0;
		S_ResumeSound(false);
	}
	ST_CreateStatusBar(titleLevel);

	if (!P_CheckMapData(mapname.GetChars(), origin))
	{
		I_Error("Could not find map %s\n", mapname.GetChars());
	}

	GameSpeed = G_SkillProperty(SKILLP_FastMonsters) != 0 ? 1 : 0;

	if (!savegamerestore)
	{
		if (!netgame && !demorecording && !demoplayback)
		{
			rngseed = useStaticRngSeed ? uint32_t(staticRngSeed) : rngseed + 1;
		}
		FRandom::StaticClearRandom();
		P_ClearACSVars(true);
		if (::Level != nullptr)
		{
			::Level->time = 0;
			::Level->maptime = 0;
			::Level->totaltime = 0;
			::Level->spawnindex = 0;
		}
		if (!multiplayer || deathmatch == 0)
		{
			const int classCount = int(PlayerClasses.Size());
			for (int i = 0; i < MAXPLAYERS; i++)
			{
				int choice = players[i].userinfo.GetPlayerClassNum();
				if (choice < 0 || !playeringame[i])
				{
					choice = classCount > 0 ? (pr_classchoice() & 255) % classCount : 0;
				}
				SinglePlayerClass[i] = choice;
				players[i].cls = nullptr;
				players[i].CurrentPlayerClass = choice;
			}
		}
		for (player_t& player : players) player.playerstate = PST_ENTER;
		STAT_StartNewGame(mapname.GetChars());
	}

	usergame = !titleLevel;
	paused = 0;
	demoplayback = false;
	automapactive = false;

	if (deathmatch == 0) bglobal.Init();

	if (titleLevel) gamestate = GS_TITLELEVEL;
	else if (gamestate != GS_STARTUP) gamestate = GS_LEVEL;

	if (!savegamerestore)
	{
		laststartpos = 0;
		startpos = 0;
	}

	{
		// Only this load opens the map by the origin it was named with; the
		// levels it leads to are named by the game data.
		loadingMapOrigin = origin;
		struct OriginReset
		{
			~OriginReset() { loadingMapOrigin = EMapNameOrigin::GameData; }
		} originReset;
		G_DoLoadLevel(mapname, startpos, false, !savegamerestore);
	}
	if (savegamerestore) return;

	if (gameinfo.gametype == GAME_STRIFE_TYPE)
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i]) players[i].LogText = "$TXT_FINDHELP";
		}
	}
}

void G_DoLoadLevel(const FString& mapname, int position, bool autosave, bool newGame)
{
	const gamestate_t oldgamestate = gamestate;
	::Level->DoLoadLevel(mapname, position, autosave, newGame);

	if (wipegamestate == GS_LEVEL) wipegamestate = -1;
	if (gamestate != GS_TITLELEVEL) gamestate = GS_LEVEL;
	gameaction = ga_nothing;

	buttonMap.ResetButtonStates();
	G_ClearTicRequests();
	paused = 0;

	if (demoplayback || oldgamestate == GS_STARTUP || oldgamestate == GS_TITLELEVEL) C_HideConsole();
	C_FlushDisplay();

	P_ResetSightCounters(true);
	I_UpdateWindowTitle();
}

CCMD(map)
{
	if (netgame)
	{
		Printf("Use \x1c+changemap\x1c- instead. \x1c+Map\x1c- is for single-player only.\n");
		return;
	}
	if (argv.argc() < 2)
	{
		Printf("Usage: map <map name> [coop|dm]\n");
		return;
	}
	RunMapCommand([&] {
		FString mapname = argv[1];
		if (strcmp(mapname.GetChars(), "*") == 0 && ::Level != nullptr) mapname = ::Level->MapName;
		// Typed or given on the command line it is the user's; run by an
		// add-on's commands it may not reach the user's files.
		const EMapNameOrigin origin = UnsafeContext ? EMapNameOrigin::GameData : EMapNameOrigin::LocalUser;
		if (!P_CheckMapData(mapname.GetChars(), origin))
		{
			Printf("No map %s\n", mapname.GetChars());
			return;
		}
		ApplyGameMode(argv, 2);
		G_DeferedInitNew(mapname.GetChars());
		deferredmapOrigin = origin;
	});
}

UNSAFE_CCMD(recordmap)
{
	if (netgame)
	{
		Printf("You cannot record a new game while in a netgame.\n");
		return;
	}
	if (argv.argc() < 3)
	{
		Printf("Usage: recordmap <filename> <map name> [coop|dm]\n");
		return;
	}
	RunMapCommand([&] {
		FString mapname = argv[2];
		if (strcmp(mapname.GetChars(), "*") == 0 && ::Level != nullptr) mapname = ::Level->MapName;
		if (!P_CheckMapData(mapname.GetChars(), EMapNameOrigin::LocalUser))
		{
			Printf("No map %s\n", mapname.GetChars());
			return;
		}
		ApplyGameMode(argv, 3);
		G_DeferedInitNew(mapname.GetChars());
		deferredmapOrigin = EMapNameOrigin::LocalUser;
		gameaction = ga_recordgame;
		newdemoname = argv[1];
		newdemomap = mapname;
	});
}

UNSAFE_CCMD(open)
{
	if (netgame)
	{
		Printf("You cannot use open in multiplayer games.\n");
		return;
	}
	if (argv.argc() < 2)
	{
		Printf("Usage: open <map file> [coop|dm]\n");
		return;
	}
	deferredmap = "file:";
	deferredmap += argv[1];
	deferredmapOrigin = EMapNameOrigin::LocalUser;
	if (!P_CheckMapData(deferredmap.GetChars(), EMapNameOrigin::LocalUser))
	{
		Printf("No map %s\n", deferredmap.GetChars());
		return;
	}
	ApplyGameMode(argv, 2);
	gameaction = ga_newgame2;
	deferredskill = -1;
}
