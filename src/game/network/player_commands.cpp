// The console commands that act on the local player through the next tic
// command or the net command stream: weapon and inventory choice, use and
// drop, pausing, turning, crouching, landing and watching other players, with
// the name tags that show what was picked.

#include <cstdlib>
#include <strings.h>
#include <memory>

#include "common/audio/sound/sound_engine.h"
#include "console/command_line.h"
#include "console/cvars.h"
#include "game/cheats/cheat_permission.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "draw2d/font.h"
#include "game/network/network.h"
#include "game/cheats/cheats.h"
#include "world/world_state.h"
#include "game/network/tic_building.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "ui/console_pane.h"
#include "world/player.h"
#include "utility/printf.h"
#include "simulation/movement/bots/bots.h"

CUSTOM_CVAR(Int, displaynametags, 0, Archived)
{
	if (self >= 4)
		self = 0;
}
CVAR(Int, nametagcolor, CR_GOLD, Archived)

namespace
{

enum : int
{
	NameTagItems = 0x1,
	NameTagWeapons = 0x2,
};

// The console player's pawn when it is one of the player classes: the
// commands call the player class's script functions on it, whose slots mean
// nothing in another class.
AActor* ConsolePawn()
{
	AActor* pawn = players[consoleplayer].mo;
	if (pawn == nullptr || (pawn->Flags & FlagDestroyed))
	{
		return nullptr;
	}
	PClass* playerPawn = PClass::FindClass("PlayerPawn");
	return playerPawn != nullptr && pawn->IsKindOf(playerPawn) ? pawn : nullptr;
}

// Calls a script virtual of the player class that answers an item (or
// null); false when the class has no such function.
bool CallPawnItemVirtual(FActorHook& hook, AActor* pawn, VMValue* args, int argCount, AActor** result)
{
	void* item = nullptr;
	VMReturn ret(&item);
	if (!hook.Call(pawn, args, argCount, &ret, 1))
	{
		return false;
	}
	*result = static_cast<AActor*>(item);
	return true;
}

// The address of a script member of the object, or null when its class has
// no such member.
template<class T>
T* ScriptMember(DObject* object, const char* name)
{
	if (object == nullptr)
	{
		return nullptr;
	}
	PSymbol* symbol = object->GetClass()->FindSymbol(FName(name), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return nullptr;
	}
	return static_cast<T*>(object->ScriptVar(FName(name), nullptr));
}

// An item destroyed while selected (used up, or the inventory cleared)
// counts as none: its number would go out in a use command.
AActor* SelectedItem(AActor* pawn)
{
	AActor** selected = ScriptMember<AActor*>(pawn, "InvSel");
	if (selected == nullptr || *selected == nullptr || ((*selected)->Flags & FlagDestroyed) != 0)
	{
		return nullptr;
	}
	return *selected;
}

bool GamePaused()
{
	return paused != 0 || pauseext;
}

// "true" in any case or a non-zero number asks for subclasses too.
bool SubclassArgument(FCommandLine& argv, int index)
{
	if (argv.argc() <= index)
	{
		return false;
	}
	const char* text = argv[index];
	return strcasecmp(text, "true") == 0 || atoi(text) != 0;
}

AActor* PawnItem(AActor* pawn, const char* className, bool subclass)
{
	const FName name(className, true);
	return name == NAME_None ? nullptr : pawn->FindInventory(name, subclass);
}

void ShowNameTag(AActor* item, int bit, float y, uint32_t id)
{
	if (item == nullptr || (displaynametags & bit) == 0 || StatusBar == nullptr || SmallFont == nullptr)
	{
		return;
	}
	StatusBar->AttachMessage(
		new DHUDMessageFadeOut(SmallFont, item->GetTag(), 1.5f, y, 0, 0, EColorRange(int(nametagcolor)), 2.f, 0.35f),
		id);
}

// The tag of a weapon just picked, and the change sound, for a player who
// can see them.
void AnnounceWeaponChoice(AActor* choice, bool playSound)
{
	const player_t& player = players[consoleplayer];
	if (GamePaused() || player.playerstate != PST_LIVE)
	{
		return;
	}
	// The use-all marker is no item.
	if (choice != nullptr && choice != SendItemUseAll)
	{
		DisplayWeaponNameTag(choice);
	}
	if (playSound && choice != player.ReadyWeapon)
	{
		S_Sound(0, 0, FSoundID(GlobalSoundEngine->FindSound("misc/weaponchange")), 1.f, ATTN_NONE);
	}
}

void PickNeighbourWeapon(FActorHook& hook)
{
	AActor* pawn = ConsolePawn();
	if (pawn == nullptr)
	{
		return;
	}
	AActor* choice = nullptr;
	if (!CallPawnItemVirtual(hook, pawn, nullptr, 0, &choice))
	{
		return;
	}
	SendItemUse = choice;
	AnnounceWeaponChoice(choice, true);
}

void CallPawnFunction(VMFunction** cache, const char* name)
{
	AActor* pawn = ConsolePawn();
	if (pawn == nullptr)
	{
		return;
	}
	if (*cache == nullptr)
	{
		PClass::FindFunction(cache, FName("PlayerPawn"), FName(name));
	}
	if (*cache != nullptr)
	{
		VMValue self(pawn);
		VMCall(*cache, &self, 1, nullptr, 0);
	}
}

} // namespace

