#include "game/flow/game_main.h"
#include "common/audio/world_sound/world_sound_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/buttons.h"
#include "console/builtin_commands.h"
#include "console/aliases.h"
#include "console/colors.h"
#include "console/cvars.h"
#include "console/defcvars.h"
#include "console/dispatch.h"
#include "console/exec_file.h"
#include "console/game_state.h"
#include "console/keyconf.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "filesystem/files.h"
#include "filesystem/lump_text.h"
#include "game/configuration/configuration.h"
#include "game/configuration/cvar_info.h"
#include "game/configuration/data_file_search.h"
#include "game/demos/demos.h"
#include "ui/chat.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "hud/status_bar.h"
#include "game/flow/event_processing.h"
#include "game/flow/game_ticker.h"
#include "game/flow/intermission.h"
#include "game/display/display.h"
#include "game/configuration/game_config_file.h"
#include "game/configuration/game_data_fixups.h"
#include "game/configuration/iwad.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/actors/player_starts.h"
#include "game/flow/roots.h"
#include "game/savegame/savegame.h"
#include "game/flow/new_game.h"
#include "simulation/movement/sight.h"
#include "world/net_command_stream.h"
#include "world/world_state.h"
#include "level/statistics.h"
#include "game/flow/system_callbacks.h"
#include "game/network/tic_building.h"
#include "game/flow/title_sequence.h"
#include "game/display/standard_fonts.h"
#include "game/display/window_title.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_renderer.h"
#include "common/audio/music/audio_startup.h"
#include "common/audio/movies/screen_job.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_startup.h"
#include "simulation/movement/decal_library.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/teams.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/music_info.h"
#include "level/mapload/map_data.h"
#include "game/flow/level_setup.h"
#include "world/weapon_slots.h"
#include "draw2d/font.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/text_colors.h"
#include "render/scene/gldefs.h"
#include "render/scene/renderer_setup.h"
#include "render/scene/vanilla_translucency.h"
#include "render/scene/sprite_definitions.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/natives/services.h"
#include "scripting/natives/script_util.h"
#include "scripting/vm/types.h"
#include "world/actor_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "platform/os_detection.h"
#include "platform/cpu_speed.h"
#include "platform/event_queue.h"
#include "draw2d/video.h"
#include "platform/sdl_video.h"
#include "platform/startup_screen.h"
#include "platform/input.h"
#include "platform/presence_client.h"
#include "platform/system_services.h"
#include "utility/clock.h"
#include "textures/color_tables.h"
#include "textures/build_tiles.h"
#include "textures/palette.h"
#include "textures/game_translations.h"
#include "textures/multipatch_build.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "textures/upscalers/upscale.h"
#include "scripting/vm/vm.h"
#include "world/player.h"
#include "simulation/actors/player_classes.h"
#include "ui/automap/automap.h"
#include "ui/console_pane.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu.h"
#include "ui/menu/message_box.h"
#include "game/flow/play_ticker.h"
#include "platform/window_focus.h"
#include "ui/savegame/save_names.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/random.h"
#include "utility/cpu_info.h"
#include "utility/scanner.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "utility/build_info.h"
#include "utility/user_paths.h"
#include "draw2d/language_setting.h"
#include "level/mapinfo/skills.h"

// Frames limited by the frame-rate cap or the vertical sync need no wait
// for the tic on top.
CVAR(Bool, vid_dontdowait, false, Archived | GlobalSection)
// An unfocused window draws once a tic only, to spare the machine.
CVAR(Bool, vid_lowerinbackground, false, Archived | GlobalSection)

int restart = 0;
bool wantToRestart = false;
FString startmap;
bool autostart = false;
bool devparm = false;
bool nospriterename = false;
FStartupScreen* StartWindow = nullptr;

