#pragma once
// What map scripts ask of the actor definitions: actor flags by name. The
// definitions fill the table at start-up
// (scripting/frontend/map_script_flags.cpp); unfilled, no flag is known.

class AActor;

struct FACSDefinitionHooks
{
	// 1 when the named flag is set, 0 when clear or unknown.
	int (*CheckActorFlag)(AActor* actor, const char* flag) = nullptr;
	// False for an unknown flag; messages only with print.
	bool (*ModActorFlag)(AActor* actor, const char* flag, bool set, bool print) = nullptr;
};
extern FACSDefinitionHooks ACSDefinitionHooks;
