#pragma once
// The status bar.

class DObject;
struct player_t;

// The current status bar object, null when none. The notify lines offer it
// every message through its script virtual "ProcessNotify" (print-level word,
// text; a non-zero result means it showed the message itself) and tell it
// about clearing through "FlushNotify".
extern DObject* StatusBar;

// Lets the status bar flash its crosshair, as a pickup does: calls its
// script virtual "FlashCrosshair". Nothing without a live status bar.
void ST_FlashCrosshair();

// Makes the status bar show the player: remembered for ST_GetPlayer and
// handed to the status bar's script virtual "AttachToPlayer".
void ST_AttachToPlayer(player_t* player);
// The player the status bar shows; null before one was attached.
player_t* ST_GetPlayer();
// The status bar's own tic: its script virtual "Tick".
void ST_CallTick();
// Shows the name of the player the status bar now follows, fading out.
void ST_ShowPlayerName(const char* name);

// Destroys the status bar at shut-down.
void ST_Clear();
