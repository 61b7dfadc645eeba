// Cutscenes keep the console at hand: the screen-job code, below this layer,
// opens and hides the pane through these entries.

#include "common/audio/movies/screen_job.h"
#include "ui/console_pane.h"

namespace
{
struct FillCutsceneConsoleCalls
{
	FillCutsceneConsoleCalls() { CutsceneConsoleCalls = {&C_ToggleConsole, &C_HideConsole}; }
} fillCutsceneConsoleCalls;
}
