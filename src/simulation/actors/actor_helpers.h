#pragma once
// The smaller rules of the actor class that free functions offer: health
// limits and healing, and the script variables of actor classes read by name.

#include "common/audio/sound/sound_engine.h"
#include "utility/name.h"

class AActor;

// The health a player's body heals up to when the caller gives max (0 or
// less: the body's own maximum, reduced while it is morphed).
int P_GetRealMaxHealth(AActor* actor, int max);
// Heals actor by num (negative: up to -num percent of its maximum); true
// when health was given. A body without a player heals up to its spawn
// health whatever max says. P_GiveBody is this.
bool GiveBodyRule(AActor* actor, int num, int max);

// The script variable of the actor's class with that name, or null when
// the class has none.
void* ActorScriptField(AActor* actor, FName name);

// Sound channels of actors.
enum : int
{
	CHAN_ACTOR_VOICE = 2,
	CHAN_ACTOR_BODY = 4,
};
// Attenuation of actor sounds: the normal fall-off, and the one of active
// sounds that carries a little less far.
constexpr float ATTN_ACTOR_NORMAL = 1.f;
constexpr float ATTN_ACTOR_IDLE = 1.001f;
