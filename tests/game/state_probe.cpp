// The engine program with five console commands more, for the end-state
// tests: the shipped engine has no use for them.
//   statehash [dump]        prints a hash over the level time, every actor's
//                           class, position, momentum, angle, health, state
//                           and inventory amount, and every sector's planes;
//                           "dump" prints the lines hashed, to find what
//                           differs between two runs
//   attime <tic> <text>     runs the command text (its further words joined
//                           by spaces) once the level time has reached the
//                           tic
//   fastticks               runs the game as a timed demo does, one tic
//                           after the other without waiting for the clock
//                           and without drawing, so that a game played by
//                           routedrive takes seconds, not minutes (commands
//                           that travel as network commands are lost)
//   savenow <name>          saves the game in the savegame folder as the
//                           save command's network command does
//   gameflow                prints the game state (level, cutscene for
//                           the intermission, ...), the map and its time
//   face <degrees>          turns the console player to face the angle
//                           (0 east, 90 north) at once, as no player's
//                           turning keys can do to the degree
//   soundcount              prints, per sound name, how many times the
//                           game has handed that sound to the output (the
//                           null output included) since the start
//   routedrive              from now on the console player's command of each
//                           tic is the fixture route's for the level time, so
//                           that a loaded game goes on as the demo it was
//                           saved from (with fastticks, which builds each
//                           command on the tic it runs)
//   botreport               prints per bot its name, position, health,
//                           kills and the tics it has pressed fire since
//                           the first report (which starts the count)
// Actors are hashed as a sorted list of lines: the hash says whether the
// world is the same, not in which order its thinkers happen to be linked.

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "fixture_demo.h"
#include "game/demos/demos.h"
#include "game/network/network.h"
#include "level/level_locals.h"
#include "main/entry.h"
#include "ui/savegame/save_names.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "platform/launch_handoff.h"
#include "scripting/vm/symbols.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/states.h"
#include "world/world_state.h"

namespace
{

bool InLevel()
{
	return Level != nullptr && gamestate == GS_LEVEL;
}

// An inventory item's amount; -1 for actors without one.
int InventoryAmount(AActor* actor)
{
	PSymbol* symbol = actor->GetClass()->FindSymbol(FName("Amount"), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return -1;
	}
	return *static_cast<const int*>(actor->ScriptVar(FName("Amount"), nullptr));
}

// Doubles are written in hexadecimal, exactly: two runs that differ in the
// last bit of a position differ in the hash.
std::vector<std::string> StateLines()
{
	std::vector<std::string> lines;
	TThinkerIterator<AActor> iterator(Level);
	while (AActor* actor = iterator.Next())
	{
		lines.push_back(FStringf("%s pos %a %a %a vel %a %a %a yaw %a health %d state %s tics %d amount %d",
			actor->GetClass()->TypeName(), actor->pos.X, actor->pos.Y, actor->pos.Z, actor->Vel.X, actor->Vel.Y,
			actor->Vel.Z, actor->Angles.Yaw.Degrees(), actor->health,
			FState::StaticGetStateName(actor->curstate).GetChars(), actor->tics, InventoryAmount(actor))
				.GetChars());
	}
	std::sort(lines.begin(), lines.end());
	for (unsigned i = 0; i < Level->sectors.Size(); i++)
	{
		const sector_t& sector = Level->sectors[i];
		lines.push_back(FStringf("sector %u floor %a ceiling %a", i, sector.floorplane.fD(),
			sector.ceilingplane.fD()).GetChars());
	}
	return lines;
}

uint64_t Fnv1a(uint64_t hash, const std::string& text)
{
	for (const unsigned char c : text)
	{
		hash = (hash ^ c) * 0x100000001B3ull;
	}
	return (hash ^ '\n') * 0x100000001B3ull;
}

class FAtTimeCommand : public FDelayedCommand
{
public:
	FAtTimeCommand(int tic, FString text) : tic(tic), text(std::move(text)) {}

