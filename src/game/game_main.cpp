#include "game/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/defcvars.h"
#include "console/dispatch.h"
#include "console/exec_file.h"
#include "console/game_state.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "game/configuration.h"
#include "game/cvar_info.h"
#include "game/data_file_search.h"
#include "game/game_config_file.h"
#include "game/game_data_fixups.h"
#include "game/iwad.h"
#include "game/network.h"
#include "game/packet_driver.h"
#include "game/standard_fonts.h"
#include "game/window_title.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "platform/os_detection.h"
#include "platform/presence_client.h"
#include "platform/system_services.h"
#include "platform/time.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "utility/build_info.h"

EXTERN_CVAR(String, language)
EXTERN_CVAR(Int, dmflags)
EXTERN_CVAR(Int, skill)
EXTERN_CVAR(Int, deathmatch)

CVAR(Float, timelimit, 0.0, ServerInfo)

int restart = 0;
bool wantToRestart = false;
bool batchrun = false;
FString startmap;
bool autostart = false;
bool devparm = false;

namespace
{

FString lastIWAD;
FString engineArchivePath;
FString supportArchivePath;
std::unique_ptr<FIWadManager> iwadManager;

void StartupMessage(const char* text)
{
	if (!batchrun)
		Printf("%s", text);
}

// The add-on list of -file, each value a file, or a folder and pattern.
void AddFileArguments(std::vector<std::string>& addOns)
{
	FString* values = nullptr;
	int count = Args->CheckParmList("-file", &values);
	for (int i = 0; i < count; i++)
		D_AddWildFile(addOns, values[i].GetChars(), ".wad", GameConfig);
}

bool BaseGameHasMAPxx()
{
	return fileSystem.CheckNumForName("MAP01") >= 0 || fileSystem.CheckNumForFullName("maps/map01.wad") >= 0
		|| fileSystem.CheckNumForFullName("maps/map01.map") >= 0;
}

void ApplyCommandLineSwitches()
{
	StartupMessage("Checking cmd-line parameters...\n");
	int flags = dmflags;
	if (Args->CheckParm("-nomonsters") > 0)
		flags |= 0x1000;
	if (Args->CheckParm("-respawn") > 0)
		flags |= 0x2000;
	if (Args->CheckParm("-fast") > 0)
		flags |= 0x8000;
	devparm = Args->CheckParm("-devparm") > 0;
	if (Args->CheckParm("-altdeath") > 0)
	{
		deathmatch = 1;
		flags |= 0x4000;
	}
	else if (Args->CheckParm("-deathmatch") > 0)
	{
		deathmatch = 1;
		flags |= 0x4004;
	}
	dmflags = flags;

	startmap = gameinfo.gametype == GAME_Hexen ? "&wt@01" : (gameinfo.flags & 1) ? "MAP01" : "E1M1";
	autostart = PendingWarpCommand.IsNotEmpty();
	const char* skillValue = Args->CheckValue("-skill");
	if (skillValue != nullptr)
	{
		skill = skillValue[0] - '1';
		autostart = true;
	}
	const int warp = Args->CheckParm("-warp");
	if (warp > 0 && warp + 1 < Args->NumArgs())
	{
		const char* second = warp + 2 < Args->NumArgs() ? Args->GetArg(warp + 2) : nullptr;
		if (second != nullptr && second[0] == '-')
			second = nullptr;
		startmap = D_WarpMapName((gameinfo.flags & 1) != 0, Args->GetArg(warp + 1), second);
		autostart = true;
	}
	const char* timer = Args->CheckValue("-timer");
	if (timer != nullptr)
	{
		const double minutes = strtod(timer, nullptr);
		Printf("Levels will end after %g minute%s.\n", minutes, minutes > 1 ? "s" : "");
		timelimit = float(minutes);
	}
}

// The initialisation sequence of one pass: 0 enters the main loop, 1337 ends
// the run without it.
int D_InitGame(const FIWADInfo& baseGame, std::vector<std::string>& baseFiles, std::vector<std::string>& addOns)
{
	gameinfo.gametype = baseGame.GameType;
	gameinfo.flags = int(baseGame.Flags);
	gameinfo.noTypedCheats = baseGame.NoKeyboardCheats;
	gameinfo.ConfigName = baseGame.Config;
	GameConfigName = baseGame.Config;
	if (GameConfig != nullptr)
		GameConfig->DoGameSetup(baseGame.Config.GetChars());

	// Commands of the command line run once the key bindings exist; their
	// pull-ins join the data files now.
	FExecList* gathered = nullptr;
	{
		std::unique_ptr<FArgs> execFiles(Args->GatherFiles("-exec"));
		for (int i = 0; i < execFiles->NumArgs(); i++)
			gathered = C_ParseExecFile(execFiles->GetArg(i), gathered);
	}
	std::unique_ptr<FExecList> execList(C_ParseCmdLineParams(gathered));
	if (execList != nullptr)
		execList->AddPullins(baseFiles, GameConfig);

	StartupMessage("W_Init: Init WADfiles.\n");
	FileSys::LumpFilterInfo filter;
	GetReserved(filter);
	filter.afterLoad = [&baseGame]() { PostProcessGameData(fileSystem, baseGame.GameType, baseGame, false); };
	for (const std::string& addOn : addOns)
		baseFiles.push_back(addOn);
	fileSystem.SetEngineArchiveName(engineArchivePath.GetChars());
	if (!fileSystem.InitMultipleFiles(baseFiles, &filter, FileSystemMessage, Args->CheckParm("-allowduplicates") > 0))
		I_FatalError("FileSystem: no files found");
	baseFiles.clear();
	if (BaseGameHasMAPxx())
		gameinfo.flags |= 1;

	D_GrabCVarDefaults();
	InitPalette();
	StartupMessage("S_Init: Setting up sound.\n");
	if (GameConfig != nullptr)
		GameConfig->DoKeySetup(baseGame.Config.GetChars());
	ParseCVarInfo();
	if (execList != nullptr)
		execList->ExecCommands();
	execList.reset();

	LocalStrings.LoadStrings(fileSystem, language);
	if (restart == 0)
		StartupMessage("I_Init: Setting up machine state.\n");
	TexMan.Init();
	StartupMessage("V_Init: allocate screen.\n");
	StartupMessage("ST_Init: Init startup screen.\n");
	ApplyCommandLineSwitches();
	StartupMessage("S_InitData: Load sound definitions.\n");
	StartupMessage("G_ParseMapInfo: Load map definitions.\n");
	G_ParseMapInfo(baseGame.MapInfo);
	StartupMessage("Texman.Init: Init texture manager.\n");
	InitDoomFonts();
	StartupMessage("ParseTeamInfo: Load team definitions.\n");
	Printf("R_Init: Init %s refresh subsystem.\n", baseGame.Config.GetChars());
	StartupMessage("DecalLibrary: Load decals.\n");
	StartupMessage("M_Init: Init menus.\n");
	StartupMessage("P_Init: Init Playloop state.\n");
	if (restart == 0)
	{
		StartupMessage("D_CheckNetGame: Checking network game status.\n");
		if (!D_CheckNetGame())
			return 0;
	}

	gamestate = GS_FULLCONSOLE;
	Net_NewMakeTic();
	C_RunDelayedCommands();
	gamestate = GS_STARTUP;
	if (Args->CheckParm("-norun") > 0 || batchrun)
		return 1337;
	return 0;
}

void ShutDown()
{
	D_Cleanup();
	CloseNetwork();
	GC::FinalGC = true;
	GC::FullGC();
	GC::DelSoftRootHead();
	PresenceShutdown();
	C_DeinitConsole();
	M_SaveDefaultsFinal();
	restart = 0;
	iwadManager.reset();
}

// One start-up pass after the set-up; the main loop runs inside it.
int RunPasses()
{
	for (;;)
	{
		std::vector<std::string> baseFiles;
		std::vector<std::string> addOns;
		AddFileArguments(addOns);
		if (iwadManager == nullptr)
			iwadManager = std::make_unique<FIWadManager>(engineArchivePath.GetChars(),
				supportArchivePath.IsEmpty() ? nullptr : supportArchivePath.GetChars());
		const FString requested = lastIWAD;
		const FIWADInfo* baseGame = iwadManager->FindIWAD(baseFiles, requested.IsEmpty() ? nullptr : requested.GetChars(),
			engineArchivePath.GetChars(), supportArchivePath.IsEmpty() ? nullptr : supportArchivePath.GetChars());
		if (baseGame == nullptr)
			return 0;
		lastIWAD = requested;
		const FIWADInfo chosen = *baseGame;
		const int result = D_InitGame(chosen, baseFiles, addOns);
		iwadManager.reset();
		if (result != 0)
			return result;
		I_UpdateWindowTitle();
		D_DoomLoop();
		D_Cleanup();
		gamestate = GS_STARTUP;
	}
}

}

