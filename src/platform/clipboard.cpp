#include "platform/clipboard.h"

#include "platform/window_focus.h"

// The window events clear it when focus goes; until a window exists the
// engine counts as active.
bool ApplicationActive = true;

namespace
{
// Until the video layer owns a window the clipboard is the process's own, so
// copy and paste still work between the engine's text fields.
FString& ClipboardText()
{
	static FString text;
	return text;
}
}

FString I_GetFromClipboard(bool)
{
	return ClipboardText();
}

void I_PutInClipboard(const char* text)
{
	ClipboardText() = text != nullptr ? text : "";
}
