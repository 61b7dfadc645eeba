// The probe's hostile peer:
//   summonflood <count> [class]
//                 writes that many summon commands ("Clip" without a class)
//                 into the console player's stream for the next tic, as a
//                 peer or a demo may send them: a recorded game keeps them
//                 for its playback

#include <cstdlib>

#include "console/dispatch.h"
#include "utility/printf.h"
#include "world/net_command_stream.h"

CCMD(summonflood)
{
	const int count = argv.argc() > 1 ? atoi(argv[1]) : 0;
	if (count <= 0)
	{
		Printf("usage: summonflood <count> [class]\n");
		return;
	}
	const char* className = argv.argc() > 2 ? argv[2] : "Clip";
	for (int i = 0; i < count; i++)
	{
		Net_WriteInt8(NETCMD_SUMMON);
		Net_WriteString(className);
	}
}
