// The damage core, the reactions to a hit, poison, automatic healing, the
// pick-up touch test and the console commands that kill and remove actors.

#include "simulation/actors/damage.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/printf.h"
#include "world/world_state.h"
#include "level/events.h"
#include "world/net_command_stream.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "level/mapload/map_records.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/value.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/damage_scaling.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "world/label_lists.h"
#include "simulation/movement/collision.h"
#include "utility/random.h"
#include "simulation/movement/sight.h"

CVAR(Float, sv_damagefactormobj, 1.f, ServerInfo | Cheat)
CVAR(Float, sv_damagefactorfriendly, 1.f, ServerInfo | Cheat)
CVAR(Float, sv_damagefactorplayer, 1.f, ServerInfo | Cheat)
// Read by the game scripts by name.
CVAR(Float, sv_ammofactor, 1.f, ServerInfo | Cheat)
CVAR(Bool, sv_disableautohealth, false, Archived | ServerInfo)
CVAR(Bool, cl_showsprees, true, Archived)
CVAR(Bool, cl_showmultikills, true, Archived)

// The generators of the death and damage code keep their names: demos and
// network games depend on each drawing from its own stream ("BotRespawn" is
// drawn by the death code).
static FRandom pr_damagemobj("ActorTakeDamage");
static FRandom pr_lightning("LightningDamage");
static FRandom pr_poison("PoisonDamage");
static FRandom pr_switcher("SwitchTarget");

