#include "simulation/actors/natives/native_services.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"

#include "world/actor_info.h"
#include "world/actor.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/actors/teleport.h"
#include "world/player.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"

namespace
{

void RemoveUnlessPlayer(AActor* actor)
{
	if (actor != nullptr && actor->player == nullptr)
	{
		actor->Destroy();
	}
}

// The actor interactions deal damage and heal until the damage code puts
// its direction-aware forms here.
int InteractionDamage(AActor* target, AActor* inflictor, AActor* source, int damage, FName damageType, int flags,
	DAngle)
{
	return P_DamageMobj(target, inflictor, source, damage, damageType, flags);
}

bool InteractionHealing(AActor* actor, int amount, int maximum)
{
	return P_GiveBody(actor, amount, maximum);
}

bool NoRaise(AActor*, AActor*, int)
{
	return false;
}

bool NoCanRaise(AActor*)
{
	return false;
}

void NoTranslation(AActor*, FName) {}
void NoParticle(const FParticleRequest&) {}
void NoDecal(AActor*, const FDecalSpray&) {}
void NoFader(FLevelLocals*, const FFlashFade&) {}

bool SeekTracer(AActor* missile, DAngle threshold, DAngle turnMax, bool precise, bool useCurrentSpeed)
{
	return P_SeekerMissile(missile, threshold.Degrees(), turnMax.Degrees(), precise, useCurrentSpeed);
}

void ExplodeMissile(AActor* missile, line_t* line, AActor* target, bool onSky, FName damageType)
{
	P_ExplodeMissile(missile, line, target, onSky, damageType);
}

int LeastCheckProximity(AActor* self, PClass* classname, double distance, int count, int flags, int selector,
	bool counting)
{
	AActor* reference = COPY_AAPTR(self, selector);
	if (reference == nullptr || classname == nullptr || reference->Level == nullptr)
	{
		return 0;
	}
	// Flag 1 counts derived classes; flag 2 asks for at most count.
	int found = 0;
	TThinkerIterator<AActor> iterator(reference->Level);
	while (AActor* actor = iterator.Next())
	{
		if (actor == reference)
		{
			continue;
		}
		const bool classMatches = (flags & 1) ? actor->GetClass()->IsDescendantOf(classname) : actor->GetClass() == classname;
		if (classMatches && (actor->pos - reference->pos).Length() <= distance)
		{
			found++;
		}
	}
	if (counting)
	{
		return found;
	}
	return (flags & 2) ? found <= count : found >= count;
}

// The message layer arrives with the HUD messages.
void NoMidPrint(FName, const char*, bool) {}

// The input numbers of the player's command: buttons, the three view
// angles and the three moves.
int LeastCheckInputNum(player_t* player, int inputNumber)
{
	if (player == nullptr)
	{
		return 0;
	}
	const usercmd_t& command = player->cmd.ucmd;
	switch (inputNumber)
	{
	case 1:
		return int(command.buttons);
	case 2:
		return command.pitch;
	case 3:
		return command.yaw;
	case 4:
		return command.roll;
	case 5:
		return command.forwardmove;
	case 6:
		return command.sidemove;
	case 7:
		return command.upmove;
	default:
		return 0;
	}
}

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

// No model formats are loaded yet.
int NoModel(const char*, const char*)
{
	return -1;
}

int NoSkin(const char*, const char*)
{
	return 0;
}

void TeleportFog(AActor* actor, const TVector3<double>& pos, bool before, bool setTarget)
{
	P_SpawnTeleportFog(actor, pos, before, setTarget);
}

bool NoWarp(AActor*, AActor*, double, double, double, double, int, double, double, double)
{
	return false;
}

void LeastRestoreSpecialPosition(AActor* actor)
{
	actor->SetOrigin(actor->SpawnPoint.X, actor->SpawnPoint.Y, actor->pos.Z, false);
	P_FindFloorCeiling(actor, FFCF_ONLYSPAWNPOS);
	actor->SetOrigin(actor->pos.X, actor->pos.Y, actor->floorz, false);
}

void NoPastViewer(AActor*) {}
void NoQuake(FLevelLocals*, AActor*, const FQuakeParams&) {}

bool ScriptPickup(AActor* item, AActor* toucher)
{
	return CallTryPickup(item, toucher);
}

bool LeastCheckMove(AActor* actor, const TVector2<double>& pos, int flags)
{
	actor->BlockingMobj = nullptr;
	actor->BlockingLine = nullptr;
	const bool noActors = (flags & 2) != 0;
	const bool noLines = (flags & 4) != 0;
	if (noActors && noLines)
	{
		return true;
	}
	if (P_CheckPosition(actor, DVector2(pos.X, pos.Y), noLines))
	{
		return true;
	}
	return noActors && actor->BlockingLine == nullptr;
}

}

// Constant, so that the table holds it before any start-up code runs: the
// subsystems above fill their entries from static initialisers.
constexpr FActorNativeServices LeastActorNativeServices = FActorNativeServices{
		RemoveUnlessPlayer, InteractionDamage, InteractionHealing, ExplodeMissile, NoRaise, NoCanRaise,
		NoTranslation, NoParticle, NoDecal, NoFader, P_SpawnMissileXYZ, P_SpawnMissileAngleZSpeed,
		P_CheckMissileSpawn, SeekTracer, LeastCheckProximity, LeastCheckMove, NoMidPrint, LeastCheckInputNum,
		PlayActorSound, StopActorSound, ActorPlaying, NoMugShot, NoModel, NoSkin, TeleportFog, NoWarp,
		LeastRestoreSpecialPosition, NoPastViewer,
		NoQuake, NoQuake, ScriptPickup };

FActorNativeServices DefaultActorNativeServices()
{
	return LeastActorNativeServices;
}

constinit FActorNativeServices ActorNativeServices = LeastActorNativeServices;
