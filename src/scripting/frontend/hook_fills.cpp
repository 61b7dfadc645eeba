#include "scripting/frontend/hook_fills.h"

#include "scripting/frontend/game_nodes.h"

void InstallFrontendHooks()
{
	SetDoomCompileEnvironment();
}
