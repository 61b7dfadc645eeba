#pragma once
// Earthquakes: a thinker around a thing that shakes the view of players in
// its tremor radius and hurts and jolts things on the floor in its damage
// radius while its sound loops; the view asks for the combined shake.

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "objects/thinker.h"

class AActor;

// Thinker list of the earthquakes.
constexpr int STAT_EARTHQUAKE = 40;

// What the earthquakes around a viewer do to its view this frame: amplitudes
// of random jitter and wave offsets, in the world's or the viewer's frame.
struct FQuakeJiggers
{
	double Intensity[3] = {};
	double RelIntensity[3] = {};
	double Offset[3] = {};
	double RelOffset[3] = {};
	double RollIntensity = 0;
	double RollWave = 0;
};

enum
{
	QF_RELATIVE = 0x1,
	QF_SCALEDOWN = 0x2,
	QF_SCALEUP = 0x4,
	QF_MAX = 0x8,
	QF_FULLINTENSITY = 0x10,
	QF_WAVE = 0x20,
	QF_3D = 0x40,
	QF_GROUNDONLY = 0x80,
	QF_AFFECTACTORS = 0x100,
	QF_SHAKEONLY = 0x200,
	QF_DAMAGEFALLOFF = 0x400,
};

class DEarthquake : public DThinker
{
	DECLARE_CLASS(DEarthquake, DThinker)
public:
	void Construct(AActor* center, double intensityX, double intensityY, double intensityZ, int duration,
		double damageRadius, double tremorRadius, FSoundID quakeSound, int flags, double waveSpeedX,
		double waveSpeedY, double waveSpeedZ, double falloff, int highpoint, double rollIntensity,
		double rollWave, double damageMultiplier, double thrustMultiplier, int damage);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	// The shake of every earthquake whose tremor reaches the victim, added to
	// jiggers; the number of those earthquakes. ticFrac: the part of the
	// current tic already gone.
	static int StaticGetQuakeIntensities(double ticFrac, AActor* victim, FQuakeJiggers& jiggers);

	double GetModIntensity(double intensity, bool fake = false) const;
	double GetModWave(double ticFrac, double waveMultiplier) const;
	double GetFalloff(double dist, double radius) const;
	void DoQuakeDamage(DEarthquake* quake, AActor* victim, bool falloff) const;

	AActor* m_Spot = nullptr;
	double m_TremorRadius = 0, m_DamageRadius = 0;
	int m_Countdown = 0;
	int m_CountdownStart = 0;
	FSoundID m_QuakeSFX;
	int m_Flags = 0;
	double m_Intensity[3] = {};
	double m_WaveSpeed[3] = {};
	double m_Falloff = 0;
	int m_Highpoint = 0, m_MiniCount = 0;
	double m_RollIntensity = 0, m_RollWave = 0;
	double m_DamageMultiplier = 1, m_ThrustMultiplier = 0.5;
	int m_Damage = 0;
};

// Starts an earthquake on every thing with the id, or on the activator for
// id 0; each intensity is kept within 0 to 9 and a duration below one tic
// lasts one. True when one started.
bool P_StartQuakeXYZ(FLevelLocals* level, AActor* activator, int tid, double intensityX, double intensityY,
	double intensityZ, int duration, double damageRadius, double tremorRadius, FSoundID quakeSound, int flags,
	double waveSpeedX, double waveSpeedY, double waveSpeedZ, double falloff, int highpoint, double rollIntensity,
	double rollWave, double damageMultiplier, double thrustMultiplier, int damage);
bool P_StartQuake(FLevelLocals* level, AActor* activator, int tid, double intensity, int duration,
	double damageRadius, double tremorRadius, FSoundID quakeSound);
