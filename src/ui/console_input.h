#pragma once
// The console's input handler: GUI events become editing of the input line
// (console/command_buffer.h), scrolling of the scroll-back, browsing of the command
// history and submission of the line.

#include "console/command_buffer.h"
#include "console/cvars.h"
#include "ui/console_pane.h"
#include "utility/tarray.h"

struct event_t;

// Called first for every event; true when the console consumed it. Only GUI
// events count, and only while the console is down or falling and no menu is
// open; an open console swallows every key.
bool C_Responder(event_t* event);

// Sets the input line's width in cells from the console's text width in
// pixels: the width over the console font's width of "M" (8 without a font).
void C_SetInputColumns(int textWidth);

// Stops browsing the history (the next Up starts at the newest entry).
void C_ClearHistoryCursor();
// Forgets every history entry.
void C_ClearHistory();
// The history's texts, oldest first.
TArray<FString> C_GetHistory();

// Most entries the history keeps.
constexpr int MAXHISTSIZE = 50;

EXTERN_CVAR(String, con_ctrl_d)
