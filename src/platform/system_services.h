#pragma once
// Small services the engine asks of the operating system: the fatal-error
// display, the base-game picker, a random seed, the shell's folder view and
// the reports of a configuration that could not be saved.

#include "utility/fstring.h"
#include "utility/tarray.h"

struct WadStuff;

// Shows a fatal error: "Fatal error: <message>" on standard error, then in
// the system log. SDL is shut down first so that the window goes away. A
// game started from the launcher has no terminal to read, and the player of
// a game whose window was on screen looks at the window, not the terminal:
// either gets the message in a window too (FatalErrorBox), which the call
// waits for the player to close. A run no one watched (no window, or one on
// the offscreen driver) is not held up.
void I_ShowFatalError(const char* message);

// SDL's message box, over no window; false, with SDL's reason on standard
// error, where it cannot be shown (on X it needs the desktop's core fonts or
// zenity).
bool I_ShowErrorBox(const char* title, const char* message);
// Puts a fatal error before the player: I_ShowErrorBox, unless the program
// puts its own here (the launcher's window where SDL's box cannot be shown).
extern void (*FatalErrorBox)(const char* title, const char* message);

// Reports a configuration file that could not be written, with the system's
// reason; returns false (no retry).
bool I_WriteIniFailed(const char* filename);

// The game folders of that vendor's launcher: none on this platform.
TArray<FString> I_GetBethesdaPath();

// Chooses one of count base games. The launcher has chosen before the
// engine starts, so no picker is shown: without showWindow the default is
// taken; with it, the first game. The flags and extra arguments are left
// as they came.
int I_PickIWad(WadStuff* wads, int count, bool showWindow, int defaultIndex, int& autoloadFlags, FString& extraArgs);
// The base game's description changed: nothing shows it here.
void I_SetIWADInfo();

// A seed from the system's random source, the time when there is none.
unsigned I_MakeRNGSeed();

// The processors this process may run on (its CPU affinity, which a
// container or a task set may narrow below the machine's count), at least 1.
int I_GetAvailableProcessorCount();
// The threads a rasteriser that runs on the CPU (Mesa's llvmpipe, under
// both OpenGL and Vulkan) draws with: LP_NUM_THREADS when it is set, one
// per available processor otherwise, as that rasteriser counts them.
int I_GetCpuRasterizerThreadCount();

// There is no file browser to open: says whether the folder could be
// entered, and stays where it was.
void I_OpenShellFolder(const char* path);