namespace
{

// The player's pawn has this bit of its script field PlayerFlags when it
// ignores the invulnerability of its own flags.
constexpr int PPF_NOINVULNERABILITY = 0x1;

// A numeric script field of the actor's class, fallback when the class has
// none (fixture and partial game data).
double NumericField(AActor* actor, const char* name, double fallback)
{
	PSymbol* symbol = actor->GetClass()->FindSymbol(FName(name), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return fallback;
	}
	const PField* field = static_cast<PField*>(symbol);
	const void* address = actor->ScriptVar(FName(name), nullptr);
	if (field->Type->RegType == REGT_FLOAT)
	{
		return field->Type->Size == 4 ? *static_cast<const float*>(address) : *static_cast<const double*>(address);
	}
	if (field->Type->RegType == REGT_INT)
	{
		switch (field->Type->Size)
		{
		case 1: return *static_cast<const uint8_t*>(address);
		case 2: return *static_cast<const int16_t*>(address);
		default: return *static_cast<const int32_t*>(address);
		}
	}
	return fallback;
}

bool DerivesFrom(const AActor* item, const char* className)
{
	return item->GetClass()->IsDescendantOf(FName(className));
}

// The level's team-damage factor: the map's own, else the setting.
double TeamDamageFactor()
{
	if (Level != nullptr && Level->info != nullptr && Level->info->teamdamage != 0)
	{
		return Level->info->teamdamage;
	}
	static FBaseCVar* setting = FindCVar("teamdamage", nullptr);
	return setting != nullptr ? FBaseCVar::ToFloat(setting->GetGenericRep(ECVarType::Float), ECVarType::Float) : 0.;
}

uint32_t LevelCompatFlags2()
{
	return Level != nullptr ? Level->i_compatflags2 : 0;
}

constexpr uint32_t COMPATF2_VOODOO_ZOMBIES = 0x8000;

int SkillDamageScaled(int damage)
{
	return ScalePlayerDamage(damage, G_SkillProperty(SKILLP_DamageFactor), *sv_damagefactorplayer);
}

bool AutoUseHealthOn()
{
	return G_SkillProperty(SKILLP_AutoUseHealth) != 0 || deathmatch;
}

// Above 0 while a reflected hit is dealt.
int ReflectionDepth = 0;

// Reflection: the best total that the target's reflecting powers send back.
void ReflectDamage(AActor* target, AActor* source, int damage, FName mod)
{
	int best = 0;
	AActor* winner = nullptr;
	for (AActor* item = target->player->mo->Inv; item != nullptr; item = item->Inv)
	{
		if (!DerivesFrom(item, "PowerReflection"))
		{
			continue;
		}
		const int reflected = int(NumericField(item, "Strength", 0) * damage);
		const int kept = reflected < 0 ? 0 : std::min(reflected, damage);
		const int total = kept + item->ApplyDamageFactor(mod, damage - kept);
		if (winner == nullptr || total > best)
		{
			best = total;
			winner = item;
		}
	}
	if (winner == nullptr || best <= 0)
	{
		return;
	}
	const FName type = (int(NumericField(winner, "ReflectType", 0)) & 1) ? mod : FName(NAME_Reflection);
	// A reflected hit is never reflected again: two players carrying
	// reflecting powers that keep the hit's type would otherwise send it back
	// and forth without end.
	ReflectionDepth++;
	struct Leave
	{
		~Leave() { ReflectionDepth--; }
	} leave;
	DamageMobjByHook(source, nullptr, target, best, type, 0, 0.);
}

// Drain: the greatest drain strength of the source player's powers.
void DrainHealth(AActor* target, AActor* source, int damage, FName mod)
{
	double drain = 0;
	for (AActor* item = source->player->mo != nullptr ? source->player->mo->Inv.Get() : nullptr; item != nullptr;
		 item = item->Inv)
	{
		if (DerivesFrom(item, "PowerDrain"))
		{
			drain = std::max(drain, NumericField(item, "Strength", 0));
		}
	}
	if (drain <= 0)
	{
		return;
	}
	int amount = int(drain * damage);
	static FActorHook onDrain("OnDrain");
	VMValue arguments[] = { VMValue(static_cast<DObject*>(target)), VMValue(amount), VMValue(int(mod.GetIndex())) };
	int drained = amount;
	VMReturn result(&drained);
	if (onDrain.Call(source, arguments, 3, &result, 1))
	{
		amount = drained;
	}
	if (P_GiveBody(source, amount, 0))
	{
		S_Sound(source, CHAN_ITEM, 0, PlayerSoundOf(source, FName("*drainhealth")), 1.f, 1.f);
	}
}

void SetTargetAndSee(AActor* target)
{
	target->threshold = target->DefThreshold;
	if (target->curstate == target->SpawnState && target->SeeState != nullptr)
	{
		target->SetState(target->SeeState);
	}
}

// The reaction to a hit that did not kill.
void ReactToHit(AActor* target, AActor* inflictor, AActor* source, int rawDamage, int damage, FName mod, int flags)
{
	player_t* player = target->player;
	if (target->health <= 0)
	{
		return;
	}
	if (player != nullptr && player->mo != nullptr &&
		((player->cheats & CF_GODMODE2) || (player->mo->flags5 & MF5_NOPAIN) ||
			(damage < TELEFRAG_DAMAGE && (player->cheats & CF_GODMODE))))
	{
		return;
	}
	const FName labels[] = { NAME_Wound, mod };
	FState* wound = FindState(target->GetClass(), 2, labels, false);
	if (wound != nullptr && target->health <= target->WoundHealth)
	{
		target->SetState(wound);
		return;
	}
	const bool noPain = (flags & DAMF_NOPAIN) || (target->flags5 & MF5_NOPAIN) ||
		(inflictor != nullptr && (inflictor->flags5 & MF5_PAINLESS));
	const bool allowPain = (target->flags7 & MF7_ALLOWPAIN) != 0;
	const bool fakedPain = (allowPain && rawDamage > 0) || (!allowPain && rawDamage >= 1 && (target->flags5 & MF5_NODAMAGE)) ||
		(inflictor != nullptr && (inflictor->flags7 & MF7_CAUSEPAIN));
	const bool forcedPain = inflictor != nullptr && (inflictor->flags6 & MF6_FORCEPAIN);
	const bool painful = damage > 0 || fakedPain || forcedPain;

	bool justhit = false;
	if (!noPain && painful && (player != nullptr || G_SkillProperty(SKILLP_NoPain) == 0) &&
		!(target->flags & MF_SKULLFLY) && (forcedPain || damage >= target->PainThreshold))
	{
		const FName painType = inflictor != nullptr && inflictor->PainType != NAME_None ? inflictor->PainType : mod;
		justhit = TriggerPainChanceCore(target, painType, forcedPain, false);
		if (target->Flags & FlagDestroyed)
		{
			return;
		}
	}
	if (painful && player == nullptr)
	{
		target->reactiontime = 0;
	}
	if (painful && source != nullptr)
	{
		if (source == target->target.Get())
		{
			SetTargetAndSee(target);
		}
		else if (target->CallOkayToSwitchTarget(source))
		{
			AActor* current = target->target;
			AActor* lastenemy = target->lastenemy;
			if (lastenemy == nullptr || (!IsControlledByPlayer(lastenemy) && target->TIDtoHate == 0) ||
				lastenemy->health <= 0)
			{
				target->lastenemy = current;
			}
			target->target = source;
			SetTargetAndSee(target);
		}
	}
	AActor* current = target->target;
	if (justhit && (current == nullptr || current == source || !IsFriend(target, current)))
	{
		target->flags |= MF_JUSTHIT;
	}
}

enum class EHitOutcome
{
	Stop,
	NoDamage,
	Hurt,
};

// Below 1 after absorbing: nothing (0) or the hit stops (negative).
EHitOutcome AbsorbedOutcome(int damage)
{
	return damage < 0 ? EHitOutcome::Stop : damage < 1 ? EHitOutcome::NoDamage : EHitOutcome::Hurt;
}

// Step 14: the player rules.
EHitOutcome HurtPlayer(AActor* target, AActor* inflictor, AActor* source, int rawDamage, int& damage, FName mod, int& flags)
{
	player_t* player = target->player;
	AActor* pawn = player->mo;
	if ((player->cheats & (CF_GODMODE2 | CF_BUDDHA2)) || (pawn->flags5 & MF5_NODAMAGE))
	{
		flags &= ~DAMF_FORCED;
	}
	// Exit sectors end the level; their damage must not kill first.
	if (target->Sector != nullptr && (target->Sector->Flags & SECF_ENDLEVEL) && damage >= target->health)
	{
		damage = target->health - 1;
	}
	if (!(flags & DAMF_FORCED))
	{
		const bool god = rawDamage < TELEFRAG_DAMAGE
			? (pawn->flags2 & MF2_INVULNERABLE) || (player->cheats & (CF_GODMODE | CF_GODMODE2))
			: (player->cheats & CF_GODMODE2) != 0;
		if (god || (pawn->flags5 & MF5_NODAMAGE))
		{
			return EHitOutcome::NoDamage;
		}
		if (!(flags & DAMF_NOARMOR) && pawn->Inv != nullptr)
		{
			const int absorbed = damage >= 1 ? pawn->AbsorbDamage(damage, mod, inflictor, source, flags) : damage;
			const bool pawnUnreducible = rawDamage >= TELEFRAG_DAMAGE && !(pawn->flags7 & MF7_LAXTELEFRAGDMG);
			if (!pawnUnreducible)
			{
				damage = absorbed;
			}
			if (damage < 1)
			{
				return AbsorbedOutcome(damage);
			}
		}
		if (rawDamage < TELEFRAG_DAMAGE && damage >= player->health && AutoUseHealthOn() && target->alternative == nullptr)
		{
			P_AutoUseHealth(player, damage - player->health + 1);
		}
	}
	const bool voodooZombies = (LevelCompatFlags2() & COMPATF2_VOODOO_ZOMBIES) != 0;
	player->health -= damage;
	if (voodooZombies)
	{
		target->health -= damage;
	}
	else
	{
		// A voodoo doll and the real body share the loss.
		pawn->health -= damage;
		target->health = pawn->health;
	}
	if (player->health < 50 && !deathmatch && !(flags & DAMF_FORCED))
	{
		P_AutoUseStrifeHealth(player);
		if (!voodooZombies)
		{
			pawn->health = player->health;
		}
	}
	if (player->health <= 0)
	{
		const int buddha = (flags & DAMF_FORCED) ? 0 : PlayerBuddhaLevel(player);
		if (buddha == 2 || (buddha == 1 && rawDamage < TELEFRAG_DAMAGE))
		{
			player->health = target->health = pawn->health = 1;
		}
		else
		{
			player->health = 0;
		}
	}
	player->LastDamageType = mod;
	player->attacker = source;
	player->damagecount = std::min(player->damagecount + damage, 100);
	return EHitOutcome::Hurt;
}

// The killer credited: a summoned monster's kills go to the player it serves.
AActor* Killer(AActor* source)
{
	if (source != nullptr && (source->flags5 & MF5_SUMMONEDMONSTER))
	{
		AActor* owner = source->tracer;
		if (owner != nullptr && owner->player != nullptr && owner->player->mo == owner)
		{
			return owner;
		}
	}
	return source;
}

void DamagedEvent(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle)
{
	if (Level != nullptr)
	{
		Level->localEventManager.WorldThingDamaged(target, inflictor, source, damage, mod, flags, angle);
	}
}

// Step 9: everything that may change the amount before the hit lands.
EHitOutcome ScaleDamage(AActor* target, AActor* inflictor, AActor* source, int rawDamage, int& damage, FName mod,
	int& flags, bool unreducible)
{
	// 7, 8
	if (inflictor != nullptr && (inflictor->flags5 & MF5_PIERCEARMOR))
	{
		flags |= DAMF_NOARMOR;
	}
	if (target->flags & MF_STEALTH)
	{
		target->Alpha = 1.;
		target->visdir = -1;
	}
	if (target->flags & MF_SKULLFLY)
	{
		target->Vel = TVector3<double>(0, 0, 0);
	}
	if (flags & DAMF_FORCED)
	{
		return EHitOutcome::Hurt;
	}
	if (target->flags2 & MF2_DORMANT)
	{
		return EHitOutcome::Stop;
	}
	if (!unreducible)
	{
		// Damage 1 stays 1: chip damage must not scale away to nothing.
		if (damage >= 2)
		{
			if (target->player != nullptr)
			{
				damage = SkillDamageScaled(damage);
			}
			else
			{
				const float factor = (target->flags & MF_FRIENDLY) ? *sv_damagefactorfriendly : *sv_damagefactormobj;
				damage = ScaleMonsterDamage(damage, factor);
			}
		}
		if (inflictor != nullptr && (inflictor->flags4 & MF4_SPECTRAL) && !(inflictor->flags9 & MF9_ISPUFF))
		{
			if (target->player != nullptr)
			{
				if (!deathmatch && inflictor->FriendPlayer != 0)
				{
					return EHitOutcome::Stop;
				}
			}
			else if ((target->flags4 & MF4_SPECTRAL) && inflictor->FriendPlayer == 0 && !target->IsHostile(inflictor))
			{
				return EHitOutcome::Stop;
			}
		}
		int pre = damage;
		if (inflictor != nullptr)
		{
			damage = inflictor->CallDoSpecialDamage(target, damage, mod);
			if (damage < 0)
			{
				return EHitOutcome::Stop;
			}
			pre = damage;
		}
		if (source != nullptr && damage >= 1)
		{
			damage = int(source->DamageMultiply * damage);
			if (!(flags & DAMF_NOENHANCE) && damage >= 1)
			{
				damage = source->GetModifiedDamage(mod, damage, false, inflictor, target, flags);
			}
		}
		if (!(flags & DAMF_NOPROTECT) && damage >= 1)
		{
			damage = target->GetModifiedDamage(mod, damage, true, inflictor, source, flags);
		}
		if (!(flags & DAMF_NOFACTOR) && damage >= 1)
		{
			damage = target->ApplyDamageFactor(mod, damage);
		}
		if (damage >= 0)
		{
			damage = target->CallTakeSpecialDamage(inflictor, source, damage, mod);
		}
		if (pre >= 1 && damage == 0)
		{
			return EHitOutcome::NoDamage;
		}
	}
	if (target->flags5 & MF5_NODAMAGE)
	{
		damage = 0;
	}
	return damage < 0 ? EHitOutcome::Stop : EHitOutcome::Hurt;
}

// Step 19: the hit kills.
void Kill(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle)
{
	target->special1 = damage;
	const FName deathType = inflictor != nullptr && inflictor->DeathType != NAME_None ? inflictor->DeathType : mod;
	if (target->player != nullptr && mod == NAME_Fire)
	{
		// Burnt players: a special fire inflictor may keep the body's own
		// death, unless the hit was heavy enough to burn it anyway.
		if (target->alternative != nullptr || inflictor == nullptr || (target->health >= -49 && damage > 25) ||
			!(inflictor->flags5 & MF5_SPECIALFIREDAMAGE))
		{
			target->DamageType = NAME_Fire;
		}
	}
	else
	{
		target->DamageType = deathType;
	}
	AActor* killer = Killer(source);
	DamagedEvent(target, inflictor, killer, damage, deathType, flags, angle);
	target->CallDie(killer, inflictor, flags, mod);
}

} // namespace

