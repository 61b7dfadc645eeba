// FraggleScript built-ins of the player slots and what players carry:
// names, pawns, frags, keys, ammunition, weapons and inventory. Inventory
// changes go through the engine's script library.

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "simulation/mapscripts/acs/actor_operations.h"
#include "simulation/mapscripts/acs/script_library.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

const char* const ScriptKeyNames[] = { "BlueCard", "YellowCard", "RedCard", "BlueSkull", "YellowSkull", "RedSkull" };
const char* const ScriptAmmoNames[] = { "Clip", "Shell", "Cell", "RocketAmmo" };
const char* const ScriptWeaponNames[] = { "Fist", "Pistol", "Shotgun", "Chaingun", "RocketLauncher", "PlasmaRifle",
	"BFG9000", "Chainsaw", "SuperShotgun" };

// "not given" in the ammunition calls.
constexpr int NotGiven = INT32_MIN;

int ScriptCall(const char* function, auto... args)
{
	return ACSLibraryCall(FName(function), args...);
}

void* ClassPointer(PClassActor* cls)
{
	return static_cast<void*>(cls);
}

DObject* Pointer(AActor* actor)
{
	return static_cast<DObject*>(actor);
}

// The slot whose record is the actor's, -1 for none; no in-game test.
int SlotOf(FLevelLocals* level, AActor* actor)
{
	if (actor == nullptr || actor->player == nullptr) return -1;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (level->levelplayers[i] == actor->player) return i;
	}
	return -1;
}

player_t* PlayerOf(FParser& parser, int32_t number)
{
	return number >= 0 ? parser.level->levelplayers[number] : nullptr;
}

// The player of the argument, or of the trigger without one.
player_t* StartingPlayer(FParser& parser)
{
	const int32_t number =
		parser.argCount > 0 ? parser.T_GetPlayerNum(parser.args[0]) : SlotOf(parser.level, FsTrigger(parser));
	player_t* player = PlayerOf(parser, number);
	if (player == nullptr) script_error("script not started by player\n");
	return player;
}

void SF_PlayerInGame(FParser& parser)
{
	parser.CheckArgs(1);
	const int32_t number = parser.T_GetPlayerNum(parser.args[0]);
	if (number >= 0) parser.result.setInt(playeringame[number]);
}

void SF_PlayerName(FParser& parser)
{
	player_t* player = StartingPlayer(parser);
	parser.result.setString(player->userinfo.GetName());
}

void SF_PlayerObj(FParser& parser)
{
	player_t* player = StartingPlayer(parser);
	parser.result.setActor(player->mo);
}

void SF_Player(FParser& parser)
{
	parser.result.setInt(SlotOf(parser.level, FsObjectOrTrigger(parser)));
}

void SF_IsPlayerObj(FParser& parser)
{
	AActor* object = FsObjectOrTrigger(parser);
	parser.result.setInt(object != nullptr && object->player != nullptr);
}

void SF_PlayerAddFrag(FParser& parser)
{
	parser.CheckArgs(1);
	player_t* first = PlayerOf(parser, parser.T_GetPlayerNum(parser.args[0]));
	if (parser.argCount == 1)
	{
		if (first == nullptr) return;
		first->fragcount++;
		parser.result.setInt(first->fragcount);
		return;
	}
	const int32_t second = parser.T_GetPlayerNum(parser.args[1]);
	if (first == nullptr || second < 0) return;
	first->frags[second]++;
	parser.result.setInt(first->frags[second]);
}

void SF_PlayerKeys(FParser& parser)
{
	parser.CheckArgs(2);
	player_t* player = PlayerOf(parser, parser.T_GetPlayerNum(parser.args[0]));
	if (player == nullptr) return;
	const int32_t key = intvalue(parser.args[1]);
	if (key < 0 || key > 5) script_error("key number out of range: %i\n", key);
	if (parser.argCount == 2)
	{
		parser.result.setInt(CheckInventory(player->mo, ScriptKeyNames[key], false));
		return;
	}
	const bool give = intvalue(parser.args[2]) != 0;
	ScriptCall(give ? "GiveInventory" : "TakeInventory", Pointer(player->mo), FName(ScriptKeyNames[key]).GetIndex(), 1);
	parser.result.setInt(0);
}

