// Teams, hostility and the damage an actor's kind changes.

#include <climits>

#include "console/cvars.h"
#include "level/gamedefs/teams.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/deh_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/value.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/damage.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "world/world_state.h"
#include "world/state_labels.h"
#include "world/label_lists.h"

namespace
{

// The pawn of the player a friendly monster plays for; null when the
// number names no player.
const AActor* FriendPlayerPawn(const AActor* actor)
{
	const int number = actor->FriendPlayer;
	if (number < 1 || number > MAXPLAYERS)
	{
		return nullptr;
	}
	return players[number - 1].mo;
}

bool PawnsAreTeammates(const AActor* a, const AActor* b)
{
	const AActor* first = FriendPlayerPawn(a);
	const AActor* second = FriendPlayerPawn(b);
	return first != nullptr && first->IsTeammate(second);
}

// A god-mode cheat spares the player from everything short of a telefrag.
constexpr uint32_t SpecialDamageGodCheats = 0x2 | 0x2000000;
constexpr int SpecialDamageGodLimit = 1000;

} // namespace

int AActor::GetTeam() const
{
	if (player != nullptr)
	{
		return player->userinfo.GetTeam();
	}
	if (DesignatedTeam != TEAM_NONE)
	{
		return DesignatedTeam;
	}
	if (FriendPlayer != 0 && FriendPlayer <= MAXPLAYERS)
	{
		return players[FriendPlayer - 1].userinfo.GetTeam();
	}
	return TEAM_NONE;
}

bool AActor::IsTeammate(const AActor* other) const
{
	if (other == nullptr)
	{
		return false;
	}
	// Cooperative players are on one side, unless one of them was made an
	// enemy of the others.
	if (!*deathmatch && player != nullptr && other->player != nullptr)
	{
		return (flags & MF_FRIENDLY) == (other->flags & MF_FRIENDLY);
	}
	if (*teamplay)
	{
		const int team = GetTeam();
		return team != TEAM_NONE && team == other->GetTeam();
	}
	return false;
}

FName AActor::GetSpecies()
{
	if (Species != NAME_None)
	{
		return Species;
	}
	PClassActor* type = GetClass();
	if (GetDefaultByType(type)->flags3 & MF3_ISMONSTER)
	{
		// Monster classes made from another monster fight as its kind.
		PClassActor* root = RUNTIME_CLASS(AActor);
		for (PClassActor* parent = type->ParentClass; parent != nullptr && parent->IsDescendantOf(root);
			 parent = parent->ParentClass)
		{
			const AActor* defaults = GetDefaultByType(parent);
			if (defaults == nullptr || !(defaults->flags3 & MF3_ISMONSTER))
			{
				break;
			}
			type = parent;
		}
	}
	Species = type->ClassName;
	return Species;
}

bool AActor::IsHostile(const AActor* other) const
{
	const bool friendly = (flags & MF_FRIENDLY) != 0;
	const bool otherFriendly = (other->flags & MF_FRIENDLY) != 0;
	if (friendly != otherFriendly)
	{
		return true;
	}
	if (!friendly || !*deathmatch)
	{
		return false;
	}
	if (*teamplay)
	{
		if (IsTeammate(other))
		{
			return false;
		}
		if (FriendPlayer == 0 || other->FriendPlayer == 0)
		{
			return true;
		}
		return !PawnsAreTeammates(this, other);
	}
	if (FriendPlayer == 0 || other->FriendPlayer == 0 || FriendPlayer == other->FriendPlayer)
	{
		return false;
	}
	return !PawnsAreTeammates(this, other);
}

bool AActor::IsFriend(const AActor* other) const
{
	if (!(flags & MF_FRIENDLY) || !(other->flags & MF_FRIENDLY))
	{
		return false;
	}
	if (!*deathmatch)
	{
		return true;
	}
	if (*teamplay)
	{
		if (IsTeammate(other))
		{
			return true;
		}
		return FriendPlayer != 0 && other->FriendPlayer != 0 && PawnsAreTeammates(this, other);
	}
	if (FriendPlayer != 0 && other->FriendPlayer != 0 && FriendPlayer != other->FriendPlayer)
	{
		return PawnsAreTeammates(this, other);
	}
	return true;
}

