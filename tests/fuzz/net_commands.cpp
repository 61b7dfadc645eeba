// Tic-command records and net commands as peers send them and demos store
// them: the first byte picks the player and whether a network game runs;
// the rest is read as records into the tic rings, each record's commands
// are run, and the same bytes are run as one command stream in which every
// command must be stepped over exactly as far as it is read.

#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "game/network/network.h"
#include "level/level_locals.h"
#include "simulation/movement/bots/bots.h"
#include "world/world_state.h"
#include "utility/engine_errors.h"

namespace
{

void RunStream(const uint8_t* data, size_t size, int player)
{
	FByteReader stream(data, size);
	while (!stream.AtEnd())
	{
		const int code = stream.ReadInt8();
		FByteReader skipper = stream;
		Net_SkipCommand(code, skipper);
		try
		{
			Net_DoCommand(code, stream, player);
		}
		catch (const CRecoverableError&)
		{
			return;
		}
		// Running and stepping over must agree on a command's length, or
		// the commands after it would be read from the wrong place.
		if (!stream.Failed() && !skipper.Failed() && stream.Offset() != skipper.Offset())
		{
			abort();
		}
		if (stream.Failed())
		{
			return;
		}
	}
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	// An addbot command makes the bot's thinker, a class of the registry.
	fuzzsupport::KeepTypeRegistry();
	if (size == 0)
	{
		return 0;
	}
	const int player = data[0] & 7;
	netgame = (data[0] & 0x80) != 0;
	gamestate = (data[0] & 0x40) ? GS_LEVEL : GS_STARTUP;
	paused = 0;
	playeringame[player] = true;

	// A private copy that ends exactly where the input ends, so that reading
	// one byte too far is seen.
	std::vector<uint8_t> buffer(data + 1, data + size);
	const uint8_t* bytes = buffer.data();

	// Commands that act on the level (a bot joining links its brain into the
	// level's thinkers) act on one of this input's own, which is emptied
	// before it goes, so that the next input starts from the same world.
	FLevelLocals level;
	level.MapName = "MAP01";
	FLevelLocals* const previousLevel = Level;
	Level = &level;

	FByteReader skipper(bytes, buffer.size());
	SkipTicCmd(skipper, 4);

	FByteReader records(bytes, buffer.size());
	for (int tic = 0; tic < 8 && !records.AtEnd(); tic++)
	{
		if (!ReadTicCmd(records, player, tic))
		{
			break;
		}
		try
		{
			RunNetSpecs(player, tic % BACKUPTICS);
		}
		catch (const CRecoverableError&)
		{
			NetSpecs[player][tic % BACKUPTICS].SetData(nullptr, 0);
		}
	}

	RunStream(bytes, buffer.size(), player);
	bglobal.RemoveAllBots(&level, true);
	level.Thinkers.DestroyAllThinkers(true);
	Level = previousLevel;
	return 0;
}
