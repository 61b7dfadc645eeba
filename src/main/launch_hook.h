#pragma once
// The launch hook between the saving of the process's arguments and the
// engine's entry. Started without arguments, the program shows the
// launcher, which hands the engine its command line when the player starts
// a game; with any argument (a script, a test, a shortcut) the engine starts
// at once with the process's own arguments.

#include <memory>
#include <string>

class LauncherHost;

// The launcher's resource folder, the "bundle" whose files the launcher
// names bare: "resources" beside the program (the build tree), else the
// installed "share/velmor/resources" beside the program's folder; the
// program's folder when neither exists.
std::string LauncherResourcesFolder(const std::string& programFolder);

// The host for a process started without arguments, with the working
// folder made the resource folder; nothing when the saved arguments hold
// any, and then nothing is changed.
std::shared_ptr<LauncherHost> SDL_iOS_GetLaunchViewController();

// What the process does once the launch hook returns.
enum class LaunchHookResult
{
	// With the words the launcher handed over, or with the process's own.
	StartEngine,
	// The player closed the launcher's window: the process ends without the
	// engine.
	Closed,
	// No display to show the launcher on (said on the error output): the
	// process ends with a failure, as the engine's window could not be seen
	// either.
	NoDisplay,
};

// Runs the launcher when there is one to run: until its hand-off, or until
// the player closes its window. Without a launcher, or with no window to
// draw it in, StartEngine at once: the engine starts with the process's own
// arguments, in the working folder it was started in. Where no window can be
// seen (I_CheckDisplay), NoDisplay before any window is made.
LaunchHookResult I_RunLaunchHook();