PClassActor* T_GetAmmoClass(const svalue_t& v)
{
	FString name;
	if (v.type != SvString)
	{
		const int32_t number = intvalue(v);
		if (number < 0 || number > 3) script_error("ammo number out of range: %i", number);
		name = ScriptAmmoNames[number];
	}
	else
	{
		name = v.string;
	}
	PClass* cls = PClass::FindClass(name.GetChars());
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)) || !cls->IsDescendantOf(FName("Ammo")))
	{
		script_error("unknown ammo type : %s", name.GetChars());
	}
	return static_cast<PClassActor*>(cls);
}

void SF_PlayerAmmo(FParser& parser)
{
	parser.CheckArgs(2);
	AActor* pawn = parser.T_GetPlayerActor(parser.args[0]);
	PClassActor* ammo = T_GetAmmoClass(parser.args[1]);
	const int amount = parser.argCount >= 3 ? intvalue(parser.args[2]) : NotGiven;
	parser.result.setInt(ScriptCall("PlayerAmmo", Pointer(pawn), ClassPointer(ammo), amount));
}

void SF_MaxPlayerAmmo(FParser& parser)
{
	parser.CheckArgs(2);
	AActor* pawn = parser.T_GetPlayerActor(parser.args[0]);
	PClassActor* ammo = T_GetAmmoClass(parser.args[1]);
	const int amount = parser.argCount >= 3 ? intvalue(parser.args[2]) : NotGiven;
	const int backpackAmount = parser.argCount >= 4 ? intvalue(parser.args[3]) : NotGiven;
	parser.result.setInt(
		ScriptCall("MaxPlayerAmmo", Pointer(pawn), ClassPointer(ammo), amount, backpackAmount));
}

PClassActor* WeaponClass(int32_t number)
{
	if (number < 0 || number > 8) script_error("weaponnum out of range! %d\n", number);
	PClass* cls = PClass::FindClass(ScriptWeaponNames[number]);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)) || !cls->IsDescendantOf(FName("Weapon")))
	{
		script_error("incompatibility in playerweapon %d\n", number);
	}
	return static_cast<PClassActor*>(cls);
}

void PickNewWeapon(AActor* pawn)
{
	static VMFunction* pick = nullptr;
	if (pick == nullptr) PClass::FindFunction(&pick, FName("PlayerPawn"), FName("PickNewWeapon"));
	if (pick == nullptr) return;
	VMValue params[] = { VMValue(static_cast<DObject*>(pawn)), VMValue(static_cast<void*>(nullptr)) };
	VMCall(pick, params, 2, nullptr, 0);
}

void SF_PlayerWeapon(FParser& parser)
{
	parser.CheckArgs(2);
	player_t* player = PlayerOf(parser, parser.T_GetPlayerNum(parser.args[0]));
	const int32_t number = intvalue(parser.args[1]);
	if (player == nullptr) return;
	PClassActor* cls = WeaponClass(number);
	AActor* pawn = player->mo;
	AActor* item = pawn != nullptr ? pawn->FindInventory(cls) : nullptr;
	if (parser.argCount == 2)
	{
		parser.result.setInt(item != nullptr);
		return;
	}
	const bool give = intvalue(parser.args[2]) != 0;
	parser.result.setInt(give);
	if (give && item == nullptr && pawn != nullptr)
	{
		// Receiving the weapon does not select it.
		DObject* pending = player->PendingWeapon;
		pawn->GiveInventoryType(cls);
		player->PendingWeapon = pending;
	}
	else if (!give && item != nullptr)
	{
		const bool wasPending = player->PendingWeapon == item;
		const bool wasReady = player->ReadyWeapon == item;
		item->Destroy();
		if (wasPending) player->PendingWeapon = WP_NOCHANGE;
		if (wasReady)
		{
			player->ReadyWeapon = nullptr;
			PickNewWeapon(pawn);
		}
	}
}

