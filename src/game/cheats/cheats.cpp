#include "game/cheats/cheats.h"

#include "game/cheats/cheat_permission.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "game/network/network.h"
#include "game/flow/play_ticker.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "level/interpolation_path.h"
#include "world/viewpoint.h"
#include "scripting/frontend/dehacked.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_hooks.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/natives/native_services.h"
#include "world/player.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/line_attack.h"
#include "world/world_state.h"

IMPLEMENT_CLASS(DSuicider, false, true)

IMPLEMENT_POINTERS_START(DSuicider)
	IMPLEMENT_POINTER(pawn)
IMPLEMENT_POINTERS_END

namespace
{

// Enough to kill through any armour or protection the damage code honours.
constexpr int CheatKillDamage = 1000000;
constexpr double MDKRange = 8192;

PClass* CheatActorClass(FName name)
{
	PClass* cls = PClass::FindClass(name);
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? cls : nullptr;
}

void GiveTimes(player_t* player, const char* name, int times)
{
	for (int i = 0; i < times; i++)
	{
		cht_Give(player, name, 1);
	}
}

// Flips the bit and gives the message that names the new state.
const char* ToggleCheat(player_t* player, uint32_t bit, const char* onKey, const char* offKey)
{
	player->cheats ^= bit;
	return (player->cheats & bit) ? onKey : offKey;
}

// Removes the power item the player holds, or gives it; the message is shown
// either way, also to a player too dead to be given anything.
void TogglePower(player_t* player, int cheat)
{
	static const char* const powerClasses[] = { "PowerInvulnerable", "PowerStrength", "PowerInvisibility",
		"PowerIronFeet", "MapRevealer", "PowerLightAmp", "PowerShadow", "PowerMask", "PowerTargeter" };
	if (cheat == CHT_POWERALLMAP)
	{
		if (Level != nullptr)
		{
			Level->flags2 ^= LEVEL2_ALLMAP;
		}
		return;
	}
	if (player->health < 0)
	{
		return;
	}
	AActor* pawn = player->mo;
	const FName power(powerClasses[cheat - CHT_POWERINVULNERABLE]);
	if (AActor* held = pawn->FindInventory(power, false))
	{
		// Through the item's own removal, so that a power ends its effect
		// on the view (a fixed colormap) before it goes.
		DepleteOrDestroy(held);
		return;
	}
	const FName given = cheat == CHT_POWERINVULNERABLE ? FName("InvulnerabilitySphere") : power;
	pawn->GiveInventoryType(CheatActorClass(given));
	if (cheat == CHT_POWERSTRENGTH)
	{
		P_GiveBody(pawn, -100);
	}
}

void GiveSigilPiece(player_t* player)
{
	// Looked up once per class registry; the shut-down clears both, so that
	// the next registry's scripts are looked up again.
	static VMFunction* lookedUp = nullptr;
	static VMFunction* giveSigilPiece = nullptr;
	if (lookedUp == nullptr)
	{
		giveSigilPiece = PClass::FindFunction(NAME_Sigil, NAME_GiveSigilPiece);
		// Any non-null value marks the lookup as done; it is never called.
		lookedUp = reinterpret_cast<VMFunction*>(&giveSigilPiece);
		PClass::FunctionPtrList.Push(&lookedUp);
		PClass::FunctionPtrList.Push(&giveSigilPiece);
	}
	if (giveSigilPiece == nullptr)
	{
		return;
	}
	AActor* pawn = player->mo;
	VMValue param(static_cast<DObject*>(pawn));
	int sigilParts = 1;
	VMReturn result(&sigilParts);
	VMCall(giveSigilPiece, &param, 1, &result, 1);
	AActor* sigil = player->mo != nullptr ? player->mo->FindInventory(NAME_Sigil, false) : nullptr;
	if (sigil == nullptr)
	{
		return;
	}
	if (sigilParts == 5)
	{
		sigil->Destroy();
	}
	else
	{
		player->PendingWeapon = sigil;
	}
}

FString MassacreMessage(bool excludeFriends, const char* oneKey, const char* manyKey)
{
	const int killed = Level != nullptr ? Level->Massacre(excludeFriends, NAME_None) : 0;
	FString message = LocalStrings.GetString(killed == 1 ? oneKey : manyKey);
	FString count;
	count.Format("%d", killed);
	message.Substitute("%d", count);
	return message;
}

void PrintCheatMessage(player_t* player, int cheat, const char* text)
{
	if (text == nullptr || *text == '\0')
	{
		return;
	}
	if (consoleplayer >= 0 && consoleplayer < MAXPLAYERS && player == &players[consoleplayer])
	{
		Printf("%s\n", text);
		return;
	}
	// Another player's chase camera concerns only that player's view.
	if (cheat == CHT_CHASECAM)
	{
		return;
	}
	FString who = LocalStrings.GetString("TXT_X_CHEATS");
	who.Substitute("%s", player->userinfo.GetName());
	Printf("%s: %s\n", who.GetChars(), text);
}

bool CallPawnCheat(FActorHook& hook, player_t* player, VMValue* args, int argCount, VMReturn* results = nullptr,
	int resultCount = 0)
{
	if (player == nullptr || player->mo == nullptr)
	{
		return false;
	}
	return hook.Call(player->mo, args, argCount, results, resultCount);
}

}

