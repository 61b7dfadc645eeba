#pragma once
// The one road by which an actor loses health, the reactions to a hit, poison,
// the automatic use of healing items, the pick-up touch test, and the
// obituaries of dying players. The damage flags are in interactions.h.

#include <cstddef>

#include "world/actor.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "console/cvars.h"

struct player_t;

// The actor has a player: a player's body or a voodoo doll.
inline bool IsControlledByPlayer(const AActor* actor)
{
	return actor != nullptr && actor->player != nullptr;
}

// The native core behind the actors' "DamageMobj": the damage actually done,
// 0 when nothing happened.
int DamageMobjCore(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle);
// The class's "DamageMobj" when it has one, else the core.
int DamageMobjByHook(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle);

// Whether the hit makes the target flinch; a script call answers whether a
// pain state was entered.
bool TriggerPainChanceCore(AActor* target, FName mod, bool forcedPain, bool scriptCall);

// The native rules behind P_PoisonMobj and P_TouchSpecialThing.
void PoisonActor(AActor* target, AActor* inflictor, AActor* source, int damage, int duration, int period, FName type);
void TouchSpecialThingCore(AActor* special, AActor* toucher);

bool P_PoisonPlayer(player_t* player, AActor* poisoner, AActor* source, int poison);
void P_PoisonDamage(player_t* player, AActor* source, int damage, bool playPainSound);
// 0 none, 1 survives all but unreducible damage, 2 survives everything.
int PlayerBuddhaLevel(player_t* player);
// The player pawn's scripts that use healing items when the player would
// die (saveHealth: the health still missing) or drops below 50.
void P_AutoUseHealth(player_t* player, int saveHealth);
void P_AutoUseStrifeHealth(player_t* player);

// The obituary of a dying player, printed to everybody.
void ClientObituary(AActor* self, AActor* inflictor, AActor* attacker, int dmgflags, FName mod);
// from with %o the victim, %k the killer (left as is when null), and %g %h
// %p %s %r the pronouns of gender 0..3; any other %x stays. The result
// holds at most limit - 1 bytes, cut before a partial UTF-8 character.
FString PronounMessage(const char* from, int gender, const char* victim, const char* killer, size_t limit);

// Bytes an obituary and a spree or multi-kill message may take, with their
// terminator.
constexpr size_t OBITUARY_LIMIT = 1024;
constexpr size_t SPREE_MESSAGE_LIMIT = 256;

EXTERN_CVAR(Float, sv_damagefactormobj)
EXTERN_CVAR(Float, sv_damagefactorfriendly)
EXTERN_CVAR(Float, sv_damagefactorplayer)
EXTERN_CVAR(Bool, cl_showsprees)
EXTERN_CVAR(Bool, cl_showmultikills)
