// The specials that end the level or the game and the one that picks the
// next skill.

#include "level/gamedefs/game_info.h"
#include "level/level_exits.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "simulation/specials/actions/special_handlers.h"
#include "world/net_command_stream.h"
#include "world/world_state.h"

int LS_Exit_Normal(FLevelLocals* level, line_t*, AActor* activator, bool, int position, int, int, int, int)
{
	if (!level->CheckIfExitIsGood(activator, FindLevelInfo(level->NextMap.GetChars())))
	{
		return 0;
	}
	level->ExitLevel(position, false);
	return 1;
}

int LS_Exit_Secret(FLevelLocals* level, line_t*, AActor* activator, bool, int position, int, int, int, int)
{
	const FString next = level->GetSecretExitMap();
	if (!level->CheckIfExitIsGood(activator, FindLevelInfo(next.GetChars())))
	{
		return 0;
	}
	level->SecretExitLevel(position);
	return 1;
}

int LS_Teleport_NewMap(FLevelLocals* level, line_t*, AActor* activator, bool backSide, int mapNumber, int position,
	int keepFacing, int, int)
{
	// Strife's maps walk into the next map through either side.
	if (backSide && gameinfo.gametype != GAME_Strife)
	{
		return 0;
	}
	level_info_t* info = FindLevelByNum(mapNumber);
	if (info == nullptr || !level->CheckIfExitIsGood(activator, info))
	{
		return 0;
	}
	level->ChangeLevel(info->MapName.GetChars(), position, keepFacing != 0 ? LCF_KEEPFACING : 0, -1);
	return 1;
}

int LS_Teleport_EndGame(FLevelLocals* level, line_t*, AActor* activator, bool backSide, int, int, int, int, int)
{
	if (backSide || !level->CheckIfExitIsGood(activator, nullptr))
	{
		return 0;
	}
	level->ChangeLevel(nullptr, 0, 0, -1);
	return 1;
}

int LS_Autosave(FLevelLocals* level, line_t*, AActor*, bool, int, int, int, int, int)
{
	// A save already on its way makes a second one pointless.
	if (gameaction != ga_savegame)
	{
		level->flags2 &= ~LEVEL2_NOAUTOSAVEHINT;
		Net_WriteInt8(NETCMD_CHECKAUTOSAVE);
	}
	return 1;
}

int LS_ChangeSkill(FLevelLocals*, line_t*, AActor*, bool, int skill, int, int, int, int)
{
	NextSkill = unsigned(skill) < SkillList.Size() ? skill : -1;
	return 1;
}
