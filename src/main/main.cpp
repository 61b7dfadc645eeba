#include "foundation/time_zone.h"
#include "main/entry.h"
#include "platform/launch_handoff.h"

int main(int argc, char** argv)
{
	// Before any thread runs: it sets TZ when unset.
	PinLocalTimeZone();
	I_SaveMainArguments(argc, argv);
	// The application's launcher, once it is linked, runs here and hands the
	// engine's command line over before it returns; without it the engine
	// gets the process's own arguments.
	const FMainArguments arguments = I_MainArguments();
	return I_Main(arguments.argc, arguments.argv);
}
