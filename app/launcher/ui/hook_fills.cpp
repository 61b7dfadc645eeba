#include "launcher/ui/hook_fills.h"

#include "launcher/ui/launcher_window.h"
#include "launcher/ui/message_window.h"

void InstallLauncherUIHooks()
{
	// The launcher is drawn in a window of its own, closed before the
	// engine opens its.
	InstallLauncherWindow();
	// A fatal error of the game the launcher started: SDL's message box, or
	// where the desktop cannot show one, the launcher's own window.
	InstallFatalErrorWindow();
}