void SF_PlayerSelectedWeapon(FParser& parser)
{
	parser.CheckArgs(1);
	player_t* player = PlayerOf(parser, parser.T_GetPlayerNum(parser.args[0]));
	if (player == nullptr) return;
	if (parser.argCount == 2)
	{
		PClassActor* cls = WeaponClass(intvalue(parser.args[1]));
		player->PendingWeapon = player->mo != nullptr ? player->mo->FindInventory(cls) : nullptr;
	}
	if (player->ReadyWeapon == nullptr) return;
	const char* ready = player->ReadyWeapon->GetClass()->TypeName();
	for (int i = 0; i < 9; i++)
	{
		if (strcasecmp(ScriptWeaponNames[i], ready) == 0)
		{
			parser.result.setInt(i);
			return;
		}
	}
}

void InventoryChange(FParser& parser, const char* function, int defaultAmount)
{
	parser.CheckArgs(2);
	const int32_t number = parser.T_GetPlayerNum(parser.args[0]);
	if (number < 0) return;
	AActor* pawn = parser.level->levelplayers[number] != nullptr ? parser.level->levelplayers[number]->mo : nullptr;
	const int amount = parser.argCount == 2 ? defaultAmount : intvalue(parser.args[2]);
	ScriptCall(function, Pointer(pawn), FName(stringvalue(parser.args[1]).GetChars()).GetIndex(), amount);
	parser.result.setInt(0);
}

void SF_GiveInventory(FParser& parser)
{
	InventoryChange(parser, "GiveInventory", 1);
}

void SF_TakeInventory(FParser& parser)
{
	InventoryChange(parser, "TakeInventory", 32767);
}

void SF_CheckInventory(FParser& parser)
{
	parser.CheckArgs(2);
	AActor* pawn = parser.T_GetPlayerActor(parser.args[0]);
	if (parser.T_GetPlayerNum(parser.args[0]) < 0)
	{
		parser.result.setInt(0);
		return;
	}
	parser.result.setInt(CheckInventory(pawn, stringvalue(parser.args[1]).GetChars(), false));
}

void SF_SetWeapon(FParser& parser)
{
	parser.CheckArgs(2);
	AActor* pawn = parser.T_GetPlayerActor(parser.args[0]);
	PClassActor* cls = T_ClassType(parser.args[1]);
	parser.result.setInt(ScriptCall("SetWeapon", Pointer(pawn), ClassPointer(cls)));
}

const FsBuiltin PlayerBuiltins[] = {
	{ "playeringame", SF_PlayerInGame },
	{ "playername", SF_PlayerName },
	{ "playeraddfrag", SF_PlayerAddFrag },
	{ "playerobj", SF_PlayerObj },
	{ "isplayerobj", SF_IsPlayerObj },
	{ "isobjplayer", SF_IsPlayerObj },
	{ "player", SF_Player },
	{ "playerkeys", SF_PlayerKeys },
	{ "playerammo", SF_PlayerAmmo },
	{ "maxplayerammo", SF_MaxPlayerAmmo },
	{ "playerweapon", SF_PlayerWeapon },
	{ "playerselwep", SF_PlayerSelectedWeapon },
	{ "giveinventory", SF_GiveInventory },
	{ "takeinventory", SF_TakeInventory },
	{ "checkinventory", SF_CheckInventory },
	{ "setweapon", SF_SetWeapon },
};

} // namespace

std::span<const FsBuiltin> FsPlayerBuiltins()
{
	return PlayerBuiltins;
}
