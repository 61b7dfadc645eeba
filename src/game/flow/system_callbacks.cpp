#include "game/flow/system_callbacks.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "game/cheats/cheat_permission.h"
#include "console/buttons.h"
#include "console/cvar_callbacks.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "game/configuration/configuration.h"
#include "game/display/display.h"
#include "game/configuration/game_config_file.h"
#include "game/flow/game_ticker.h"
#include "game/network/network.h"
#include "game/network/tic_building.h"
#include "world/world_state.h"
#include "game/display/window_title.h"
#include "game/display/wipes.h"
#include "common/audio/sound/sound_engine.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "platform/input.h"
#include "utility/clock.h"
#include "world/sprites.h"
#include "scripting/vm/vm.h"
#include "world/player.h"
#include "world/actor.h"
#include "world/user_info.h"
#include "textures/textures.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "utility/arguments.h"
#include "utility/system_hooks.h"
#include "utility/version.h"
#include "draw2d/video.h"
#include "level/level_object.h"
#include "render/scene/view_settings.h"
#include "ui/notify_lines.h"

CVAR(Int, vid_renderer, 1, 0)
CVAR(Int, wipetype, 1, Archived)
CVAR(Int, snd_drawoutput, 0, 0)
CVAR(Int, vid_showpalette, 0, 0)
CVAR(Bool, cl_nointros, false, Archived)
CVAR(Int, saved_screenblocks, 10, Archived)
CVAR(Bool, saved_drawplayersprite, true, Archived)
CVAR(Bool, saved_showmessages, true, Archived)
CVAR(Bool, hud_toggled, false, Archived)
CVAR(Float, m_pitch, 1.f, Archived | GlobalSection)
CVAR(Float, m_yaw, 1.f, Archived | GlobalSection)
CVAR(Bool, vid_activeinbackground, false, Archived | GlobalSection)
CVAR(Bool, lookspring, true, Archived)

CUSTOM_CVAR(Float, i_timescale, 1.f, NoInitialCallback | NoCallbackReentry)
{
	if (netgame)
	{
		Printf("Time scale cannot be changed in net games.\n");
		self = 1.f;
		return;
	}
	if (self < 0.05f)
	{
		Printf("Time scale must be at least 0.05!\n");
		return;
	}
	// The clock stands still across the change so that game time does not
	// jump by the difference of the two scales.
	I_FreezeTime(true);
	I_SetTimeScale(self);
	I_FreezeTime(false);
}


CUSTOM_CVAR(String, vid_cursor, "None", Archived | NoInitialCallback)
{
	const char* name = self;
	if (strcmp(name, "None") == 0 && gameinfo.CursorPic.IsNotEmpty())
		name = gameinfo.CursorPic.GetChars();
	FGameTexture* cursor = TexMan.GetGameTexture(TexMan.CheckForTexture(name, TexUse_Graphic));
	if (!I_SetCursor(cursor))
		I_SetCursor(TexMan.GetGameTexture(TexMan.CheckForTexture("cursor", TexUse_Graphic)));
}


CUSTOM_CVAR(Int, compatmode, 0, Archived | NoInitialCallback)
{
	unsigned flags = 0;
	unsigned flags2 = 0;
	D_CompatibilityPreset(self, flags, flags2);
	compatflags = int(flags);
	compatflags2 = int(flags2);
}

CUSTOM_CVAR(Int, mouse_capturemode, 1, Archived | GlobalSection)
{
	if (self < 0)
		self = 0;
	else if (self > 2)
		self = 2;
}

