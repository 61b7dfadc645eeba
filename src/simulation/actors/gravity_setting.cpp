// The server's gravity setting: a new level takes it when it starts, and a
// change while one runs applies to it at once.

#include "console/cvars.h"
#include "level/level_locals.h"
#include "simulation/actors/gravity_setting.h"

// Not at start-up: the level that reads it then does not exist yet.
CUSTOM_CVAR(Float, sv_gravity, 800.f, ServerInfo | NoInitialCallback | NotSaved)
{
	if (Level != nullptr)
	{
		Level->gravity = self;
	}
}
