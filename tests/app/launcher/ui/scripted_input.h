#pragma once
// Input for the launcher's window as a script gives it: the SDL events a
// mouse and a keyboard would send, pushed on SDL's queue for the window's
// next frame, and the window's picture written as a PNG for a person to
// look at. Shared by the in-process window tests and the program that
// drives the launcher into the engine.

#include <string>
#include <vector>

#include <imgui.h>
#include <SDL.h>
#include <stb_image_write.h>

#include "launcher/ui/launcher_window.h"

namespace launcherscript
{

// False with SDL's reason when the queue refused it.
inline bool Push(SDL_Event event)
{
	event.common.timestamp = SDL_GetTicks();
	return SDL_PushEvent(&event) == 1;
}

// In the window SDL numbers so (0 for a window the test cannot name: the
// one with the focus).
inline SDL_Event MouseMotion(Uint32 windowID, ImVec2 place)
{
	SDL_Event motion{};
	motion.type = SDL_MOUSEMOTION;
	motion.motion.windowID = windowID;
	motion.motion.x = int(place.x);
	motion.motion.y = int(place.y);
	return motion;
}

inline SDL_Event MouseMotion(LauncherWindowUI& window, ImVec2 place)
{
	return MouseMotion(SDL_GetWindowID(window.sdlWindow()), place);
}

// A press, or with pressed false a release, at the place.
inline SDL_Event MouseButton(Uint32 windowID, ImVec2 place, Uint8 button, bool pressed)
{
	SDL_Event event{};
	event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	event.button.windowID = windowID;
	event.button.button = button;
	event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
	event.button.clicks = 1;
	event.button.x = int(place.x);
	event.button.y = int(place.y);
	return event;
}

inline SDL_Event MouseButton(LauncherWindowUI& window, ImVec2 place, Uint8 button, bool pressed)
{
	return MouseButton(SDL_GetWindowID(window.sdlWindow()), place, button, pressed);
}

// A key going down, or with pressed false coming up. The window reads the
// keys' state once a frame: the two belong in different frames.
inline SDL_Event Key(LauncherWindowUI& window, SDL_Keycode key, bool pressed, Uint16 modifiers = KMOD_NONE)
{
	SDL_Event event{};
	event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.windowID = SDL_GetWindowID(window.sdlWindow());
	event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.sym = key;
	event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
	event.key.keysym.mod = modifiers;
	return event;
}

inline SDL_Event TextInput(LauncherWindowUI& window, const std::string& text)
{
	SDL_Event input{};
	input.type = SDL_TEXTINPUT;
	input.text.windowID = SDL_GetWindowID(window.sdlWindow());
	SDL_strlcpy(input.text.text, text.c_str(), sizeof input.text.text);
	return input;
}

// The window as its renderer last drew it; the reason when it cannot be
// read or written.
inline std::string WritePicture(LauncherWindowUI& window, const std::string& path)
{
	int width = 0;
	int height = 0;
	SDL_GetRendererOutputSize(window.sdlRenderer(), &width, &height);
	std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
	if (SDL_RenderReadPixels(window.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), width * 4) != 0)
		return SDL_GetError();
	if (stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) == 0)
		return "cannot write " + path;
	return {};
}

}