// Bits of compatflags.
FLAGCVAR(compat_shortTex, compatflags, 0x1)
FLAGCVAR(compat_stairs, compatflags, 0x2)
FLAGCVAR(compat_limitpain, compatflags, 0x4)
FLAGCVAR(compat_silentpickup, compatflags, 0x8)
FLAGCVAR(compat_nopassover, compatflags, 0x10)
FLAGCVAR(compat_soundslots, compatflags, 0x20)
FLAGCVAR(compat_wallrun, compatflags, 0x40)
FLAGCVAR(compat_notossdrops, compatflags, 0x80)
FLAGCVAR(compat_useblocking, compatflags, 0x100)
FLAGCVAR(compat_nodoorlight, compatflags, 0x200)
FLAGCVAR(compat_ravenscroll, compatflags, 0x400)
FLAGCVAR(compat_soundtarget, compatflags, 0x800)
FLAGCVAR(compat_dehhealth, compatflags, 0x1000)
FLAGCVAR(compat_trace, compatflags, 0x2000)
FLAGCVAR(compat_dropoff, compatflags, 0x4000)
FLAGCVAR(compat_boomscroll, compatflags, 0x8000)
FLAGCVAR(compat_invisibility, compatflags, 0x10000)
FLAGCVAR(compat_silentinstantfloors, compatflags, 0x20000)
FLAGCVAR(compat_sectorsounds, compatflags, 0x40000)
FLAGCVAR(compat_missileclip, compatflags, 0x80000)
FLAGCVAR(compat_crossdropoff, compatflags, 0x100000)
FLAGCVAR(compat_anybossdeath, compatflags, 0x200000)
FLAGCVAR(compat_minotaur, compatflags, 0x400000)
FLAGCVAR(compat_mushroom, compatflags, 0x800000)
FLAGCVAR(compat_mbfmonstermove, compatflags, 0x1000000)
FLAGCVAR(compat_vileghosts, compatflags, 0x2000000)
FLAGCVAR(compat_noblockfriends, compatflags, 0x4000000)
FLAGCVAR(compat_spritesort, compatflags, 0x8000000)
FLAGCVAR(compat_hitscan, compatflags, 0x10000000)
FLAGCVAR(compat_light, compatflags, 0x20000000)
FLAGCVAR(compat_polyobj, compatflags, 0x40000000)
FLAGCVAR(compat_maskedmidtex, compatflags, 0x80000000u)

// Bits of compatflags2; 0x800 is unused.
FLAGCVAR(compat_badangles, compatflags2, 0x1)
FLAGCVAR(compat_floormove, compatflags2, 0x2)
FLAGCVAR(compat_soundcutoff, compatflags2, 0x4)
FLAGCVAR(compat_pointonline, compatflags2, 0x8)
FLAGCVAR(compat_multiexit, compatflags2, 0x10)
FLAGCVAR(compat_teleport, compatflags2, 0x20)
FLAGCVAR(compat_pushwindow, compatflags2, 0x40)
FLAGCVAR(compat_checkswitchrange, compatflags2, 0x80)
FLAGCVAR(compat_explode1, compatflags2, 0x100)
FLAGCVAR(compat_explode2, compatflags2, 0x200)
FLAGCVAR(compat_railing, compatflags2, 0x400)
FLAGCVAR(compat_avoidhazard, compatflags2, 0x1000)
FLAGCVAR(compat_stayonlift, compatflags2, 0x2000)
FLAGCVAR(compat_nombf21, compatflags2, 0x4000)
FLAGCVAR(compat_voodoozombies, compatflags2, 0x8000)
FLAGCVAR(compat_fdteleport, compatflags2, 0x10000)