void DisplayWeaponNameTag(AActor* weapon)
{
	ShowNameTag(weapon, NameTagWeapons, 0.9f, MakeHUDMessageId('W', 'E', 'P', 'N'));
}

VELMOR_NATIVE(AActor, DisplayNameTag)
{
	VELMOR_NATIVE_SELF(AActor);
	ShowNameTag(self, NameTagItems, 0.8f, MakeHUDMessageId('S', 'I', 'N', 'V'));
	return 0;
}

void ChangeSpy(int direction)
{
	if (gamestate != GS_LEVEL)
	{
		return;
	}
	player_t& self = players[consoleplayer];
	if (self.camera == nullptr || self.camera->player == nullptr)
	{
		// Watching something that is no player: the view goes home.
		if (!demoplayback)
		{
			Net_WriteInt8(NETCMD_RESETCAMERA);
		}
		return;
	}
	if (sv_disallowspying)
	{
		return;
	}
	const bool teamOnly = !demoplayback && deathmatch != 0;
	int pnum = consoleplayer;
	if (direction != 0)
	{
		pnum = int(self.camera->player - players);
		const int step = direction == 1 ? 1 : MAXPLAYERS - 1;
		do
		{
			pnum = (pnum + step) % MAXPLAYERS;
			if (!playeringame[pnum])
			{
				continue;
			}
			if (!teamOnly)
			{
				break;
			}
			AActor* other = players[pnum].mo;
			if (other != nullptr && self.mo != nullptr && other->IsTeammate(self.mo))
			{
				break;
			}
			if (bot_allowspy && players[pnum].Bot != nullptr)
			{
				break;
			}
		} while (pnum != consoleplayer);
	}
	AActor* pawn = players[pnum].mo;
	self.camera = pawn != nullptr && !(pawn->Flags & FlagDestroyed) ? pawn : nullptr;
	if (StatusBar == nullptr)
	{
		return;
	}
	StatusBar->AttachToPlayer(&players[pnum]);
	if (demoplayback || multiplayer)
	{
		StatusBar->ShowPlayerName();
	}
}

CCMD(turnspeeds)
{
	FIntCVarRef* const speeds[4] = {&turnspeedwalkfast, &turnspeedsprintfast, &turnspeedwalkslow,
		&turnspeedsprintslow};
	if (argv.argc() <= 1)
	{
		Printf("Current turn speeds:\n");
		for (FIntCVarRef* speed : speeds)
		{
			Printf("\x1c" "H %s: \x1c" "D%d\n", (*speed)->GetName(), int(**speed));
		}
		return;
	}
	const int given = argv.argc() - 1 < 4 ? argv.argc() - 1 : 4;
	for (int i = 0; i < given; i++)
	{
		*speeds[i] = int(strtol(argv[i + 1], nullptr, 10));
	}
	if (given < 2)
		turnspeedsprintfast = turnspeedwalkfast * 2;
	if (given < 3)
		turnspeedwalkslow = turnspeedwalkfast / 2;
	if (given < 4)
		turnspeedsprintslow = int(turnspeedwalkslow);
}

CCMD(slot)
{
	if (argv.argc() <= 1)
	{
		return;
	}
	const int slot = int(strtol(argv[1], nullptr, 10));
	AActor* pawn = ConsolePawn();
	if (slot <= 9 && pawn != nullptr)
	{
		static FActorHook pickWeapon("PickWeapon", "PlayerPawn");
		VMValue args[2] = {VMValue(slot), VMValue(sv_dontcheckammo ? 0 : 1)};
		AActor* choice = nullptr;
		if (CallPawnItemVirtual(pickWeapon, pawn, args, 2, &choice))
		{
			SendItemUse = choice;
		}
	}
	if (SendItemUse != players[consoleplayer].ReadyWeapon)
	{
		AnnounceWeaponChoice(SendItemUse, false);
	}
}

CCMD(weapnext)
{
	static FActorHook pickNext("PickNextWeapon", "PlayerPawn");
	PickNeighbourWeapon(pickNext);
}

CCMD(weapprev)
{
	static FActorHook pickPrev("PickPrevWeapon", "PlayerPawn");
	PickNeighbourWeapon(pickPrev);
}

CCMD(invnext)
{
	static VMFunction* invNext = nullptr;
	CallPawnFunction(&invNext, "InvNext");
}

