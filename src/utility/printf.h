#pragma once
// Printed output for every layer. Printf and its relatives format a text and
// hand it to PrintString with a print-level word: the level in the low 10 bits
// (2 is ordinary output, 200 highlighted warnings and errors, 5 log file
// only), 0x400 keeps the text off the notify lines and 0x800 out of the log
// file. Other bits pass unchanged to whoever receives the text.
//
// The utility library only routes texts. The console installs the sink that
// shows and logs them when it is linked; without a sink, texts are dropped.

#include <cstdarg>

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

// Hands a text to the installed sink. Returns the number of characters (code
// points) taken, 0 when the text was dropped.
int PrintString(int level, const char* text);

// The developer level of developer messages, kept equal to `developer` by its
// callback.
extern int DeveloperLevel;

// The receiver of every printed text and the source of the level DPrintf
// compares with; the console installs its own (the `developer` variable).
// Without them, texts are dropped and DPrintf reads DeveloperLevel.
using PrintSink = int (*)(int level, const char* text);
using DeveloperLevelQuery = int (*)();
void SetPrintSink(PrintSink sink, DeveloperLevelQuery developerLevel);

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
const PrintHookSlot& CurrentPrintStringHook();
