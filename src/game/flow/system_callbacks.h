#pragma once
// The game's side of the engine-wide callbacks: the entries of SystemHooks,
// the heads-up display toggle, the crash-report text and the sprite-name
// hook of the script VM.

#include <cstddef>

#include "console/cvars.h"
#include "utility/fstring.h"

// Fills SystemHooks and the VM's sprite-name hook; GameMain calls it before
// anything can use them.
void D_InstallSystemCallbacks();

// Hands the console the game's side of its variables: user-info changes
// sent to every node, server settings through the network game (refused to
// all but the settings controllers), the players' own copies of user-info
// variables and the test for latched changes. GameMain calls it first.
void D_InstallConsoleCallbacks();

// Hides or restores the HUD, weapon sprites and messages ("togglehud").
void D_ToggleHud();

// The crash report: version, command line, loaded files and the current map,
// each part after `separator`; at most size - 1 bytes and a terminator.
void System_CrashInfo(char* buffer, size_t size, const char* separator);

// The game filter of localised texts.
bool StrTable_ValidFilter(const char* word);

// The sprite name of number `sprite`, "TNT1" past the end of the table.
FString D_SpriteName(int sprite);

// compatflags and compatflags2 of a compatmode preset; 0 for an unknown one.
void D_CompatibilityPreset(int mode, unsigned& flags, unsigned& flags2);

// The "mlook" button's release: centres the view when lookspring is on.
void Mlook_ReleaseHandler();

EXTERN_CVAR(Int, wipetype)
EXTERN_CVAR(Int, snd_drawoutput)
EXTERN_CVAR(Int, vid_showpalette)
EXTERN_CVAR(Bool, hud_toggled)
EXTERN_CVAR(Float, m_pitch)
EXTERN_CVAR(Float, m_yaw)
EXTERN_CVAR(Bool, vid_activeinbackground)
EXTERN_CVAR(Float, i_timescale)
EXTERN_CVAR(String, vid_cursor)
EXTERN_CVAR(Int, compatmode)
EXTERN_CVAR(Int, mouse_capturemode)
