#pragma once
// One player's input for one tic, and the tic-command record around it.

#include <cstdint>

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

FSerializer& Serialize(FSerializer& arc, const char* key, usercmd_t& cmd, usercmd_t* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, ticcmd_t& cmd, ticcmd_t* defaultValue);
