// The actor methods that read and change an actor's damage, counters,
// thing id, freezing and class relations, and the ones that stop, compare
// and query its sounds.

#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "level/terrain.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/natives/native_adapter.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/missile_spawning.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/world_state.h"

namespace actorproperties
{

PClassActor* ClassOf(const AActor* actor)
{
	return static_cast<PClassActor*>(actor->GetClass());
}

// ---- Sounds ----

// The sound an id finally plays for the actor: aliases followed, player
// sounds looked up for its sound class. A random list stays itself, as
// which member plays is only decided when it starts.
FSoundID ResolvedSound(AActor* actor, FSoundID sound)
{
	if (GlobalSoundEngine == nullptr)
	{
		return sound;
	}
	// Bounded: a malformed table could link a sound to itself.
	for (int step = 0; step < 64; step++)
	{
		const sfxinfo_t* sfx = GlobalSoundEngine->GetSfx(sound);
		if (sfx == nullptr || sfx->LinkId == -1 || sfx->IsRandom)
		{
			return sound;
		}
		if (S_PlayerSoundFlags(sound) & SND_PlayerTemplate)
		{
			const FSoundID skinned = GlobalSoundEngine->FindSkinnedSound(actor, sound);
			if (skinned == sound)
			{
				return sound;
			}
			sound = skinned;
			continue;
		}
		sound = FSoundID(sfx->LinkId);
	}
	return sound;
}

bool S_AreSoundsEquivalent(AActor* actor, FSoundID first, FSoundID second)
{
	return first == second || ResolvedSound(actor, first) == ResolvedSound(actor, second);
}

void A_StopSound(AActor* self, int slot)
{
	S_StopSound(self, slot);
}

void A_StartSoundIfNotSame(AActor* self, int sound, int comparison, int slot, int flags, double volume,
	double attenuation, double pitch, double startTime)
{
	if (S_AreSoundsEquivalent(self, FSoundID(sound), FSoundID(comparison)))
	{
		return;
	}
	S_PlaySoundPitch(self, slot, flags, FSoundID(sound), float(volume), float(attenuation), float(pitch),
		float(startTime));
}

bool IsActorPlayingSound(AActor* self, int slot, int sound)
{
	return S_IsActorPlayingSomething(self, slot, FSoundID(sound));
}

// ---- Damage and counters ----

void SetDamage(AActor* self, int damage)
{
	self->Damage = damage;
	self->DamageFunc = nullptr;
}

void RestoreDamage(AActor* self)
{
	const auto* defaults = reinterpret_cast<const AActor*>(self->GetClass()->DefaultsBlock);
	if (defaults == nullptr)
	{
		return;
	}
	self->Damage = defaults->Damage;
	self->DamageFunc = defaults->DamageFunc;
}

bool IsZeroDamage(AActor* self)
{
	return self->Damage == 0 && self->DamageFunc == nullptr;
}

// 0, not -1, for an actor without a player: scripts index arrays with it.
int PlayerNumber(AActor* self)
{
	if (self->player == nullptr)
	{
		return 0;
	}
	if (self->Level != nullptr)
	{
		for (int i = 0; i < 8; i++)
		{
			if (self->Level->levelplayers[i] == self->player)
			{
				return i;
			}
		}
	}
	return -1;
}

void SetFriendPlayer(AActor* self, player_t* player)
{
	const int slot = player != nullptr ? PlayerSlotNumber(player) : -1;
	self->FriendPlayer = uint8_t(slot < 0 ? 0 : slot + 1);
}

void ClearBounce(AActor* self)
{
	self->bounceflags = 0;
}

// Scripts may pass a null class: the caller's default then stands.
int ApplyDamageFactors(PClassActor* itemClass, FName damageType, int damage, int defaultDamage)
{
	if (itemClass == nullptr)
	{
		return defaultDamage;
	}
	const FActorInfo* info = ActorInfo(itemClass);
	if (info == nullptr || info->DamageFactors.Size() == 0)
	{
		return defaultDamage;
	}
	return info->DamageFactors.Apply(damageType, damage);
}

void A_RestoreSpecialPosition(AActor* self)
{
	self->RestoreSpecialPosition();
}

void SetIdle(AActor* self, bool noFunction)
{
	self->SetIdle(noFunction);
}

FDropItem* GetDropItems(AActor* self)
{
	const FActorInfo* info = ActorInfo(ClassOf(self));
	return info != nullptr ? info->DropItems : nullptr;
}

double GetDefaultSpeedOf(PClassActor* type)
{
	return GetDefaultSpeed(type);
}

// ---- Terrain, thing ids, freezing and classes ----

FTerrainDef* GetFloorTerrain(AActor* self)
{
	const int index = P_GetThingFloorType(self);
	return index >= 0 && unsigned(index) < Terrains.Size() ? &Terrains[unsigned(index)] : nullptr;
}

void RemoveFromHash(AActor* self)
{
	self->SetTID(0);
}

bool IsFrozen(AActor* self)
{
	if (self->freezetics != 0)
	{
		return true;
	}
	if (self->flags5 & MF5_NOTIMEFREEZE)
	{
		return false;
	}
	const uint32_t frozen = self->Level != nullptr ? self->Level->frozenstate : 0;
	if (frozen == 0)
	{
		return false;
	}
	player_t* player = self->player;
	if (player == nullptr)
	{
		return true;
	}
	if (player->Bot != nullptr && (BotObject(player->Bot)->Flags & FlagDestroyed))
	{
		player->Bot = nullptr;
	}
	if (player->Bot != nullptr)
	{
		return true;
	}
	return (frozen & 1) != 0 && player->timefreezer == 0;
}

int GetSpriteIndexOf(FName sprite)
{
	return GetSpriteIndex(sprite.GetChars(), false);
}

PClassActor* GetReplacementOf(PClassActor* cls)
{
	return cls != nullptr ? GetReplacement(cls, currentVMLevel, true) : nullptr;
}

PClassActor* GetReplaceeOf(PClassActor* cls)
{
	return cls != nullptr ? GetReplacee(cls, currentVMLevel, true) : nullptr;
}

void CopyBloodColor(AActor* self, AActor* other)
{
	if (other == nullptr)
	{
		return;
	}
	self->BloodColor = other->BloodColor;
	self->BloodTranslation = other->BloodTranslation;
}


VELMOR_NATIVE_METHOD(AActor, A_StopSound, A_StopSound)
VELMOR_NATIVE_METHOD(AActor, A_StartSoundIfNotSame, A_StartSoundIfNotSame)
VELMOR_NATIVE_METHOD(AActor, IsActorPlayingSound, IsActorPlayingSound)

VELMOR_NATIVE_METHOD(AActor, SetDamage, SetDamage)
VELMOR_NATIVE_METHOD(AActor, RestoreDamage, RestoreDamage)
VELMOR_NATIVE_METHOD(AActor, IsZeroDamage, IsZeroDamage)
VELMOR_NATIVE_METHOD(AActor, PlayerNumber, PlayerNumber)
VELMOR_NATIVE_METHOD(AActor, SetFriendPlayer, SetFriendPlayer)
VELMOR_NATIVE_METHOD(AActor, ClearBounce, ClearBounce)
VELMOR_NATIVE_STATIC(AActor, ApplyDamageFactors, ApplyDamageFactors)
VELMOR_NATIVE_METHOD(AActor, A_RestoreSpecialPosition, A_RestoreSpecialPosition)
VELMOR_NATIVE_METHOD(AActor, SetIdle, SetIdle)
VELMOR_NATIVE_FIELD(FDropItem, Next)
VELMOR_NATIVE_FIELD(FDropItem, Name)
VELMOR_NATIVE_FIELD(FDropItem, Probability)
VELMOR_NATIVE_FIELD(FDropItem, Amount)

VELMOR_NATIVE_METHOD(AActor, GetDropItems, GetDropItems)
VELMOR_NATIVE_STATIC(AActor, GetDefaultSpeed, GetDefaultSpeedOf)

VELMOR_NATIVE_METHOD(AActor, GetFloorTerrain, GetFloorTerrain)
VELMOR_NATIVE_METHOD(AActor, RemoveFromHash, RemoveFromHash)
VELMOR_NATIVE_METHOD(AActor, isFrozen, IsFrozen)
VELMOR_NATIVE_STATIC(AActor, GetSpriteIndex, GetSpriteIndexOf)
VELMOR_NATIVE_STATIC(AActor, GetReplacement, GetReplacementOf)
VELMOR_NATIVE_STATIC(AActor, GetReplacee, GetReplaceeOf)
VELMOR_NATIVE_METHOD(AActor, CopyBloodColor, CopyBloodColor)

} // namespace actorproperties
