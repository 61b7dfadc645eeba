#include "level/gamedefs/key_locks.h"

void P_InitKeyMessages()
{
}