int DamageMobjCore(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle)
{
	const int rawDamage = damage;
	const int passedFlags = flags;
	// 1-3: what cannot be hurt at all.
	if (target == nullptr)
	{
		return 0;
	}
	if (!(target->flags & MF_SHOOTABLE) && !(target->flags6 & MF6_VULNERABLE))
	{
		return 0;
	}
	if ((target->flags4 & MF4_SPECTRAL) && rawDamage < TELEFRAG_DAMAGE && !(flags & DAMF_FORCED) &&
		(inflictor == nullptr || !(inflictor->flags4 & MF4_SPECTRAL)))
	{
		return 0;
	}
	// 4: a frozen corpse shatters, unless frost hits it again without the
	// power to shatter.
	if (target->health <= 0)
	{
		if ((target->flags & MF_ICECORPSE) &&
			!(mod == NAME_Ice && inflictor != nullptr && !(inflictor->flags7 & MF7_ICESHATTER)))
		{
			target->tics = 1;
			target->flags6 |= MF6_SHATTERING;
			target->Vel = TVector3<double>(0, 0, 0);
		}
		return 0;
	}
	// 5
	const bool lax = (target->flags7 & MF7_LAXTELEFRAGDMG) != 0;
	const bool unreducible = rawDamage >= TELEFRAG_DAMAGE && !lax;
	damage = std::max(rawDamage, 0);
	if (source == target && (rawDamage < TELEFRAG_DAMAGE || lax))
	{
		damage = int(target->SelfDamageFactor * damage);
	}
	// 6: invulnerability
	bool noDamage = false;
	if (!(flags & DAMF_FORCED) && rawDamage < TELEFRAG_DAMAGE && (target->flags2 & MF2_INVULNERABLE))
	{
		if (IsControlledByPlayer(target) && target->player->mo == target)
		{
			noDamage = (int(NumericField(target, "PlayerFlags", 0)) & PPF_NOINVULNERABILITY) != 0;
		}
		else if (target->player == nullptr)
		{
			noDamage = !(inflictor != nullptr && ((inflictor->flags3 & MF3_FOILINVUL) || (flags & DAMF_FOILINVUL)));
		}
	}
	if (!noDamage)
	{
		const EHitOutcome outcome = ScaleDamage(target, inflictor, source, rawDamage, damage, mod, flags, unreducible);
		if (outcome == EHitOutcome::Stop)
		{
			return 0;
		}
		noDamage = outcome == EHitOutcome::NoDamage;
	}
	if (!noDamage)
	{
		// 10: reflection
		player_t* player = target->player;
		if (player != nullptr && player->mo != nullptr && source != nullptr && damage != 0 && source != target &&
			mod != NAME_Reflection && ReflectionDepth == 0)
		{
			ReflectDamage(target, source, damage, mod);
		}
		// 11: kickback; its formula is the game scripts'
		if (inflictor != nullptr && inflictor != target && !(target->flags & MF_NOCLIP) &&
			!(inflictor->flags2 & MF2_NODAMAGETHRUST) && !(flags & DAMF_NOTHRUST) && !(target->flags7 & MF7_DONTTHRUST) &&
			!(IsControlledByPlayer(source) && (source->flags2 & MF2_NODAMAGETHRUST)))
		{
			static FActorHook kickback("ApplyKickback");
			VMValue arguments[] = { VMValue(static_cast<DObject*>(inflictor)), VMValue(static_cast<DObject*>(source)),
				VMValue(damage), VMValue(angle), VMValue(int(mod.GetIndex())), VMValue(flags) };
			kickback.Call(target, arguments, 6, nullptr, 0);
			if (target->Flags & FlagDestroyed)
			{
				return 0;
			}
		}
		// 12: team damage
		if (source != nullptr && !(flags & DAMF_FORCED))
		{
			const bool samePlayer = target->player != nullptr ? source->player == target->player : source == target;
			if (!samePlayer && target->IsTeammate(source) && !unreducible)
			{
				damage = int(TeamDamageFactor() * damage);
				if (damage < 0)
				{
					return 0;
				}
				noDamage = damage == 0;
			}
		}
	}
	if (!noDamage)
	{
		EHitOutcome outcome = EHitOutcome::Hurt;
		if (target->player == nullptr)
		{
			// 13
			if (!(flags & (DAMF_NOARMOR | DAMF_FORCED)) && target->Inv != nullptr && damage >= 1)
			{
				damage = target->AbsorbDamage(damage, mod, inflictor, source, flags);
				outcome = AbsorbedOutcome(damage);
			}
			if (outcome == EHitOutcome::Hurt)
			{
				target->health -= damage;
			}
		}
		else if (target->player->mo != nullptr)
		{
			outcome = HurtPlayer(target, inflictor, source, rawDamage, damage, mod, flags);
		}
		if (outcome == EHitOutcome::Stop)
		{
			return 0;
		}
		noDamage = outcome == EHitOutcome::NoDamage;
	}
	if (noDamage)
	{
		damage = 0;
	}
	else
	{
		// 15, 16
		target->DamageTypeReceived = mod;
		if (IsControlledByPlayer(source) && !(target->flags5 & MF5_DONTDRAIN) && target->player != source->player)
		{
			DrainHealth(target, source, damage, mod);
		}
		// 17-19
		if (target->health <= 0)
		{
			if (!(flags & DAMF_FORCED) && rawDamage < TELEFRAG_DAMAGE && (target->flags7 & MF7_BUDDHA) &&
				!(flags & DAMF_FOILBUDDHA) && !(inflictor != nullptr && (inflictor->flags7 & MF7_FOILBUDDHA)))
			{
				target->health = 1;
			}
			else
			{
				Kill(target, inflictor, source, damage, mod, flags, angle);
				return damage;
			}
		}
	}
	// 20
	ReactToHit(target, inflictor, source, rawDamage, damage, mod, flags);
	// 21, 22
	if (damage >= 1)
	{
		DamagedEvent(target, inflictor, source, damage, mod, passedFlags, angle);
		return damage;
	}
	return 0;
}

