#include "simulation/actors/sector_damage.h"

#include <algorithm>
#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "hud/hud_messages.h"
#include "level/level_locals.h"
#include "level/tag_iterators.h"
#include "level/terrain.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/value.h"
#include "simulation/actors/actor_helpers.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/sector_heights.h"
#include "simulation/movement/world_links.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

CVAR(Bool, cl_showsecretmessage, true, Archived)
CVAR(Bool, showsecretsector, false, Archived)

namespace
{

FRandom pr_actorinspecialsector("ActorInSpecialSector");

constexpr double OnFloorMargin = 1. / 65536;
constexpr float NormalAttenuation = 1.f;

FActorHook onGiveSecret("OnGiveSecret");

// How an actor's radiation suit guards it: not at all, partly (the sector's
// leak decides each time) or fully.
enum class EProtection
{
	None,
	Partial,
	Full,
};

FName PowerupMode(AActor* item)
{
	const auto* mode = static_cast<const FName*>(item->ScriptVar(FName("Mode"), nullptr));
	return mode != nullptr ? *mode : FName(NAME_None);
}

EProtection IronFeetProtection(AActor* actor)
{
	PClass* ironFeet = PClass::FindClass("PowerIronFeet");
	if (ironFeet == nullptr)
	{
		return EProtection::None;
	}
	bool partial = false;
	for (AActor* item = actor->Inv; item != nullptr; item = item->Inv)
	{
		if (!item->IsKindOf(ironFeet))
		{
			continue;
		}
		const FName mode = PowerupMode(item);
		if (mode == FName("Full"))
		{
			return EProtection::Full;
		}
		partial = partial || mode == FName("Normal");
	}
	return partial ? EProtection::Partial : EProtection::None;
}

bool HasGodMode(const AActor* actor)
{
	return actor->player != nullptr && (actor->player->cheats & (CF_GODMODE | CF_GODMODE2));
}

bool OnItsFloor(AActor* actor, sector_t* sector, F3DFloor* floor)
{
	if ((sector->MoreFlags & SECMF_HARMINAIR) || (floor != nullptr && !(floor->flags & FF_SOLID)) ||
		actor->waterlevel != 0)
	{
		return true;
	}
	const double floorHeight = floor != nullptr ? floor->top.plane->ZatPoint(actor->pos.X, actor->pos.Y)
											   : LowestFloorAt(sector, actor->pos.X, actor->pos.Y, nullptr);
	return std::abs(actor->pos.Z - floorHeight) < OnFloorMargin;
}

// The deadly exit sectors: every player dies and the level ends.
void KillPlayersAndExit(FLevelLocals* level, sector_t* sector)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].mo != nullptr)
		{
			P_DamageMobj(players[i].mo, nullptr, nullptr, TELEFRAG_DAMAGE, NAME_InstantDeath);
		}
	}
	if (sector->Flags & SECF_EXIT2)
	{
		level->SecretExitLevel(0);
	}
	else
	{
		level->ExitLevel(0, false);
	}
}

void HurtBySector(AActor* actor, sector_t* sector)
{
	FLevelLocals* level = actor->Level;
	if (actor->player != nullptr && (sector->Flags & SECF_ENDGODMODE))
	{
		actor->player->cheats &= ~CF_GODMODE;
	}
	const EProtection protection = IronFeetProtection(actor);
	if (protection == EProtection::Full ||
		(protection == EProtection::Partial && pr_actorinspecialsector() >= sector->leakydamage))
	{
		return;
	}
	if (actor->player != nullptr && (sector->Flags & SECF_HAZARD))
	{
		actor->player->hazardcount += sector->damageamount;
		actor->player->hazardtype = sector->damagetype;
		actor->player->hazardinterval = sector->damageinterval;
		return;
	}
	if (level->time % sector->damageinterval != 0)
	{
		return;
	}
	if (!HasGodMode(actor))
	{
		P_DamageMobj(actor, nullptr, nullptr, sector->damageamount, sector->damagetype);
	}
	if (actor->player != nullptr && (sector->Flags & SECF_ENDLEVEL) && actor->player->health <= 10 &&
		!(*deathmatch && (*dmflags & DF_NO_EXIT)))
	{
		level->ExitLevel(0, false);
	}
	if (sector->Flags & SECF_DMGTERRAINFX)
	{
		P_HitWater(actor, actor->Sector, actor->pos, false, true, true, 0);
	}
}

