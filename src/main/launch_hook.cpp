#include "main/launch_hook.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/configuration/game_config_file.h"
#include "launcher/screens/launcher_host.h"
#include "platform/display_check.h"
#include "platform/launch_handoff.h"
#include "runloop/run_loop.h"
#include "utility/cmdlib.h"
#include "utility/user_paths.h"

namespace
{

// The folder the process was started in, given back when no launcher runs.
std::string& StartFolder()
{
	static std::string folder;
	return folder;
}

// The host lives as long as the process: the announcers read its view
// model whenever the engine hosts a game.
std::shared_ptr<LauncherHost>& ProcessHost()
{
	static std::shared_ptr<LauncherHost> host;
	return host;
}

// The engine starts without the launcher: it drops the host and works in the
// folder the process was started in again.
void LeaveLauncher()
{
	ProcessHost().reset();
	if (chdir(StartFolder().c_str()) != 0)
		perror(("Launcher: cannot return to " + StartFolder()).c_str());
}

std::string WithoutTrailingSlash(std::string path)
{
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	return path;
}

}

std::string LauncherResourcesFolder(const std::string& programFolder)
{
	const std::filesystem::path folder = programFolder;
	std::error_code failure;
	for (const std::filesystem::path& candidate :
		{folder / "resources", folder.parent_path() / "share" / "velmor" / "resources"})
	{
		if (std::filesystem::is_directory(candidate, failure))
			return candidate.lexically_normal().string();
	}
	return programFolder;
}

std::shared_ptr<LauncherHost> SDL_iOS_GetLaunchViewController()
{
	const FMainArguments arguments = I_MainArguments();
	if (arguments.argc > 1)
		return nullptr;
	std::error_code failure;
	StartFolder() = std::filesystem::current_path(failure).string();
	// The engine's $PROGDIR, as it will set it when it starts, and the
	// folder the bundle's resources lie beside.
	if (progdir.IsEmpty())
		progdir = ProgramDirectory(arguments.argc > 0 ? arguments.argv[0] : nullptr);
	const std::string bundle = LauncherResourcesFolder(WithoutTrailingSlash(progdir.GetChars()));
	// The launcher names the bundle's files bare, and the engine opens them
	// from the working folder.
	if (chdir(bundle.c_str()) != 0)
		perror(("Launcher: cannot work in " + bundle).c_str());

	LauncherPaths paths;
	paths.documents = WithoutTrailingSlash(M_GetDocumentsPath().GetChars());
	if (paths.documents.empty())
		paths.documents = StartFolder();
	paths.bundle = bundle;
	const std::string configuration = M_GetConfigPath(false).GetChars();
	// The engine's base-game folders but the two the launcher has already
	// ("." is the bundle now, and the data folder is Documents), each once.
	const auto canonical = [](const std::string& folder) {
		std::error_code unresolved;
		const std::filesystem::path found = std::filesystem::weakly_canonical(folder, unresolved);
		return unresolved ? folder : found.string();
	};
	std::vector<std::string> seen = {canonical(paths.documents), canonical(paths.bundle)};
	for (const std::string& folder : IWADSearchFolders(configuration.c_str()))
	{
		const std::string found = canonical(folder);
		if (std::find(seen.begin(), seen.end(), found) != seen.end())
			continue;
		seen.push_back(found);
		paths.searchFolders.push_back(found);
	}

	LauncherHost::Environment environment;
	environment.engineConfiguration = configuration;
	environment.handOff = [](const std::vector<std::string>& words) { return startSDLMainWithArgs(words); };
	return LauncherHost::create(std::move(paths), std::move(environment));
}

LaunchHookResult I_RunLaunchHook()
{
	std::shared_ptr<LauncherHost> host = SDL_iOS_GetLaunchViewController();
	if (!host)
		return LaunchHookResult::StartEngine;
	ProcessHost() = host;
	LauncherWindowHooks& window = LauncherWindow();
	// A launcher no one sees would wait for a launch no one can ask for.
	const std::string noDisplay = window.show ? I_CheckDisplay() : "";
	if (!noDisplay.empty())
	{
		fprintf(stderr, "%s\n", noDisplay.c_str());
		LeaveLauncher();
		return LaunchHookResult::NoDisplay;
	}
	if (!window.show || !window.show(*host))
	{
		// Nothing to draw the launcher with: the program starts as it did
		// before it had one, rather than wait for a launch no one can ask
		// for.
		puts("Launcher: no window to show the launcher in; starting the engine with the program's own arguments");
		LeaveLauncher();
		return LaunchHookResult::StartEngine;
	}
	RunLoop& loop = RunLoop::main();
	while (!host->handedOff())
	{
		if (window.closedByUser && window.closedByUser())
			return LaunchHookResult::Closed;
		loop.runOnce(0.05);
	}
	return LaunchHookResult::StartEngine;
}
