#pragma once
// The network game's shared state, the stream that collects the local net
// commands of each tic, and the net commands themselves: their codes, how
// each is run and how each is stepped over.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "game/byte_stream.h"
#include "game/dynamic_buffer.h"
#include "game/tic_command.h"
#include "simulation/actors/player.h"

// A network game runs.
extern bool netgame;
// The local player's index.
extern int consoleplayer;
// The player who decides the game settings.
extern int Net_Arbitrator;
// Local game tics whose command has been built.
extern int maketic;
// Game tics covered by one tic command (1 to 5).
extern int ticdup;
// Game tics run.
extern int gametic;

// Tic rings hold this many network tics; slot = tic mod BACKUPTICS.
constexpr int BACKUPTICS = 36;
// The local command ring: slot = game tic mod LOCALCMDTICS.
constexpr int LOCALCMDTICS = BACKUPTICS * 5;
extern ticcmd_t netcmds[MAXPLAYERS][BACKUPTICS];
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
extern ticcmd_t localcmds[LOCALCMDTICS];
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
extern int netdelay[MAXPLAYERS][BACKUPTICS];
extern int nodeforplayer[MAXPLAYERS];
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
extern FILE* debugfile;
// Set while the game is paused because the application is in the background.
extern bool pauseext;
// Time demos run one tic per frame.
extern bool singletics;

// The network state of each player that the player record does not carry.
struct FPlayerNetState
{
	// The game waits for this player's commands.
	bool waiting = false;
	// The tic from which this player's game differs from ours, 0 while none.
	int inconsistent = 0;
};
extern FPlayerNetState playernet[MAXPLAYERS];

// What the core needs of the game around it. Unset entries do nothing (an
// unset command builder leaves an empty command).
struct FNetGameHooks
{
	// Pumps system input and runs the queued events, before each command.
	void (*ProcessInput)();
	// Builds the local player's command for the next tic.
	void (*BuildTiccmd)(ticcmd_t* cmd);
	// One game tic.
	void (*Ticker)();
	// The console's and menus' own tic.
	void (*UiTicker)();
	// Undoes (false) or redoes (true) the local player's prediction.
	void (*Predict)(bool redo);
	// The title sequence's next page.
	void (*AdvanceDemo)();
	// Sounds follow the camera after tics ran.
	void (*UpdateSounds)();
	// True when TryRunTics should wait for the next tic rather than draw
	// frames in between (capped frame rate, paused view).
	bool (*WantTicWait)();
	// The local player's name (user info) for the "pings" listing.
	const char* (*PlayerName)(int player);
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
// Delays in ms of the local node and of the arbitrator, and how bad they
// are (0 to 3).
int Net_GetLatency(int* localDelay, int* arbitratorDelay);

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

// Net command codes: one byte, followed by the command's payload.
enum ENetCommand : uint8_t
{
	NETCMD_USERCMD = 1,      // ends a tic-command record with a packed command
	NETCMD_EMPTYUSERCMD = 2, // ends one whose command equals the previous tic's
	NETCMD_MUSICCHANGE = 4,
	NETCMD_PRINT = 5,
	NETCMD_CENTERPRINT = 6,
	NETCMD_USERINFOCHANGED = 8,
	NETCMD_SERVERINFOCHANGED = 9,
	NETCMD_GENERICCHEAT = 10,
	NETCMD_GIVECHEAT = 11,
	NETCMD_SAYTEXT = 12,
	NETCMD_CHANGEMAPSTART = 14,
	NETCMD_KILLSELF = 15,
	NETCMD_ADDBOT = 16,
	NETCMD_REMOVEALLBOTS = 17,
	NETCMD_INVUSEALL = 18,
	NETCMD_INVUSE = 19,
	NETCMD_PAUSE = 20,
	NETCMD_SAVEGAME = 21,
	NETCMD_SUMMON = 26,
	NETCMD_FOVFORALL = 27,
	NETCMD_MYFOV = 28,
	NETCMD_CHANGEMAP = 29,
	NETCMD_RUNSCRIPT = 32,
	NETCMD_SERVERFLAGCHANGED = 33,
	NETCMD_INVDROP = 34,
	NETCMD_WARP = 35,
	NETCMD_CENTERVIEW = 36,
	NETCMD_SUMMONFRIEND = 37,
	NETCMD_SPRAY = 38,
	NETCMD_CROUCHTOGGLE = 39,
	NETCMD_RUNSCRIPTALWAYS = 40,
	NETCMD_CHECKAUTOSAVE = 41,
	NETCMD_DOAUTOSAVE = 42,
	NETCMD_MORPH = 43,
	NETCMD_SUMMONFOE = 44,
	NETCMD_TAKECHEAT = 47,
	NETCMD_ADDCONTROLLER = 48,
	NETCMD_DELCONTROLLER = 49,
	NETCMD_KILLCLASS = 50,
	NETCMD_SUMMON2 = 52,
	NETCMD_SUMMONFRIEND2 = 53,
	NETCMD_SUMMONFOE2 = 54,
	NETCMD_ADDSLOTDEFAULT = 55,
	NETCMD_ADDSLOT = 56,
	NETCMD_SETSLOT = 57,
	NETCMD_SUMMONMBF = 58,
	NETCMD_CONVERSATION = 59,
	NETCMD_CONVNULL = 60,
	NETCMD_CONVCLOSE = 61,
	NETCMD_RUNSPECIAL = 62,
	NETCMD_SETPITCHLIMIT = 63,
	NETCMD_RUNNAMEDSCRIPT = 65,
	NETCMD_RESETCAMERA = 66,
	NETCMD_CLEARWEAPONSLOTS = 67,
	NETCMD_REMOVECLASS = 68,
	NETCMD_LEVELCHANGE = 69,
	NETCMD_NETEVENT = 70,
	NETCMD_MDK = 71,
	NETCMD_SETINV = 72,
	NETCMD_ENDOFTIC = 73,
	NETCMD_NETCOMMAND = 74,
	NETCMD_CHANGESKILL = 75,
};

// The stream of local net commands: one buffer per tic slot, all of one
// capacity and grown together so that a slot never has to be copied.
class FTicCommandStream
{
public:
	static constexpr size_t InitialCapacity = 256;

