// The level's script method ExecuteSpecial: a special run with the script's
// activator, line and side.

#include "level/level_locals.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/specials/actions/specials.h"

namespace
{

int ExecuteSpecialDirect(FLevelLocals* level, int special, AActor* activator, line_t* line, int lineSide, int arg0,
	int arg1, int arg2, int arg3, int arg4)
{
	return P_ExecuteSpecial(level, special, line, activator, lineSide != 0, arg0, arg1, arg2, arg3, arg4);
}

}

VELMOR_NATIVE_DIRECT(FLevelLocals, ExecuteSpecial, ExecuteSpecialDirect)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const auto intArg = [&](int at) { return paramCount > at ? param[at].i : 0; };
	auto* activator = paramCount > 2 ? static_cast<AActor*>(param[2].a) : nullptr;
	auto* line = paramCount > 3 ? static_cast<line_t*>(param[3].a) : nullptr;
	return NativeReturnInt(ret, returnCount,
		ExecuteSpecialDirect(self, intArg(1), activator, line, intArg(4), intArg(5), intArg(6), intArg(7), intArg(8),
			intArg(9)));
}