namespace
{

FString lastIWAD;
// The user folders this run cannot use, said at start and again on screen
// once the start-up is done.
FString unusableFolders;
FString engineArchivePath;
FString supportArchivePath;
std::unique_ptr<FIWadManager> iwadManager;

void StartupMessage(const char* text)
{
	if (!batchrun)
		Printf("%s", text);
}

// One texture step of the texture manager's loading pass.
void TextureLoadProgress()
{
	if (StartWindow != nullptr)
		StartWindow->Progress();
}

// Known defects of released texture definitions, mended just before each
// composite is made.
void TextureFixup(BuildInfo& texture)
{
	FixupTexture(texture, gameinfo.gametype, (gameinfo.flags & 1) != 0);
}

// The add-on list of -file, each value a file, or a folder and pattern.
void AddFileArguments(std::vector<std::string>& addOns)
{
	FString* values = nullptr;
	int count = Args->CheckParmList("-file", &values);
	for (int i = 0; i < count; i++)
	{
		// A name that finds nothing is said, as a missing single file is:
		// the user would otherwise play without the add-on and not know.
		const size_t before = addOns.size();
		D_AddWildFile(addOns, values[i].GetChars(), ".wad", GameConfig);
		if (addOns.size() == before)
			Printf("Can't find '%s'\n", values[i].GetChars());
	}
}

// The directory part of an add-on's path, before its last '/' (or ':'
// when there is none); empty when there is neither.
FString HolderDirectory(const char* path)
{
	const char* slash = strrchr(path, '/');
	if (slash == nullptr)
		slash = strrchr(path, ':');
	return slash != nullptr ? FString(path, size_t(slash - path)) : FString();
}

void ParseAddOnGameInfo(FScanner& sc, const FString& directory, std::vector<std::string>& addOns, FString& iwad)
{
	int insertPosition = 0;
	while (sc.GetString())
	{
		const FString key = sc.TokenText;
		sc.MustGetStringName("=");
		if (key.CompareNoCase("IWAD") == 0)
		{
			sc.MustGetString();
			iwad = sc.TokenText;
		}
		else if (key.CompareNoCase("LOAD") == 0)
		{
			do
			{
				sc.MustGetString();
				FString path = sc.TokenText;
				if (directory.IsNotEmpty())
				{
					FString inFolder = directory + "/" + sc.TokenText;
					if (FileExists(inFolder))
						path = inFolder;
				}
				if (D_AddFile(addOns, path.GetChars(), true, insertPosition, GameConfig))
					insertPosition++;
			} while (sc.CheckString(","));
		}
		else if (key.CompareNoCase("NOSPRITERENAME") == 0)
		{
			sc.MustGetString();
			nospriterename = strcasecmp(sc.TokenText, "true") == 0;
		}
		else if (key.CompareNoCase("STARTUPTITLE") == 0)
		{
			sc.MustGetString();
			GameStartupInfo.Name = sc.TokenText;
		}
		else if (key.CompareNoCase("STARTUPCOLORS") == 0)
		{
			sc.MustGetString();
			GameStartupInfo.BannerFgColor = uint32_t(V_GetColor(sc.TokenText));
			sc.MustGetStringName(",");
			sc.MustGetString();
			GameStartupInfo.BannerBgColor = uint32_t(V_GetColor(sc.TokenText));
		}
		else if (key.CompareNoCase("STARTUPTYPE") == 0)
		{
			sc.MustGetString();
			static const char* const types[] = {"DOOM", "HERETIC", "HEXEN", "STRIFE"};
			GameStartupInfo.StartupType = 0;
			for (int i = 0; i < 4; i++)
				if (strcasecmp(sc.TokenText, types[i]) == 0)
					GameStartupInfo.StartupType = i + 1;
		}
		else if (key.CompareNoCase("STARTUPSONG") == 0)
		{
			sc.MustGetString();
			GameStartupInfo.StartupSong = sc.TokenText;
		}
		else if (key.CompareNoCase("LOADLIGHTS") == 0 || key.CompareNoCase("LOADBRIGHTMAPS") == 0 ||
				 key.CompareNoCase("LOADWIDESCREEN") == 0)
		{
			sc.MustGetNumber();
			const int value = sc.Number != 0 ? 1 : 0;
			if (key.CompareNoCase("LOADLIGHTS") == 0)
				GameStartupInfo.LoadLights = value;
			else if (key.CompareNoCase("LOADBRIGHTMAPS") == 0)
				GameStartupInfo.LoadBrightmaps = value;
			else
				GameStartupInfo.LoadWidescreen = value;
		}
		else if (key.CompareNoCase("DISCORDAPPID") == 0)
		{
			sc.MustGetString();
			GameStartupInfo.DiscordAppId = sc.TokenText;
		}
		else if (key.CompareNoCase("STEAMAPPID") == 0)
		{
			sc.MustGetString();
			GameStartupInfo.SteamAppId = sc.TokenText;
		}
		else
		{
			// Keys of newer add-ons are skipped with their values.
			sc.MustGetString();
			while (sc.CheckString(","))
				sc.MustGetString();
		}
	}
}

bool BaseGameHasMAPxx()
{
	return fileSystem.CheckNumForName("MAP01") >= 0 || fileSystem.CheckNumForFullName("maps/map01.wad") >= 0
		|| fileSystem.CheckNumForFullName("maps/map01.map") >= 0;
}

// +map and the one map it names, taken out of the argument list before the
// command line's commands are gathered: the start-up goes to that map
// itself, and run again as the map command it would be refused in a network
// game ("Use changemap instead") that had started on that very map. With a
// game mode after the map it stays the map command, which reads the mode.
FString TakeStartMapArgument()
{
	FString* values = nullptr;
	if (Args->CheckParmList("+map", &values) != 1)
		return FString();
	return Args->TakeValue("+map");
}

void ApplyCommandLineSwitches(const FString& startMapArgument)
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
	const FString mapArgument = startMapArgument.IsNotEmpty() ? startMapArgument : Args->TakeValue("+map");
	if (mapArgument.IsNotEmpty())
	{
		if (P_CheckMapData(mapArgument.GetChars()))
		{
			startmap = mapArgument;
			autostart = true;
		}
		else
		{
			Printf("Can't find map %s\n", mapArgument.GetChars());
			// The map command tells the player, as it does for a map typed
			// at the console.
			if (startMapArgument.IsNotEmpty())
			{
				const FString words[] = {"map", startMapArgument};
				AddCommandString(BuildString(2, words).GetChars());
			}
		}
	}
	if (devparm)
	{
		// The text carries its own line end; a missing one prints its label
		// on a line of its own.
		const FString notice = LocalStrings.GetString("D_DEVSTR");
		Printf("%s%s", notice.GetChars(), notice.IsNotEmpty() && notice.Back() == '\n' ? "" : "\n");
	}
	const char* timer = Args->CheckValue("-timer");
	if (timer != nullptr)
	{
		const double minutes = strtod(timer, nullptr);
		Printf("Levels will end after %g minute%s.\n", minutes, minutes > 1 ? "s" : "");
		timelimit = float(minutes);
	}
	if (Args->CheckParm("-avg") > 0)
	{
		Printf("Austin Virtual Gaming: Levels will end after 20 minutes\n");
		timelimit = 20.f;
	}
}