int AActor::DoSpecialDamage(AActor* target, int damage, FName damagetype)
{
	if (target == nullptr || target->player == nullptr)
	{
		return damage;
	}
	if (target->player->mo == target && damage < SpecialDamageGodLimit &&
		(target->player->cheats & SpecialDamageGodCheats))
	{
		return -1;
	}
	// A poisoner without a duration of its own poisons players the old way:
	// through the player's poison count, for half the hit.
	if (PoisonDamage > 0 && PoisonDuration == INT_MIN)
	{
		P_PoisonPlayer(target->player, this, this->target.Get(), PoisonDamage);
		return damage >> 1;
	}
	return damage;
}

int AActor::CallDoSpecialDamage(AActor* target, int damage, FName damagetype)
{
	static FActorHook hook("DoSpecialDamage");
	int result = damage;
	VMValue arguments[] = { VMValue(static_cast<DObject*>(target)), VMValue(damage),
		VMValue(int(damagetype.GetIndex())) };
	VMReturn ret(&result);
	if (hook.Call(this, arguments, 3, &ret, 1))
	{
		return result;
	}
	return DoSpecialDamage(target, damage, damagetype);
}

int AActor::TakeSpecialDamage(AActor* inflictor, AActor* source, int damage, FName damagetype)
{
	PClassActor* type = GetClass();
	// Only a class whose deaths all depend on the damage type is immune to
	// the types it has no death for.
	if (FindState(type, NAME_Death) != nullptr || !HasSpecialDeathStates(this) || damagetype == NAME_Massacre)
	{
		return damage;
	}
	if (inflictor != nullptr && inflictor->DeathType != NAME_None)
	{
		damagetype = inflictor->DeathType;
	}
	FState* death;
	if (damagetype == NAME_Ice)
	{
		const FName names[] = { NAME_Death, NAME_Ice };
		death = ::FindState(type, 2, names, true);
		if (death == nullptr && !deh.NoAutofreeze && !(flags4 & MF4_NOICEDEATH) &&
			(player != nullptr || (flags3 & MF3_ISMONSTER)))
		{
			death = FindState(type, NAME_GenericFreezeDeath);
		}
	}
	else
	{
		const FName names[] = { NAME_Death, damagetype };
		death = ::FindState(type, 2, names, false);
	}
	return death == nullptr ? -1 : damage;
}

int AActor::CallTakeSpecialDamage(AActor* inflictor, AActor* source, int damage, FName damagetype)
{
	static FActorHook hook("TakeSpecialDamage");
	int result = damage;
	VMValue arguments[] = { VMValue(static_cast<DObject*>(inflictor)), VMValue(static_cast<DObject*>(source)),
		VMValue(damage), VMValue(int(damagetype.GetIndex())) };
	VMReturn ret(&result);
	if (hook.Call(this, arguments, 4, &ret, 1))
	{
		return result;
	}
	return TakeSpecialDamage(inflictor, source, damage, damagetype);
}

int AActor::GetGibHealth() const
{
	static FActorHook hook("GetGibHealth");
	int result = 0;
	VMReturn ret(&result);
	// The hook reads the actor only; the call passes it as any hook's self.
	if (hook.Call(const_cast<AActor*>(this), nullptr, 0, &ret, 1))
	{
		return result;
	}
	return -SpawnHealth();
}

int AActor::GetModifiedDamage(FName damagetype, int damage, bool passive, AActor* inflictor, AActor* source, int flags)
{
	static FActorHook hook("ModifyDamage", "Inventory");
	int running = damage;
	for (AActor* item = Inv; item != nullptr; item = item->Inv)
	{
		VMValue arguments[] = { VMValue(running), VMValue(int(damagetype.GetIndex())), VMValue(static_cast<void*>(&running)),
			VMValue(int(passive)), VMValue(static_cast<DObject*>(inflictor)), VMValue(static_cast<DObject*>(source)),
			VMValue(flags) };
		hook.Call(item, arguments, 7, nullptr, 0);
	}
	return running;
}

