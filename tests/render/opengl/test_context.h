#pragma once
// A hidden window with an OpenGL core context on Mesa's llvmpipe, through
// SDL's offscreen or x11 video driver, with the backend's entry points
// loaded; tests skip with a message where no context can be made.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "render/opengl/capabilities.h"
#include "render/opengl/entry_points.h"

namespace gltest
{

// The video subsystem is never shut down (see GLContext), so SDL's device
// record stays allocated to the end; under Xvfb, SDL's x11 driver starts
// D-Bus, whose library keeps one connection buffer for the process's life.
inline const char* LeakSuppressions()
{
	return "leak:libSDL2\nleak:libdbus-1.so\n";
}

class GLContext
{
public:
	// Version 4.5 unless asked for less; empty reason when the context exists.
	explicit GLContext(int major = 4, int minor = 5)
	{
		if (!VideoReady())
		{
			reason = std::string("no SDL video driver or OpenGL library: ") + SDL_GetError();
			return;
		}
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
		SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
		window = SDL_CreateWindow("velmor test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		if (window == nullptr)
		{
			reason = std::string("no OpenGL window: ") + SDL_GetError();
			return;
		}
		context = SDL_GL_CreateContext(window);
		if (context == nullptr)
		{
			reason = std::string("no OpenGL context: ") + SDL_GetError();
			return;
		}
		OpenGLRenderer::LoadGLFunctions();
	}
	~GLContext()
	{
		if (context != nullptr) SDL_GL_DeleteContext(context);
		if (window != nullptr) SDL_DestroyWindow(window);
	}
	GLContext(const GLContext&) = delete;
	GLContext& operator=(const GLContext&) = delete;

	bool Ready() const { return reason.empty(); }

	std::string reason;
	SDL_Window* window = nullptr;
	SDL_GLContext context = nullptr;

private:
	// Video and the GL library stay loaded for the whole test run: the
	// driver's own allocations then stay attributable to its library, which
	// the leak check leaves alone, instead of to an unloaded module.
	static bool VideoReady()
	{
		static const bool ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
		return ready;
	}
};

}

// Skips the test when no context could be made.
#define REQUIRE_GL_CONTEXT(context) \
	if (!(context).Ready()) GTEST_SKIP() << "No OpenGL context here (" << (context).reason << ")"