CCMD(invprev)
{
	static VMFunction* invPrev = nullptr;
	CallPawnFunction(&invPrev, "InvPrev");
}

CCMD(invuseall)
{
	SendItemUse = SendItemUseAll;
}

CCMD(invuse)
{
	AActor* pawn = ConsolePawn();
	if (pawn == nullptr)
	{
		return;
	}
	player_t& player = players[consoleplayer];
	// With the bar open the key only closes it.
	if (player.inventorytics == 0)
	{
		SendItemUse = SelectedItem(pawn);
	}
	player.inventorytics = 0;
}

CCMD(invquery)
{
	AActor* item = SelectedItem(ConsolePawn());
	if (item == nullptr)
	{
		return;
	}
	const int* amount = ScriptMember<int>(item, "Amount");
	Printf(PRINT_HIGH, "%s (%dx)\n", item->GetTag(), amount != nullptr ? *amount : 0);
}

CCMD(use)
{
	AActor* pawn = ConsolePawn();
	if (argv.argc() <= 1 || pawn == nullptr)
	{
		return;
	}
	SendItemUse = PawnItem(pawn, argv[1], SubclassArgument(argv, 2));
}

CCMD(invdrop)
{
	AActor* pawn = ConsolePawn();
	if (pawn == nullptr)
	{
		return;
	}
	SendItemDrop = SelectedItem(pawn);
	SendItemDropAmount = -1;
}

CCMD(weapdrop)
{
	if (ConsolePawn() == nullptr)
	{
		return;
	}
	SendItemDrop = players[consoleplayer].ReadyWeapon;
	SendItemDropAmount = -1;
}

CCMD(drop)
{
	AActor* pawn = ConsolePawn();
	if (argv.argc() <= 1 || pawn == nullptr)
	{
		return;
	}
	SendItemDrop = PawnItem(pawn, argv[1], SubclassArgument(argv, 3));
	SendItemDropAmount = argv.argc() > 2 ? int(strtol(argv[2], nullptr, 10)) : -1;
}

CCMD(useflechette)
{
	AActor* pawn = ConsolePawn();
	if (pawn == nullptr)
	{
		return;
	}
	static FActorHook flechette("GetFlechetteItem", "PlayerPawn");
	AActor* item = nullptr;
	if (CallPawnItemVirtual(flechette, pawn, nullptr, 0, &item) && item != nullptr)
	{
		SendItemUse = item;
	}
}

CCMD(select)
{
	AActor* pawn = ConsolePawn();
	if (argv.argc() <= 1 || pawn == nullptr)
	{
		return;
	}
	AActor* item = PawnItem(pawn, argv[1], SubclassArgument(argv, 2));
	AActor** selected = ScriptMember<AActor*>(pawn, "InvSel");
	if (item != nullptr && selected != nullptr)
	{
		*selected = item;
	}
	// The bar shows the choice for five seconds.
	players[consoleplayer].inventorytics = 5 * 35;
}

CCMD(centerview)
{
	if ((players[consoleplayer].cheats & CF_TOTALLYFROZEN) == 0)
	{
		Net_WriteInt8(NETCMD_CENTERVIEW);
	}
}

CCMD(crouch)
{
	Net_WriteInt8(NETCMD_CROUCHTOGGLE);
}

CCMD(land)
{
	SendLand = true;
}

CCMD(pause)
{
	sendpause = true;
}

CCMD(turn180)
{
	sendturn180 = true;
}

CCMD(spynext)
{
	ChangeSpy(1);
}

CCMD(spyprev)
{
	ChangeSpy(2);
}

CCMD(spycancel)
{
	ChangeSpy(0);
}

// ---------------------------------------------------------------------------
// Killing and removing actors by command

CCMD(kill)
{
	if (argv.argc() > 1)
	{
		if (CheckCheatmode(true))
		{
			return;
		}
		if (!strcasecmp(argv[1], "monsters") || !strcasecmp(argv[1], "baddies"))
		{
			if (CheckCheatmode(true))
			{
				return;
			}
			Net_WriteInt8(NETCMD_GENERICCHEAT);
			Net_WriteInt8(uint8_t(!strcasecmp(argv[1], "monsters") ? CHT_MASSACRE : CHT_MASSACRE2));
		}
		else
		{
			Net_WriteInt8(NETCMD_KILLCLASS);
			Net_WriteString(argv[1]);
		}
	}
	else
	{
		if (dmflags2 & DF2_NOSUICIDE)
		{
			return;
		}
		Net_WriteInt8(NETCMD_KILLSELF);
	}
	C_HideConsole();
}

CCMD(remove)
{
	if (argv.argc() != 2)
	{
		Printf("Usage: remove <actor class name>\n");
		return;
	}
	if (CheckCheatmode(true))
	{
		return;
	}
	Net_WriteInt8(NETCMD_REMOVECLASS);
	Net_WriteString(argv[1]);
	C_HideConsole();
}
