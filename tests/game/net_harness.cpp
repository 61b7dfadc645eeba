// A network node without a level: the real packet driver and network core
// with a stand-in game, so that several processes on this machine can set a
// game up and play it in lock step.
//
//   net_harness [-host n | -join address[:port]] [-port p] [-dup n]
//               [-netmode 0|1] [-tics n] [-pollms ms] [-waitms ms] [-debugfile]
//               [-gate file] [-set tic command]
//
// With -gate the node reads nothing of the network until the file exists,
// while what the others send waits in its socket: a test opens the gate once
// every other node has sent, and the first poll then sees all of it. Each
// handshake loop that does not end at its first poll says "Polled once.",
// after its node's first message went out.
//
// Each game tic folds every player's agreed command into a world value, from
// which the consistency values are made; the node prints the world value at
// tic n and whether any player's consistency differed, then leaves the game.
// A set-up that fails ends with "Fatal: <message>" and status 1.
//
// With -set the node types the console command at the tic (with the
// console's variables wired to the network game as the engine's start-up
// wires them), runs the players' net commands each tic as the game's ticker
// does, and prints "fraglimit <value>" at the end: a server setting made by
// the settings controller reaches every node, one made by another node is
// refused there.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "game/flow/system_callbacks.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "game/network/tic_command.h"
#include "world/world_state.h"
#include "platform/startup_screen.h"
#include "utility/clock.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "game/flow/game_main.h"
#include "support/linked_hooks.h"

namespace
{

// Polls the handshake at a fixed rate and gives up after a while, so that a
// lost peer ends a test instead of hanging it. The while is measured on the
// clock and is long: on a loaded machine a sanitized node takes many seconds
// of real time to start, and its peers must still be waiting when it does.
class FHarnessScreen : public FStartupScreen
{
public:
	FHarnessScreen(int pollMilliseconds, int waitMilliseconds, const char* gate)
		: FStartupScreen(0), pollMilliseconds(pollMilliseconds), waitMilliseconds(waitMilliseconds), gate(gate)
	{
	}

	void NetInit(const char* message, int count) override { Printf("[%s, %d]\n", message, count); }
	bool NetLoop(bool (*poll)(void*), void* data) override
	{
		const uint64_t start = I_msTime();
		if (!WaitForGate(start))
		{
			Printf("Gave up waiting for the gate.\n");
			return false;
		}
		for (bool first = true; I_msTime() - start <= uint64_t(waitMilliseconds); first = false)
		{
			if (poll(data))
			{
				return true;
			}
			if (first)
			{
				Printf("Polled once.\n");
			}
			usleep(useconds_t(pollMilliseconds) * 1000);
		}
		Printf("Gave up waiting.\n");
		return false;
	}

private:
	bool WaitForGate(uint64_t start)
	{
		if (gate == nullptr)
		{
			return true;
		}
		while (access(gate, F_OK) != 0)
		{
			if (I_msTime() - start > uint64_t(waitMilliseconds))
			{
				return false;
			}
			usleep(10000);
		}
		gate = nullptr;
		return true;
	}

