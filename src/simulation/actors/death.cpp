// How a killed actor becomes a corpse: the kill and frag bookkeeping, the
// spree and multi-kill messages, the death of the actor a morphed one came
// from, the choice of the death animation, and the players' obituaries.

#include <memory>

#include "console/cvars.h"
#include "console/printf.h"
#include "level/events.h"
#include "world/user_info.h"
#include "world/world_hooks.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/deh_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/value.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/damage.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_impact.h"
#include "world/label_lists.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/collision.h"
#include "utility/random.h"
#include "utility/string_table.h"
#include "console/cvar_definitions.h"

static FRandom pr_killmobj("ActorDie");
static FRandom pr_botrespawn("BotRespawn");

namespace
{

// A death counts as a kill for the level's tally and the killer's.
bool CountsAsKill(const AActor* actor)
{
	return (actor->flags & MF_COUNTKILL) && !(actor->flags & MF_FRIENDLY);
}

int PlayerSlot(const player_t* player)
{
	return int(player - players);
}

const char* PlayerName(const AActor* actor)
{
	return actor != nullptr && actor->player != nullptr ? actor->player->userinfo.GetName() : nullptr;
}

// The text of a string-table label in the gender; null when missing.
const char* GenderedString(const char* label, int gender)
{
	return LocalStrings.CheckString(label, nullptr, gender);
}

void KillMessage(EKillMessage kind, const char* label, AActor* victim, AActor* killer)
{
	if (WorldHooks.KillMessage != nullptr)
	{
		WorldHooks.KillMessage(kind, label, victim, killer);
	}
}

// Frags, sprees and multi-kills of a player's kill of a player.
void CountFrag(AActor* self, AActor* source)
{
	player_t* killer = source->player;
	player_t* victim = self->player;
	killer->frags[PlayerSlot(victim)]++;
	if (victim == killer)
	{
		victim->fragcount--;
		if (deathmatch && victim->spreecount >= 5 && cl_showsprees)
		{
			KillMessage(EKillMessage::SpreeKillSelf, "SPREEKILLSELF", self, self);
		}
		return;
	}
	if ((dmflags2 & DF2_YES_LOSEFRAG) && deathmatch)
	{
		victim->fragcount--;
	}
	if (self->IsTeammate(source))
	{
		killer->fragcount--;
	}
	else
	{
		killer->fragcount++;
		killer->spreecount++;
	}
	if (source->alternative != nullptr)
	{
		PClass* tome = PClass::FindClass("PowerWeaponLevel2");
		if (tome != nullptr && tome->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			source->GiveInventoryType(static_cast<PClassActor*>(tome));
		}
	}
	if (deathmatch && cl_showsprees)
	{
		const char* spree = nullptr;
		switch (killer->spreecount)
		{
		case 5: spree = "SPREE5"; break;
		case 10: spree = "SPREE10"; break;
		case 15: spree = "SPREE15"; break;
		case 20: spree = "SPREE20"; break;
		case 25: spree = "SPREE25"; break;
		default: break;
		}
		if (spree != nullptr)
		{
			KillMessage(EKillMessage::Spree, spree, self, source);
		}
		else if (victim->spreecount >= 5)
		{
			KillMessage(EKillMessage::SpreeOver, "SPREEOVER", self, source);
		}
	}
	// Kills further apart than three seconds start a new count.
	constexpr int MultiKillWindow = 105;
	killer->multicount++;
	const int now = Level != nullptr ? Level->time : 0;
	if (killer->lastkilltime > 0)
	{
		if (killer->lastkilltime < now - MultiKillWindow)
		{
			killer->multicount = 1;
		}
		if (deathmatch && source->CheckLocalView() && cl_showmultikills)
		{
			const char* multi = nullptr;
			switch (killer->multicount)
			{
			case 1: break;
			case 2: multi = "MULTI2"; break;
			case 3: multi = "MULTI3"; break;
			case 4: multi = "MULTI4"; break;
			default: multi = "MULTI5"; break;
			}
			if (multi != nullptr)
			{
				KillMessage(EKillMessage::MultiKill, multi, self, source);
			}
		}
	}
	killer->lastkilltime = now;
}

// The actor a morphed one came from dies with it.
void KillUnmorphedSelf(AActor* self, AActor* source, AActor* inflictor, int dmgflags, FName meansOfDeath, int health,
	int gibHealth)
{
	static FActorHook morphedDeath("MorphedDeath");
	AActor* real = self->alternative;
	if (real == nullptr || (self->flags & MF_UNMORPHED) || morphedDeath.Find(self) == nullptr)
	{
		return;
	}
	int style = 0;
	if (VMFunction* getStyle = FindVMFunction(RUNTIME_CLASS(AActor), "GetMorphStyle"))
	{
		VMValue argument(static_cast<DObject*>(self));
		VMReturn result(&style);
		VMCall(getStyle, &argument, 1, &result, 1);
	}
	// The hook's three results are not used; it may end the morph itself.
	int ignored[3] = {};
	VMReturn results[3] = { VMReturn(&ignored[0]), VMReturn(&ignored[1]), VMReturn(&ignored[2]) };
	morphedDeath.Call(self, nullptr, 0, results, 3);

	constexpr int MRF_UNDOBYDEATHSAVES = 0x800;
	const bool stillMorphed = self->alternative != nullptr;
	if (real->flags6 & MF6_KILLED)
	{
		return;
	}
	if (!((stillMorphed && !IsControlledByPlayer(self)) || (!stillMorphed && !(style & MRF_UNDOBYDEATHSAVES))))
	{
		return;
	}
	if (health < gibHealth)
	{
		const int realGib = real->GetGibHealth() - 1;
		real->health = real->health < realGib ? real->health : realGib;
	}
	else if (real->health > 0)
	{
		real->health = 0;
	}
	real->DamageTypeReceived = self->DamageTypeReceived;
	real->DamageType = self->DamageType;
	real->special1 = self->special1;
	real->CallDie(source, inflictor, dmgflags, meansOfDeath);
}

int BotCount()
{
	int count = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		count += playeringame[i] && players[i].Bot != nullptr;
	}
	return count;
}