void SeedRandomNumbers()
{
	if (const char* seed = Args->CheckValue("-rngseed"))
	{
		staticRngSeed = atoi(seed);
		rngseed = uint32_t(staticRngSeed);
		useStaticRngSeed = true;
		StartupMessage(FStringf("D_DoomInit: Static RNGseed %d set.\n", int(rngseed)).GetChars());
	}
	else
	{
		rngseed = I_MakeRNGSeed();
		useStaticRngSeed = false;
	}
	srand(rngseed);
	FRandom::StaticClearRandom();
}

// The optional archives of lights, bright maps and widescreen graphics that
// the game information or the settings ask for, when they are installed.
void AddExtras(std::vector<std::string>& baseFiles)
{
	if (Args->CheckParm("-noextras") > 0)
		return;
	struct Extra
	{
		int wanted;
		bool setting;
		const char* refusal;
		const char* file;
	};
	const Extra extras[] = {
		{GameStartupInfo.LoadLights, autoloadlights, "-nolights", "lights.pk3"},
		{GameStartupInfo.LoadBrightmaps, autoloadbrightmaps, "-nobrightmaps", "brightmaps.pk3"},
		{GameStartupInfo.LoadWidescreen, autoloadwidescreen, "-nowidescreen", "game_widescreen_gfx.pk3"},
	};
	for (const Extra& extra : extras)
	{
		const bool wanted = extra.wanted == 1 || (extra.wanted != 0 && extra.setting);
		if (!wanted || Args->CheckParm(extra.refusal) > 0)
			continue;
		if (const char* path = BaseFileSearch(extra.file, nullptr, true, GameConfig))
			D_AddFile(baseFiles, path, true, -1, GameConfig);
	}
}

// Files the user set up to load with every game, or with the games of one
// family: the sections of each prefix of the filter name ("doom.",
// "doom.id.", "doom.id.doom2.").
void AddAutoloads(std::vector<std::string>& baseFiles, const FString& gameFilterName)
{
	if (Args->CheckParm("-noautoload") > 0 || disableautoload)
		return;
	if (const char* voxels = BaseFileSearch("ovox.wad", nullptr, false, GameConfig))
		D_AddFile(baseFiles, voxels, true, -1, GameConfig);
	D_AddDirectory(baseFiles, (progdir + "skins").GetChars(), "*.wad", GameConfig);
	D_AddConfigFiles(baseFiles, "Global.Autoload", "*.wad", GameConfig);
	for (int dot = gameFilterName.IndexOf('.', 1); dot > 0; dot = gameFilterName.IndexOf('.', dot + 1))
	{
		const FString section = FString(gameFilterName.GetChars(), size_t(dot)) + ".Autoload";
		D_AddConfigFiles(baseFiles, section.GetChars(), "*.wad", GameConfig);
	}
}

// DeHackEd patches change the compiled classes in place: the base game's
// own patch, the "-deh" and "-bex" files (or the configured default patches
// when neither is given), then the add-ons' patches, and once the finishing
// pass over all of them.
void ApplyDehackedPatches(const FIWADInfo& baseGame)
{
	const int soundsBefore = GlobalSoundEngine != nullptr ? GlobalSoundEngine->NumSounds() : 0;
	D_LoadDehLumps(DehFromBaseGame, baseGame.SkipBexStringsIfLanguage ? DEH_SKIP_BEX_STRINGS_IF_LANGUAGE : 0);
	const bool patchOptions = Args->CheckParm("-deh") > 0 || Args->CheckParm("-bex") > 0;
	ConsiderPatches("-deh");
	ConsiderPatches("-bex");
	if (!patchOptions && gameinfo.gametype == GAME_Doom && GameConfig != nullptr
		&& GameConfig->SetSection("Doom.DefaultDehacked"))
	{
		const char* key;
		const char* value;
		while (GameConfig->NextInSection(key, value))
		{
			if (strcasecmp(key, "Path") == 0 && FileExists(value))
			{
				Printf("Applying patch %s\n", value);
				D_LoadDehFile(value, 0);
			}
		}
	}
	D_LoadDehLumps(DehFromAddons, 0);
	FinishDehPatch();
	// Sounds a patch numbered past the table are local to this start-up.
	if (GlobalSoundEngine != nullptr && GlobalSoundEngine->NumSounds() > soundsBefore)
	{
		S_LockLocalSndinfo();
	}
}