	int pollMilliseconds;
	int waitMilliseconds;
	const char* gate;
};

uint32_t world = 0x9E3779B9u;
int reportTic = 200;
uint32_t reportedWorld = 0;
int commandTic = -1;
const char* command = nullptr;

void PrintToTerminal(void*, int, const char* text)
{
	fputs(text, stdout);
	fflush(stdout);
}

void BuildCommand(ticcmd_t* cmd)
{
	// Every player moves in its own pattern, so a command that reached one
	// node wrongly shows in the world value.
	cmd->ucmd.forwardmove = int16_t((maketic * 7 + consoleplayer * 1000) % 12800);
	cmd->ucmd.yaw = int16_t(maketic * (consoleplayer + 1));
	cmd->ucmd.buttons = uint32_t(maketic % 3 == 0 ? 1 : 0) << consoleplayer;
	cmd->consistency = consistancy[consoleplayer][(maketic / ticdup) % BACKUPTICS];
}

void Ticker()
{
	const int slot = (gametic / ticdup) % BACKUPTICS;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		// A player who left is taken out at the start of a tic, as the game
		// does.
		if (playeringame[i] && players[i].playerstate == PST_GONE)
		{
			playeringame[i] = false;
		}
		if (!playeringame[i])
		{
			continue;
		}
		if (command != nullptr)
		{
			RunNetSpecs(i, slot);
		}
		const usercmd_t& cmd = netcmds[i][slot].ucmd;
		world = (world ^ uint32_t(i)) * 16777619u;
		world = (world ^ uint32_t(uint16_t(cmd.forwardmove))) * 16777619u;
		world = (world ^ uint32_t(uint16_t(cmd.yaw))) * 16777619u;
		world = (world ^ cmd.buttons) * 16777619u;
		Net_CheckConsistency(i, slot, int32_t(world));
	}
	if (gametic + 1 == reportTic)
	{
		reportedWorld = world;
	}
	if (command != nullptr && gametic == commandTic)
	{
		C_DoCommand(command);
	}
}

}

int main(int argc, char** argv)
{
	InstallLinkedHooks();
	SetPrintStringHook(PrintToTerminal, nullptr);
	Args = new FArgs(argc, argv);
	C_InitCVars(0);
	const char* tics = Args->CheckValue("-tics");
	reportTic = tics != nullptr ? atoi(tics) : 200;
	const char* poll = Args->CheckValue("-pollms");
	const char* wait = Args->CheckValue("-waitms");
	FHarnessScreen screen(poll != nullptr ? atoi(poll) : 50, wait != nullptr ? atoi(wait) : 120000, Args->CheckValue("-gate"));
	StartWindow = &screen;
	NetGameHooks.BuildTiccmd = BuildCommand;
	NetGameHooks.Ticker = Ticker;
	if (const int set = Args->CheckParm("-set"); set > 0 && set + 2 < Args->NumArgs())
	{
		commandTic = atoi(Args->GetArg(set + 1));
		command = Args->GetArg(set + 2);
		D_InstallConsoleCallbacks();
	}

	int status = 0;
	try
	{
		if (!D_CheckNetGame())
		{
			Printf("Set-up abandoned.\n");
			CloseNetwork();
			return 2;
		}
		Net_NewMakeTic();
		usergame = true;
		// Commands typed in a running game run at once, and server settings
		// then travel as net commands.
		if (command != nullptr)
		{
			gamestate = GS_LEVEL;
		}
		lastentertic = gametime = I_GetTime();
		while (gametic < reportTic)
		{
			TryRunTics();
		}
		// Nodes run on for 70 tics after the reported tic, so that none leaves
		// while another still needs its commands for that tic and a difference
		// up to it shows. A node leaves early only when no tic has run for ten
		// seconds: a peer that lags on a loaded machine is still within
		// reach of the reported tic, and leaving it then would change its
		// world before that tic.
		uint64_t lastProgress = I_msTime();
		int lastTic = gametic;
		while (gametic < reportTic + 70 && I_msTime() - lastProgress < 10000)
		{
			TryRunTics();
			if (gametic != lastTic)
			{
				lastTic = gametic;
				lastProgress = I_msTime();
			}
		}
		bool consistent = true;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			// A difference in a tic up to the reported one shows 36 tics
			// later, while the nodes still run on.
			if (playernet[i].inconsistent != 0 && playernet[i].inconsistent <= reportTic)
			{
				Printf("Player %d inconsistent from tic %d\n", i + 1, playernet[i].inconsistent);
				consistent = false;
			}
		}
		Printf("tic %d world %08x%s\n", reportTic, reportedWorld, consistent ? " consistent" : "");
		if (command != nullptr)
		{
			Printf("fraglimit %d\n", int(fraglimit));
		}
		D_QuitNetGame();
	}
	catch (const CEngineError& error)
	{
		printf("Fatal: %s\n", error.what());
		fflush(stdout);
		status = 1;
	}
	CloseNetwork();
	StartWindow = nullptr;
	delete Args;
	Args = nullptr;
	return status;
}
