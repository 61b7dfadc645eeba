// The status bar's reads of the map scripts' global variables and arrays
// ("BaseStatusBar.GetGlobalACS...") as scripts see them.

#include "level/level_locals.h"
#include "hud/status_bar.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "utility/fstring.h"

namespace
{

// Indices come from scripts: anything outside the 64 variables or arrays,
// negative ones included, would read outside them.
int CheckedACSIndex(int index)
{
	if (index < 0 || index >= NUM_GLOBALVARS)
	{
		ThrowAbortException(X_OTHER, "Out of bounds memory access in ACS VM");
	}
	return index;
}

FString ACSString(int value)
{
	const char* text = Level != nullptr ? Level->Behaviors.LookupString(uint32_t(value)) : nullptr;
	return text != nullptr ? FString(text) : FString();
}

FString GetGlobalACSStringDirect(int index)
{
	return ACSString(GlobalVariables[CheckedACSIndex(index)]);
}

int GetGlobalACSArrayValueDirect(int array, int index)
{
	return GlobalArrays[CheckedACSIndex(array)][index];
}

FString GetGlobalACSArrayStringDirect(int array, int index)
{
	return ACSString(GetGlobalACSArrayValueDirect(array, index));
}

int GetGlobalACSValueDirect(int index)
{
	return GlobalVariables[CheckedACSIndex(index)];
}

}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, GetGlobalACSString, GetGlobalACSStringDirect)
{
	return NativeReturnString(ret, returnCount, GetGlobalACSStringDirect(param[0].i));
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, GetGlobalACSArrayString, GetGlobalACSArrayStringDirect)
{
	return NativeReturnString(ret, returnCount, GetGlobalACSArrayStringDirect(param[0].i, param[1].i));
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, GetGlobalACSValue, GetGlobalACSValueDirect)
{
	return NativeReturnInt(ret, returnCount, GetGlobalACSValueDirect(param[0].i));
}

VELMOR_NATIVE_DIRECT(DBaseStatusBar, GetGlobalACSArrayValue, GetGlobalACSArrayValueDirect)
{
	return NativeReturnInt(ret, returnCount, GetGlobalACSArrayValueDirect(param[0].i, param[1].i));
}
