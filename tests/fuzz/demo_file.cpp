// Demo files as they come from disk or a lump: the chunks are parsed and,
// when they are accepted, the body is played to its end. Every read must stay
// inside the data, and the variables a demo set are put back when it ends.

#include <algorithm>
#include <cstring>

#include "console/cvar_info.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "game/demos/demos.h"
#include "level/level_locals.h"
#include "simulation/movement/bots/bots.h"
#include "world/player.h"
#include "world/world_state.h"
#include "utility/allocator.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	// The net commands a body carries make objects (a bot joining makes its
	// brain), as the engine does once its class registry has started.
	fuzzsupport::KeepTypeRegistry();
	M_Free(demobuffer);
	demobuffer = static_cast<uint8_t*>(M_Malloc(std::max<size_t>(size, 1)));
	if (size > 0)
	{
		memcpy(demobuffer, data, size);
	}
	demolength = size;
	singledemo = true;
	timingdemo = false;
	for (player_t& player : players)
	{
		player.cmd = ticcmd_t();
	}

	C_BackupCVars();
	FString mapname;
	if (G_ProcessIFFDemo(mapname))
	{
		C_RestoreCVars();
		demoplayback = false;
		return 0;
	}
	try
	{
		// Enough reads for every tic a small input can hold, and a bound for
		// a body that somehow never ends.
		for (int read = 0; demoplayback && read < (1 << 20); read++)
		{
			for (int player = 0; player < MAXPLAYERS && demoplayback; player++)
			{
				if (playeringame[player])
				{
					G_ReadDemoTiccmd(&players[player].cmd, player);
				}
			}
		}
	}
	catch (const CRecoverableError&)
	{
	}
	if (demoplayback)
	{
		G_CheckDemoStatus();
	}
	gameaction = ga_nothing;
	// Bots that joined leave with the input, their brains and pawns with
	// them, so that the next input starts from the same world.
	bglobal.RemoveAllBots(Level, true);
	if (Level != nullptr)
	{
		Level->Thinkers.DestroyAllThinkers(true);
	}
	return 0;
}
