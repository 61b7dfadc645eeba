#pragma once
// The launcher's own window for a message the player must read and close:
// what ended the game the launcher started, where SDL's message box cannot
// be shown (on X it needs the desktop's core fonts or zenity, and a desktop
// may have neither). The title over the message, wrapped to the window, and
// "Close", in the launcher's fonts on SDL's software renderer, which every
// video driver offers.

#include <functional>
#include <string>

#include "launcher/ui/text_drawing.h"

// Shows the window and returns once the player has closed it ("Close",
// Enter, Escape or the window's own close button): true then, false at once
// when no window can be opened. Each frame drawn is handed to the watcher,
// when there is one (a test reads the texts and closes the window with its
// input).
bool ShowLauncherMessageWindow(const std::string& title, const std::string& message,
	const std::function<void(const FrameRecord&)>& watcher = nullptr);

// Has a fatal error of the game the launcher started put before the player
// (the engine's FatalErrorBox): SDL's message box, or where the desktop
// cannot show one, this window, whose frames go to the watcher when there is
// one.
void InstallFatalErrorWindow(std::function<void(const FrameRecord&)> watcher = nullptr);
