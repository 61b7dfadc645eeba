#pragma once
// Console output. Every printed text goes through the sink PrintString with a
// print-level word: the level in the low 10 bits (2 is ordinary output, 200
// highlighted warnings and errors, 5 log file only), 0x400 keeps the text off
// the notify lines and 0x800 out of the log file. Other bits pass unchanged
// to the notify buffer.
//
// The sink opens with C_InitConsole and closes with C_DeinitConsole; before,
// after and once a fatal error has begun, texts are dropped. The sink belongs
// to the thread that ran C_InitConsole: texts printed on any other thread are
// queued and that thread delivers them, in order, at its next print or
// console tic (C_DeliverQueuedPrints).

#include <cstdarg>
#include <cstdio>

enum
{
	PRINT_LOW = 0,
	PRINT_MEDIUM = 1,
	PRINT_HIGH = 2,
	PRINT_CHAT = 3,
	PRINT_TEAMCHAT = 4,
	PRINT_LOG = 5,
	PRINT_ECHO = 127,
	PRINT_BOLD = 200,

	PRINT_TYPES = 0x3FF,
	PRINT_NONOTIFY = 0x400,
	PRINT_NOLOG = 0x800,
};

int Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int VPrintf(int level, const char* format, va_list arguments);
// Printed at level 2 when `developer` is at least `level`.
int DPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The sink. Returns the number of characters (code points) taken, 0 when the
// text was dropped. A text queued from another thread counts as taken unless
// the sink is closed at the time it is queued.
int PrintString(int level, const char* text);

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

// Colour ranges filled by msg0color..msg4color, msgmidcolor and msgmidcolor2.
extern int PrintColors[7];

// The developer level of script-position messages, kept equal to
// `developer` by its callback.
extern int DeveloperLevel;

// When a hook is installed the sink hands it every non-empty text instead of
// printing it, whether or not the console is open (tools and tests). Returns
// the hook that was installed before, so callers can restore it.
using PrintStringHook = void (*)(void* context, int level, const char* text);
struct PrintHookSlot
{
	PrintStringHook hook = nullptr;
	void* context = nullptr;
};
PrintHookSlot SetPrintStringHook(PrintStringHook hook, void* context);
