#include "simulation/specials/effects/earthquakes.h"

#include <algorithm>
#include <cmath>

#include "common/audio/sound/sound_serializer.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/movement/multi_block_iterators.h"
#include "simulation/specials/movers/sector_effect.h"
#include "simulation/specials/actor_calls.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"

IMPLEMENT_CLASS(DEarthquake, false, true)
IMPLEMENT_POINTERS_START(DEarthquake)
IMPLEMENT_POINTER(m_Spot)
IMPLEMENT_POINTERS_END

namespace
{

// The shake is seen by each player alone: its jitter never touches the
// game's own random sequence.
FRandom pr_quake("Quake", true);

// The sound flag that loops a sound on its channel.
constexpr int LoopSound = 256;
// The collection of portal groups fully in three dimensions.
constexpr int FullPortalGroups3D = 2;

bool Gone(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed);
}

// The spot's position seen from the victim's portal group.
DVector2 FromVictim(const AActor* spot, const AActor* victim)
{
	FLevelLocals* level = spot->Level;
	const int from = victim->Sector != nullptr ? victim->Sector->PortalGroup : 0;
	const int to = spot->Sector != nullptr ? spot->Sector->PortalGroup : 0;
	const DVector2 shift = from == to || level == nullptr ? DVector2(0, 0) : level->Displacement(from, to);
	return DVector2(spot->pos.X - (victim->pos.X + shift.X), spot->pos.Y - (victim->pos.Y + shift.Y));
}

void SerializeTriple(FSerializer& arc, const char* key, double (&values)[3])
{
	if (!arc.BeginArray(key)) return;
	if (arc.isReading())
	{
		const unsigned size = arc.ArraySize();
		for (unsigned i = 0; i < size && i < 3; i++) ::Serialize(arc, nullptr, values[i], nullptr);
	}
	else
	{
		for (double& value : values) ::Serialize(arc, nullptr, value, nullptr);
	}
	arc.EndArray();
}

}

void DEarthquake::Construct(AActor* center, double intensityX, double intensityY, double intensityZ, int duration,
	double damageRadius, double tremorRadius, FSoundID quakeSound, int flags, double waveSpeedX, double waveSpeedY,
	double waveSpeedZ, double falloff, int highpoint, double rollIntensity, double rollWave, double damageMultiplier,
	double thrustMultiplier, int damage)
{
	m_Spot = center;
	m_Intensity[0] = intensityX;
	m_Intensity[1] = intensityY;
	m_Intensity[2] = intensityZ;
	m_Countdown = m_CountdownStart = duration;
	m_DamageRadius = damageRadius;
	m_TremorRadius = tremorRadius;
	m_QuakeSFX = quakeSound;
	m_Flags = flags;
	m_WaveSpeed[0] = waveSpeedX;
	m_WaveSpeed[1] = waveSpeedY;
	m_WaveSpeed[2] = waveSpeedZ;
	m_Falloff = falloff;
	m_Highpoint = m_MiniCount = highpoint;
	m_RollIntensity = rollIntensity;
	m_RollWave = rollWave;
	m_DamageMultiplier = damageMultiplier;
	m_ThrustMultiplier = thrustMultiplier;
	m_Damage = damage;
}

void DEarthquake::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "spot", m_Spot, (AActor**)nullptr);
	SerializeTriple(arc, "intensity", m_Intensity);
	::Serialize(arc, "countdown", m_Countdown, nullptr);
	::Serialize(arc, "tremorradius", m_TremorRadius, nullptr);
	::Serialize(arc, "damageradius", m_DamageRadius, nullptr);
	::Serialize(arc, "quakesfx", m_QuakeSFX, nullptr);
	::Serialize(arc, "quakeflags", m_Flags, nullptr);
	::Serialize(arc, "countdownstart", m_CountdownStart, nullptr);
	SerializeTriple(arc, "wavespeed", m_WaveSpeed);
	::Serialize(arc, "falloff", m_Falloff, nullptr);
	::Serialize(arc, "highpoint", m_Highpoint, nullptr);
	::Serialize(arc, "minicount", m_MiniCount, nullptr);
	::Serialize(arc, "rollintensity", m_RollIntensity, nullptr);
	::Serialize(arc, "rollwave", m_RollWave, nullptr);
	// Savegames before these keys existed read the starters' defaults.
	double damageMultiplier = 1.0, thrustMultiplier = 0.5;
	int damage = 0;
	if (!arc.isReading())
	{
		damageMultiplier = m_DamageMultiplier;
		thrustMultiplier = m_ThrustMultiplier;
		damage = m_Damage;
	}
	::Serialize(arc, "damagemultiplier", damageMultiplier, nullptr);
	::Serialize(arc, "thrustmultiplier", thrustMultiplier, nullptr);
	::Serialize(arc, "damage", damage, nullptr);
	if (!arc.isReading()) return;
	m_DamageMultiplier = damageMultiplier;
	m_ThrustMultiplier = thrustMultiplier;
	m_Damage = damage;
	// A duration below one tic would never end and divide by zero.
	m_CountdownStart = std::max(m_CountdownStart, 1);
}