// The dying player's own bookkeeping.
void PlayerDies(AActor* self, AActor* source, AActor* inflictor, int dmgflags, FName meansOfDeath)
{
	player_t* player = self->player;
	ClientObituary(self, inflictor, source, dmgflags, meansOfDeath);
	FLevelLocals* level = Level;
	if (level != nullptr)
	{
		level->localEventManager.PlayerDied(PlayerSlot(player));
		level->Behaviors.StartTypedScripts(3, self, true, 0, false);
	}
	constexpr int RespawnDelay = 35;
	player->respawn_time = (level != nullptr ? level->time : 0) + RespawnDelay;
	// Games without bots keep the spree and multi-kill counts across deaths.
	const int bots = BotCount();
	if (bots > 0 && !demoplayback)
	{
		// A dead bot waits a little before it asks to come back, and no bot
		// hunts a body.
		if (DBot* bot = player->Bot; bot != nullptr && !(bot->Flags & FlagDestroyed))
		{
			bot->respawn = pr_botrespawn() % 15 + 2 * bots + 34;
		}
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			DBot* hunter = players[i].Bot;
			if (hunter == nullptr || (hunter->Flags & FlagDestroyed) || hunter->enemy.Get() != self) continue;
			if (hunter->dest.Get() == self) hunter->dest = nullptr;
			hunter->enemy = nullptr;
		}
		player->spreecount = 0;
		player->multicount = 0;
	}
	if (source == nullptr)
	{
		player->frags[PlayerSlot(player)]++;
		player->fragcount--;
	}
	self->flags &= ~MF_SOLID;
	player->playerstate = PST_DEAD;
	if (VMFunction* dropWeapon = FindVMFunction(PClass::FindClass(NAME_PlayerPawn), "DropWeapon"))
	{
		VMValue argument(static_cast<DObject*>(player->mo));
		VMCall(dropWeapon, &argument, 1, nullptr, 0);
	}
	if (players[consoleplayer].camera == self && automapactive)
	{
		AM_Stop();
	}
	player->extralight = 0;
}

