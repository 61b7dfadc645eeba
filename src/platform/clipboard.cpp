#include "platform/clipboard.h"

#include <SDL.h>

#include "platform/window_focus.h"

// The window events clear it when focus goes; until a window exists the
// engine counts as active.
bool ApplicationActive = true;

namespace
{
// SDL's clipboard needs its video sub-system. Before video starts (and in
// programs without it) the clipboard is the process's own, so copy and
// paste still work between the engine's text fields.
FString& OwnClipboard()
{
	static FString text;
	return text;
}

bool SystemClipboardAvailable()
{
	return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}

FString I_GetFromClipboard(bool)
{
	if (!SystemClipboardAvailable())
	{
		return OwnClipboard();
	}
	char* text = SDL_GetClipboardText();
	if (text == nullptr)
	{
		return FString();
	}
	FString result = text;
	SDL_free(text);
	return result;
}

void I_PutInClipboard(const char* text)
{
	if (!SystemClipboardAvailable())
	{
		OwnClipboard() = text != nullptr ? text : "";
		return;
	}
	SDL_SetClipboardText(text != nullptr ? text : "");
}
