// The console's starts of map scripts and action specials, sent as net
// commands. Script starts need no cheat permission: the receiving nodes run
// only the scripts a map marks for the network.

#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "console/dispatch.h"
#include "game/cheats/cheat_permission.h"
#include "level/line_specials.h"
#include "utility/printf.h"
#include "world/net_command_stream.h"

namespace
{

constexpr int MaxScriptArguments = 4;

void WriteArguments(FCommandLine& argv, int first, int count)
{
	for (int i = 0; i < count; i++)
	{
		Net_WriteInt32(atoi(argv[first + i]));
	}
}

}

CCMD(puke)
{
	const int argc = argv.argc();
	if (argc < 2 || argc > 2 + MaxScriptArguments)
	{
		Printf("Usage: puke <script> [arg1] [arg2] [arg3] [arg4]\n");
		return;
	}
	const int script = atoi(argv[1]);
	if (script == 0)
	{
		return;
	}
	const int count = argc - 2;
	// A negative number asks for the script to run even where it would not
	// (ACS_ExecuteAlways); the number itself goes positive.
	Net_WriteInt8(script > 0 ? NETCMD_RUNSCRIPT : NETCMD_RUNSCRIPTALWAYS);
	Net_WriteInt16(int16_t(script > 0 ? script : -script));
	Net_WriteInt8(uint8_t(count));
	WriteArguments(argv, 2, count);
}

CCMD(pukename)
{
	const int argc = argv.argc();
	if (argc < 2 || argc > 3 + MaxScriptArguments)
	{
		Printf("Usage: pukename \"<script>\" [\"always\"] [arg1] [arg2] [arg3] [arg4]\n");
		return;
	}
	const bool always = argc > 2 && strcasecmp(argv[2], "always") == 0;
	const int first = always ? 3 : 2;
	int count = argc - first;
	if (count > MaxScriptArguments)
	{
		count = MaxScriptArguments;
	}
	Net_WriteInt8(NETCMD_RUNNAMEDSCRIPT);
	Net_WriteString(argv[1]);
	Net_WriteInt8(uint8_t((always ? 0x80 : 0) | count));
	WriteArguments(argv, first, count);
}

CCMD(special)
{
	const int argc = argv.argc();
	if (argc < 2 || argc > 7)
	{
		Printf("Usage: special <special-name> [arg1] [arg2] [arg3] [arg4] [arg5]\n");
		return;
	}
	int special;
	const char* word = argv[1];
	if (isdigit(static_cast<unsigned char>(word[0])))
	{
		special = atoi(word);
		if (special > 255 || special < 0)
		{
			Printf("Bad special number\n");
			return;
		}
	}
	else
	{
		int minArgs = 0;
		special = P_FindLineSpecial(word, &minArgs, nullptr);
		if (special == 0 || minArgs < 0)
		{
			Printf("Unknown special\n");
			return;
		}
		if (argc < 2 + minArgs)
		{
			Printf("%s needs at least %d argument%s\n", word, minArgs, minArgs == 1 ? "" : "s");
			return;
		}
	}
	if (CheckCheatmode())
	{
		return;
	}
	const int count = argc - 2;
	Net_WriteInt8(NETCMD_RUNSPECIAL);
	Net_WriteInt16(int16_t(special));
	Net_WriteInt8(uint8_t(count));
	WriteArguments(argv, 2, count);
}
