#include "foundation/time_zone.h"
#include "main/entry.h"
#include "main/launch_hook.h"
#include "main/program_hooks.h"
#include "platform/launch_handoff.h"

int main(int argc, char** argv)
{
	// Before any thread runs: it sets TZ when unset.
	PinLocalTimeZone();
	// Every table through which a lower layer reaches a higher one, filled
	// before anything can call through one.
	InstallProgramHooks();
	I_SaveMainArguments(argc, argv);
	// Without arguments the launcher runs here and hands the engine's
	// command line over before it returns; with any, the engine gets the
	// process's own arguments.
	switch (I_RunLaunchHook())
	{
	case LaunchHookResult::Closed:
		return 0;
	case LaunchHookResult::NoDisplay:
		return 1;
	case LaunchHookResult::StartEngine:
		break;
	}
	const FMainArguments arguments = I_MainArguments();
	return I_Main(arguments.argc, arguments.argv);
}