// The initialisation sequence of one pass: 0 enters the main loop, 1337 ends
// the run without it.
int D_InitGame(const FIWADInfo& baseGame, std::vector<std::string>& baseFiles, std::vector<std::string>& addOns)
{
	// The screen's default size and its stand-in device come first; the
	// real device follows at the "V_Init" step.
	if (restart == 0)
	{
		V_InitScreenSize();
		V_InitScreen();
	}
	gameinfo.gametype = baseGame.GameType;
	gameinfo.flags = int(baseGame.Flags);
	gameinfo.noTypedCheats = baseGame.NoKeyboardCheats;
	gameinfo.ConfigName = baseGame.Config;
	GameConfigName = baseGame.Config;
	// The game's section of the configuration sets many variables at once;
	// their callbacks would act on subsystems that are not up yet.
	SeedRandomNumbers();
	FBaseCVar::DisableCallbacks();
	if (GameConfig != nullptr)
		GameConfig->DoGameSetup(baseGame.Config.GetChars());
	const FString gameFilterName = baseGame.Autoname + ".";
	SetSavegameSubfolder(baseGame.Autoname);

	autoloadlights = true;
	autoloadbrightmaps = true;
	autoloadwidescreen = true;
	AddExtras(baseFiles);
	AddAutoloads(baseFiles, gameFilterName);

	// Commands of the command line run once the key bindings exist; their
	// pull-ins join the data files now.
	const FString startMapArgument = TakeStartMapArgument();
	FExecList* gathered = nullptr;
	if (Args->CheckParm("-noautoexec") <= 0 && GameConfig != nullptr)
	{
		FArgs autoexecFiles;
		GameConfig->AddAutoexec(&autoexecFiles, baseGame.Config.GetChars());
		for (int i = 0; i < autoexecFiles.NumArgs(); i++)
			gathered = C_ParseExecFile(autoexecFiles.GetArg(i), gathered);
	}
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
	D_AddGameFilters(filter, baseGame.GameType, gameFilterName);
	GetReserved(filter);
	filter.afterLoad = [&baseGame]() { PostProcessGameData(fileSystem, baseGame.GameType, baseGame, false); };
	for (const std::string& addOn : addOns)
		baseFiles.push_back(addOn);
	fileSystem.SetEngineArchiveName(engineArchivePath.GetChars());
	if (!fileSystem.InitMultipleFiles(baseFiles, &filter, FileSystemMessage, Args->CheckParm("-allowduplicates") > 0))
		I_FatalError("FileSystem: no files found");
	baseFiles.clear();
	// Patches and texts of the base game's own files are told from the
	// add-ons' by this number.
	BaseGameLastFile = fileSystem.lastIwadFile;
	if (BaseGameHasMAPxx())
		gameinfo.flags |= 1;

	D_GrabCVarDefaults();
	InitPalette();
	// The drawers read the colour tables; a run that draws nothing builds
	// them only if a texture conversion asks.
	if (!nodrawers)
		EnsureTransTables();
	StartupMessage("S_Init: Setting up sound.\n");
	S_Init();
	if (GameConfig != nullptr)
		GameConfig->DoKeySetup(baseGame.Config.GetChars());
	ParseCVarInfo();
	// The commands run while callbacks are still off; what they change gets
	// its callback when callbacks come on, the start-up exceptions included.
	FBaseCVar::RememberChangesForCallbacks();
	if (execList != nullptr)
		execList->ExecCommands();
	execList.reset();

	LocalStrings.LoadStrings(fileSystem, language);
	V_InitFontColors();
	CT_Init();
	if (restart == 0)
	{
		StartupMessage("I_Init: Setting up machine state.\n");
		CheckCPUID(&CPU);
		CalculateCPUSpeed();
		const FString cpuText = DumpCPUInfo(&CPU);
		Printf("%s", cpuText.GetChars());
	}
	TexMan.Init();
	StartupMessage("V_Init: allocate screen.\n");
	if (restart == 0)
	{
		V_Init2();
		// Each built-in program is built when a draw first asks for it and
		// the user shaders' before the first frame of a level; this call
		// lets the frame buffer settle what depends on its programs before
		// the start screen draws. A run that draws nothing builds none.
		if (activeFrameBuffer != nullptr && !nodrawers)
			activeFrameBuffer->CompileNextShader();
	}
	FBaseCVar::EnableCallbacks();
	if (const char* mode = Args->CheckValue("-compatmode"))
		compatmode = int(strtoll(mode, nullptr, 10));
	StartupMessage("ST_Init: Init startup screen.\n");
	delete StartWindow;
	StartWindow = restart == 0 ? FStartupScreen::CreateInstance(TexMan.GuesstimateNumTextures() + 5) : new FStartupScreen(0);
	ApplyCommandLineSwitches(startMapArgument);
	StartupMessage("S_InitData: Load sound definitions.\n");
	S_InitData();
	StartupMessage("G_ParseMapInfo: Load map definitions.\n");
	G_ParseMapInfo(baseGame.MapInfo);
	S_ParseMusInfo();
	// Once per process: a restart keeps the runs added since start-up.
	if (restart == 0)
	{
		ReadStatistics();
	}
	StartupMessage("Texman.Init: Init texture manager.\n");
	ClampUpscaleInputSize();
	NoteUpscaleModeFallback();
	UpdateUpscaleMask();
	// The Build tiles of the custom-texture step register animations: the
	// animator is emptied before them, not after.
	texAnimator.DeleteAll();
	TexMan.AddTextures(TextureLoadProgress, TextureFixup, InitBuildTiles);
	if (gameinfo.gametype == GAME_Hexen)
	{
		// Hexen's maps use BLANK where other games leave a side empty.
		const FTextureID blank = TexMan.CheckForTexture("BLANK", TexUse_Wall, 0);
		if (FGameTexture* texture = TexMan.GetGameTexture(blank); blank.isValid() && texture != nullptr)
			texture->SetUseType(TexUse_Null);
	}
	texAnimator.InitAnimated();
	texAnimator.InitAnimDefs();
	texAnimator.FixAnimations();
	texAnimator.InitSwitchList();
	C_InitConback(TexMan.CheckForTexture(gameinfo.borderFlat.GetChars(), TexUse_Flat), true, 0.25);
	// The fonts find their glyphs among the textures just loaded.
	V_InitFonts();
	InitDoomFonts();
	V_LoadTranslations();
	UpdateGenericUI(false);
	StartupMessage("ParseTeamInfo: Load team definitions.\n");
	FTeam::ParseTeamInfo();
	// TRNSLATE entries and actor definitions build on the standard remaps,
	// so the numbered tables exist before either is read.
	R_InitTranslationTables();
	R_ParseTrnslate();
	// The renderer, menus and play-loop set-up look actor classes and their
	// defaults up by name, and script-handled variables need their handler
	// classes.
	StaticInitActorClasses();
	ParseGLDefs();
	// The script services exist once the classes that define them are compiled.
	InitServices();
	SetupPlayerClasses();
	// A mod's KEYCONF may name its player classes and weapons, so it runs
	// once both exist; its default bindings come after the user's own keys
	// (read above), which they never replace.
	D_LoadWadSettings();
	Job_Init();
	Local_Job_Init();
	FBaseCVar::InitFNCallbacks();
	StartupMessage(FStringf("R_Init: Init %s refresh subsystem.\n", baseGame.Config.GetChars()).GetChars());
	R_Init();
	// The lump facts of the classic translucency come from the data just
	// loaded.
	UpdateVanillaTransparency();
	StartupMessage("DecalLibrary: Load decals.\n");
	DecalLibrary.ReadAllDecals();
	ApplyDehackedPatches(baseGame);
	StartupMessage("M_Init: Init menus.\n");
	M_Init();
	UpdateJoystickMenu(nullptr);
	M_CreateGameMenus();
	SetDefaultMenuColors();
	// Map things find their classes through these tables: MAPINFO's numbers
	// first, then the numbers the actor classes declare themselves.
	InitActorNumsFromMapinfo();
	InitSpawnablesFromMapinfo();
	StaticSetActorNums();
	StartupMessage("P_Init: Init Playloop state.\n");
	AM_StaticInit();
	P_Init();
	P_SetupWeapons_ntohton();
	SBarInfo::Load();
	if (!batchrun)
	{
		for (const char* label : {"STARTUP1", "STARTUP2", "STARTUP3", "STARTUP4", "STARTUP5"})
		{
			// The base table keeps these keys for patches to fill with a
			// blank text: a blank one prints nothing.
			const char* text = LocalStrings.CheckString(label);
			if (text != nullptr && text[strspn(text, " \t")] != '\0')
				Printf("%s\n", text);
		}
	}
	if (restart == 0)
	{
		StartupMessage("D_CheckNetGame: Checking network game status.\n");
		// A network start the user cancelled (or that failed) has no game to
		// play: the engine leaves through its normal shut-down, which saves
		// the settings and withdraws the hosted game's announcements.
		if (!D_CheckNetGame())
			throw CExitEvent(0);
	}

	gamestate = GS_FULLCONSOLE;
	Net_NewMakeTic();
	C_RunDelayedCommands();
	gamestate = GS_STARTUP;
	if (const char* demo = Args->CheckValue("-record"))
	{
		G_RecordDemo(demo);
		autostart = true;
	}
	if (Args->CheckParm("-norun") > 0 || batchrun)
		return 1337;
	// The game's choice of how full-screen pictures (title pages, text
	// screens) fill a screen of another shape.
	screenDrawer.fullscreenScaleMode = gameinfo.fullscreenautoaspect;
	if (const char* loadgame = Args->CheckValue("-loadgame"))
	{
		// A name is looked for in the savegame folder; a whole path, which
		// the player typed on their own command line, is taken as given.
		const FString file = IsAbsPath(loadgame) ? FString(loadgame) : G_BuildSaveName(loadgame);
		if (!FileExists(file))
		{
			I_FatalError("Cannot find savegame %s", file.GetChars());
		}
		G_LoadGame(file.GetChars());
	}
	if (const char* demo = Args->CheckValue("-playdemo"))
	{
		singledemo = true;
		G_DeferedPlayDemo(demo);
	}
	else if (const char* timed = Args->CheckValue("-timedemo"))
	{
		G_TimeDemo(timed);
	}
	else if (gameaction != ga_loadgame && gameaction != ga_loadgamehidecon)
	{
		if (autostart || netgame)
		{
			if (Args->CheckParm("-warpwipe") <= 0)
				NoWipe = 35;
			if (demorecording)
				G_BeginRecording(startmap.GetChars());
			G_InitNew(startmap.GetChars(), false);
		}
		else
		{
			D_StartTitle();
		}
	}
	else if (demorecording)
	{
		// The recording starts from the savegame being loaded.
		G_BeginRecording(nullptr);
	}
	// Settings, savegames and screenshots that could not be kept, or an
	// add-on that did not load as the archive it is named, would otherwise
	// pass without a word the player can see; a demo that plays or is timed
	// is not held up by it.
	FString notices = unusableFolders;
	for (const std::string& notice : fileSystem.PlayerNotices())
		notices.AppendFormat("%s\n", notice.c_str());
	if (notices.IsNotEmpty() && restart == 0 && !singledemo && !timingdemo)
	{
		M_StartMessage(notices.GetChars(), 1);
	}
	return 0;
}