int DamageMobjByHook(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle)
{
	if (target == nullptr)
	{
		return 0;
	}
	static FActorHook hook("DamageMobj");
	VMValue arguments[] = { VMValue(static_cast<DObject*>(inflictor)), VMValue(static_cast<DObject*>(source)),
		VMValue(damage), VMValue(int(mod.GetIndex())), VMValue(flags), VMValue(angle) };
	int result = 0;
	VMReturn ret(&result);
	if (hook.Call(target, arguments, 6, &ret, 1))
	{
		return result;
	}
	return DamageMobjCore(target, inflictor, source, damage, mod, flags, angle);
}

bool TriggerPainChanceCore(AActor* target, FName mod, bool forcedPain, bool scriptCall)
{
	if ((target->flags5 & MF5_NOPAIN) || target->health < 1)
	{
		return false;
	}
	int chance = target->PainChance;
	if (const FActorInfo* info = ActorInfo(target->GetClass()))
	{
		for (const auto& entry : info->PainChances)
		{
			if (entry.first == mod)
			{
				chance = entry.second;
				break;
			}
		}
	}
	if (!forcedPain && chance <= pr_damagemobj())
	{
		return false;
	}
	const FName labels[] = { NAME_Pain, mod };
	if (mod == NAME_Electric)
	{
		if (pr_lightning() < 96)
		{
			FState* pain = FindState(target->GetClass(), 2, labels, false);
			if (pain != nullptr)
			{
				target->SetState(pain);
			}
			return pain != nullptr || !scriptCall;
		}
		target->renderflags |= RF_FULLBRIGHT;
		if ((target->flags3 & MF3_ISMONSTER) && pr_lightning() < 128)
		{
			target->Howl();
		}
		return false;
	}
	FState* pain = FindState(target->GetClass(), 2, labels, false);
	if (pain != nullptr)
	{
		target->SetState(pain);
	}
	if (mod == NAME_PoisonCloud && (target->flags3 & MF3_ISMONSTER) && pr_poison() < 128)
	{
		target->Howl();
	}
	return !scriptCall || pain != nullptr;
}

