// Whether an actor may leave the level: the server's rules against exits
// and the dead player's hub exit; the deathmatch time limit that ends it.

#include <climits>

#include "console/cvars.h"
#include "console/printf.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "world/actor.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/actor_calls.h"
#include "utility/string_table.h"
#include "world/player.h"
#include "world/world_state.h"
#include "console/cvar_definitions.h"

namespace
{

// dmflags2: every monster must be dead before the level can be left.
constexpr int DF2_KILLALLMONSTERS = 0x20000;

}

bool FLevelLocals::CheckIfExitIsGood(AActor* self, level_info_t* levelInfo)
{
	if (self == nullptr)
	{
		return true;
	}
	if ((*dmflags2 & DF2_KILLALLMONSTERS) && killed_monsters != total_monsters)
	{
		return false;
	}
	if ((*deathmatch || *alwaysapplydmflags) && (*dmflags & DF_NO_EXIT))
	{
		// The exit's price is the player's life.
		CallActors(SpecialActorCalls.DamageMobj, self, self, self, 1000000, FName("Exit"), 0, 0.);
		return false;
	}
	// A dead player cannot leave a hub level toward the same hub.
	if (self->health <= 0 && !multiplayer && levelInfo != nullptr && levelInfo->cluster == cluster)
	{
		const cluster_info_t* clusterInfo = FindClusterInfo(cluster);
		if (clusterInfo != nullptr && (clusterInfo->flags & CLUSTER_HUB))
		{
			return false;
		}
	}
	if (*deathmatch && gameaction != ga_completed && self->player != nullptr)
	{
		Printf("%s exited the level\n", self->player->userinfo.GetName());
	}
	return true;
}

void P_UpdateSpecials(FLevelLocals* level)
{
	if (!*deathmatch || *timelimit == 0.f)
	{
		return;
	}
	// A limit beyond what a tic count holds never ends the level, though
	// the single-precision product does not fit an integer.
	const float limit = *timelimit * 35.f * 60.f;
	const int limitTics = limit >= 2147483647.f ? 2147483647 : limit <= -2147483648.f ? INT_MIN : int(limit);
	if (level->maptime < limitTics)
	{
		return;
	}
	const char* text = LocalStrings.GetString("TXT_TIMELIMIT");
	Printf("%s\n", text != nullptr ? text : "TXT_TIMELIMIT");
	level->ExitLevel(0, false);
}