namespace
{

bool WantGuiCapture()
{
	// A control waiting for its key takes keys raw: no interface events then.
	if (menuactive == MENU_On || menuactive == MENU_OnNoPause)
		return true;
	if (menuactive == MENU_Off && (ConsoleState == c_down || ConsoleState == c_falling))
		return true;
	return Level != nullptr && Level->localEventManager.CheckUiProcessors();
}

bool WantNativeMouse()
{
	return Level != nullptr && Level->localEventManager.CheckRequireMouse();
}

bool CaptureModeInGame()
{
	if (demoplayback || paused)
		return false;
	switch (int(mouse_capturemode))
	{
	case 1:
		return gamestate == GS_LEVEL || int(gamestate) == 9;
	case 2:
		return true;
	default:
		return gamestate == GS_LEVEL;
	}
}

// Both shift keys of the game's key codes.
constexpr int KeyLeftShift = 0x2A;
constexpr int KeyRightShift = 0x36;

bool ButtonHeld(const char* name)
{
	const FButtonStatus* button = buttonMap.FindButton(name);
	return button != nullptr && button->IsDown;
}

// Mouse motion turns and tilts the view as it is posted, not a tic later
// when the queue drains: aiming then follows the hand at any frame rate.
// What the view took is cleared from the event; what is left (walking,
// strafing) is queued for the game's responder.
bool DispatchEvent(event_t* event)
{
	if ((event->type == EV_KeyDown || event->type == EV_KeyUp) &&
		(event->data1 == KeyLeftShift || event->data1 == KeyRightShift))
	{
		shiftState = event->type == EV_KeyDown;
		return false;
	}
	if (event->type != EV_Mouse || menuactive != MENU_Off || ConsoleState == c_down || ConsoleState == c_falling ||
		paused)
	{
		return false;
	}
	// A script handler that took the motion has dealt with it: queued, it
	// would see the same motion once more.
	if (Level != nullptr && Level->localEventManager.Responder(event))
		return true;
	if (ButtonHeld("mlook") || freelook)
	{
		G_AddViewPitch(int(event->y * m_pitch * 16.0), true);
		event->y = 0;
	}
	if (!ButtonHeld("strafe") && !lookstrafe)
	{
		G_AddViewAngle(int(event->x * m_yaw * 16.0), true);
		event->x = 0;
	}
	return event->x == 0 && event->y == 0;
}

void ConsoleToggled(int state)
{
	if (state == c_falling && hud_toggled)
		D_ToggleHud();
}

void ToFullConsole()
{
	gameaction = ga_fullconsole;
}

void LanguageChanged(const char*)
{
	I_UpdateWindowTitle();
}

FConfigFile* ConfigAccess()
{
	return GameConfig;
}

bool WantLeftButton()
{
	return gamestate == GS_DEMOSCREEN || gamestate == GS_TITLELEVEL;
}

bool NetGame()
{
	return netgame;
}

void PlayStartupSound(const char* name)
{
	S_Sound(4, 0, FSoundID(GlobalSoundEngine->FindSound(name)), 1.f, ATTN_NONE);
}

bool DisableTextureFilter()
{
	return vid_rendermode != 4;
}

// The software renderer's picture is shown in every mode but the hardware one.
bool SoftwareRendererShown()
{
	return vid_rendermode != 4;
}

// Where the console player stands, for the benchmark snapshot.
FString LocationDescription()
{
	FString text;
	text.Format("Map %s: \"%s\",\n", PrimaryLevel.MapName.GetChars(), PrimaryLevel.LevelName.GetChars());
	if (consoleplayer >= 0 && consoleplayer < MAXPLAYERS && players[consoleplayer].mo != nullptr)
	{
		const AActor* mo = players[consoleplayer].mo;
		text.AppendFormat("x = %1.4f, y = %1.4f, z = %1.4f, angle = %1.4f, pitch = %1.4f\n", mo->pos.X, mo->pos.Y,
			mo->pos.Z, mo->Angles.Yaw.Degrees(), mo->Angles.Pitch.Degrees());
	}
	text.AppendFormat("%llu fps\n\n", (unsigned long long)LastFrameRate);
	return text;
}

const char* PlayerName(int player)
{
	if (player < 0 || player >= MAXPLAYERS)
		return "";
	return players[player].userinfo.GetName();
}

void StartCutscene(bool intro)
{
	gameaction = intro ? ga_intro : ga_intermission;
}

void SetTransitionType(int type)
{
	switch (type)
	{
	case wipe_None:
		break;
	case wipe_Burn:
		wipegamestate = -3;
		break;
	case wipe_Fade:
		wipegamestate = -2;
		break;
	default:
		wipegamestate = -4;
		break;
	}
}

void SpriteNameHook(FString& destination, int sprite)
{
	destination = D_SpriteName(sprite);
}

// Appends formatted text while room is left; the report is cut, never
// overrun.
void AppendTo(char* buffer, size_t size, size_t& used, const char* format, ...)
{
	if (used + 1 >= size)
		return;
	va_list arguments;
	va_start(arguments, format);
	const int written = vsnprintf(buffer + used, size - used, format, arguments);
	va_end(arguments);
	if (written < 0)
		return;
	used += size_t(written);
	if (used >= size)
		used = size - 1;
}

}