void cht_DoCheat(player_t* player, int cheat)
{
	if (player == nullptr || player->mo == nullptr || cheat < 0 || cheat >= CHT_COUNT)
	{
		return;
	}
	AActor* pawn = player->mo;
	const char* key = nullptr;
	FString built;
	bool builtMessage = false;

	switch (cheat)
	{
	case CHT_GODWITHHEALTH:
		if (!(player->cheats & CF_GODMODE) && player->playerstate == PST_LIVE)
		{
			pawn->health = player->health = deh.GodModeHealth;
		}
		[[fallthrough]];
	case CHT_GOD:
		key = ToggleCheat(player, CF_GODMODE, "STSTR_DQDON", "STSTR_DQDOFF");
		break;
	case CHT_NOCLIP:
		key = ToggleCheat(player, CF_NOCLIP, "STSTR_NCON", "STSTR_NCOFF");
		break;
	case CHT_NOTARGET:
		key = ToggleCheat(player, CF_NOTARGET, "TXT_NOTARGET_ON", "TXT_NOTARGET_OFF");
		break;
	case CHT_CHAINSAW:
		if (player->health < 0)
		{
			return;
		}
		if (PClass* chainsaw = CheatActorClass(NAME_Chainsaw); pawn->FindInventory(chainsaw, false) == nullptr)
		{
			pawn->GiveInventoryType(chainsaw);
		}
		key = "STSTR_CHOPPERS";
		break;
	case CHT_ALLWITHKEYS:
	case CHT_ALLWITHOUTKEYS:
		cht_Give(player, "backpack", 1);
		cht_Give(player, "weapons", 1);
		cht_Give(player, "ammo", 1);
		if (cheat == CHT_ALLWITHKEYS)
		{
			cht_Give(player, "keys", 1);
		}
		cht_Give(player, "armor", 1);
		key = cheat == CHT_ALLWITHKEYS ? "STSTR_KFAADDED" : "STSTR_FAADDED";
		break;
	case CHT_POWERINVULNERABLE:
	case CHT_POWERSTRENGTH:
	case CHT_POWERINVISIBILITY:
	case CHT_POWERIRONFEET:
	case CHT_POWERALLMAP:
	case CHT_POWERLIGHTAMP:
	case CHT_POWERSHADOW:
	case CHT_POWERMASK:
	case CHT_POWERTARGETER:
		TogglePower(player, cheat);
		key = "STSTR_BEHOLDX";
		break;
	case CHT_MEDICAL:
		cht_Give(player, "MedPatch", 1);
		cht_Give(player, "MedicalKit", 1);
		cht_Give(player, "SurgeryKit", 1);
		key = "TXT_GOTSTUFF";
		break;
	case CHT_AMMOSATCHEL:
		cht_Give(player, "AmmoSatchel", 1);
		key = "TXT_GOTSTUFF";
		break;
	case CHT_UPGRADES:
		cht_Give(player, "UpgradeStamina", 10);
		cht_Give(player, "UpgradeAccuracy", 1);
		key = "TXT_GOTSTUFF";
		break;
	case CHT_MASSACRE:
	case CHT_MASSACRE2:
		built = cheat == CHT_MASSACRE ? MassacreMessage(false, "TXT_MONSTER_KILLED", "TXT_MONSTERS_KILLED")
									  : MassacreMessage(true, "TXT_BADDIE_KILLED", "TXT_BADDIES_KILLED");
		builtMessage = true;
		break;
	case CHT_CHASECAM:
		key = ToggleCheat(player, CF_CHASECAM, "TXT_CHASECAM_ON", "TXT_CHASECAM_OFF");
		R_ResetViewInterpolation();
		break;
	case CHT_FLY:
		pawn->flags7 ^= MF7_FLYCHEAT;
		if (pawn->flags7 & MF7_FLYCHEAT)
		{
			pawn->flags |= MF_NOGRAVITY;
			pawn->flags2 |= MF2_FLY;
			key = "TXT_LIGHTER";
		}
		else
		{
			pawn->flags &= ~MF_NOGRAVITY;
			pawn->flags2 &= ~MF2_FLY;
			key = "TXT_GRAVITY";
		}
		break;
	case CHT_MORPH:
		built = cht_Morph(player, CheatActorClass((gameinfo.gametype & GAME_Heretic) ? "ChickenPlayer" : "PigPlayer"),
			true);
		builtMessage = true;
		break;
	case CHT_WEAPONLEVEL2:
		if (player->health < 0)
		{
			return;
		}
		if (AActor* power = pawn->FindInventory(NAME_PowerWeaponLevel2, true))
		{
			DepleteOrDestroy(power);
			key = "TXT_CHEATPOWEROFF";
		}
		else
		{
			pawn->GiveInventoryType(CheatActorClass(NAME_PowerWeaponLevel2));
			key = "TXT_CHEATPOWERON";
		}
		break;
	case CHT_FULLHEALTH:
		if (player->playerstate != PST_LIVE)
		{
			return;
		}
		pawn->health = player->health = GetDefaultByType(pawn->GetClass())->health;
		key = "TXT_CHEATHEALTH";
		break;
	case CHT_KEYS:
		cht_Give(player, "keys", 1);
		key = "TXT_CHEATKEYS";
		break;
	case CHT_TAKEWEAPONS:
		cht_Takeweaps(player);
		key = "TXT_CHEATIDKFA";
		break;
	case CHT_SUICIDE:
		cht_Suicide(player);
		key = "TXT_CHEATIDDQD";
		break;
	case CHT_ALLARTIFACTS:
		GiveTimes(player, "artifacts", 25);
		key = "TXT_CHEATARTIFACTS3";
		break;
	case CHT_PUZZLEPIECES:
		cht_Give(player, "puzzlepieces", 1);
		key = "TXT_CHEATARTIFACTS3";
		break;
	case CHT_MDK:
		if (*deathmatch == 0)
		{
			cht_DoMDK(player, FName(NAME_MDK).GetChars());
		}
		return;
	case CHT_ANUBIS:
		key = ToggleCheat(player, CF_ANUBIS, "TXT_ANUBIS_ON", "TXT_ANUBIS_OFF");
		break;
	case CHT_LEADBOOTS:
		key = ToggleCheat(player, CF_NOVELOCITY, "TXT_LEADBOOTSON", "TXT_LEADBOOTSOFF");
		break;
	case CHT_HEALTHTRAINING:
		cht_Give(player, "HealthTraining", 1);
		key = "TXT_MIDASTOUCH";
		break;
	case CHT_SIGIL:
		if (player->health >= 0)
		{
			GiveSigilPiece(player);
		}
		return;
	case CHT_RESURRECT:
		if (player->playerstate == PST_LIVE)
		{
			return;
		}
		if (pawn->GetClass()->IsDescendantOf(NAME_PlayerChunk))
		{
			Printf("%s\n", LocalStrings.GetString("TXT_NO_RESURRECT"));
			return;
		}
		player->Resurrect();
		return;
	case CHT_THAW:
		player->cheats &= ~(CF_FROZEN | CF_TOTALLYFROZEN);
		key = "TXT_NOT_FROZEN";
		break;
	case CHT_FREEZE:
		// Only a request: the play ticker applies it at its next freeze step,
		// so two requests within that time cancel out.
		globalchangefreeze = !globalchangefreeze;
		key = globalchangefreeze != globalfreeze ? "TXT_FREEZEON" : "TXT_FREEZEOFF";
		break;
	case CHT_ARTIINVULNERABILITY:
	case CHT_ARTIINVISIBILITY:
	case CHT_ARTIHEALTH:
	case CHT_ARTISUPERHEALTH:
	case CHT_ARTITOMEOFPOWER:
	case CHT_ARTITORCH:
	case CHT_ARTITIMEBOMB:
	case CHT_ARTIEGG:
	case CHT_ARTIFLY:
	case CHT_ARTITELEPORT:
	{
		struct Artifact
		{
			const char* item;
			const char* tag;
		};
		static const Artifact artifacts[] = {
			{ "ArtiInvulnerability", "TAG_ARTIINVULNERABILITY" },
			{ "ArtiInvisibility", "TAG_ARTIINVISIBILITY" },
			{ "ArtiHealth", "TAG_ARTIHEALTH" },
			{ "ArtiSuperHealth", "TAG_ARTISUPERHEALTH" },
			{ "ArtiTomeOfPower", "TAG_ARTITOMEOFPOWER" },
			{ "ArtiTorch", "TAG_ARTITORCH" },
			{ "ArtiTimeBomb", "TAG_ARTIFIREBOMB" },
			{ "ArtiEgg", "TAG_ARTIEGG" },
			{ "ArtiFly", "TAG_ARTIFLY" },
			{ "ArtiTeleport", "TAG_ARTITELEPORT" },
		};
		const Artifact& artifact = artifacts[cheat - CHT_ARTIINVULNERABILITY];
		cht_Give(player, artifact.item, 1);
		key = artifact.tag;
		break;
	}
	case CHT_ARTIFACTS16:
		GiveTimes(player, "artifacts", 16);
		key = "TAG_ALL_ARTIFACTS";
		break;
	case CHT_BUDDHA:
		key = ToggleCheat(player, CF_BUDDHA, "TXT_BUDDHAON", "TXT_BUDDHAOFF");
		break;
	case CHT_NOCLIP2:
		if (!(player->cheats & CF_NOCLIP2))
		{
			player->cheats |= CF_NOCLIP2 | CF_NOCLIP;
			key = "STSTR_NC2ON";
		}
		else
		{
			player->cheats &= ~(CF_NOCLIP2 | CF_NOCLIP);
			key = "STSTR_NC2OFF";
		}
		// The movement code passes over a pawn without velocity; the smallest
		// fixed-point step makes a still pawn move under the new clipping.
		if (pawn->Vel.X == 0)
		{
			pawn->Vel.X = 1. / 65536;
		}
		break;
	case CHT_BUDDHA2:
		key = ToggleCheat(player, CF_BUDDHA2, "TXT_BUDDHA2ON", "TXT_BUDDHA2OFF");
		break;
	case CHT_GOD2:
		key = ToggleCheat(player, CF_GODMODE2, "STSTR_DQD2ON", "STSTR_DQD2OFF");
		break;
	default:
		return;
	}

	PrintCheatMessage(player, cheat, builtMessage ? built.GetChars() : LocalStrings.GetString(key));
}

