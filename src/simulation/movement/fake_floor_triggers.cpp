#include "simulation/movement/fake_floor_triggers.h"

#include "level/level_locals.h"
#include "world/actor.h"
#include "world/player.h"

namespace
{

// Activation values of the sector actions.
enum : int
{
	SECSPAC_EyesSurface = 64,
	SECSPAC_EyesDive = 128,
	SECSPAC_EyesBelowC = 256,
	SECSPAC_EyesAboveC = 512,
	SECSPAC_HitFakeFloor = 1024,
};

// Eyes that went above the plane give up, eyes that sank below it down.
void CheckEyes(sector_t* sector, AActor* mo, double oldEyes, double newEyes, double planez, int up, int down)
{
	if (oldEyes <= planez && newEyes > planez)
	{
		sector->TriggerSectorActions(mo, up);
	}
	else if (oldEyes > planez && newEyes <= planez)
	{
		sector->TriggerSectorActions(mo, down);
	}
}

} // namespace

void P_CheckFakeFloorTriggers(AActor* mo, double oldz, bool oldzHasViewheight)
{
	if (mo->player != nullptr && (mo->player->cheats & CF_PREDICTING))
	{
		return;
	}
	sector_t* sector = mo->Sector;
	if (sector == nullptr || sector->heightsec == nullptr || sector->SecActTarget == nullptr)
	{
		return;
	}
	if (sector->SecActTarget->Flags & FlagDestroyed)
	{
		sector->SecActTarget = nullptr;
		return;
	}
	const sector_t* heights = sector->heightsec;
	const double waterz = heights->floorplane.ZatPoint(mo->pos.X, mo->pos.Y);
	const double viewheight = mo->player != nullptr ? mo->player->viewheight : mo->Height;
	if (oldz > waterz && mo->pos.Z <= waterz)
	{
		sector->TriggerSectorActions(mo, SECSPAC_HitFakeFloor);
	}
	const double newEyes = mo->pos.Z + viewheight;
	const double oldEyes = oldzHasViewheight ? oldz : oldz + viewheight;
	CheckEyes(sector, mo, oldEyes, newEyes, waterz, SECSPAC_EyesDive, SECSPAC_EyesSurface);
	if (!(heights->MoreFlags & SECMF_FAKEFLOORONLY))
	{
		const double ceilingz = heights->ceilingplane.ZatPoint(mo->pos.X, mo->pos.Y);
		CheckEyes(sector, mo, oldEyes, newEyes, ceilingz, SECSPAC_EyesAboveC, SECSPAC_EyesBelowC);
	}
}
