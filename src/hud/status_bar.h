#pragma once
// The status bar.

class DObject;

// The current status bar object, null when none. The notify lines offer it
// every message through its script virtual "ProcessNotify" (print-level word,
// text; a non-zero result means it showed the message itself) and tell it
// about clearing through "FlushNotify".
extern DObject* StatusBar;

// Lets the status bar flash its crosshair, as a pickup does: calls its
// script virtual "FlashCrosshair". Nothing without a live status bar.
void ST_FlashCrosshair();
// The status bar's own tic: its script virtual "Tick".
void ST_CallTick();
// Makes the status bar show the player whose pawn this is: its script
// virtual "AttachToPlayer".
void ST_AttachToPlayer(DObject* pawn);
// Shows the name of the player the status bar now follows, fading out.
void ST_ShowPlayerName(const char* name);
