// The p-codes that read players' state and settings and give, take, check
// and use inventory. Inventory changes go through the engine's script
// library, so that the rules of actor scripts apply.

#include <cmath>
#include <cstdint>

#include "objects/class_registry.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/mapscripts/acs/actor_operations.h"
#include "simulation/mapscripts/acs/script_library.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"

FACSScriptLibrary ACSScriptLibrary;

namespace
{

// A player's use of an item does not count as a cheat's.
constexpr uint32_t CF_USEITEM = 0x1000;

player_t* PlayerInSlot(int32_t slot)
{
	return uint32_t(slot) < uint32_t(MAXPLAYERS) && playeringame[slot] ? &players[slot] : nullptr;
}

int* ItemField(AActor* item, const char* field)
{
	return item != nullptr ? static_cast<int*>(FindScriptField(item, field)) : nullptr;
}

// The class of the name when its direct parent is "Ammo".
PClassActor* AmmoClass(const char* name)
{
	if (name == nullptr) return nullptr;
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr || cls->ParentClass == nullptr || cls->ParentClass->ClassName != FName("Ammo")) return nullptr;
	return cls;
}

} // namespace

PClassActor* DLevelScript::GetClassForIndex(int index) const
{
	const char* name = Level->Behaviors.LookupString(uint32_t(index));
	if (name == nullptr) return nullptr;
	PClass* cls = PClass::FindClass(name);
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? cls : nullptr;
}

int ACS_UseInventory(FLevelLocals* level, AActor* actor, const char* name)
{
	if (name == nullptr) return 0;
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) return 0;
	const auto use = [cls](AActor* user) {
		AActor* item = user->FindInventory(cls, false);
		if (item == nullptr) return 0;
		player_t* player = user->player;
		const uint32_t saved = player != nullptr ? player->cheats & CF_USEITEM : 0;
		if (player != nullptr) player->cheats &= ~CF_USEITEM;
		const int used = user->UseInventory(item) ? 1 : 0;
		if (player != nullptr) player->cheats = (player->cheats & ~CF_USEITEM) | saved;
		return used;
	};
	if (actor != nullptr) return use(actor);
	int count = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].mo != nullptr) count += use(players[i].mo);
	}
	(void)level;
	return count;
}

int ACS_PlayerAutoaim(const userinfo_t& info)
{
	if (dmflags2 & 0x800000) return 0;
	const double aim = info.GetAutoaim();
	return aim < 0 || aim > 35 ? 35 : int(aim);
}

int32_t FScriptRun::PlayerQuery(int pcode) const
{
	AActor* who = self->activator.Get();
	player_t* player = who != nullptr ? who->player : nullptr;
	switch (pcode)
	{
	case PCD_PLAYERTEAM: return player != nullptr ? player->userinfo.GetTeam() : 0;
	case PCD_PLAYERHEALTH: return who != nullptr ? who->health : 0;
	case PCD_PLAYERARMORPOINTS:
	{
		AActor* armor = who != nullptr ? who->FindInventory(FName("BasicArmor"), true) : nullptr;
		const int* amount = ItemField(armor, "Amount");
		return amount != nullptr ? *amount : 0;
	}
	case PCD_PLAYERFRAGS: return player != nullptr ? player->fragcount : 0;
	case PCD_PLAYERNUMBER: return player != nullptr ? int32_t(player - players) : -1;
	case PCD_GETSIGILPIECES:
	{
		AActor* sigil = who != nullptr ? who->FindInventory(FName("Sigil"), false) : nullptr;
		return sigil != nullptr ? sigil->health : 0;
	}
	default: return 0;
	}
}

int32_t FScriptRun::SlotQuery(int pcode, int32_t slot) const
{
	player_t* player = PlayerInSlot(slot);
	switch (pcode)
	{
	case PCD_PLAYERINGAME: return player != nullptr ? 1 : 0;
	case PCD_PLAYERISBOT: return player != nullptr && player->Bot != nullptr ? 1 : 0;
	case PCD_PLAYERCLASS: return player != nullptr ? player->CurrentPlayerClass : -1;
	case PCD_GETPLAYERCAMERA:
	{
		AActor* camera = player != nullptr ? player->camera : nullptr;
		if (camera == nullptr || (camera->Flags & FlagDestroyed) || camera->player != nullptr) return -1;
		return camera->tid;
	}
	default: return 0;
	}
}

