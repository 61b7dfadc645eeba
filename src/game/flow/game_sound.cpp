// What the sound engine needs of the play simulation: which actors may
// start sounds, where actors, sectors and points are heard from, and the
// listener at the console player's camera after each batch of tics.

#include <cmath>

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "game/flow/game_sound.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

EXTERN_CVAR(Int, compatflags)

namespace
{

// compatflags bits read here.
constexpr int CompatSilentPickup = 0x8;
constexpr int CompatSoundSlots = 0x20;

AActor* ListenerActor()
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS) return nullptr;
	AActor* camera = players[consoleplayer].camera;
	if (camera != nullptr && (camera->Flags & FlagDestroyed))
	{
		players[consoleplayer].camera = nullptr;
		return nullptr;
	}
	return camera;
}

bool ActorMayPlay(AActor* actor, EChanFlags flags)
{
	if (actor == nullptr || (actor->Flags & FlagDestroyed)) return false;
	if (actor->Level != Level) return false;
	if ((flags & ChanMaybeLocal) && (compatflags & CompatSilentPickup) &&
		actor != GlobalSoundEngine->Listener().ListenerObject)
	{
		return false;
	}
	return true;
}

bool CalcPosVel(int type, const void* source, const float point[3], int, EChanFlags flags,
	const SoundListener& listener, TVector3<float>* position, TVector3<float>* velocity)
{
	const AActor* camera = ListenerActor();
	// Sound coordinates: map X, height, map Y.
	if (camera != nullptr)
		*position = TVector3<float>(float(camera->pos.X), float(camera->pos.Z), float(camera->pos.Y));
	else
		*position = TVector3<float>(0, 0, 0);
	*velocity = TVector3<float>(0, 0, 0);
	const float listenerHeight = position->Y;
	switch (type)
	{
	case SourceUnattached:
		if (point == nullptr) return false;
		*position = TVector3<float>(point[0], point[1], point[2]);
		break;
	case SourceActor:
	{
		if (source == nullptr) return false;
		const auto* actor = static_cast<const AActor*>(source);
		*position = TVector3<float>(float(actor->pos.X), float(actor->pos.Z), float(actor->pos.Y));
		// Map units per tic to per second.
		*velocity = TVector3<float>(float(actor->Vel.X), float(actor->Vel.Z), float(actor->Vel.Y)) * 35.f;
		break;
	}
	default:
		// Sectors and polyobjects are heard from the listener until their
		// sound centres are known here.
		return false;
	}
	if ((flags & ChanListenerZ) && camera != nullptr) position->Y = listenerHeight;
	(void)listener;
	return true;
}

// A player's sounds follow the player's own sound class and gender; every
// other actor, and a player without a class of its own, sounds like the
// player class "player" (Hexen's first class is "fighter").
FSoundID FindSkinnedSound(const void* source, FSoundID templateSound)
{
	const auto* actor = static_cast<const AActor*>(source);
	const char* defaultClass = gameinfo.gametype == GAME_Hexen ? "fighter" : "player";
	if (actor == nullptr || actor->player == nullptr) return S_LookupPlayerSound(defaultClass, 0, templateSound);
	const player_t* player = actor->player;
	const char* soundClass = player->SoundClass.IsNotEmpty() ? player->SoundClass.GetChars() : defaultClass;
	return S_LookupPlayerSound(soundClass, player->userinfo.GetGender(), templateSound);
}

}

void S_UpdateCameraSounds()
{
	S_UpdateSounds(ListenerActor());
}

void S_UpdateSounds(AActor* listener)
{
	if (GlobalSoundEngine == nullptr) return;
	SoundListener& record = GlobalSoundEngine->Listener();
	if (listener != nullptr)
	{
		record.position = TVector3<float>(float(listener->pos.X), float(listener->pos.Z), float(listener->pos.Y));
		record.velocity = TVector3<float>(0, 0, 0);
		record.angle = float(listener->Angles.Yaw.Degrees() * M_PI / 180.0);
		record.underwater = listener->waterlevel == 3;
		record.valid = true;
		record.Environment = nullptr;
		if (listener->Sector != nullptr && Level != nullptr && listener->Sector->ZoneNumber < Level->Zones.Size())
		{
			record.Environment = Level->Zones[listener->Sector->ZoneNumber].Environment;
		}
		record.ListenerObject = listener;
	}
	else
	{
		record = SoundListener {};
	}
	GlobalSoundEngine->UpdateSounds(Level != nullptr ? Level->time : 0);
}

namespace
{

struct InstallGameSound
{
	InstallGameSound()
	{
		SoundGameState.ActorMayPlay = ActorMayPlay;
		SoundGameState.SoundSlotsCompat = [] { return (compatflags & CompatSoundSlots) != 0; };
		SoundGameState.CalcPosVel = CalcPosVel;
		SoundGameState.ActorClassName = [](const void* actor) {
			return static_cast<const AActor*>(actor)->GetClass()->TypeName();
		};
		SoundGameState.FindSkinnedSound = FindSkinnedSound;
	}
};
InstallGameSound GameSoundInstaller;

}
