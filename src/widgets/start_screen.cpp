#include "widgets/start_screen.h"

FStartScreen* GetGameStartScreen(int)
{
	// No drawn start screens exist on this platform; the terminal screen of
	// FStartupScreen::CreateInstance shows the progress.
	return nullptr;
}
