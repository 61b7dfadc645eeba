// The console's looks at actors: what the player aims at, its inventory, and
// lists of the level's actors by kind, class or thing id.

#include "game/commands/actor_inspection.h"

#include <cstdlib>

#include "console/dispatch.h"
#include "game/cheats/cheat_permission.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/symbols.h"
#include "simulation/actors/actor_info_printing.h"
#include "simulation/actors/aiming.h"
#include "simulation/movement/line_trace.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

constexpr double AimRange = 2048;
// Aim flags: ignore the player's autoaim setting, and with 0x5 also take
// actors that cannot be shot.
constexpr int AimFlags = 0x80;
constexpr int AimAnyActorFlags = 0x85;

AActor* ConsolePawn()
{
	return players[consoleplayer].mo;
}

// An item's script field, 0 on a class that lacks it.
int ScriptInt(AActor* item, const char* field)
{
	PSymbol* symbol = item->GetClass()->FindSymbol(FName(field), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return 0;
	}
	return *static_cast<const int*>(item->ScriptVar(FName(field), nullptr));
}

bool IsMapActor(AActor* actor)
{
	return actor->IsMapActor();
}

bool IsCountedMonster(AActor* actor)
{
	return (actor->flags3 & MF3_ISMONSTER) && !(actor->flags & (MF_CORPSE | MF_FRIENDLY));
}

bool IsPickup(AActor* actor)
{
	return actor->GetClass()->IsDescendantOf(FName("Inventory")) && (actor->flags & MF_SPECIAL);
}

bool IsCountedPickup(AActor* actor)
{
	return IsPickup(actor) && (actor->flags & MF_COUNTITEM);
}

void ListCommand(FCommandLine& argv, ActorFilter filter, bool countOnly)
{
	ListMatchingActors(filter, argv.argc() > 1 ? argv[1] : nullptr, countOnly);
}

}

AActor* C_AimLine(bool alsoNonShootable)
{
	AActor* pawn = ConsolePawn();
	if (pawn == nullptr)
	{
		return nullptr;
	}
	FTranslatedLineTarget found;
	P_AimLineAttack(pawn, pawn->Angles.Yaw, AimRange, &found, DAngle::fromDeg(0.),
		alsoNonShootable ? AimAnyActorFlags : AimFlags);
	return found.linetarget;
}

void C_PrintInfo(AActor* actor, bool verbose)
{
	if (actor->player != nullptr)
	{
		Printf("Player=%s, ", actor->player->userinfo.GetName());
	}
	Printf("Class=%s, Health=%d, Spawnhealth=%d\n", actor->GetClass()->TypeName(), actor->health, actor->SpawnHealth());
	if (verbose)
	{
		PrintMiscActorInfo(actor);
	}
}

void C_PrintInv(AActor* actor)
{
	if (actor == nullptr)
	{
		Printf("No target found!\n");
		return;
	}
	if (actor->player != nullptr)
	{
		Printf("Inventory for Player '%s':\n", actor->player->userinfo.GetName());
	}
	else
	{
		Printf("Inventory for Target '%s':\n", actor->GetClass()->TypeName());
	}
	int count = 0;
	for (TObjPtr<AActor>* link = &actor->Inv; link->ForceGet() != nullptr; link = &link->ForceGet()->Inv)
	{
		AActor* item = link->ForceGet();
		if (item->Flags & FlagDestroyed)
		{
			// A destroyed item ends the chain for good.
			*link = nullptr;
			break;
		}
		Printf("    %s #%u (%d/%d)\n", item->GetClass()->TypeName(), item->InventoryID, ScriptInt(item, "Amount"),
			ScriptInt(item, "MaxAmount"));
		count++;
	}
	Printf("  List count: %d\n", count);
}

void ListMatchingActors(ActorFilter filter, const char* argument, bool countOnly)
{
	PClass* exactClass = nullptr;
	int tid = 0;
	if (argument != nullptr)
	{
		PClass* named = PClass::FindClass(argument);
		if (named != nullptr && named->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			exactClass = named;
		}
		else
		{
			char* end;
			tid = int(strtol(argument, &end, 10));
			if (*argument == '\0' || *end != '\0')
			{
				Printf("%s is not an actor class.\n", argument);
				return;
			}
		}
	}
	int matches = 0;
	if (Level != nullptr)
	{
		TThinkerIterator<AActor> iterator(Level);
		while (AActor* actor = iterator.Next())
		{
			if ((exactClass != nullptr && actor->GetClass() != exactClass) || !filter(actor) ||
				(tid != 0 && actor->tid != tid))
			{
				continue;
			}
			matches++;
			if (countOnly)
			{
				continue;
			}
			Printf("%s at (%f,%f,%f)", actor->GetClass()->TypeName(), actor->pos.X, actor->pos.Y, actor->pos.Z);
			if (actor->tid != 0)
			{
				Printf(" (TID:%d)", actor->tid);
			}
			Printf("\n");
		}
	}
	Printf("%i match(s) found.\n", matches);
}

