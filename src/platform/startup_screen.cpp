#include "platform/startup_screen.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

#include "platform/app_bridge.h"
#include "utility/fstring.h"
#include "utility/printf.h"

// The system log of this platform is standard error.
#define STARTUP_LOG(...) fprintf(stderr, __VA_ARGS__)

FBasicStartupScreen::FBasicStartupScreen(int maxProgress) : FStartupScreen(maxProgress)
{
	STARTUP_LOG("FBasicStartupScreen: set maxprogress: %i\n", maxProgress);
}

FBasicStartupScreen::~FBasicStartupScreen()
{
	STARTUP_LOG("FBasicStartupScreen deinit?\n");
}

void FBasicStartupScreen::Progress()
{
	if (CurPos < MaxPos)
		CurPos++;
	STARTUP_LOG("FBasicStartupScreen::Progress set progress (%i / %i)\n", CurPos, MaxPos);
}

void FBasicStartupScreen::NetInit(const char* message, int numplayers)
{
	STARTUP_LOG("FBasicStartupScreen::NetInit: %s playercount=%i\n", message, numplayers);
}

void FBasicStartupScreen::NetProgress(int count)
{
	STARTUP_LOG("FBasicStartupScreen::NetProgress count = %i\n", count);
}

void FBasicStartupScreen::NetDone()
{
	STARTUP_LOG("FBasicStartupScreen::NetDone\n");
}

void FBasicStartupScreen::NetClose()
{
	STARTUP_LOG("FBasicStartupScreen::NetClose\n");
}

bool FBasicStartupScreen::NetLoop(bool (*timer_callback)(void*), void* userdata)
{
	while (!timer_callback(userdata))
	{
		IOS_SpinRunLoop();
		usleep(50000);
	}
	return true;
}

void FBasicStartupScreen::NetMessage(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	FString text;
	text.VFormat(format, arguments);
	va_end(arguments);
	Printf("%s\n", text.GetChars());
}