bool AActor::OkayToSwitchTarget(AActor* other)
{
	if (other == nullptr || other == this || (other->flags7 & MF7_NEVERTARGET) || !(other->flags & MF_SHOOTABLE))
	{
		return false;
	}
	AActor* current = target;
	if ((flags4 & MF4_NOTARGETSWITCH) && current != nullptr)
	{
		return false;
	}
	AActor* ownMaster = master;
	AActor* otherMaster = other->master;
	if ((ownMaster != nullptr && ownMaster->GetClass() == other->GetClass()) ||
		(otherMaster != nullptr && otherMaster->GetClass() == GetClass()))
	{
		if (!IsHostile(other) && (other->tid != TIDtoHate || TIDtoHate == 0) && other->TIDtoHate == TIDtoHate)
		{
			return false;
		}
	}
	const FActorInfo* ownInfo = ActorInfo(GetClass());
	const FActorInfo* otherInfo = ActorInfo(other->GetClass());
	if (ownInfo != nullptr && otherInfo != nullptr && ownInfo->InfightingGroup != 0 &&
		ownInfo->InfightingGroup == otherInfo->InfightingGroup)
	{
		return false;
	}
	if ((flags7 & MF7_NOINFIGHTSPECIES) && GetSpecies() == other->GetSpecies())
	{
		return false;
	}
	if ((other->flags3 & MF3_NOTARGET) && (other->tid != TIDtoHate || TIDtoHate == 0) && !IsHostile(other))
	{
		return false;
	}
	if (threshold != 0 && !(flags4 & MF4_QUICKTORETALIATE))
	{
		return false;
	}
	if (IsFriend(other))
	{
		return false;
	}
	if (!(flags7 & MF7_FORCEINFIGHTING) && ((flags5 & MF5_NOINFIGHTING) || Level->GetInfighting() < 0) &&
		other->player == nullptr && !IsHostile(other))
	{
		return false;
	}
	if (TIDtoHate != 0 && TIDtoHate == other->TIDtoHate)
	{
		return false;
	}
	if (other->player != nullptr && (flags4 & MF4_NOHATEPLAYERS))
	{
		return false;
	}
	if (current != nullptr && current->health >= 1 && TIDtoHate != 0 && TIDtoHate == current->tid &&
		pr_switcher() < 128 && P_CheckSight(this, current, 0))
	{
		return false;
	}
	return true;
}

