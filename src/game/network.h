#pragma once
// Network game state, the command stream of the tic being built and the
// execution of received commands.

#include <cstddef>
#include <cstdint>

#include "utility/tarray.h"

// A network game runs.
extern bool netgame;
// The local player's index.
extern int consoleplayer;

// Command bytes of the game's command stream.
enum EDemoCommand : uint8_t
{
	DEM_NETEVENT = 70,  // a script's or the console's network event
	DEM_SCRIPTCMD = 74, // a script's network command with its typed payload
};

// The writers append to the current tic's commands, multi-byte values
// big-endian, strings NUL-terminated. They do nothing while the stream has
// no write position: between tics and before the game runs.
void Net_WriteInt8(uint8_t value);
void Net_WriteInt16(int16_t value);
void Net_WriteInt32(int32_t value);
void Net_WriteFloat(float value);
void Net_WriteDouble(double value);
void Net_WriteString(const char* text);

// Opens the stream of a new tic (emptied) and closes it again; what was
// written stays readable until the next open.
void Net_BeginTicCommands();
void Net_EndTicCommands();
bool Net_HasWritePosition();
const TArray<uint8_t>& Net_TicCommands();

// Runs one received command whose type byte has been read. stream points
// after the type byte and is moved past the command; end is the end of the
// tic's data, which the reader never passes. A command that does not fit is
// dropped with a warning and the rest of the tic's data with it.
void Net_DoCommand(int type, const uint8_t** stream, const uint8_t* end, int player);
// Runs every command of one player's tic data.
void Net_RunCommands(const uint8_t* data, size_t length, int player);