void cht_Give(player_t* player, const char* name, int amount)
{
	static FActorHook cheatGive("CheatGive", "PlayerPawn");
	const FString item(name != nullptr ? name : "");
	VMValue args[] = { VMValue(&item), VMValue(amount) };
	CallPawnCheat(cheatGive, player, args, 2);
}

void cht_Take(player_t* player, const char* name, int amount)
{
	static FActorHook cheatTake("CheatTake", "PlayerPawn");
	const FString item(name != nullptr ? name : "");
	VMValue args[] = { VMValue(&item), VMValue(amount) };
	CallPawnCheat(cheatTake, player, args, 2);
}

void cht_SetInv(player_t* player, const char* name, int amount, bool beyondMax)
{
	static FActorHook cheatTakeInv("CheatTakeInv", "PlayerPawn");
	const FString item(name != nullptr ? name : "");
	VMValue args[] = { VMValue(&item), VMValue(amount), VMValue(int(beyondMax)) };
	CallPawnCheat(cheatTakeInv, player, args, 3);
}

void cht_Takeweaps(player_t* player)
{
	static FActorHook cheatTakeWeaps("CheatTakeWeaps", "PlayerPawn");
	CallPawnCheat(cheatTakeWeaps, player, nullptr, 0);
}

FString cht_Morph(player_t* player, PClass* morphClass, bool quickUndo)
{
	static FActorHook cheatMorph("CheatMorph", "PlayerPawn");
	FString message;
	VMValue args[] = { VMValue(static_cast<void*>(morphClass)), VMValue(int(quickUndo)) };
	VMReturn result(&message);
	if (!CallPawnCheat(cheatMorph, player, args, 2, &result, 1))
	{
		return FString();
	}
	return message;
}