bool AActor::CallOkayToSwitchTarget(AActor* other)
{
	static FActorHook hook("OkayToSwitchTarget");
	VMValue argument(static_cast<DObject*>(other));
	int result = 0;
	VMReturn ret(&result);
	if (hook.Call(this, &argument, 1, &ret, 1))
	{
		return result != 0;
	}
	return OkayToSwitchTarget(other);
}

int PlayerBuddhaLevel(player_t* player)
{
	if (player->playerstate == PST_DEAD)
	{
		return 0;
	}
	if (player->cheats & CF_BUDDHA2)
	{
		return 2;
	}
	if (player->cheats & CF_BUDDHA)
	{
		return 1;
	}
	AActor* pawn = player->mo;
	if (pawn == nullptr)
	{
		return 0;
	}
	if (pawn->flags7 & MF7_BUDDHA)
	{
		return 1;
	}
	PClass* buddha = PClass::FindClass("PowerBuddha");
	if (buddha != nullptr && buddha->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		for (AActor* item = pawn->Inv; item != nullptr; item = item->Inv)
		{
			if (item->GetClass()->IsDescendantOf(buddha))
			{
				return 1;
			}
		}
	}
	return 0;
}

namespace
{

// A player pawn's script function, looked up by name until it exists.
void CallPawnScript(const char* name, VMFunction*& cache, player_t* player, int* extra)
{
	if (cache == nullptr)
	{
		PClass* pawnClass = PClass::FindClass(NAME_PlayerPawn);
		cache = pawnClass != nullptr ? FindVMFunction(pawnClass, name) : nullptr;
		if (cache == nullptr)
		{
			return;
		}
	}
	VMValue arguments[] = { VMValue(static_cast<DObject*>(player->mo)), VMValue(extra != nullptr ? *extra : 0) };
	VMCall(cache, arguments, extra != nullptr ? 2 : 1, nullptr, 0);
}

VMFunction* AutoUseHealthFunction = nullptr;
VMFunction* AutoUseStrifeHealthFunction = nullptr;

} // namespace