bool ProtectedFromSectorDamage(AActor* actor, PClassActor* protectClass, int flags)
{
	return protectClass != nullptr &&
		actor->FindInventory(protectClass, (flags & DAMAGE_SUBCLASSES_PROTECT) != 0) != nullptr;
}

void DamageOneActor(AActor* actor, sector_t* sector, int amount, FName type, PClassActor* protectClass, int flags)
{
	if (!(actor->flags & MF_SHOOTABLE))
	{
		return;
	}
	if (actor->player == nullptr ? !(flags & DAMAGE_NONPLAYERS) : !(flags & DAMAGE_PLAYERS))
	{
		return;
	}
	if (!(flags & DAMAGE_IN_AIR) && actor->waterlevel == 0 &&
		std::abs(actor->pos.Z - sector->floorplane.ZatPoint(actor->pos.X, actor->pos.Y)) >= OnFloorMargin)
	{
		return;
	}
	if (ProtectedFromSectorDamage(actor, protectClass, flags))
	{
		return;
	}
	P_DamageMobj(actor, nullptr, nullptr, amount, type, (flags & DAMAGE_NO_ARMOR) ? DMG_NO_ARMOR : 0);
}

// The actors of a sector's thing list, taken first: damage may remove them.
TArray<AActor*> ThingsOf(sector_t* sector)
{
	TArray<AActor*> things;
	for (AActor* actor = sector->thinglist; actor != nullptr; actor = actor->snext)
	{
		things.Push(actor);
	}
	return things;
}

}

void ActorInSpecialSector(AActor* actor, sector_t* sector, F3DFloor* floor)
{
	if (sector == nullptr)
	{
		sector = actor->Sector;
	}
	FLevelLocals* level = actor->Level;
	if (sector == nullptr || level == nullptr || !OnItsFloor(actor, sector, floor))
	{
		return;
	}
	if (sector->damageinterval <= 0)
	{
		sector->damageinterval = 32;
	}
	if (actor->player != nullptr && (sector->Flags & (SECF_EXIT1 | SECF_EXIT2)))
	{
		KillPlayersAndExit(level, sector);
		return;
	}
	if (sector->damageamount > 0)
	{
		HurtBySector(actor, sector);
	}
	else if (sector->damageamount < 0 && level->time % sector->damageinterval == 0)
	{
		P_GiveBody(actor, -sector->damageamount, 100);
	}
	if (actor->player != nullptr && (sector->Flags & SECF_SECRET))
	{
		sector->Flags &= ~SECF_SECRET;
		P_GiveSecret(level, actor, true, true, sector->sectornum);
	}
}

void ActorOnSpecialFlat(AActor* actor, int terrain)
{
	if (terrain < 0 || unsigned(terrain) >= Terrains.Size() || actor->Level == nullptr)
	{
		return;
	}
	const FTerrainDef& def = Terrains[unsigned(terrain)];
	if (def.DamageAmount == 0 || actor->Level->time % (def.DamageTimeMask + 1) != 0)
	{
		return;
	}
	if (def.AllowProtection && actor->FindInventory(FName("PowerIronFeet"), true) != nullptr)
	{
		return;
	}
	const int dealt = P_DamageMobj(actor, nullptr, nullptr, def.DamageAmount, def.DamageMOD);
	if (dealt > 0 && def.Splash >= 0 && unsigned(def.Splash) < Splashes.Size())
	{
		S_Sound(actor, CHAN_AUTO, 0, FSoundID(Splashes[unsigned(def.Splash)].NormalSplashSound), 1.f,
			1.001f);
	}
}