// Restarts the engine with changed arguments, which may name other files to
// load: unsafe, so that no add-on can run it.
UNSAFE_CCMD(debug_restart)
{
	static const char* const replaced[] = {"-iwad", "-deh", "-bex", "-playdemo", "-file", "-altdeath", "-deathmatch",
		"-skill", "-savedir", "-xlat", "-oldsprites"};
	for (const char* option : replaced)
		while (Args->CheckParm(option) > 0)
			Args->RemoveArgs(option);
	for (int i = 1; i < argv.argc(); i++)
		Args->AppendArg(argv[i]);
	wantToRestart = true;
}

FString D_WarpMapName(bool mapsNamedMAPxx, const char* first, const char* second)
{
	if (mapsNamedMAPxx)
		return FStringf("MAP%02d", atoi(first));
	int episode = atoi(first);
	int map = second != nullptr ? atoi(second) : 10;
	if (map < 1 || map > 9)
	{
		map = episode;
		episode = 1;
	}
	return FStringf("E%dM%d", episode, map);
}

void D_Cleanup()
{
	G_ClearMapinfo();
	TexMan.DeleteAll();
	if (GameConfig != nullptr)
		M_SaveDefaults(nullptr);
	GC::FullGC();
	restart++;
}

void D_DoomLoop()
{
	int lastTic = I_GetTime();
	while (!wantToRestart)
	{
		const int now = I_GetTime();
		for (; lastTic < now; lastTic++)
			C_RunDelayedCommands();
		PresenceRunCallbacks();
		I_WaitVBL(1);
	}
	wantToRestart = false;
}