int32_t FScriptRun::PlayerSetting(int32_t slot, int32_t info) const
{
	player_t* player = PlayerInSlot(slot);
	if (player == nullptr) return -1;
	const userinfo_t& settings = player->userinfo;
	switch (info)
	{
	case 0: return settings.GetTeam();
	case 1: return int32_t(double(ACS_PlayerAutoaim(settings)) * 11930464.711111112);
	case 2: return int32_t(settings.GetColor());
	case 3: return settings.GetGender();
	case 4: return settings.GetNeverSwitch() ? 1 : 0;
	case 5: return DoubleToACS(settings.GetMoveBob());
	case 6: return DoubleToACS(settings.GetStillBob());
	case 7: return settings.GetPlayerClassNum();
	case 8: return int32_t(player->FOV);
	case 9: return int32_t(player->DesiredFOV);
	case 10: return settings.GetFViewBob() ? 1 : 0;
	default: return 0;
	}
}

int32_t FScriptRun::PlayerInput(int32_t slot, int32_t input) const
{
	player_t* player = nullptr;
	if (slot < 0)
	{
		AActor* who = self->activator.Get();
		player = who != nullptr ? who->player : nullptr;
	}
	else
	{
		player = PlayerInSlot(slot);
	}
	return player != nullptr ? P_Thing_CheckInputNum(player, input) : 0;
}

void FScriptRun::InventoryChange(FName function, AActor* actor, int32_t item, int32_t amount)
{
	const char* name = String(item);
	if (name == nullptr) return;
	ACSLibraryCall(function, static_cast<DObject*>(actor), FName(name).GetIndex(), int(amount));
}

void FScriptRun::ActorInventoryChange(FName function, int32_t tid, int32_t item, int32_t amount)
{
	const char* name = String(item);
	if (name == nullptr) return;
	const int nameIndex = FName(name).GetIndex();
	const auto change = [&](AActor* actor) {
		ACSLibraryCall(function, static_cast<DObject*>(actor), nameIndex, int(amount));
	};
	// TID 0 is everybody the library function takes a null actor for.
	if (tid == 0) change(nullptr);
	else ForEachActorWithTid(self->Level, tid, change);
}

void FScriptRun::ClearActorInventory(int32_t tid)
{
	const FName function("ClearInventory");
	if (tid == 0) ACSLibraryCall(function, static_cast<DObject*>(nullptr));
	else ForEachActorWithTid(self->Level, tid, [&](AActor* actor) { ACSLibraryCall(function, static_cast<DObject*>(actor)); });
}

int32_t FScriptRun::UseActorInventory(int32_t tid, int32_t item)
{
	const char* name = String(item);
	if (tid == 0) return ACS_UseInventory(self->Level, nullptr, name);
	int32_t count = 0;
	ForEachActorWithTid(self->Level, tid, [&](AActor* actor) { count += ACS_UseInventory(self->Level, actor, name); });
	return count;
}

int32_t FScriptRun::AmmoCapacity(int32_t name) const
{
	AActor* who = self->activator.Get();
	PClassActor* cls = AmmoClass(String(name));
	if (who == nullptr || cls == nullptr) return 0;
	AActor* item = who->FindInventory(cls, false);
	const int* capacity = ItemField(item != nullptr ? item : GetDefaultByType(cls), "MaxAmount");
	return capacity != nullptr ? *capacity : 0;
}

void FScriptRun::SetAmmoCapacity(int32_t name, int32_t capacity)
{
	AActor* who = self->activator.Get();
	PClassActor* cls = AmmoClass(String(name));
	if (who == nullptr || cls == nullptr) return;
	AActor* item = who->FindInventory(cls, false);
	if (item != nullptr)
	{
		if (int* most = ItemField(item, "MaxAmount")) *most = capacity;
		return;
	}
	item = who->GiveInventoryType(cls);
	if (item == nullptr) return;
	if (int* most = ItemField(item, "MaxAmount")) *most = capacity;
	if (int* amount = ItemField(item, "Amount")) *amount = 0;
}

int32_t FScriptRun::CheckWeapon(int32_t name) const
{
	AActor* who = self->activator.Get();
	const char* text = String(name);
	if (who == nullptr || who->player == nullptr || text == nullptr) return 0;
	const AActor* weapon = who->player->ReadyWeapon;
	if (weapon == nullptr) return 0;
	const FName className(text, true);
	return className != NAME_None && weapon->GetClass()->ClassName == className ? 1 : 0;
}
