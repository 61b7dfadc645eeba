// "stat": lists the registered statistics, or switches one on or off.

#include "console/dispatch.h"
#include "utility/printf.h"
#include "utility/stats.h"

CCMD(stat)
{
	if (argv.argc() != 2)
	{
		Printf("Usage: stat <statistics>\n");
		FStat::DumpRegisteredStats();
		return;
	}
	FStat::ToggleStat(argv[1]);
}