void cht_Suicide(player_t* player)
{
	if (player == nullptr || player->mo == nullptr)
	{
		return;
	}
	AActor* pawn = player->mo;
	FLevelLocals* level = pawn->Level != nullptr ? pawn->Level : Level;
	if (level == nullptr)
	{
		return;
	}
	DSuicider* suicider = Create<DSuicider>();
	suicider->Level = level;
	level->Thinkers.Link(suicider, DSuicider::SuiciderStatnum);
	suicider->pawn = pawn;
}

void cht_DoMDK(player_t* player, const char* damageType)
{
	if (player == nullptr)
	{
		return;
	}
	AActor* pawn = player->mo;
	if (pawn == nullptr)
	{
		Printf("%s\n", LocalStrings.GetString("TXT_WHAT_KILL"));
		return;
	}
	if (*deathmatch != 0)
	{
		return;
	}
	const DAngle angle = pawn->Angles.Yaw;
	const DAngle pitch = P_AimLineAttack(pawn, angle, MDKRange);
	P_LineAttack(pawn, angle, MDKRange, pitch, CheatKillDamage, FName(damageType != nullptr ? damageType : ""),
		CheatActorClass(NAME_BulletPuff));
}

void DSuicider::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	DObject* victim = pawn.Get();
	::Serialize(arc, "pawn", victim, nullptr);
	if (arc.isReading())
	{
		// A damaged or hostile savegame may name any object here.
		const bool actor = victim != nullptr && victim->IsKindOf(RUNTIME_CLASS(AActor));
		pawn = actor ? static_cast<AActor*>(victim) : nullptr;
	}
}