// The death animation of the damage type; extreme says whether a gibbing
// one is wanted and, afterwards, whether one was found.
FState* FindDeathState(AActor* self, AActor* inflictor, bool& extreme)
{
	extreme = (self->health < self->GetGibHealth() || (inflictor != nullptr && (inflictor->flags4 & MF4_EXTREMEDEATH))) &&
		!(inflictor != nullptr && (inflictor->flags4 & MF4_NOEXTREMEDEATH));
	if (self->DamageType == NAME_Extreme)
	{
		extreme = true;
		self->DamageType = NAME_None;
	}
	PClassActor* cls = self->GetClass();
	FState* state = nullptr;
	if (self->DamageType != NAME_None)
	{
		if (extreme)
		{
			const FName labels[] = { NAME_Death, NAME_Extreme, self->DamageType };
			state = FindState(cls, 3, labels, true);
		}
		if (state == nullptr)
		{
			const FName labels[] = { NAME_Death, self->DamageType };
			state = FindState(cls, 2, labels, true);
			if (state != nullptr)
			{
				extreme = false;
			}
		}
		if (state == nullptr && self->DamageType == NAME_Ice && !deh.NoAutofreeze && !(self->flags4 & MF4_NOICEDEATH) &&
			(IsControlledByPlayer(self) || (self->flags3 & MF3_ISMONSTER)))
		{
			state = FindState(cls, NAME_GenericFreezeDeath);
			extreme = false;
		}
	}
	if (state != nullptr)
	{
		return state;
	}
	if (self->DamageType != NAME_Massacre)
	{
		self->DamageType = NAME_None;
	}
	if (extreme)
	{
		const FName labels[] = { NAME_Death, NAME_Extreme };
		state = FindState(cls, 2, labels, true);
	}
	if (state == nullptr)
	{
		state = FindState(cls, NAME_Death);
		extreme = false;
	}
	return state;
}

} // namespace

void AActor::CallDie(AActor* source, AActor* inflictor, int dmgflags, FName meansOfDeath)
{
	static FActorHook hook("Die");
	VMValue arguments[] = { VMValue(static_cast<DObject*>(source)), VMValue(static_cast<DObject*>(inflictor)),
		VMValue(dmgflags), VMValue(int(meansOfDeath.GetIndex())) };
	if (!hook.Call(this, arguments, 4, nullptr, 0))
	{
		Die(source, inflictor, dmgflags, meansOfDeath);
	}
}