void D_CompatibilityPreset(int mode, unsigned& flags, unsigned& flags2)
{
	static const unsigned presets[][2] = {
		{0xA8183B03, 0x4102}, // 1
		{0xBA193BD7, 0xC20B}, // 2
		{0x8008A800, 0x4100}, // 3
		{0x20000800, 0x40F0}, // 4
		{0x8588A800, 0x7100}, // 5
		{0x9009A8D0, 0x4208}, // 6
		{0x9589A8D0, 0x7308}, // 7
		{0x8598A800, 0x3100}, // 8
		{0x9599A8D0, 0x3308}, // 9
	};
	flags = 0;
	flags2 = 0;
	if (mode < 1 || mode > 9)
		return;
	flags = presets[mode - 1][0];
	flags2 = presets[mode - 1][1];
}

void D_ToggleHud()
{
	const bool wasToggled = hud_toggled;
	hud_toggled = !wasToggled;
	if (wasToggled)
	{
		screenblocks = int(saved_screenblocks);
		r_drawplayersprites = bool(saved_drawplayersprite);
		show_messages = bool(saved_showmessages);
		return;
	}
	saved_screenblocks = int(screenblocks);
	saved_drawplayersprite = bool(r_drawplayersprites);
	saved_showmessages = bool(show_messages);
	screenblocks = 12;
	r_drawplayersprites = false;
	show_messages = false;
	C_HideConsole();
	M_ClearMenus();
}

FString D_SpriteName(int sprite)
{
	if (sprite < 0 || unsigned(sprite) >= SpriteDefinitions.Size())
		return "TNT1";
	return SpriteDefinitions[unsigned(sprite)].name;
}

bool StrTable_ValidFilter(const char* word)
{
	if (gameinfo.gametype == 0)
		return true;
	if (gameinfo.gametype == GAME_Strife && (gameinfo.flags & 2) != 0 && strcasecmp(word, "strifeteaser") == 0)
		return true;
	const char* name = nullptr;
	switch (gameinfo.gametype)
	{
	case GAME_Doom: name = "Doom"; break;
	case GAME_Heretic: name = "Heretic"; break;
	case GAME_Hexen: name = "Hexen"; break;
	case GAME_Strife: name = "Strife"; break;
	case GAME_Chex: name = "Chex"; break;
	default: return false;
	}
	return strcasecmp(word, name) == 0;
}

void System_CrashInfo(char* buffer, size_t size, const char* separator)
{
	if (buffer == nullptr || size == 0)
		return;
	buffer[0] = '\0';
	// The report leaves one byte spare beyond its terminator.
	if (size < 2)
		return;
	size -= 1;
	size_t used = 0;
	AppendTo(buffer, size, used, "Velmor version %s (%s)", GetVersionString(), GetGitHash());
	if (Args != nullptr)
	{
		AppendTo(buffer, size, used, "%sCommand line:", separator);
		for (int i = 0; i < Args->NumArgs(); i++)
			AppendTo(buffer, size, used, " %s", Args->GetArg(i));
	}
	for (int i = 0; i < fileSystem.GetNumFiles(); i++)
		AppendTo(buffer, size, used, "%sWad %d: %s", separator, i, fileSystem.GetResourceFileFullName(i));
	if ((gamestate == GS_LEVEL || gamestate == GS_TITLELEVEL) && Level != nullptr)
	{
		AppendTo(buffer, size, used, "%s%sCurrent map: %s", separator, separator, Level->MapName.GetChars());
		AppendTo(buffer, size, used, "%s%sView not active.", separator, separator);
	}
	else
	{
		AppendTo(buffer, size, used, "%s%sNot in a level.", separator, separator);
	}
	AppendTo(buffer, size, used, "%s", separator);
}