int GameMain()
{
	int exitCode = 0;
	try
	{
		batchrun = false;
		gamestate = GS_STARTUP;
		// The console opens only once the engine archive is found, and would
		// drop the text: this one line goes to the terminal directly.
		if (!batchrun)
		{
			fputs("M_LoadDefaults: Load system defaults.\n", stdout);
			fflush(stdout);
		}
		M_LoadDefaults();
		const char* archive = BaseFileSearch("velmor.pk3", nullptr, true, GameConfig);
		if (archive == nullptr)
			I_FatalError("Cannot find velmor.pk3");
		engineArchivePath = archive;
		C_InitConsole(640, 200, false);
		I_DetectOS();
		Printf("%s version %s\n", VELMOR_ENGINE_NAME, VELMOR_VERSION_STRING);
		const char* support = BaseFileSearch("game_support.pk3", nullptr, true, GameConfig);
		supportArchivePath = support != nullptr ? support : "";
		// Loose names on the command line join the option their extension
		// belongs to.
		Args->CollectFiles("-deh", ".deh");
		Args->CollectFiles("-bex", ".bex");
		Args->CollectFiles("-exec", ".cfg");
		Args->CollectFiles("-playdemo", ".lmp");
		Args->CollectFiles("-file", nullptr);
		exitCode = RunPasses();
	}
	catch (const CExitEvent& exit)
	{
		exitCode = exit.Reason();
	}
	catch (const std::exception& error)
	{
		I_ShowFatalError(error.what());
		exitCode = -1;
	}
	ShutDown();
	return exitCode;
}
