#pragma once
// Applying received user-info and server-CVar changes.

#include "console/cvars.h"

// Applies a user-info update ("\key\value" pairs) to the player.
void D_ReadUserInfoStrings(int player, const char* info, bool update);
// Applies a server CVar's new value of the given type.
void D_DoServerInfoChange(const char* name, ECVarType type, UCVarValue value);
// Sets (on) or clears bit of the integer server CVar.
void D_DoServerFlagChange(const char* name, int bit, bool on);
