#pragma once
// The network game's shared state, the stream that collects the local net
// commands of each tic, and the net commands themselves: their codes, how
// each is run and how each is stepped over.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "world/byte_stream.h"
#include "game/network/dynamic_buffer.h"
#include "game/network/tic_command.h"
#include "world/net_command_stream.h"
#include "world/player_net_state.h"
#include "world/world_state.h"
#include "world/player.h"
#include "console/cvars.h"


static_assert(NetCommandPlayers == MAXPLAYERS);
extern FDynamicBuffer NetSpecs[MAXPLAYERS][BACKUPTICS];

// ---------------------------------------------------------------------------
// The lock-step network core: every node runs the whole game, and a tic runs
// once every player's command for it has arrived.

// Game packet flags.
enum : uint8_t
{
	NCMD_EXIT = 0x80,
	NCMD_RETRANSMIT = 0x40,
	NCMD_SETUP = 0x20,
	NCMD_MULTI = 0x10,
	NCMD_QUITTERS = 0x08,
	NCMD_TICCOUNT = 0x03,
};

// Topologies: every node sends to every other, or all through the
// arbitrator.
enum : uint8_t
{
	NET_PeerToPeer = 0,
	NET_PacketServer = 1,
};

extern uint8_t NetMode;
// The consistency values this machine computed, by player and network tic.
extern int16_t consistancy[MAXPLAYERS][BACKUPTICS];
// Per node: the next network tic expected from it.
extern int nettics[MAXPLAYERS];
extern bool nodeingame[MAXPLAYERS];
extern bool nodejustleft[MAXPLAYERS];
extern bool remoteresend[MAXPLAYERS];
extern int resendto[MAXPLAYERS];
extern int resendcount[MAXPLAYERS];
extern int64_t currrecvtime[MAXPLAYERS];
extern int64_t lastrecvtime[MAXPLAYERS];
extern int playerfornode[MAXPLAYERS];
extern int gametime;
extern int skiptics;
extern int mastertics;
extern int oldnettics;
extern int frameskip[4];
extern int lastaverage;
extern int64_t lastglobalrecvtime;
extern int lastentertic;
extern int entertic;
extern int64_t ticstart;
extern int64_t lastticduration;

// The game's command builder and ticker as the core calls them. The main
// loop fills them with G_BuildTiccmd and G_Ticker (game/flow/game_main.cpp);
// the loopback harness and the network tests put their own in to run the
// core without a game world. Unset entries do nothing (an unset command
// builder leaves an empty command).
struct FNetGameHooks
{
	// Builds the local player's command for the next tic.
	void (*BuildTiccmd)(ticcmd_t* cmd);
	// One game tic.
	void (*Ticker)();
};
extern FNetGameHooks NetGameHooks;
// The clock of NetUpdate and TryRunTics, in tics; I_GetTime unless replaced.
extern int (*NetTime)();

// Sets the network game up at start-up; false when hosting or joining was
// given up.
bool D_CheckNetGame();
// Clears the rings and counters, after an error or for a new game.
void Net_ClearBuffers();
// Builds due local commands, sends them and reads arriving packets.
void NetUpdate();
// Runs the tics all players' commands are there for.
void TryRunTics();
// Tells the other nodes that this one leaves.
void D_QuitNetGame();

bool HSendPacket(int node, int length);
bool HGetPacket();
// The length the received packet must have by its header and records.
int NetbufferSize();
// The full network tic nearest the local one that has the low 8 bits.
int ExpandTics(int low);
void GetPackets();
void PlayerIsGone(int node, int player);
void Net_CheckLastReceived(int counts);
bool D_ArbitrateNetStart();
// What the start-up exchange knows per node: the players it knows, and
// whether it has the game settings.
struct FArbitration
{
	uint32_t playersdetected[MAXPLAYERS];
	uint8_t gotsetup[MAXPLAYERS];
};
// One poll of the exchange; state is an FArbitration.
bool DoArbitrate(void* state);

// The sum of the random generators' states that the consistency check
// compares when a player has no pawn.
int32_t Net_RandomStateSum();
// The consistency step of one player's tic: compares the value the player
// sent with ours once the ring is full, and stores our new one. Runs in a
// network game only, and only for players no bot controls.
void Net_CheckConsistency(int player, int slot, int32_t randomSum);



// Runs one received command whose code byte has been read; the reader
// passes its payload. A payload that runs past the tic's data leaves the
// reader failed and runs nothing. An invalid code raises the recoverable
// error "Unknown net command: <code>".
void Net_DoCommand(int code, FByteReader& stream, int player);
// Steps over a command's payload without running it.
void Net_SkipCommand(int code, FByteReader& stream);
// Runs every command of one player's tic data; a damaged command ends the
// run (false) with a message, since nothing after it can be trusted to start
// where it seems to.
bool Net_RunCommands(const uint8_t* data, size_t length, int player);

EXTERN_CVAR(Bool, net_ticbalance)
EXTERN_CVAR(Int, net_extratic)