void ShutDown()
{
	D_Cleanup();
	// The network's shut-down still reports through the start-up window.
	CloseNetwork();
	delete StartWindow;
	StartWindow = nullptr;
	GC::FinalGC = true;
	GC::FullGC();
	GC::DelSoftRootHead();
	PresenceShutdown();
	S_Shutdown();
	C_DeinitConsole();
	R_Shutdown();
	I_ShutdownGraphics();
	M_SaveDefaultsFinal();
	restart = 0;
	iwadManager.reset();
}

// The action buttons in the order their numbers are stored in key
// bindings' tables; "mlook" centres the view when released with lookspring.
void InstallButtons()
{
	static const char* names[] = {"am_panleft", "user2", "jump", "right", "zoom", "back", "am_zoomin", "reload",
		"lookdown", "am_zoomout", "user4", "attack", "user1", "klook", "forward", "movedown", "altattack", "moveleft",
		"moveright", "am_panright", "am_panup", "mlook", "crouch", "left", "lookup", "user3", "strafe", "am_pandown",
		"showscores", "speed", "use", "moveup"};
	buttonMap.SetButtons(names, int(sizeof(names) / sizeof(names[0])));
	if (FButtonStatus* mlook = buttonMap.FindButton("mlook"))
	{
		mlook->OnRelease = &Mlook_ReleaseHandler;
		mlook->ReleaseLocked = true;
	}
	if (FButtonStatus* klook = buttonMap.FindButton("klook"))
		klook->ReleaseLocked = true;
}