int AActor::ApplyDamageFactor(FName damagetype, int damage) const
{
	damage = int(DamageFactor * damage);
	if (damage > 0)
	{
		const FActorInfo* info = ActorInfo(GetClass());
		damage = DamageTypeDefinition::ApplyMobjDamageFactor(damage, damagetype,
			info != nullptr ? &info->DamageFactors : nullptr);
	}
	return damage;
}

// The natives named after the virtual operations run the engine's own
// rules, never the class's override: overrides call them as their super.
VELMOR_NATIVE(AActor, DoSpecialDamage)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 2 || param[1].a == nullptr)
	{
		NullParam("\"target\"");
	}
	auto* target = static_cast<AActor*>(param[1].a);
	const int damage = paramCount > 2 ? param[2].i : 0;
	const FName type = paramCount > 3 ? NativeName(param[3].i) : FName(NAME_None);
	return NativeReturnInt(ret, returnCount, self->DoSpecialDamage(target, damage, type));
}

VELMOR_NATIVE(AActor, TakeSpecialDamage)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* inflictor = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	auto* source = paramCount > 2 ? static_cast<AActor*>(param[2].a) : nullptr;
	const int damage = paramCount > 3 ? param[3].i : 0;
	const FName type = paramCount > 4 ? NativeName(param[4].i) : FName(NAME_None);
	return NativeReturnInt(ret, returnCount, self->TakeSpecialDamage(inflictor, source, damage, type));
}

VELMOR_NATIVE(AActor, IsTeammate)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 2 || param[1].a == nullptr)
	{
		NullParam("\"other\"");
	}
	return NativeReturnInt(ret, returnCount, self->IsTeammate(static_cast<AActor*>(param[1].a)));
}

VELMOR_NATIVE(AActor, IsFriend)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 2 || param[1].a == nullptr)
	{
		NullParam("\"other\"");
	}
	return NativeReturnInt(ret, returnCount, self->IsFriend(static_cast<AActor*>(param[1].a)));
}

VELMOR_NATIVE(AActor, IsHostile)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 2 || param[1].a == nullptr)
	{
		NullParam("\"other\"");
	}
	return NativeReturnInt(ret, returnCount, self->IsHostile(static_cast<AActor*>(param[1].a)));
}

VELMOR_NATIVE(AActor, GetSpecies)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, int(self->GetSpecies().GetIndex()));
}

VELMOR_NATIVE(AActor, ApplyDamageFactor)
{
	VELMOR_NATIVE_SELF(AActor);
	const FName type = paramCount > 1 ? NativeName(param[1].i) : FName(NAME_None);
	const int damage = paramCount > 2 ? param[2].i : 0;
	return NativeReturnInt(ret, returnCount, self->ApplyDamageFactor(type, damage));
}

VELMOR_NATIVE(AActor, GetModifiedDamage)
{
	VELMOR_NATIVE_SELF(AActor);
	const FName type = paramCount > 1 ? NativeName(param[1].i) : FName(NAME_None);
	const int damage = paramCount > 2 ? param[2].i : 0;
	const bool passive = paramCount > 3 && param[3].i != 0;
	auto* inflictor = paramCount > 4 ? static_cast<AActor*>(param[4].a) : nullptr;
	auto* source = paramCount > 5 ? static_cast<AActor*>(param[5].a) : nullptr;
	const int flags = paramCount > 6 ? param[6].i : 0;
	return NativeReturnInt(ret, returnCount, self->GetModifiedDamage(type, damage, passive, inflictor, source, flags));
}

// A player changes team only in a team game, to a team that exists and is not
// the player's own.
bool FTeam::ChangeTeam(unsigned int player, unsigned int team)
{
	if (!multiplayer || player >= MAXPLAYERS || !*teamplay || !playeringame[player] || !IsValid(team))
	{
		return false;
	}
	if (players[player].userinfo.GetTeam() == int(team))
	{
		return false;
	}
	players[player].userinfo.TeamChanged(int(team));
	return true;
}

VELMOR_NATIVE(FTeam, ChangeTeam)
{
	const unsigned player = unsigned(paramCount > 0 ? param[0].i : -1);
	const unsigned team = unsigned(paramCount > 1 ? param[1].i : -1);
	return NativeReturnInt(ret, returnCount, FTeam::ChangeTeam(player, team));
}
