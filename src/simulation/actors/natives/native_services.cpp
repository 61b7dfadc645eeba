#include "simulation/actors/natives/native_services.h"

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/actors/thing_functions.h"
#include "world/player.h"
#include "simulation/movement/flash_fader.h"
#include "simulation/specials/effects/earthquakes.h"

namespace
{

bool InteractionHealing(AActor* actor, int amount, int maximum)
{
	return P_GiveBody(actor, amount, maximum);
}

void StartFader(FLevelLocals* level, const FFlashFade& fade)
{
	P_CreateFlashFader(level, fade.red1, fade.green1, fade.blue1, fade.alpha1, fade.red2, fade.green2, fade.blue2,
		fade.alpha2, fade.seconds, fade.foreground, true);
}

bool SeekTracer(AActor* missile, DAngle threshold, DAngle turnMax, bool precise, bool useCurrentSpeed)
{
	return P_SeekerMissile(missile, threshold.Degrees(), turnMax.Degrees(), precise, useCurrentSpeed);
}

void ExplodeMissile(AActor* missile, line_t* line, AActor* target, bool onSky, FName damageType)
{
	P_ExplodeMissile(missile, line, target, onSky, damageType);
}

// The message layer arrives with the HUD messages.
void NoMidPrint(FName, const char*, bool) {}

void PlayActorSound(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation)
{
	S_Sound(actor, channel, flags, sound, volume, attenuation);
}

void StopActorSound(AActor* actor, int channel)
{
	S_StopSound(actor, channel);
}

bool ActorPlaying(AActor* actor, int channel, FSoundID sound)
{
	return S_IsActorPlayingSomething(actor, channel, sound);
}

void NoMugShot(const char*) {}

// A level without the scene (the scene fills these) has no model list.
int NoModel(const char*, const char*)
{
	return -1;
}

bool NoModelIdentity(int, FString*, FString*)
{
	return false;
}

int NoSkin(const char*, const char*)
{
	return 0;
}


void NoPastViewer(AActor*) {}

void StartQuakeXYZ(FLevelLocals* level, AActor* center, const FQuakeParams& quake)
{
	P_StartQuakeXYZ(level, center, 0, quake.intensityX, quake.intensityY, quake.intensityZ, quake.duration,
		quake.damageRadius, quake.tremorRadius, quake.sound, quake.flags, quake.waveSpeedX, quake.waveSpeedY,
		quake.waveSpeedZ, quake.falloff, quake.highpoint, quake.rollIntensity, quake.rollWave, quake.damageMultiplier,
		quake.thrustMultiplier, quake.damage);
}


bool ScriptPickup(AActor* item, AActor* toucher)
{
	return CallTryPickup(item, toucher);
}


}

// Constant, so that the table holds it before any start-up code runs: the
// subsystems above fill their entries from static initialisers.
constexpr FActorNativeServices LeastActorNativeServices = FActorNativeServices{
		P_RemoveThing, InteractionHealing, ExplodeMissile, P_Thing_Raise, StartFader,
		P_SpawnMissileXYZ, P_SpawnMissileAngleZSpeed, P_CheckMissileSpawn, SeekTracer, NoMidPrint, PlayActorSound,
		StopActorSound, ActorPlaying, NoMugShot, NoModel, NoSkin, NoModelIdentity, P_Thing_Warp, NoPastViewer,
		StartQuakeXYZ, ScriptPickup };

FActorNativeServices DefaultActorNativeServices()
{
	return LeastActorNativeServices;
}

constinit FActorNativeServices ActorNativeServices = LeastActorNativeServices;
