#include "game/user_info.h"

// The user-info records and the server-CVar path arrive with the network
// start-up; the commands that carry the changes are already read and checked.
void D_ReadUserInfoStrings(int, const char*, bool)
{
}

void D_DoServerInfoChange(const char*, ECVarType, UCVarValue)
{
}

void D_DoServerFlagChange(const char*, int, bool)
{
}