double DEarthquake::GetFalloff(double dist, double radius) const
{
	if (m_Falloff <= 0 || dist <= m_Falloff || m_Falloff >= radius || dist >= radius) return 1;
	return 1 - (dist - m_Falloff) / (radius - m_Falloff);
}

double DEarthquake::GetModWave(double ticFrac, double waveMultiplier) const
{
	const double radians = (m_Countdown - ticFrac) * waveMultiplier * (2 * M_PI / 35);
	return DM_SinDeg(radians * (180 / M_PI));
}

double DEarthquake::GetModIntensity(double intensity, bool fake) const
{
	intensity *= 2;
	const int scaleDownUp = m_Flags & (QF_SCALEDOWN | QF_SCALEUP);
	if (scaleDownUp == 0) return intensity;
	const bool inRange = m_Highpoint >= 1 && m_Highpoint < m_CountdownStart;
	int divisor = inRange ? m_Highpoint : m_CountdownStart;
	int scalar;
	if (scaleDownUp == (QF_SCALEDOWN | QF_SCALEUP))
	{
		if (inRange && m_MiniCount >= 1)
		{
			scalar = (m_Flags & QF_MAX) ? m_MiniCount : m_Highpoint - m_MiniCount;
		}
		else if (inRange)
		{
			divisor = m_CountdownStart - m_Highpoint;
			scalar = (m_Flags & QF_MAX) ? divisor - m_Countdown : m_Countdown;
		}
		else
		{
			const int elapsed = m_CountdownStart - m_Countdown;
			scalar = (m_Flags & QF_MAX) ? std::max(m_Countdown, elapsed) : std::min(m_Countdown, elapsed);
		}
		scalar = std::min(scalar, divisor);
		if (!fake && (m_Flags & QF_FULLINTENSITY)) scalar *= 2;
	}
	else if (scaleDownUp == QF_SCALEDOWN)
	{
		scalar = std::min(m_Countdown, divisor);
	}
	else
	{
		scalar = m_Highpoint >= 1 ? m_Highpoint - m_MiniCount : m_CountdownStart - m_Countdown;
		scalar = std::min(scalar, divisor);
	}
	// A damaged savegame may leave nothing to divide by.
	if (divisor == 0) return intensity;
	return intensity * scalar / divisor;
}

void DEarthquake::DoQuakeDamage(DEarthquake* quake, AActor* victim, bool falloff) const
{
	if (quake == nullptr || victim == nullptr || Gone(quake->m_Spot)) return;
	const DVector2 d = FromVictim(quake->m_Spot, victim);
	const double dist = std::sqrt(d.X * d.X + d.Y * d.Y);
	const double tf = falloff ? quake->GetFalloff(dist, quake->m_DamageRadius) : 1;
	if (!(dist < quake->m_DamageRadius && victim->pos.Z <= victim->floorz)) return;
	if (!(quake->m_Flags & QF_SHAKEONLY) && pr_quake() < 50)
	{
		const int base = quake->m_Damage >= 1 ? quake->m_Damage : (pr_quake() & 7) + 1;
		const int amount = std::max(1, int(base * tf * quake->m_DamageMultiplier));
		CallActors(SpecialActorCalls.DamageMobj, victim, nullptr, nullptr, amount, NAME_Quake, 0, 0.);
		if (Gone(victim)) return;
	}
	if (!(victim->flags7 & MF7_DONTTHRUST) && quake->m_ThrustMultiplier > 0)
	{
		const double angle = victim->Angles.Yaw.Degrees() + pr_quake();
		victim->Vel.X += tf * quake->m_Intensity[0] * DM_CosDeg(angle) * quake->m_ThrustMultiplier;
		victim->Vel.Y += tf * quake->m_Intensity[1] * DM_SinDeg(angle) * quake->m_ThrustMultiplier;
	}
}

void DEarthquake::Tick()
{
	if (Gone(m_Spot))
	{
		m_Spot = nullptr;
		Destroy();
		return;
	}
	// Without a sound engine (a program that plays no sound) the quake is
	// silent.
	const bool sounds = GlobalSoundEngine != nullptr;
	if (sounds && !S_IsActorPlayingSomething(m_Spot, CHAN_BODY, m_QuakeSFX))
	{
		S_Sound(m_Spot, CHAN_BODY, LoopSound, m_QuakeSFX, 1.f, 1.f);
	}
	if (m_DamageRadius > 0)
	{
		if (m_Flags & QF_AFFECTACTORS)
		{
			FPortalGroupArray groups(FullPortalGroups3D);
			FMultiBlockThingsIterator it(groups, m_Spot, m_DamageRadius, false);
			FMultiBlockThingsIterator::CheckResult found;
			while (it.Next(&found))
			{
				if (found.thing != m_Spot) DoQuakeDamage(this, found.thing, (m_Flags & QF_DAMAGEFALLOFF) != 0);
			}
		}
		else
		{
			for (int i = 0; i < MAXPLAYERS; i++)
			{
				if (!playeringame[i] || players[i].mo == nullptr || (players[i].cheats & CF_NOCLIP)) continue;
				DoQuakeDamage(this, players[i].mo, (m_Flags & QF_DAMAGEFALLOFF) != 0);
			}
		}
	}
	if (m_MiniCount > 0) m_MiniCount--;
	// A countdown already at or below zero (a damaged savegame) ends now too.
	if (--m_Countdown > 0) return;
	if (sounds && !Gone(m_Spot) && S_IsActorPlayingSomething(m_Spot, CHAN_BODY, m_QuakeSFX))
	{
		S_StopSound(m_Spot, CHAN_BODY);
	}
	Destroy();
}