CCMD(actorlist) { ListCommand(argv, IsMapActor, false); }
CCMD(actornum) { ListCommand(argv, IsMapActor, true); }
CCMD(monster) { ListCommand(argv, IsCountedMonster, false); }
CCMD(monsternum) { ListCommand(argv, IsCountedMonster, true); }
CCMD(items) { ListCommand(argv, IsPickup, false); }
CCMD(itemsnum) { ListCommand(argv, IsPickup, true); }
CCMD(countitems) { ListCommand(argv, IsCountedPickup, false); }
CCMD(countitemsnum) { ListCommand(argv, IsCountedPickup, true); }

CCMD(linetarget)
{
	if (ConsolePawn() == nullptr)
	{
		return;
	}
	AActor* target = C_AimLine(false);
	if (target == nullptr)
	{
		Printf("No target found\n");
		return;
	}
	C_PrintInfo(target, argv.argc() > 1 && atoi(argv[1]) != 0);
}

CCMD(info)
{
	if (ConsolePawn() == nullptr)
	{
		return;
	}
	AActor* target = C_AimLine(true);
	if (target == nullptr)
	{
		Printf("No target found. Info cannot find actors that have the NOBLOCKMAP flag or have height/radius of 0.\n");
		return;
	}
	C_PrintInfo(target, argv.argc() < 2 || atoi(argv[1]) != 0);
}

CCMD(myinfo)
{
	if (AActor* pawn = ConsolePawn())
	{
		C_PrintInfo(pawn, true);
	}
}

CCMD(printinv)
{
	C_PrintInv(ConsolePawn());
}

CCMD(targetinv)
{
	// Another actor's inventory is hidden knowledge in a network game.
	if (CheckCheatmode(true, false) || ConsolePawn() == nullptr)
	{
		return;
	}
	AActor* target = C_AimLine(true);
	if (target == nullptr)
	{
		Printf("No target found. Targetinv cannot find actors that have the NOBLOCKMAP flag or have height/radius of 0.\n");
		return;
	}
	C_PrintInv(target);
}

CCMD(currentpos)
{
	AActor* pawn = ConsolePawn();
	if (pawn == nullptr)
	{
		Printf("You are not in game!\n");
		return;
	}
	Printf("Current player position: (%1.3f,%1.3f,%1.3f), angle: %1.3f, floorheight: %1.3f, sector:%d, sector "
		   "lightlevel: %d, actor lightlevel: %d\n",
		pawn->pos.X, pawn->pos.Y, pawn->pos.Z, pawn->Angles.Yaw.Normalized360().Degrees(), pawn->floorz,
		pawn->Sector->sectornum, pawn->Sector->lightlevel, int(pawn->LightLevel));
}

CCMD(dumpactors)
{
	static const char* const filterNames[] = { "0:All", "1:Doom", "2:Heretic", "3:DoomHeretic", "4:Hexen",
		"5:DoomHexen", "6:Raven", "7:IdRaven", "8:Strife", "9:DoomStrife", "10:HereticStrife",
		"11:DoomHereticStrife", "12:HexenStrife", "13:DoomHexenStrife", "14:RavenStrife", "15:NotChex", "16:Chex",
		"17:DoomChex", "18:HereticChex", "19:DoomHereticChex", "20:HexenChex", "21:DoomHexenChex", "22:RavenChex",
		"23:NotStrife", "24:StrifeChex", "25:DoomStrifeChex", "26:HereticStrifeChex", "27:NotHexen",
		"28:HexenStrifeChex", "29:NotHeretic", "30:NotDoom", "31:All" };
	Printf("%u object class types total\nActor\tEd Num\tSpawnID\tFilter\tSource\n", PClass::AllClasses.Size());
	for (unsigned i = 0; i < PClass::AllClasses.Size(); i++)
	{
		PClass* cls = PClass::AllClasses[i];
		if (cls == nullptr)
		{
			Printf("Type %i is not an object class\n", int(i));
		}
		else if (cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			const FActorInfo* info = ActorInfo(cls);
			Printf("%s\t%i\t%i\t%s\t%s\n", cls->TypeName(), info != nullptr ? int(info->DoomEdNum) : -1,
				info != nullptr ? int(info->SpawnID) : 0, filterNames[info != nullptr ? info->GameFilter & 31 : 0],
				cls->SourceName.GetChars());
		}
		else
		{
			Printf("%s\tn/a\tn/a\tn/a\tEngine (not an actor type)\tSource: %s\n", cls->TypeName(),
				cls->SourceName.GetChars());
		}
	}
}
