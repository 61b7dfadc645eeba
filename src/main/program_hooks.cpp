#include "main/program_hooks.h"

#include "common/audio/sound/hook_fills.h"
#include "common/audio/world_sound/hook_fills.h"
#include "console/hook_fills.h"
#include "draw2d/hook_fills.h"
#include "filesystem/hook_fills.h"
#include "game/hook_fills.h"
#include "launcher/ui/hook_fills.h"
#include "level/hook_fills.h"
#include "main/hook_fills.h"
#include "objects/hook_fills.h"
#include "platform/hook_fills.h"
#include "render/backends/hook_fills.h"
#include "render/scene/hook_fills.h"
#include "scripting/frontend/hook_fills.h"
#include "scripting/natives/hook_fills.h"
#include "simulation/actors/hook_fills.h"
#include "simulation/mapscripts/hook_fills.h"
#include "simulation/movement/hook_fills.h"
#include "simulation/specials/hook_fills.h"
#include "textures/hook_fills.h"
#include "ui/hook_fills.h"
#include "world/hook_fills.h"

// One call a line: the test programs' set-up is written from these lines.
void InstallProgramHooks()
{
	InstallFilesystemHooks();
	InstallConsoleHooks();
	InstallObjectHooks();
	InstallTextureHooks();
	InstallDraw2DHooks();
	InstallSoundHooks();
	InstallPlatformHooks();
	InstallWorldDataHooks();
	InstallLevelHooks();
	InstallMovementHooks();
	InstallSpecialsHooks();
	InstallActorHooks();
	InstallMapScriptHooks();
	InstallWorldSoundHooks();
	InstallFrontendHooks();
	InstallNativeHooks();
	InstallSceneHooks();
	InstallBackendHooks();
	InstallUIHooks();
	// But for the console's handlers of user and server settings, which wait
	// for the game's start (the list of hook tables says why).
	InstallGameFlowHooks();
	InstallLauncherUIHooks();
	InstallMainHooks();
}
