// Fills the map scripts' table of actor flags by name.

#include "scripting/frontend/actor_flags.h"
#include "simulation/mapscripts/acs/definition_hooks.h"

namespace
{

struct InstallMapScriptFlags
{
	InstallMapScriptFlags()
	{
		ACSDefinitionHooks.CheckActorFlag = [](AActor* actor, const char* flag) {
			return CheckActorFlag(actor, flag, true) != 0 ? 1 : 0;
		};
		ACSDefinitionHooks.ModActorFlag = [](AActor* actor, const char* flag, bool set, bool print) {
			return ModActorFlag(actor, FString(flag), set, print);
		};
	}
};

InstallMapScriptFlags mapScriptFlagsInstaller;

}