void P_AutoUseHealth(player_t* player, int saveHealth)
{
	CallPawnScript("AutoUseHealth", AutoUseHealthFunction, player, &saveHealth);
}

void P_AutoUseStrifeHealth(player_t* player)
{
	CallPawnScript("AutoUseStrifeHealth", AutoUseStrifeHealthFunction, player, nullptr);
}

void PoisonActor(AActor* target, AActor* inflictor, AActor* source, int damage, int duration, int period, FName type)
{
	if (target == nullptr || inflictor == nullptr)
	{
		return;
	}
	if (!(inflictor->flags6 & MF6_POISONALWAYS) && (target->flags2 & MF2_INVULNERABLE) &&
		(IsControlledByPlayer(target) || !(inflictor->flags3 & MF3_FOILINVUL)))
	{
		return;
	}
	target->Poisoner = source;
	target->PoisonDamageTypeReceived = type;
	target->PoisonPeriodReceived = period;
	target->PoisonDamageReceived =
		(inflictor->flags6 & MF6_ADDITIVEPOISONDAMAGE) ? target->PoisonDamageReceived + damage : damage;
	target->PoisonDurationReceived =
		(inflictor->flags6 & MF6_ADDITIVEPOISONDURATION) ? target->PoisonDurationReceived + duration : duration;
}

bool P_PoisonPlayer(player_t* player, AActor* poisoner, AActor* source, int poison)
{
	AActor* pawn = player->mo;
	if ((player->cheats & (CF_GODMODE | CF_GODMODE2)) ||
		(pawn != nullptr && (pawn->flags2 & MF2_INVULNERABLE)) || (pawn != nullptr && (pawn->flags5 & MF5_NODAMAGE)))
	{
		return false;
	}
	if (source != nullptr && source->player != player && pawn != nullptr && pawn->IsTeammate(source))
	{
		poison = int(TeamDamageFactor() * poison);
	}
	if (poison >= 1)
	{
		player->poisoncount += poison;
		player->poisoner = source;
		if (poisoner != nullptr)
		{
			player->poisontype = poisoner->DamageType;
			player->poisonpaintype = poisoner->PainType != NAME_None ? poisoner->PainType : poisoner->DamageType;
		}
		else
		{
			player->poisontype = player->poisonpaintype = NAME_None;
		}
		player->poisoncount = std::min(player->poisoncount, 100);
	}
	return true;
}