	bool Tick() override
	{
		if (!InLevel() || Level->time < tic)
		{
			return false;
		}
		AddCommandString(text.GetChars());
		return true;
	}

private:
	int tic;
	FString text;
};

std::map<std::string, int> StartedSounds;

void CountStartedSound(FSoundID requested, int)
{
	if (GlobalSoundEngine != nullptr)
	{
		StartedSounds[GlobalSoundEngine->GetSoundName(requested).GetChars()]++;
	}
}

void (*EngineBuildTiccmd)(ticcmd_t* cmd) = nullptr;

// The player's own command builder, then the route's command for the tic the
// command is built for: under fastticks that is the level's time now. A
// recorded demo stores this command.
void BuildRouteTiccmd(ticcmd_t* cmd)
{
	if (EngineBuildTiccmd != nullptr)
	{
		EngineBuildTiccmd(cmd);
	}
	if (InLevel())
	{
		cmd->ucmd = FixtureRouteCommand(Level->time);
	}
}

// Runs after the tic's commands are handed to the players and before the
// world moves, so its command is the one the world sees, also on the tic a
// loaded game starts with, whose command was built before the load. The
// main loop sets the network hooks after start-up: the command builder is
// taken over on the first tic.
class FRouteDrive : public FDelayedCommand
{
public:
	bool Tick() override
	{
		if (NetGameHooks.BuildTiccmd != &BuildRouteTiccmd)
		{
			EngineBuildTiccmd = NetGameHooks.BuildTiccmd;
			NetGameHooks.BuildTiccmd = &BuildRouteTiccmd;
		}
		if (InLevel() && playeringame[consoleplayer])
		{
			players[consoleplayer].cmd.ucmd = FixtureRouteCommand(Level->time);
		}
		return false;
	}
};

}

CCMD(statehash)
{
	if (!InLevel())
	{
		Printf("statehash: no level\n");
		return;
	}
	const bool dump = argv.argc() > 1 && strcmp(argv[1], "dump") == 0;
	const std::vector<std::string> lines = StateLines();
	uint64_t hash = Fnv1a(0xCBF29CE484222325ull, FStringf("time %d", Level->time).GetChars());
	int actors = 0;
	for (const std::string& line : lines)
	{
		hash = Fnv1a(hash, line);
		actors += line.compare(0, 7, "sector ") != 0;
		if (dump)
		{
			Printf("statehash line: %s\n", line.c_str());
		}
	}
	Printf("statehash time %d actors %d hash %016" PRIx64 "\n", Level->time, actors, hash);
}

CCMD(attime)
{
	if (argv.argc() < 3)
	{
		Printf("usage: attime <tic> <command>\n");
		return;
	}
	FString text;
	for (int i = 2; i < argv.argc(); i++)
	{
		text.AppendFormat("%s%s", i > 2 ? " " : "", argv[i]);
	}
	DelayedCommands.Push(new FAtTimeCommand(atoi(argv[1]), text));
}

CCMD(gameflow)
{
	static const char* const names[] = {"level", "1", "finale", "demoscreen", "fullconsole", "hideconsole", "startup",
		"titlelevel", "intro", "cutscene"};
	const int state = int(gamestate);
	Printf("gameflow state %s map %s time %d\n",
		state >= 0 && state < int(sizeof(names) / sizeof(names[0])) ? names[state] : "other",
		Level != nullptr ? Level->MapName.GetChars() : "-", Level != nullptr ? Level->time : -1);
}

CCMD(face)
{
	if (argv.argc() < 2 || !InLevel() || players[consoleplayer].mo == nullptr)
	{
		Printf("usage (in a level): face <degrees>\n");
		return;
	}
	players[consoleplayer].mo->Angles.Yaw = DAngle::fromDeg(atof(argv[1]));
}

CCMD(soundcount)
{
	for (const auto& [name, count] : StartedSounds)
	{
		Printf("soundcount %s %d\n", name.c_str(), count);
	}
}

// Counts, per player, the tics whose command pressed fire.
class FFireCounter : public FDelayedCommand
{
public:
	bool Tick() override
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && (players[i].cmd.ucmd.buttons & 1)) Presses[i]++;
		}
		return false;
	}

	static inline int Presses[MAXPLAYERS] = {};
	static inline bool Counting = false;
};

CCMD(botreport)
{
	if (!FFireCounter::Counting)
	{
		FFireCounter::Counting = true;
		DelayedCommands.Push(new FFireCounter);
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		const player_t& player = players[i];
		if (!playeringame[i] || player.Bot == nullptr || player.mo == nullptr) continue;
		Printf("botreport %s pos %.0f %.0f health %d kills %d fired %d\n", player.userinfo.GetName(), player.mo->pos.X,
			player.mo->pos.Y, player.mo->health, player.killcount, FFireCounter::Presses[i]);
	}
}

CCMD(routedrive)
{
	DelayedCommands.Push(new FRouteDrive);
}

CCMD(fastticks)
{
	singletics = true;
	nodrawers = true;
}

// What the save command's network command does once it arrives, which under
// fastticks it never does.
CCMD(savenow)
{
	if (argv.argc() < 2 || !InLevel())
	{
		Printf("usage (in a level): savenow <name>\n");
		return;
	}
	savegamefile = G_BuildSaveName(argv[1]);
	savedescription = "end-state test";
	gameaction = ga_savegame;
}

int main(int argc, char** argv)
{
	SoundStartedHook = &CountStartedSound;
	I_SaveMainArguments(argc, argv);
	const FMainArguments arguments = I_MainArguments();
	return I_Main(arguments.argc, arguments.argv);
}