void AActor::Die(AActor* source, AActor* inflictor, int dmgflags, FName meansOfDeath)
{
	const int entryHealth = health;
	const int entryGibHealth = GetGibHealth();
	KillUnmorphedSelf(this, source, inflictor, dmgflags, meansOfDeath, entryHealth, entryGibHealth);

	constexpr uint8_t RESPAWN_INVULNERABLE = 0x20;
	effects &= ~RESPAWN_INVULNERABLE;

	static FActorHook ownerDied("OwnerDied", "Inventory");
	for (AActor* item = Inv; item != nullptr;)
	{
		AActor* next = item->Inv;
		ownerDied.Call(item, nullptr, 0, nullptr, 0);
		item = next;
	}

	if (flags & MF_MISSILE)
	{
		P_ExplodeMissile(this, nullptr, nullptr, false, meansOfDeath);
		return;
	}

	if (source != nullptr)
	{
		target = source;
	}
	FLevelLocals* level = Level;
	if (level != nullptr)
	{
		level->localEventManager.WorldThingDied(this, inflictor);
	}

	const bool killScripts = !IsControlledByPlayer(this) && !(flags7 & MF7_NOKILLSCRIPTS) &&
		((flags7 & MF7_USEKILLSCRIPTS) || gameinfo.forcekillscripts);
	if (killScripts && level != nullptr)
	{
		level->Behaviors.StartTypedScripts(17, this, true, 0, true);
	}

	flags &= ~(MF_SHOOTABLE | MF_FLOAT | MF_SKULLFLY);
	if (!(flags4 & MF4_DONTFALL))
	{
		flags &= ~MF_NOGRAVITY;
	}
	flags |= MF_DROPOFF;
	if (((flags3 & MF3_ISMONSTER) || FindState(GetClass(), NAME_Raise) != nullptr || IsPlayerPawn(this)) &&
		!(flags6 & MF6_DONTCORPSE))
	{
		flags |= MF_CORPSE;
	}
	flags6 |= MF6_KILLED;

	static FActorHook deathHeight("GetDeathHeight");
	double height = Height;
	VMReturn heightResult(&height);
	if (deathHeight.Call(this, nullptr, 0, &heightResult, 1))
	{
		Height = height;
	}

	constexpr int THINGSPEC_NoDeathSpecial = 0x40;
	if (special != 0 && (!(flags & MF_SPECIAL) || (flags3 & MF3_ISMONSTER)) &&
		!(activationtype & THINGSPEC_NoDeathSpecial))
	{
		P_ActivateThingSpecial(this, source, true);
	}

	const bool kill = CountsAsKill(this);
	if (kill && level != nullptr)
	{
		level->killed_monsters++;
	}

	if (IsControlledByPlayer(source))
	{
		if (kill)
		{
			source->player->killcount++;
		}
		// Frags in the level's first tic are not counted: players telefragged
		// at the start would score.
		if (IsControlledByPlayer(this) && level != nullptr && level->maptime != 0)
		{
			CountFrag(this, source);
			if (deathmatch && *fraglimit != 0 && D_GetFragCount(PlayerSlot(source->player)) >= *fraglimit)
			{
				// The text comes from mod data: it is never a format.
				Printf("%s\n", LocalStrings.GetString("TXT_FRAGLIMIT"));
				level->ExitLevel(0, false);
			}
		}
	}
	else if (!multiplayer && kill)
	{
		players[0].killcount++;
	}

	if (IsControlledByPlayer(this))
	{
		PlayerDies(this, source, inflictor, dmgflags, meansOfDeath);
	}

	if (flags & MF_UNMORPHED)
	{
		Destroy();
		return;
	}

	bool extreme = false;
	FState* state = FindDeathState(this, inflictor, extreme);
	if (state == nullptr)
	{
		if (!IsControlledByPlayer(this))
		{
			Destroy();
		}
		return;
	}
	if (extreme)
	{
		if (player != nullptr)
		{
			player->cheats |= CF_EXTREMELYDEAD;
		}
		else if (health >= GetGibHealth())
		{
			health = GetGibHealth() - 1;
		}
	}
	if (!SetState(state))
	{
		return;
	}
	if (tics > 1)
	{
		tics -= pr_killmobj() & 3;
		if (tics < 1)
		{
			tics = 1;
		}
	}
}

FString PronounMessage(const char* from, int gender, const char* victim, const char* killer, size_t limit)
{
	static const char* const pronouns[4][5] = {
		{ "he", "him", "his", "his", "he's" },
		{ "she", "her", "her", "hers", "she's" },
		{ "they", "them", "their", "theirs", "they're" },
		{ "it", "it", "its", "its'", "it's" },
	};
	if (gender < 0 || gender > 3)
	{
		gender = 0;
	}
	FString result;
	for (const char* p = from; *p != '\0'; p++)
	{
		if (*p != '%' || p[1] == '\0')
		{
			result += *p;
			continue;
		}
		const char letter = *++p;
		int form = -1;
		switch (letter)
		{
		case 'o':
			result += victim != nullptr ? victim : "%o";
			continue;
		case 'k':
			result += killer != nullptr ? killer : "%k";
			continue;
		case 'g': form = 0; break;
		case 'h': form = 1; break;
		case 'p': form = 2; break;
		case 's': form = 3; break;
		case 'r': form = 4; break;
		default:
			result += '%';
			result += letter;
			continue;
		}
		result += pronouns[gender][form];
	}
	// Player names come from the peers: a long one is cut, never written past
	// the limit, and never in the middle of a character.
	if (limit > 0 && result.Len() > limit - 1)
	{
		size_t cut = limit - 1;
		const char* text = result.GetChars();
		while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
		{
			cut--;
		}
		result.Truncate(cut);
	}
	return result;
}

