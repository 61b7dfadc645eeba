// Flag changes by name on live actors, as map scripts and actor scripts ask
// for them.

#include "simulation/actors/actor_flag_changes.h"

#include <cstddef>

#include "console/printf.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_flags.h"

// The flag words are members of a class with a virtual table; their
// positions are still fixed for the compiler in use.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{

// The level's totals count actors by their flags: a changed flag moves the
// actor between them.
void AdjustTotals(AActor* actor, int direction)
{
	FLevelLocals* level = actor->Level;
	if (level == nullptr)
	{
		return;
	}
	if ((actor->flags & MF_COUNTKILL) && !(actor->flags & MF_FRIENDLY) && actor->health > 0)
	{
		level->total_monsters += direction;
	}
	if (actor->flags & MF_COUNTITEM)
	{
		level->total_items += direction;
	}
	if (actor->flags5 & MF5_COUNTSECRET)
	{
		level->total_secrets += direction;
	}
}

}

bool ModActorFlag(AActor* actor, const FString& flagname, bool set, bool printerror)
{
	if (actor == nullptr)
	{
		return false;
	}
	std::optional<FFlagDef> flag = FindFlagByFullName(actor, flagname.GetChars());
	if (!flag)
	{
		if (printerror)
		{
			DPrintf(1, "ACS/ZOVAVIVO: '%s' is not a flag in '%s'\n", flagname.GetChars(), actor->GetClass()->TypeName());
		}
		return false;
	}
	AdjustTotals(actor, -1);
	if (flag->structoffset < 0)
	{
		HandleDeprecatedFlags(actor, set, int(flag->flagbit));
	}
	else if (flag->structoffset == int(offsetof(AActor, flags)) && (flag->flagbit & (MF_NOSECTOR | MF_NOBLOCKMAP)))
	{
		// The sector and blockmap lists depend on these bits: the actor leaves
		// them under the old setting and returns under the new one.
		actor->UnlinkFromWorld(nullptr);
		ModActorFlag(actor, *flag, set);
		actor->LinkToWorld(nullptr);
	}
	else
	{
		ModActorFlag(actor, *flag, set);
	}
	AdjustTotals(actor, 1);
	return true;
}
