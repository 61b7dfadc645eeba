// The specials that start, suspend and stop map scripts.

#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/script_starts.h"
#include "simulation/specials/actions/special_handlers.h"

namespace
{

// Map argument 0 is the level's own map, any other a level number; false
// for a number no level has.
bool MapOfArgument(FLevelLocals* level, int map, const char*& name)
{
	if (map == 0)
	{
		name = level->MapName.GetChars();
		return true;
	}
	const level_info_t* info = FindLevelByNum(map);
	if (info == nullptr) return false;
	name = info->MapName.GetChars();
	return true;
}

int StartScript(FLevelLocals* level, line_t* line, AActor* activator, int script, int map, const int* args, int count,
	int flags)
{
	const char* name = nullptr;
	if (!MapOfArgument(level, map, name)) return 0;
	return P_StartScript(level, activator, line, script, name, args, count, flags);
}

} // namespace

int LS_ACS_Execute(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, int arg3, int arg4)
{
	const int args[3] = { arg2, arg3, arg4 };
	return StartScript(level, line, activator, arg0, arg1, args, 3, backSide ? ACS_BACKSIDE : 0);
}

int LS_ACS_ExecuteAlways(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, int arg3, int arg4)
{
	const int args[3] = { arg2, arg3, arg4 };
	return StartScript(level, line, activator, arg0, arg1, args, 3, (backSide ? ACS_BACKSIDE : 0) | ACS_ALWAYS);
}

int LS_ACS_ExecuteWithResult(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, int arg3, int arg4)
{
	const int args[4] = { arg1, arg2, arg3, arg4 };
	return P_StartScript(level, activator, line, arg0, level->MapName.GetChars(), args, 4,
		(backSide ? ACS_BACKSIDE : 0) | ACS_ALWAYS | ACS_WANTRESULT);
}

int LS_ACS_LockedExecute(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, int arg3, int arg4)
{
	if (arg4 != 0 && !P_CheckKeys(activator, arg4, true)) return 0;
	const int args[3] = { arg2, arg3, 0 };
	return StartScript(level, line, activator, arg0, arg1, args, 3, backSide ? ACS_BACKSIDE : 0);
}

int LS_ACS_LockedExecuteDoor(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, int arg3, int arg4)
{
	if (arg4 != 0 && !P_CheckKeys(activator, arg4, false)) return 0;
	const int args[3] = { arg2, arg3, 0 };
	return StartScript(level, line, activator, arg0, arg1, args, 3, backSide ? ACS_BACKSIDE : 0);
}

int LS_ACS_Suspend(FLevelLocals* level, line_t*, AActor*, bool, int arg0, int arg1, int, int, int)
{
	const char* name = nullptr;
	if (MapOfArgument(level, arg1, name)) P_SuspendScript(level, arg0, name);
	return 1;
}

int LS_ACS_Terminate(FLevelLocals* level, line_t*, AActor*, bool, int arg0, int arg1, int, int, int)
{
	const char* name = nullptr;
	if (MapOfArgument(level, arg1, name)) P_TerminateScript(level, arg0, name);
	return 1;
}

int LS_FS_Execute(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0, int arg1, int arg2, int arg3, int)
{
	if (line != nullptr && arg1 != 0 && backSide) return 0;
	if (arg2 != 0 && !P_CheckKeys(activator, arg2, arg3 != 0)) return 0;
	return T_RunScript(level, arg0, activator);
}