void ClientObituary(AActor* self, AActor* inflictor, AActor* attacker, int dmgflags, FName mod)
{
	if (self->player == nullptr || self->player->mo != self || !show_obituaries)
	{
		return;
	}
	const bool voodoo = inflictor != nullptr && inflictor->player != nullptr && inflictor->player->mo != inflictor;
	if (voodoo)
	{
		mod = NAME_None;
	}
	if (attacker == nullptr || attacker->player != nullptr)
	{
		if (WorldHooks.AnnounceKill != nullptr && WorldHooks.AnnounceKill(attacker, self, mod == NAME_Telefrag))
		{
			return;
		}
	}

	FString message = DamageTypeDefinition::GetObituary(mod);
	if (attacker != nullptr || message.IsEmpty())
	{
		static const struct
		{
			ENamedName type;
			const char* key;
		} keys[] = { { NAME_Drowning, "$OB_WATER" }, { NAME_Slime, "$OB_SLIME" }, { NAME_Falling, "$OB_FALLING" },
			{ NAME_Suicide, "$OB_SUICIDE" }, { NAME_Exit, "$OB_EXIT" }, { NAME_Crush, "$OB_CRUSH" },
			{ NAME_Fire, "$OB_LAVA" } };
		message = "";
		for (const auto& key : keys)
		{
			if (mod == key.type)
			{
				message = key.key;
				break;
			}
		}
	}
	if (voodoo)
	{
		message = "$OB_VOODOO";
	}

	if (attacker != nullptr)
	{
		FString killerMessage;
		if (attacker == self)
		{
			killerMessage = "$OB_KILLEDSELF";
		}
		else
		{
			const char* className = attacker->GetClass()->TypeName();
			const FString byType = FStringf("Obituary_%s_%s", className, mod.GetChars());
			const FString byClass = FStringf("Obituary_%s", className);
			if (LocalStrings.CheckString(byType.GetChars()) != nullptr)
			{
				killerMessage = "$" + byType;
			}
			else if (LocalStrings.CheckString(byClass.GetChars()) != nullptr)
			{
				killerMessage = "$" + byClass;
			}
			else
			{
				static FActorHook getObituary("GetObituary");
				FString text;
				VMReturn result(&text);
				VMValue arguments[] = { VMValue(static_cast<DObject*>(self)), VMValue(static_cast<DObject*>(inflictor)),
					VMValue(int(mod.GetIndex())), VMValue(int((dmgflags & DAMF_PLAYERATTACK) != 0)) };
				if (getObituary.Call(attacker, arguments, 4, &result, 1) && !text.IsEmpty())
				{
					killerMessage = text;
				}
			}
		}
		if (!killerMessage.IsEmpty())
		{
			message = killerMessage;
		}
	}

	AActor* killActor = attacker != nullptr && attacker->player != nullptr ? attacker : self;
	const int gender = self->player->userinfo.GetGender();
	const char* text = message.GetChars();
	if (message.Len() > 0 && message[0] == '$')
	{
		text = GenderedString(message.GetChars() + 1, gender);
	}
	if (text == nullptr || *text == '\0')
	{
		const char* className = killActor->GetClass()->TypeName();
		if (mod == NAME_Melee)
		{
			text = GenderedString(FStringf("DEFHITOB_%s", className).GetChars(), gender);
		}
		if (text == nullptr || *text == '\0')
		{
			text = GenderedString(FStringf("DEFOB_%s", className).GetChars(), gender);
		}
		if (text == nullptr || *text == '\0')
		{
			text = GenderedString("OB_DEFAULT", gender);
		}
	}
	if (text == nullptr || *text == '\0')
	{
		return;
	}
	const FString expanded =
		PronounMessage(text, gender, self->player->userinfo.GetName(), PlayerName(killActor), OBITUARY_LIMIT);
	// The text holds player names: it is printed, never used as the format.
	Printf(PRINT_MEDIUM, "%s\n", expanded.GetChars());
}