int DEarthquake::StaticGetQuakeIntensities(double ticFrac, AActor* victim, FQuakeJiggers& jiggers)
{
	if (victim == nullptr || victim->Level == nullptr) return 0;
	if (victim->player != nullptr && (victim->player->cheats & CF_NOCLIP)) return 0;
	int count = 0;
	TThinkerIterator<DEarthquake> it(victim->Level, STAT_EARTHQUAKE);
	for (DEarthquake* quake; (quake = it.Next()) != nullptr;)
	{
		if (quake->m_Spot == nullptr) continue;
		if (Gone(quake->m_Spot))
		{
			quake->m_Spot = nullptr;
			continue;
		}
		if ((quake->m_Flags & QF_GROUNDONLY) && victim->pos.Z > victim->floorz) continue;
		const DVector2 d = FromVictim(quake->m_Spot, victim);
		double distSquared = d.X * d.X + d.Y * d.Y;
		if (quake->m_Flags & QF_3D)
		{
			const double dz = quake->m_Spot->pos.Z - victim->pos.Z;
			distSquared += dz * dz;
		}
		const double dist = std::sqrt(distSquared);
		if (!(dist < quake->m_TremorRadius)) continue;
		count++;
		const double falloff = quake->GetFalloff(dist, quake->m_TremorRadius);
		const double roll = quake->GetModIntensity(quake->m_RollIntensity);
		double intensity[3];
		for (int i = 0; i < 3; i++) intensity[i] = quake->GetModIntensity(quake->m_Intensity[i]);
		const bool relative = (quake->m_Flags & QF_RELATIVE) != 0;
		if (!(quake->m_Flags & QF_WAVE))
		{
			jiggers.RollIntensity = falloff * std::max(roll, jiggers.RollIntensity);
			double* target = relative ? jiggers.RelIntensity : jiggers.Intensity;
			for (int i = 0; i < 3; i++) target[i] = std::max(target[i], falloff * intensity[i]);
		}
		else
		{
			const double scale = quake->GetModIntensity(1.0, true);
			jiggers.RollWave = scale * falloff * roll * quake->GetModWave(ticFrac, quake->m_RollWave);
			double* target = relative ? jiggers.RelOffset : jiggers.Offset;
			for (int i = 0; i < 3; i++)
			{
				target[i] += intensity[i] * quake->GetModWave(ticFrac, quake->m_WaveSpeed[i]) * falloff * scale;
			}
		}
	}
	return count;
}

bool P_StartQuakeXYZ(FLevelLocals* level, AActor* activator, int tid, double intensityX, double intensityY,
	double intensityZ, int duration, double damageRadius, double tremorRadius, FSoundID quakeSound, int flags,
	double waveSpeedX, double waveSpeedY, double waveSpeedZ, double falloff, int highpoint, double rollIntensity,
	double rollWave, double damageMultiplier, double thrustMultiplier, int damage)
{
	intensityX = std::clamp(intensityX, 0., 9.);
	intensityY = std::clamp(intensityY, 0., 9.);
	intensityZ = std::clamp(intensityZ, 0., 9.);
	// A duration below one tic would never count down to its end.
	duration = std::max(duration, 1);
	const auto start = [&](AActor* center) {
		SpawnLevelThinker<DEarthquake>(level, STAT_EARTHQUAKE, center, intensityX, intensityY, intensityZ, duration,
			damageRadius, tremorRadius, quakeSound, flags, waveSpeedX, waveSpeedY, waveSpeedZ, falloff, highpoint,
			rollIntensity, rollWave, damageMultiplier, thrustMultiplier, damage);
	};
	if (tid == 0)
	{
		if (activator == nullptr) return false;
		start(activator);
		return true;
	}
	bool started = false;
	for (AActor* actor = level->TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid != tid || Gone(actor)) continue;
		start(actor);
		started = true;
	}
	return started;
}

bool P_StartQuake(FLevelLocals* level, AActor* activator, int tid, double intensity, int duration,
	double damageRadius, double tremorRadius, FSoundID quakeSound)
{
	return P_StartQuakeXYZ(level, activator, tid, intensity, intensity, 0, duration, damageRadius, tremorRadius,
		quakeSound, 0, 0, 0, 0, 0, 0, 0, 0, 1.0, 0.5, 0);
}
