#pragma once
// Projectiles in the damage tests' one-room level: missile classes with the
// death states an explosion chooses between, and a record of the sounds
// started and the impact decals asked for.

#include "damage_world.h"

#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "simulation/movement/effects.h"
#include "support/sound_table.h"

namespace missiletest
{

struct HeardSound
{
	AActor* actor;
	int channel;
	FSoundID sound;
	float volume;
	float attenuation;
};
inline std::vector<HeardSound> Heard;
inline std::vector<FEffectRequest> Decals;

class MissileWorld : public damagetest::DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		Heard.clear();
		Decals.clear();
		SoundStarted = [](AActor* actor, const TVector3<double>*, int channel, FSoundID sound, float volume,
						   float attenuation) { Heard.push_back({ actor, channel, sound, volume, attenuation }); };
		EffectRequestObserver = [](const FEffectRequest& request) {
			if (request.kind == FEffectRequest::ImpactDecal) Decals.push_back(request);
		};
		boom = FSoundID(testsupport::DefineSound("test/boom"));
		bounce = FSoundID(testsupport::DefineSound("test/bounce"));
		see = FSoundID(testsupport::DefineSound("test/see"));
	}

	void TearDown() override
	{
		SoundStarted = nullptr;
		EffectRequestObserver = nullptr;
		DamageWorld::TearDown();
	}

	// A projectile 8 across and 8 high flying at speed 10, with a state
	// under each label.
	PClassActor* Missile(const char* name,
		std::initializer_list<const char*> labels = { "Spawn", "Death", "Death.Sky", "Death.Extreme", "Crash" })
	{
		PClassActor* cls = WithStates(name, labels);
		AActor* defaults = Defaults(cls);
		defaults->flags |= MF_MISSILE | MF_NOGRAVITY | MF_DROPOFF | MF_NOBLOCKMAP;
		defaults->radius = 4;
		defaults->Height = 8;
		defaults->Speed = 10;
		defaults->DeathSound = boom;
		return cls;
	}

	AActor* Fly(PClassActor* cls, double x, double y, double z, const TVector3<double>& vel)
	{
		AActor* missile = AActor::StaticSpawn(level, cls, TVector3<double>(x, y, z), NO_REPLACE);
		missile->Vel = vel;
		return missile;
	}

	bool In(AActor* actor, PClassActor* cls, const char* label)
	{
		return actor->curstate == FindStateByString(cls, label, true);
	}

	static int HeardOf(FSoundID sound)
	{
		int count = 0;
		for (const HeardSound& heard : Heard) count += heard.sound == sound;
		return count;
	}

	FSoundID boom, bounce, see;
};

} // namespace missiletest
