// What KEYCONF reads of the game: the weapon-slot commands it gathers, the
// user's configuration and the game's name in it.

#include "console/keyconf.h"
#include "game/configuration/configuration.h"
#include "game/configuration/game_config_file.h"
#include "level/gamedefs/game_info.h"
#include "world/weapon_slots.h"

namespace
{

const bool keyConfHooksInstalled = [] {
	KeyConfHooks.beginLoad = [] { KeyConfSlotCommands.Clear(); };
	KeyConfHooks.userConfig = []() -> FConfigFile* { return GameConfig; };
	KeyConfHooks.gameConfigName = [] { return gameinfo.ConfigName; };
	return true;
}();

}
