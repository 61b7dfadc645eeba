#include "platform/system_services.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <fcntl.h>
#include <sched.h>
#include <syslog.h>
#include <unistd.h>

#include <SDL.h>

#include "console/working_folder.h"
#include "platform/display_check.h"
#include "platform/launch_handoff.h"
#include "platform/sdl_video.h"
#include "utility/printf.h"

bool I_ShowErrorBox(const char* title, const char* message)
{
	if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr) == 0)
	{
		return true;
	}
	fprintf(stderr, "SDL's message box cannot be shown: %s\n", SDL_GetError());
	return false;
}

void (*FatalErrorBox)(const char* title, const char* message) = [](const char* title, const char* message) {
	// Without a display nothing more can be done: the message has gone to
	// standard error, the system log and the log file already.
	I_ShowErrorBox(title, message);
};

void I_ShowFatalError(const char* message)
{
	const bool windowSeen = Priv::window != nullptr && I_VideoShowsWindows() &&
		(SDL_GetWindowFlags(Priv::window) & SDL_WINDOW_SHOWN) != 0;
	SDL_Quit();
	// Standard error first and as plain bytes: the message must not be lost
	// to a conversion that refuses text outside ASCII.
	fprintf(stderr, "Fatal error: %s\n", message);
	fflush(stderr);
	openlog("velmor", LOG_PID, LOG_USER);
	syslog(LOG_ERR, "Fatal error: %s", message);
	closelog();
	// The game was the player's window, and it has gone: without this it
	// would vanish without a word (started from a terminal, with the word
	// in a terminal the player may not even see).
	if ((I_MainArguments().handedOff || windowSeen) && FatalErrorBox != nullptr)
	{
		FatalErrorBox("Velmor: Fatal error", message);
	}
}

bool I_WriteIniFailed(const char* filename)
{
	printf("The config file %s could not be saved:\n%s\n", filename, strerror(errno));
	return false;
}

TArray<FString> I_GetBethesdaPath()
{
	return {};
}

int I_PickIWad(WadStuff*, int, bool showWindow, int defaultIndex, int&, FString&)
{
	if (!showWindow)
	{
		return defaultIndex;
	}
	printf("I_PickIWad: no base-game picker on this platform; taking the first game.\n");
	return 0;
}

void I_SetIWADInfo()
{
}

unsigned I_MakeRNGSeed()
{
	unsigned seed = unsigned(time(nullptr));
	int file = open("/dev/urandom", O_RDONLY);
	if (file < 0)
	{
		file = open("/dev/random", O_RDONLY);
	}
	if (file >= 0)
	{
		unsigned fromSystem = 0;
		if (read(file, &fromSystem, sizeof(fromSystem)) == ssize_t(sizeof(fromSystem)))
		{
			seed = fromSystem;
		}
		close(file);
	}
	return seed;
}

void I_OpenShellFolder(const char* path)
{
	const FString previous = I_GetCWD();
	if (!I_ChDir(path))
	{
		Printf("Unable to open directory '%s\n", path);
		return;
	}
	Printf("Opening folder: %s\n", path);
	I_ChDir(previous.GetChars());
}

int I_GetAvailableProcessorCount()
{
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
	{
		const int count = CPU_COUNT(&allowed);
		if (count > 0)
		{
			return count;
		}
	}
	const unsigned reported = std::thread::hardware_concurrency();
	return reported > 0 ? int(reported) : 1;
}

int I_GetCpuRasterizerThreadCount()
{
	const char* setting = getenv("LP_NUM_THREADS");
	if (setting != nullptr && *setting != 0)
	{
		char* end = nullptr;
		const long count = strtol(setting, &end, 10);
		if (end != setting && *end == 0 && count >= 0)
		{
			return int(std::min(count, 256L));
		}
	}
	return I_GetAvailableProcessorCount();
}
