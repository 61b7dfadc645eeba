#pragma once
// Console output front ends. Every printed text goes through PrintString
// with a print-level word: the level in the low 10 bits (2 is ordinary
// output, 200 highlighted warnings and errors, 5 log file only), 0x400 keeps
// the text off the notify lines and 0x800 out of the log file.
//
// Until the console buffer exists the sink writes to standard output; a
// capture hook lets tools and tests take the texts instead.

#include <cstdarg>

enum
{
	PRINT_LOW = 0,
	PRINT_MEDIUM = 1,
	PRINT_HIGH = 2,
	PRINT_CHAT = 3,
	PRINT_TEAMCHAT = 4,
	PRINT_LOG = 5,
	PRINT_BOLD = 200,

	PRINT_TYPES = 0x3FF,
	PRINT_NONOTIFY = 0x400,
	PRINT_NOLOG = 0x800,
};

int Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int VPrintf(int level, const char* format, va_list arguments);
// Printed at level 2 when the developer level is at least `level`.
int DPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The sink. Returns the number of characters (code points) taken, 0 when the
// text was dropped.
int PrintString(int level, const char* text);

// The developer level that DPrintf compares against (0 by default).
extern int DeveloperLevel;

// When a hook is installed the sink hands it every text instead of writing it
// out. Returns the hook that was installed before, so callers can restore it.
using PrintStringHook = void (*)(void* context, int level, const char* text);
struct PrintHookSlot
{
	PrintStringHook hook = nullptr;
	void* context = nullptr;
};
PrintHookSlot SetPrintStringHook(PrintStringHook hook, void* context);