void OutOfMemory()
{
	I_FatalError("Failed to allocate memory from system heap");
}

// -errorlog turns the run into a batch run that appends to the log;
// +logfile opens a fresh log. Either log starts with the command line the
// engine was given: a start from the launcher is otherwise known only by
// the words the launcher chose.
void OpenLogFile(const FString& errorLog)
{
	const FString logFile = Args->TakeValue("+logfile");
	bool started = false;
	if (logFile.IsEmpty() && errorLog.IsNotEmpty())
	{
		batchrun = true;
		nosound = true;
		started = execLogfile(errorLog.GetChars(), true);
	}
	else if (logFile.IsNotEmpty())
	{
		started = execLogfile(logFile.GetChars(), false);
	}
	if (!started) return;
	Printf("Command line: ");
	for (int i = 0; i < Args->NumArgs(); i++)
		Printf("%s ", Args->GetArg(i));
	Printf("\n");
}

// The next pass compiles every script class anew from its own files: the
// classes of this pass go as they go at exit, and the native classes and
// built-in types register again.
void RestartClassRegistry()
{
	// The player records outlive the pass; its weapon slots and classes go.
	for (player_t& player : players)
	{
		const auto state = player.playerstate;
		G_ResetPlayerRecord(player);
		player.playerstate = state;
	}
	AllActorClasses.Clear();
	ScriptUtil::Clear();
	PClass::StaticShutdown();
	GC::FullGC();
	PClass::bShutdown = false;
	PClass::bVMOperational = false;
	PClass::StaticInit();
	PType::StaticInit();
}

