#include "common/audio/sound/system_audio_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#include "utility/printf.h"

namespace
{

// The form of ALSA's error handler (alsa/error.h), declared here: the engine
// does not link ALSA, OpenAL Soft loads it by name.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void AlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
	char text[512];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	DPrintf(2, "ALSA %s:%d (%s) error %d: %s\n", file != nullptr ? file : "?", line,
		function != nullptr ? function : "?", error, text);
}

}

void QuietSystemAudioMessages()
{
	static bool quieted = false;
	if (quieted)
	{
		return;
	}
	quieted = true;
	// The engine prints what matters of a failed device itself.
	setenv("ALSOFT_LOGLEVEL", "0", 0);
	// Loaded for good: OpenAL Soft's later load of the same library then
	// finds this copy with the handler installed, and the handler must not
	// be unloaded while ALSA may call it.
	void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
	if (alsa == nullptr)
	{
		return;
	}
	if (auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
	{
		setHandler(&AlsaMessage);
	}
}
