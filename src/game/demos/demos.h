#pragma once
// Demos: recordings of every player's tic commands, with the net commands
// that travelled with them, from the start of a game; played back later
// through the same tic machinery.
//
// A demo file is an IFF form, all integers big-endian:
//   "FORM" <length of the rest> "QVEM" chunks...
// Each chunk is an id, the length of its data, the data and one zero pad
// byte after an odd length. The chunks as written: "QVHD" (version, minimum
// version, map name, random seed, console player), one "UINF" per player
// (number and user-info text), "NETD" in a multiplayer game, "VARS" (the
// game's rule variables), "WEAP" (the weapon numbering), "COMP" (the body's
// uncompressed size, 0 when stored as is) and "BODY" (the tic stream, zlib
// at level 9 when "COMP" is not 0).

#include <cstddef>
#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "world/demo_version.h"

struct ticcmd_t;

// Demos before this version store the map name as 8 bytes.
constexpr int DEMOMAPNAMEVERSION = 538;
// The buffer starts at this size and grows by it.
constexpr size_t DEMOBUFFERSTEP = 0x20000;
// The largest body a demo may claim to inflate to: a day of four players'
// tics fits many times over, and a forged size cannot take the memory.
constexpr uint32_t MAXDEMOBODYSIZE = 64u << 20;

// Codes of the tic stream besides the user-command messages and the net
// commands of the player's tic.
enum : uint8_t
{
	DEM_STOP = 7,
	// Followed by a player number: that player leaves during playback.
	DEM_DROPPLAYER = 13,
};

// The recording's file name.
extern FString demoname;
// The demo to play when the play action runs.
extern FString defdemoname;

// The recording or the demo being played, its read or write position and
// capacity. The stored positions point into the buffer: the "COMP" value,
// the start of the body, and on playback the ends of the body and the form.
extern uint8_t* demobuffer;
extern uint8_t* demo_p;
extern size_t maxdemosize;
// The bytes held in demobuffer while a demo plays.
extern size_t demolength;
extern uint8_t* democompspot;
extern uint8_t* demobodyspot;
extern uint8_t* qvembodyend;
extern uint8_t* qvemformend;

// Play one demo and stop instead of returning to the title loop.
extern bool singledemo;
// Measure the speed of playback and quit when it ends.
extern bool timingdemo;
// The clock (I_nsTime) when a timed demo's level was ready to play: the
// run's time, in real tics and in milliseconds, is counted from it.
extern uint64_t timedDemoStartNS;
// Frames are not drawn (a timed demo with "-nodraw").
extern bool nodrawers;
// "stop" asked for the recording to end.
extern bool stoprecording;
// The demo's game is starting.
extern bool demonew;

// Prepares a recording into name (".lmp" when it has no extension).
void G_RecordDemo(const char* name);
// Writes the form, its header chunks and opens the body; null names the
// current level's map.
void G_BeginRecording(const char* startMap);
// Appends one player's tic: the net commands queued for the ring slot and
// the command as a delta against the player's previous one.
void G_WriteDemoTiccmd(ticcmd_t* cmd, int player, int slot);
// Reads one player's tic from the demo into cmd; ends playback at the end of
// the body.
void G_ReadDemoTiccmd(ticcmd_t* cmd, int player);
// Ends playback or recording; true when the title loop takes over.
bool G_CheckDemoStatus();
// Stores the name and asks for playback at the next tic (after the pending
// savegame load, when one is pending).
void G_DeferedPlayDemo(const char* name);
// As G_DeferedPlayDemo, timing the playback.
void G_TimeDemo(const char* name);
// Starts playback of defdemoname (game actions 7 and 11).
void G_DoPlayDemo();
// Parses the chunks of demobuffer (demolength bytes); on success the map
// name is in mapname and the body is ready to read. True on failure, with
// the reason printed.
bool G_ProcessIFFDemo(FString& mapname);

EXTERN_CVAR(Bool, demo_compress)
