#pragma once
// One player's input for one tic, and the tic-command record around it.

#include <cstdint>

#include "world/net_command_stream.h"

class FSerializer;
struct usercmd_t
{
	uint32_t buttons = 0;
	int16_t pitch = 0;
	int16_t yaw = 0;
	int16_t roll = 0;
	int16_t forwardmove = 0;
	int16_t sidemove = 0;
	int16_t upmove = 0;

	bool operator==(const usercmd_t&) const = default;
};

struct ticcmd_t
{
	usercmd_t ucmd;
	int16_t consistency = 0;
};

// The local player's commands of the game tics built so far (up to
// maketic), by tic modulo the ring size: the network game sends them, and
// the prediction replays those the game has not run yet.
extern ticcmd_t localcmds[LOCALCMDTICS];

// Every player's agreed command of each network tic, by (tic / ticdup)
// modulo BACKUPTICS: what arrives from the peers, and what the bots write
// for their own slots.
constexpr int NetCommandPlayers = 8;
extern ticcmd_t netcmds[NetCommandPlayers][BACKUPTICS];

FSerializer& Serialize(FSerializer& arc, const char* key, usercmd_t& cmd, usercmd_t* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, ticcmd_t& cmd, ticcmd_t* defaultValue);