void D_InstallSystemCallbacks()
{
	SystemHooks.G_Responder = &G_Responder;
	SystemHooks.DispatchEvent = &DispatchEvent;
	SystemHooks.System_WantGuiCapture = &WantGuiCapture;
	SystemHooks.System_WantNativeMouse = &WantNativeMouse;
	SystemHooks.System_CaptureModeInGame = &CaptureModeInGame;
	SystemHooks.System_ConsoleToggled = &ConsoleToggled;
	SystemHooks.ToggleFullConsole = &ToFullConsole;
	SystemHooks.StrTable_ValidFilter = &StrTable_ValidFilter;
	SystemHooks.System_LanguageChanged = &LanguageChanged;
	SystemHooks.GetConfig = &ConfigAccess;
	SystemHooks.System_WantLeftButton = &WantLeftButton;
	SystemHooks.System_NetGame = &NetGame;
	SystemHooks.CheckCheatmode = &CheckCheatmode;
	SystemHooks.PlayStartupSound = &PlayStartupSound;
	SystemHooks.DisableTextureFilter = &DisableTextureFilter;
	SystemHooks.System_GetPlayerName = &PlayerName;
	SystemHooks.StartCutscene = &StartCutscene;
	SystemHooks.SetTransitionType = &SetTransitionType;
	SystemHooks.System_GetLocationDescription = &LocationDescription;
	SystemHooks.SoftwareRendererShown = &SoftwareRendererShown;
	VMSpriteNameHook = &SpriteNameHook;
}

namespace
{

// Latched settings wait for the next game, except while none can run (the
// full console, start-up), where they take effect at once.
bool LatchedChangesWait()
{
	return gamestate != GS_FULLCONSOLE && gamestate != GS_STARTUP;
}

ConsoleCallbacks GameConsoleCallbacks = {
	&D_UserInfoChanged,
	&D_SendServerInfoChange,
	&D_SendServerFlagChange,
	&G_GetUserCVar,
	&LatchedChangesWait,
};

}

void D_InstallConsoleCallbacks()
{
	C_InstallHandlers(&GameConsoleCallbacks);
}

void Mlook_ReleaseHandler()
{
	if (lookspring)
		Net_WriteInt8(NETCMD_CENTERVIEW);
}

CCMD(togglehud)
{
	D_ToggleHud();
}

// Lists every lump with where it comes from; lumps that a later one of the
// same full name hides are marked, since lookups never reach them.
CCMD(fs_dir)
{
	const int count = fileSystem.GetNumEntries();
	for (int lump = 0; lump < count; lump++)
	{
		const char* fullName = fileSystem.GetFileFullName(lump);
		const bool visible = fileSystem.CheckNumForFullName(fullName, true) == lump;
		const int container = fileSystem.GetFileContainer(lump);
		Printf(PRINT_HIGH | PRINT_NONOTIFY, "%s%-64s %-15s (%5d) %10d %s %s\n", visible ? "\x1cL" : "\x1cG",
			fullName, fileSystem.GetFileShortName(lump), fileSystem.GetResourceId(lump), int(fileSystem.FileLength(lump)),
			fileSystem.GetResourceFileFullName(container), visible ? "" : "(h)");
	}
}

CCMD(type)
{
	if (argv.argc() < 2)
		return;
	const int lump = fileSystem.CheckNumForFullName(argv[1], true);
	if (lump < 0)
		return;
	auto data = fileSystem.ReadFile(lump);
	FString text(data.string(), size_t(fileSystem.FileLength(lump)));
	Printf("%s\n", text.GetChars());
}
