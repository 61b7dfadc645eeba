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

void NoExplosion(AActor*, line_t*, AActor*, bool, FName) {}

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

// A missile placed and sent on its way, without the missile code's spawn
// checks: it flies at its class's speed and belongs to owner.
AActor* LaunchMissile(FLevelLocals* level, PClassActor* type, const TVector3<double>& pos, AActor* owner,
	DAngle angle, double vz, double speed)
{
	if (level == nullptr || type == nullptr)
	{
		return nullptr;
	}
	AActor* missile = AActor::StaticSpawn(level, type, pos, ALLOW_REPLACE);
	if (missile == nullptr || (missile->Flags & FlagDestroyed))
	{
		return nullptr;
	}
	missile->target = owner;
	missile->Angles.Yaw = angle;
	missile->Vel = TVector3<double>(angle.ToVector(speed), vz);
	return missile;
}

AActor* LeastSpawnMissileXYZ(const TVector3<double>& pos, AActor* source, AActor* dest, PClassActor* type, bool,
	AActor* owner)
{
	if (source == nullptr)
	{
		return nullptr;
	}
	const double speed = type != nullptr ? GetDefaultByType(type)->Speed : 0;
	TVector3<double> toward(source->Angles.Yaw.ToVector(), 0);
	if (dest != nullptr)
	{
		toward = TVector3<double>(dest->pos.X, dest->pos.Y, dest->pos.Z + dest->Height / 2) - pos;
	}
	const double horizontal = toward.XY().Length();
	const double length = toward.Length();
	const DAngle angle = horizontal > 0 ? DAngle::fromRad(std::atan2(toward.Y, toward.X)) : source->Angles.Yaw;
	const double vz = length > 0 ? speed * toward.Z / length : 0;
	const double hspeed = length > 0 ? speed * horizontal / length : speed;
	return LaunchMissile(source->Level, type, pos, owner != nullptr ? owner : source, angle, vz, hspeed);
}

AActor* LeastSpawnMissileAngleZSpeed(AActor* source, double z, PClassActor* type, DAngle angle, double vz,
	double speed, AActor* owner, bool)
{
	if (source == nullptr)
	{
		return nullptr;
	}
	return LaunchMissile(source->Level, type, TVector3<double>(source->pos.X, source->pos.Y, z),
		owner != nullptr ? owner : source, angle, vz, speed);
}

bool LeastCheckMissileSpawn(AActor* missile, double)
{
	return missile != nullptr;
}

bool NoSeeking(AActor*, DAngle, DAngle, bool, bool)
{
	return false;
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
		RemoveUnlessPlayer, InteractionDamage, InteractionHealing, NoExplosion, NoRaise, NoCanRaise,
		NoTranslation, NoParticle, NoDecal, NoFader, LeastSpawnMissileXYZ, LeastSpawnMissileAngleZSpeed,
		LeastCheckMissileSpawn, NoSeeking, LeastCheckProximity, LeastCheckMove, NoMidPrint, LeastCheckInputNum,
		PlayActorSound, StopActorSound, ActorPlaying, NoMugShot, NoModel, NoSkin, TeleportFog, NoWarp,
		LeastRestoreSpecialPosition, NoPastViewer,
		NoQuake, NoQuake, ScriptPickup };

FActorNativeServices DefaultActorNativeServices()
{
	return LeastActorNativeServices;
}

constinit FActorNativeServices ActorNativeServices = LeastActorNativeServices;