	FTicCommandStream();
	~FTicCommandStream();
	FTicCommandStream(const FTicCommandStream&) = delete;
	FTicCommandStream& operator=(const FTicCommandStream&) = delete;

	// Appends to the current tic's slot; dropped before the first tic.
	void Write(const uint8_t* bytes, size_t count);
	// Closes the current tic's slot (its length becomes what was written)
	// and opens the slot of tic, emptied.
	void NewMakeTic(int tic);

	const uint8_t* SlotData(int slot) const { return buffers[slot]; }
	size_t SlotLength(int slot) const { return lengths[slot]; }
	size_t Capacity() const { return capacity; }
	size_t Used() const { return used; }
	int CurrentTic() const { return currentTic; }
	bool HasWritePosition() const { return writePosition != nullptr; }
	// The bytes of the tic being written.
	const uint8_t* CurrentData() const { return currentTic < 0 ? nullptr : buffers[currentTic % BACKUPTICS]; }

private:
	uint8_t* buffers[BACKUPTICS];
	size_t lengths[BACKUPTICS];
	uint8_t* writePosition = nullptr;
	size_t used = 0;
	size_t capacity = InitialCapacity;
	int currentTic = -1;
};

extern FTicCommandStream TicCommandStream;

// The writers append to the current tic's slot of TicCommandStream,
// multi-byte values big-endian, strings zero-terminated.
void Net_WriteInt8(uint8_t value);
void Net_WriteInt16(int16_t value);
void Net_WriteInt32(int32_t value);
void Net_WriteInt64(int64_t value);
void Net_WriteFloat(float value);
void Net_WriteDouble(double value);
void Net_WriteString(const char* text);
void Net_WriteBytes(const uint8_t* bytes, size_t count);
// Starts the stream's slot of the tic maketic / ticdup.
void Net_NewMakeTic();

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
