#include "level/hook_fills.h"

#include "level/game_serializer.h"
#include "level/gamedefs/game_info.h"
#include "level/sky_setup.h"
#include "objects/thinker.h"
#include "textures/game_hooks.h"
#include "world/world_hooks.h"

void InstallLevelHooks()
{
	textureGameHooks.GameType = [] { return gameinfo.gametype; };
	// The world's rule flags hold the free-look switch; the world includes no
	// level header, so it reaches the sky through its hooks.
	WorldHooks.FreelookChanged = R_InitSkyMap;
	// A thinker saves its level as a reference into the serializer's level.
	ThinkerLevelHooks.SerializeLevel = [](FSerializer& arc, const char* key, FLevelLocals*& level) {
		Serialize(arc, key, level, nullptr);
	};
}