void DSuicider::Tick()
{
	if (AActor* victim = pawn.Get())
	{
		// Whatever protected the pawn must not spare it: the player asked to die.
		victim->flags |= MF_SHOOTABLE;
		victim->flags2 &= ~MF2_INVULNERABLE;
		const double damageFactor = victim->DamageFactor;
		victim->DamageFactor = 1.;
		P_DamageMobj(victim, victim, victim, CheatKillDamage, NAME_Suicide);
		// The death may have destroyed the pawn (a morphed player's body).
		if (AActor* survivor = pawn.Get())
		{
			survivor->DamageFactor = damageFactor;
			if (survivor->health <= 0)
			{
				survivor->flags &= ~MF_SHOOTABLE;
			}
		}
	}
	Destroy();
}

CCMD(mdk)
{
	// A network game runs the shot on every node, so the server's consent is
	// asked here already: a refused request never reaches the stream.
	if (CheckCheatmode(true))
	{
		return;
	}
	Net_WriteInt8(NETCMD_MDK);
	Net_WriteString(argv.argc() > 1 ? argv[1] : "");
}

VELMOR_NATIVE(APlayerPawn, CheatSuicide)
{
	VELMOR_NATIVE_SELF(AActor);
	cht_Suicide(self->player);
	return 0;
}