void P_PoisonDamage(player_t* player, AActor* source, int damage, bool playPainSound)
{
	if (player == nullptr)
	{
		return;
	}
	AActor* pawn = player->mo;
	if (pawn == nullptr || pawn->health < 1 || (player->cheats & CF_GODMODE2) || (pawn->flags5 & MF5_NODAMAGE))
	{
		return;
	}
	const bool unreducible = damage >= TELEFRAG_DAMAGE && !(pawn->flags7 & MF7_LAXTELEFRAGDMG);
	if (!unreducible && ((pawn->flags2 & MF2_INVULNERABLE) || (player->cheats & CF_GODMODE)))
	{
		return;
	}
	damage = SkillDamageScaled(damage);
	damage = pawn->GetModifiedDamage(player->poisontype, damage, true, nullptr, source, 0);
	damage = pawn->ApplyDamageFactor(player->poisontype, damage);
	if (damage < 1)
	{
		return;
	}
	if (AutoUseHealthOn() && pawn->alternative == nullptr && damage >= player->health)
	{
		P_AutoUseHealth(player, damage - player->health + 1);
	}
	player->health -= damage;
	if (player->health < 50 && !deathmatch)
	{
		P_AutoUseStrifeHealth(player);
	}
	if (player->health < 0)
	{
		player->health = 0;
	}
	player->attacker = source;
	pawn->health -= damage;
	if (pawn->health <= 0)
	{
		const int buddha = PlayerBuddhaLevel(player);
		if (buddha == 0 || (buddha == 1 && unreducible))
		{
			pawn->special1 = damage;
			if (pawn->alternative == nullptr)
			{
				pawn->DamageType = player->poisontype;
			}
			pawn->CallDie(source, source, 0, NAME_None);
			return;
		}
		pawn->health = player->health = 1;
	}
	constexpr int PainSoundInterval = 64;
	if (Level != nullptr && Level->time % PainSoundInterval == 0 && playPainSound)
	{
		const FName labels[] = { NAME_Pain, player->poisonpaintype };
		if (FState* pain = FindState(pawn->GetClass(), 2, labels, false))
		{
			pawn->SetState(pain);
		}
	}
}

void TouchSpecialThingCore(AActor* special, AActor* toucher)
{
	// Short pickups are still reached from 32 units above: a player on a
	// step must not walk over them.
	const double delta = special->pos.Z - toucher->pos.Z;
	if (delta > toucher->Height || delta < std::min(-special->Height, -32.) || toucher->health < 1)
	{
		return;
	}
	special->CallTouch(toucher);
}

// ---------------------------------------------------------------------------
// Script natives

VELMOR_NATIVE(AActor, DamageMobj)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* inflictor = static_cast<AActor*>(param[1].a);
	AActor* source = static_cast<AActor*>(param[2].a);
	return NativeReturnInt(ret, returnCount,
		DamageMobjCore(self, inflictor, source, param[3].i, NativeName(param[4].i), param[5].i, param[6].f));
}

VELMOR_NATIVE(AActor, Die)
{
	VELMOR_NATIVE_SELF(AActor);
	self->Die(static_cast<AActor*>(param[1].a), static_cast<AActor*>(param[2].a), param[3].i, NativeName(param[4].i));
	return 0;
}

VELMOR_NATIVE(AActor, TriggerPainChance)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, TriggerPainChanceCore(self, NativeName(param[1].i), param[2].i != 0, true));
}

VELMOR_NATIVE(AActor, PoisonMobj)
{
	VELMOR_NATIVE_SELF(AActor);
	if (param[1].a == nullptr)
	{
		NullParam("inflictor");
	}
	P_PoisonMobj(self, static_cast<AActor*>(param[1].a), static_cast<AActor*>(param[2].a), param[3].i, param[4].i,
		param[5].i, NativeName(param[6].i));
	return 0;
}

VELMOR_NATIVE(AActor, OkayToSwitchTarget)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->OkayToSwitchTarget(static_cast<AActor*>(param[1].a)));
}

VELMOR_NATIVE(_PlayerInfo, PoisonPlayer)
{
	VELMOR_NATIVE_SELF(player_t);
	return NativeReturnInt(ret, returnCount,
		P_PoisonPlayer(self, static_cast<AActor*>(param[1].a), static_cast<AActor*>(param[2].a), param[3].i));
}

VELMOR_NATIVE(_PlayerInfo, PoisonDamage)
{
	VELMOR_NATIVE_SELF(player_t);
	P_PoisonDamage(self, static_cast<AActor*>(param[1].a), param[2].i, param[3].i != 0);
	return 0;
}
