#pragma once
// The delta packing that carries a player's tic command to the other nodes
// and into demos, the tic-command records of packets, and the chunks that
// frame demo data.

#include <cstdint>

#include "world/byte_stream.h"
#include "world/tic_command.h"

// The longest packed command: flags, four button bytes, six values.
constexpr int MaxPackedUserCmd = 1 + 4 + 6 * 2;

// Writes cmd relative to basis (null: all zeros); returns the bytes written,
// flag byte included.
int PackUserCmd(const usercmd_t& cmd, const usercmd_t* basis, uint8_t** stream);
// The inverse; returns the bytes consumed. A command cut short leaves the
// reader failed.
int UnpackUserCmd(usercmd_t& cmd, const usercmd_t* basis, FByteReader& stream);
// The terminator of a tic-command record: the packed command, or the single
// empty-command byte when it equals the basis; returns its length.
int WriteUserCmdMessage(const usercmd_t& cmd, const usercmd_t* basis, uint8_t** stream);

// Reads one tic-command record into the player's slot of tic in netcmds and
// NetSpecs. False (the rings untouched) when the record runs past the data.
bool ReadTicCmd(FByteReader& stream, int player, int tic);
// Steps over count records; returns the bytes passed. A record that runs
// past the data leaves the reader failed.
int SkipTicCmd(FByteReader& stream, int count);
// Runs the net commands queued in the player's NetSpecs slot.
void RunNetSpecs(int player, int slot);

// Demo chunks: a four-character id, a big-endian length, the data and one
// pad byte after odd lengths. One chunk is open at a time.
void StartChunk(int id, uint8_t** stream);
void FinishChunk(uint8_t** stream);
// With the reader on a chunk's length field, passes the chunk; false when
// it runs past the data.
bool SkipChunk(FByteReader& stream);
