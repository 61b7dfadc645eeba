#pragma once
// Console output: the sink behind PrintString (utility/printf.h), which the
// console installs at start-up (InstallConsoleHooks). It shows each text on
// the terminal, in the scroll-back and on the notify lines, and logs it.
//
// The sink opens with C_InitConsole and closes with C_DeinitConsole; before,
// after and once a fatal error has begun, texts are dropped. The sink belongs
// to the thread that ran C_InitConsole: texts printed on any other thread are
// queued and that thread delivers them, in order, at its next print or
// console tic (C_DeliverQueuedPrints).

#include <cstdio>

#include "console/cvars.h"
#include "utility/printf.h"

// Appends a non-empty text to the console buffer only (no terminal, notify
// lines or log); the console buffer must exist.
void AddToConsole(int level, const char* text);

// Writes one printed text to the log without its colour escapes and flushes
// the file, so every message is on disk as soon as it has been printed.
void WriteLineToLog(FILE* file, const char* text);

// Opens the sink (creating the console buffer) and makes the calling thread
// the console's thread. The height is not used.
void C_InitConsole(int width, int height, bool ingame);
// Runs the atexit commands, forgets the history, aliases, tab names and
// run-time commands, and closes the sink for good.
void C_DeinitConsole();

// Prints the texts other threads have queued. Called on the console's thread
// by the console ticker; the sink also calls it before each of its own texts.
void C_DeliverQueuedPrints();

// Notify lines may be produced: the video is up.
extern bool VideoActive;
// Width available for text in real pixels: the screen width - 16.
extern int ConsoleTextWidth;

// Colour ranges filled by msg0color..msg4color, msgmidcolor and msgmidcolor2.
extern int PrintColors[7];

EXTERN_CVAR(Int, developer)
EXTERN_CVAR(Int, msg)
EXTERN_CVAR(Int, msg0color)
EXTERN_CVAR(Int, msgmidcolor2)