// One start-up pass after the set-up; the main loop runs inside it.
int RunPasses()
{
	for (;;)
	{
		nospriterename = false;
		std::vector<std::string> baseFiles;
		std::vector<std::string> addOns;
		AddFileArguments(addOns);
		const FString namedByAddOn = D_CheckAddOnGameInfo(addOns);
		if (iwadManager == nullptr)
		{
			iwadManager = std::make_unique<FIWadManager>(engineArchivePath.GetChars(),
				supportArchivePath.IsEmpty() ? nullptr : supportArchivePath.GetChars());
			// The auto-load sections of every known game are offered in the
			// configuration from the first run on.
			if (restart == 0 && GameConfig != nullptr)
				GameConfig->DoAutoloadSetup(iwadManager.get());
		}
		const FString requested = namedByAddOn.IsNotEmpty() ? namedByAddOn : lastIWAD;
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
		// Only between passes: at the end of the run the final save of the
		// configuration still writes the user's archived aliases.
		C_ClearAliases();
		RestartClassRegistry();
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

// The folders of the game-specific content in archives ("filter/<name>/"),
// from the widest family to the game itself.
void D_AddGameFilters(FileSys::LumpFilterInfo& filter, int gameType, const FString& gameFilterName)
{
	if (gameType & 6)
		filter.gameFilters.push_back("game-Raven");
	if (gameType & 0x19)
		filter.gameFilters.push_back("game-DoomStrifeChex");
	if (gameType & 0x11)
		filter.gameFilters.push_back("game-DoomChex");
	static const struct
	{
		int type;
		const char* name;
	} names[] = {{GAME_Doom, "Doom"}, {GAME_Heretic, "Heretic"}, {GAME_Hexen, "Hexen"}, {GAME_Strife, "Strife"},
		{GAME_Chex, "Chex"}};
	for (const auto& name : names)
		if (gameType == name.type)
			filter.gameFilters.push_back(std::string("game-") + name.name);
	filter.gameFilters.push_back(gameFilterName.GetChars());
	if (gameFilterName.IndexOf("doom.id.doom") >= 0 && gameFilterName.Len() > 12)
		filter.gameFilters.push_back(std::string("doom.doom") + (gameFilterName.GetChars() + 12));
}

FString D_CheckAddOnGameInfo(std::vector<std::string>& addOns)
{
	FString iwad;
	FileSys::FileSystem addOnFiles;
	FileSys::LumpFilterInfo filter;
	GetReserved(filter);
	std::vector<std::string> files = addOns;
	if (files.empty() || !addOnFiles.InitMultipleFiles(files, &filter, nullptr, false))
		return iwad;
	const int lump = addOnFiles.CheckNumForName("GAMEINFO");
	if (lump >= 0)
	{
		const FString directory =
			HolderDirectory(addOnFiles.GetResourceFileFullName(addOnFiles.GetFileContainer(lump)));
		FScanner sc;
		sc.OpenString("GAMEINFO", GetStringFromLump(addOnFiles, lump, false));
		ParseAddOnGameInfo(sc, directory, addOns, iwad);
	}
	// The load for good opens the same add-ons: what they hold nested is
	// inflated once.
	fileSystem.KeepNestedArchives(addOnFiles);
	return iwad;
}

void D_Cleanup()
{
	if (demorecording)
		G_CheckDemoStatus();
	S_StopMusic(true);
	G_ClearMapinfo();
	// The automap's custom colours came with this pass's MAPINFO.
	AM_ClearColorsets();
	DeinitMenus();
	try
	{
		D_ErrorCleanup();
	}
	catch (const CExitEvent&)
	{
		// A timed demo that a quit command ended prints its result here and
		// asks to exit once more, outside the main loop's handler: the run
		// is ending or restarting already. The demo is over now, so the
		// second pass does the rest of the clean-up without throwing.
		D_ErrorCleanup();
	}
	// A quit during an intermission or cutscene leaves its runner behind,
	// and the runner holds script objects whose classes this pass's
	// registry owns: they go before it, not at the process's last
	// collection.
	DeleteScreenJob();
	cutscene.completion = nullptr;
	P_Shutdown();
	// The status bar runs on the SBARINFO definitions: it goes first.
	ST_Clear();
	FreeSBarInfoScript();
	ClearColorSetsAndPainFlashes();
	if (GameConfig != nullptr)
		M_SaveDefaults(nullptr);
	V_ClearFonts();
	// Variables of the add-ons' CVARINFO belong to this pass's files.
	DestroyCVarsFlagged(CVarFlags::ModDefined);
	// Fire textures belong to the texture table; the animator lets go first.
	texAnimator.DeleteAll();
	TexMan.DeleteAll();
	GameStartupInfo = FStartupGameInfo();
	// The next pass applies its patches to classes of its own.
	D_ClearDehacked();
	GC::FullGC();
	// The records outlive this pass's objects and the class registry's
	// no-change marker of a pending weapon, which the registry's shut-down
	// frees: a collection after it would mark a freed marker.
	for (player_t& player : players)
	{
		player.mo = nullptr;
		player.ReadyWeapon = nullptr;
		player.PendingWeapon = nullptr;
	}
	restart++;
}

void D_ErrorCleanup()
{
	insave = false;
	// The bots leave with the game the error ended.
	bglobal.RemoveAllBots(Level, true);
	if (demoplayback || demorecording)
		G_CheckDemoStatus();
	M_ClearMenus();
	playeringame[0] = true;
	players[0].playerstate = PST_LIVE;
	gameaction = ga_fullconsole;
	if (gamestate == GS_DEMOSCREEN)
		menuactive = MENU_Off;
	ClearGlobalVMStack();
}

bool D_WantTicWait()
{
	// Nothing is drawn between tics without drawers or a screen, or while an
	// unfocused window skips its frames: not waiting would only spin the
	// processor.
	const bool drawn = !nodrawers && activeFrameBuffer != nullptr &&
		(ApplicationActive || (!activeFrameBuffer->IsFullscreen() && vid_activeinbackground));
	if (!drawn)
		return true;
	// Frames between tics show the interpolated view; a paused simulation
	// has nothing to interpolate, unless a menu animates over it.
	bool wait = cl_capfps || pauseext || (r_NoInterpolate && !M_IsAnimated());
	if (vid_dontdowait && (vid_maxfps > 0 || vid_vsync))
		wait = false;
	if (!ApplicationActive && vid_lowerinbackground)
		wait = true;
	return wait;
}

namespace
{

// A time demo runs one tic per pass of the loop, as fast as the machine
// allows, without waiting for the clock or the network. The tic's net
// commands (cheats, summons, warps typed or run from the console) are what
// the local stream holds when the tic is made; with no packet to carry them
// they are handed to the tic here, else they would never run. A played demo
// brings its own.
void RunSingleTic()
{
	I_StartTic();
	D_ProcessEvents();
	const int slot = maketic % BACKUPTICS;
	if (NetGameHooks.BuildTiccmd != nullptr)
		NetGameHooks.BuildTiccmd(&netcmds[consoleplayer][slot]);
	if (advancedemo)
		D_DoAdvanceDemo();
	C_Ticker();
	M_Ticker();
	const int streamTic = TicCommandStream.CurrentTic();
	maketic++;
	Net_NewMakeTic();
	if (!demoplayback && streamTic >= 0)
	{
		const int streamSlot = streamTic % BACKUPTICS;
		NetSpecs[consoleplayer][slot].SetData(
			TicCommandStream.SlotData(streamSlot), int(TicCommandStream.SlotLength(streamSlot)));
	}
	if (NetGameHooks.Ticker != nullptr)
		NetGameHooks.Ticker();
	S_UpdateCameraSounds();
	gametic++;
	GC::CheckGC();
}

void PrintLoopError(const char* message)
{
	if (message != nullptr && message[0] != '\0')
		Printf(PRINT_BOLD | PRINT_NONOTIFY, "\n%s\n", message);
}

}


void D_DoomLoop()
{
	Page.SetInvalid();
	Subtitle = nullptr;
	AdvisoryPage.SetInvalid();
	// The cursor graphic comes from the game data, which is only now loaded.
	if (!vid_cursor->InCallback() && vid_cursor->GetCallback() != nullptr)
		vid_cursor->GetCallback()(*vid_cursor.get());
	int lastFrameTic = 0;
	for (;;)
	{
		try
		{
			if (gametic > lastFrameTic)
			{
				lastFrameTic = gametic;
				I_StartFrame();
			}
			I_SetFrameTime();
			if (singletics)
				RunSingleTic();
			else
				TryRunTics();
			I_StartTic();
			D_ProcessEvents();
			P_ResetSightCounters(false);
			S_UpdateMusic();
			if (!nodrawers)
				D_Display();
			PresenceRunCallbacks();
			if (wantToRestart)
			{
				wantToRestart = false;
				return;
			}
		}
		catch (const CRecoverableError& error)
		{
			PrintLoopError(error.GetMessage());
			D_ErrorCleanup();
		}
		catch (const FileSys::FileSystemException& error)
		{
			PrintLoopError(error.what());
			D_ErrorCleanup();
		}
		catch (CVMAbortException& error)
		{
			VMMaybePrintMessage(error);
			Printf(PRINT_BOLD | PRINT_NONOTIFY, "%s", CVMAbortException::stacktrace.GetChars());
			D_ErrorCleanup();
		}
	}
}

int GameMain()
{
	int exitCode = 0;
	try
	{
		batchrun = false;
		// The one hook the sequence of fills leaves to the game's start: the
		// list of hook tables (tests/game/hook_tables.h) says why.
		D_InstallConsoleCallbacks();
		InstallButtons();
		std::set_new_handler(&OutOfMemory);
		const FString errorLog = Args->CheckValue("-errorlog") != nullptr ? Args->CheckValue("-errorlog") : "";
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
		OpenLogFile(errorLog);
		unusableFolders = M_UnusableUserFolders();
		if (unusableFolders.IsNotEmpty())
		{
			Printf("%s", unusableFolders.GetChars());
		}
		// A run without drawing (a headless test or a timing) draws no frame
		// at all, not only in a timed demo: nothing waits for the screen.
		nodrawers = Args->CheckParm("-nodraw") > 0;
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
		// Whatever its kind, the error that ended the run is the log's last
		// words: the log is where a player who started from the launcher
		// finds it again.
		I_EndRunWithError(error.what());
		I_ShowFatalError(error.what());
		exitCode = -1;
	}
	ShutDown();
	return exitCode;
}
