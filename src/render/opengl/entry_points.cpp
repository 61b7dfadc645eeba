#include "render/opengl/entry_points.h"

#include <SDL.h>

#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace OpenGLRenderer
{

#define VELMOR_GL_DEFINE(type, name) type name = nullptr;
VELMOR_GL_FUNCTIONS(VELMOR_GL_DEFINE)
#undef VELMOR_GL_DEFINE

void LoadGLFunctions(void* (*resolve)(const char* name))
{
	if (resolve == nullptr)
	{
		resolve = [](const char* name) { return SDL_GL_GetProcAddress(name); };
	}
	bool complete = true;
#define VELMOR_GL_RESOLVE(type, name) \
	name = reinterpret_cast<type>(resolve(#name)); \
	if (name == nullptr) \
	{ \
		Printf("OpenGL entry point %s is missing\n", #name); \
		complete = false; \
	}
	VELMOR_GL_FUNCTIONS(VELMOR_GL_RESOLVE)
#undef VELMOR_GL_RESOLVE
	if (!complete)
	{
		I_FatalError("Failed to load OpenGL functions.");
	}
	glContextAvailable = true;
}

bool glContextAvailable = false;

}
