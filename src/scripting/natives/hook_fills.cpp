#include "scripting/natives/hook_fills.h"

#include "objects/class_registry.h"
#include "scripting/natives/script_util.h"
#include "scripting/natives/services.h"
#include "simulation/mapscripts/acs/script_library.h"

namespace
{

int ExecForMapScripts(FName function, const VMValue* args, int count)
{
	const unsigned first = ScriptUtil::Arguments.Size();
	for (int i = 0; i < count; i++) ScriptUtil::Arguments.Push(args[i]);
	int result = 0;
	VMReturn ret(&result);
	try
	{
		ScriptUtil::RunFunction(function, first, ret);
	}
	catch (...)
	{
		ScriptUtil::Arguments.Resize(first);
		throw;
	}
	ScriptUtil::Arguments.Resize(first);
	return result;
}

}

void InstallNativeHooks()
{
	// The map scripts' entry into the script library.
	ACSScriptLibrary.Exec = ExecForMapScripts;
	// The class registry drops the services while it shuts down.
	ReleaseServicesHook = &ClearServices;
}
