// "rngseed": shows the current game's seed, or fixes one for the next games.

#include <cstdlib>
#include <strings.h>

#include "console/dispatch.h"
#include "utility/printf.h"
#include "utility/random.h"

CCMD(rngseed)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: rngseed get|set|clear\n");
		return;
	}
	const char* word = argv[1];
	if (strcasecmp(word, "get") == 0)
	{
		Printf("rngseed is %d\n", int(rngseed));
	}
	else if (strcasecmp(word, "set") == 0)
	{
		if (argv.argc() < 3)
		{
			Printf("You need to specify a value to set\n");
			return;
		}
		staticRngSeed = int(strtol(argv[2], nullptr, 10));
		useStaticRngSeed = true;
		Printf("Static rngseed %d will be set for next game\n", staticRngSeed);
	}
	else if (strcasecmp(word, "clear") == 0)
	{
		useStaticRngSeed = false;
		Printf("Static rngseed cleared\n");
	}
}