void P_ActorOnSpecial3DFloor(AActor* actor)
{
	sector_t* sector = actor->Sector;
	if (sector == nullptr || sector->e == nullptr || sector->e->extraFloors.Size() == 0) return;
	// Only the sector's own damage setting reaches actors that refuse it.
	if ((actor->flags9 & MF9_NOSECTORDAMAGE) && !(actor->flags9 & MF9_FORCESECTORDAMAGE)) return;
	const bool playerBody = actor->player != nullptr && actor->player->mo == actor;
	for (F3DFloor* floor : sector->e->extraFloors)
	{
		if (!(floor->flags & FF_EXISTS) || (floor->flags & FF_FIX)) continue;
		if (!playerBody && !(floor->model->MoreFlags & SECMF_HURTMONSTERS) && !(actor->flags9 & MF9_FORCESECTORDAMAGE))
		{
			continue;
		}
		if (floor->flags & FF_SOLID)
		{
			// Standing exactly on it.
			if (actor->pos.Z != PlaneRefZ(floor->top, actor->pos.X, actor->pos.Y)) continue;
		}
		else
		{
			if (floor->flags & FF_NODAMAGE) continue;
			if (actor->pos.Z > PlaneRefZ(floor->top, actor->pos.X, actor->pos.Y)
				|| actor->pos.Z + actor->Height < PlaneRefZ(floor->bottom, actor->pos.X, actor->pos.Y))
			{
				continue;
			}
		}
		ActorInSpecialSector(actor, floor->model, floor);
		ActorOnSpecialFlat(actor, GetTerrain(floor->model, floor->top.isCeiling ? sector_t::ceiling : sector_t::floor));
		return;
	}
}

void P_GiveSecret(FLevelLocals* level, AActor* actor, bool printMessage, bool playSound, int sectorIndex)
{
	if (actor != nullptr)
	{
		if (actor->player != nullptr)
		{
			actor->player->secretcount++;
		}
		int show = 1;
		VMValue arguments[] = { VMValue(int(printMessage)), VMValue(int(playSound)) };
		VMReturn result(&show);
		onGiveSecret.Call(actor, arguments, 2, &result, 1);
		if (show && *cl_showsecretmessage && actor->CheckLocalView())
		{
			if (printMessage)
			{
				const char* message = LocalStrings.GetString("SECRETMESSAGE");
				C_MidPrint(nullptr, message != nullptr ? message : "SECRETMESSAGE", false);
				if (sectorIndex >= 0 && *showsecretsector)
				{
					Printf(PRINT_HIGH | PRINT_NONOTIFY, "Secret found in sector %d\n", sectorIndex);
				}
			}
			if (playSound && GlobalSoundEngine != nullptr)
			{
				S_Sound(CHAN_AUTO, CHANF_UI, FSoundID(GlobalSoundEngine->FindSound("misc/secret")), 1.f, NormalAttenuation);
			}
		}
	}
	if (level != nullptr)
	{
		level->found_secrets++;
	}
}

void P_SectorDamage(FLevelLocals* level, int tag, int amount, FName type, PClassActor* protectClass, int flags)
{
	FSectorTagIterator it(level->tagManager, tag);
	int index;
	while ((index = it.Next()) >= 0)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		for (AActor* actor : ThingsOf(sector))
		{
			DamageOneActor(actor, sector, amount, type, protectClass, flags);
		}
		if (sector->e == nullptr)
		{
			continue;
		}
		for (sector_t* attached : sector->e->attachedSectors)
		{
			for (AActor* actor : ThingsOf(attached))
			{
				const double floorHeight = sector->floorplane.ZatPoint(actor->pos.X, actor->pos.Y);
				const double ceilingHeight = sector->ceilingplane.ZatPoint(actor->pos.X, actor->pos.Y);
				const double low = std::min(floorHeight, ceilingHeight);
				const double high = std::max(floorHeight, ceilingHeight);
				if (actor->pos.Z + actor->Height > low && ((flags & DAMAGE_IN_AIR) || actor->pos.Z <= high + OnFloorMargin))
				{
					DamageOneActor(actor, sector, amount, type, protectClass, flags | DAMAGE_IN_AIR);
				}
			}
		}
	}
}

VELMOR_NATIVE(FLevelLocals, GiveSecret)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	auto* activator = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	const bool printMessage = paramCount > 2 ? param[2].i != 0 : true;
	const bool playSound = paramCount > 3 ? param[3].i != 0 : true;
	P_GiveSecret(self, activator, printMessage, playSound, -1);
	return 0;
}
