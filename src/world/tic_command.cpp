#include "world/tic_command.h"

#include "objects/serializer.h"

ticcmd_t localcmds[LOCALCMDTICS];
ticcmd_t netcmds[NetCommandPlayers][BACKUPTICS];

FSerializer& Serialize(FSerializer& arc, const char* key, usercmd_t& cmd, usercmd_t*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "buttons", cmd.buttons, nullptr);
		Serialize(arc, "pitch", cmd.pitch, nullptr);
		Serialize(arc, "yaw", cmd.yaw, nullptr);
		Serialize(arc, "roll", cmd.roll, nullptr);
		Serialize(arc, "forwardmove", cmd.forwardmove, nullptr);
		Serialize(arc, "sidemove", cmd.sidemove, nullptr);
		Serialize(arc, "upmove", cmd.upmove, nullptr);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, ticcmd_t& cmd, ticcmd_t*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "consistency", cmd.consistency, nullptr);
		Serialize(arc, "ucmd", cmd.ucmd, nullptr);
		arc.EndObject();
	}
	return arc;
}
