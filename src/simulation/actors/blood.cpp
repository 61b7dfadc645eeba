// Blood of hit actors: the blood actor with the damage-dependent start of
// the Doom, Strife and Chex games, the splatters of missiles and axes, and
// what ripping missiles draw.

#include <algorithm>

#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/effects.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/label_lists.h"

namespace
{

FRandom pr_spawnblood("SpawnBlood");
FRandom pr_splatter("BloodSplatter");
FRandom pr_splat("FAxeSplatter");
FRandom pr_ripperblood("RipperBlood");

constexpr int BloodSplashParticles = 40;
constexpr int RipperSplashParticles = 28;

bool IsGone(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed) != 0;
}

// The particle setting for this blood: a blood class that cannot show
// particles shows sprites only.
int BloodType(PClassActor* bloodClass)
{
	if (bloodClass != nullptr && !(GetDefaultByType(bloodClass)->flags4 & MF4_ALLOWPARTICLES)) return 0;
	return *cl_bloodtype;
}

bool OwnsState(const PClassActor* cls, const FState* state)
{
	const FActorInfo* info = ActorInfo(cls);
	return info != nullptr && state >= info->OwnedStates && state < info->OwnedStates + info->NumOwnedStates;
}

// Starts the blood later in its animation for lighter hits: by two frames
// below 9 damage, by one from 9 to 12.
void AdvanceBlood(AActor* blood, int damage)
{
	if (gameinfo.gametype == GAME_Strife)
	{
		if (damage >= 14)
		{
			const FName spray[] = { NAME_Spray };
			if (FState* state = FindState(blood->GetClass(), 1, spray, true))
			{
				blood->SetState(state);
				return;
			}
		}
		else
		{
			damage += 2;
		}
	}
	const int advance = damage <= 12 && damage >= 9 ? 1 : damage < 9 ? 2 : 0;
	FState* spawn = blood->SpawnState;
	for (const PClass* cls = blood->GetClass(); cls != nullptr && cls != RUNTIME_CLASS(AActor); cls = cls->ParentClass)
	{
		const auto* actorClass = static_cast<const PClassActor*>(cls);
		if (!OwnsState(actorClass, spawn)) continue;
		if (OwnsState(actorClass, spawn + advance)) blood->SetState(spawn + advance);
		else if (advance == 2 && OwnsState(actorClass, spawn + 1)) blood->SetState(spawn + 1);
		return;
	}
}

void TakeBloodLook(AActor* blood, AActor* bleeder, int bloodType)
{
	if (!(blood->flags2 & MF2_DONTTRANSLATE)) blood->Translation = bleeder->BloodTranslation;
	if (bloodType > 1) blood->renderflags |= RF_INVISIBLE;
}

} // namespace

AActor* P_SpawnBlood(const TVector3<double>& pos0, DAngle direction, int damage, AActor* bleeder)
{
	PClassActor* bloodClass = bleeder->GetBloodType(0);
	const int bloodType = BloodType(bloodClass);
	TVector3<double> pos = pos0;
	pos.Z += pr_spawnblood.Random2() / 64.;

	AActor* blood = nullptr;
	if (bloodClass != nullptr)
	{
		blood = AActor::StaticSpawn(bleeder->Level, bloodClass, pos, NO_REPLACE);
		if (IsGone(blood)) return nullptr;
		blood->Vel.Z = 2;
		blood->Angles.Yaw = direction;
		if (blood->flags5 & MF5_PUFFGETSOWNER) blood->target = bleeder;
		const int family = gameinfo.gametype;
		if ((family & (GAME_Doom | GAME_Chex)) && blood->tics > 0)
		{
			blood->tics = std::max(1, blood->tics - (pr_spawnblood() & 3));
		}
		if (!(blood->flags2 & MF2_DONTTRANSLATE)) blood->Translation = bleeder->BloodTranslation;
		if (family & (GAME_Doom | GAME_Strife | GAME_Chex)) AdvanceBlood(blood, damage);
		if (IsGone(blood)) return nullptr;
		if (bloodType > 1) blood->renderflags |= RF_INVISIBLE;
	}
	if (bloodType >= 1)
	{
		P_DrawSplash2(bleeder->Level, BloodSplashParticles, pos, direction, 2, BloodSplashKind(bleeder));
	}
	return blood;
}

void P_BloodSplatter(const TVector3<double>& pos, AActor* bleeder, DAngle hitangle)
{
	PClassActor* bloodClass = bleeder->GetBloodType(1);
	const int bloodType = BloodType(bloodClass);
	if (bloodClass != nullptr)
	{
		AActor* blood = AActor::StaticSpawn(bleeder->Level, bloodClass, pos, NO_REPLACE);
		if (!IsGone(blood))
		{
			blood->target = bleeder;
			blood->Vel.X = pr_splatter.Random2() / 64.;
			blood->Vel.Y = pr_splatter.Random2() / 64.;
			blood->Vel.Z = 3;
			TakeBloodLook(blood, bleeder, bloodType);
		}
	}
	if (bloodType >= 1)
	{
		P_DrawSplash2(bleeder->Level, BloodSplashParticles, pos, hitangle - DAngle::fromDeg(180), 2,
			BloodSplashKind(bleeder));
	}
}

void P_BloodSplatter2(const TVector3<double>& pos0, AActor* bleeder, DAngle hitangle)
{
	PClassActor* bloodClass = bleeder->GetBloodType(2);
	const int bloodType = BloodType(bloodClass);
	const double xofs = ((pr_splat() & 255) - 128) / 32.;
	const double yofs = ((pr_splat() & 255) - 128) / 32.;
	const TVector3<double> pos(pos0.X + xofs, pos0.Y + yofs, pos0.Z);
	if (bloodClass != nullptr)
	{
		AActor* blood = AActor::StaticSpawn(bleeder->Level, bloodClass, pos, NO_REPLACE);
		if (!IsGone(blood))
		{
			blood->target = bleeder;
			TakeBloodLook(blood, bleeder, bloodType);
		}
	}
	if (bloodType >= 1)
	{
		P_DrawSplash2(bleeder->Level, BloodSplashParticles, pos, hitangle - DAngle::fromDeg(180), 2,
			BloodSplashKind(bleeder));
	}
}

void P_RipperBlood(AActor* missile, AActor* bleeder)
{
	PClassActor* bloodClass = bleeder->GetBloodType(0);
	const int bloodType = BloodType(bloodClass);
	const double xo = pr_ripperblood.Random2() / 16.;
	const double yo = pr_ripperblood.Random2() / 16.;
	const double zo = pr_ripperblood.Random2() / 16.;
	FLevelLocals* level = missile->Level;
	const DVector2 xy = level->GetPortalOffsetPosition(missile->pos.X, missile->pos.Y, xo, yo);
	const TVector3<double> pos(xy.X, xy.Y, missile->pos.Z + zo);
	if (bloodClass != nullptr)
	{
		AActor* blood = AActor::StaticSpawn(level, bloodClass, pos, NO_REPLACE);
		if (!IsGone(blood))
		{
			if (blood->flags5 & MF5_PUFFGETSOWNER) blood->target = bleeder;
			if (gameinfo.gametype == GAME_Heretic) blood->flags |= MF_NOGRAVITY;
			blood->Vel.X = missile->Vel.X / 2;
			blood->Vel.Y = missile->Vel.Y / 2;
			blood->tics += pr_ripperblood() & 3;
			TakeBloodLook(blood, bleeder, bloodType);
		}
	}
	if (bloodType >= 1)
	{
		const DVector2 offset = level->Displacement(missile->Sector->PortalGroup, bleeder->Sector->PortalGroup);
		const TVector2<double> toMissile(missile->pos.X + offset.X - bleeder->pos.X,
			missile->pos.Y + offset.Y - bleeder->pos.Y);
		const DAngle angle = DAngle::fromDeg(dm_atan2(toMissile.Y, toMissile.X) * (180. / 3.14159265358979323846) + 180);
		P_DrawSplash2(level, RipperSplashParticles, pos, angle, 0, BloodSplashKind(bleeder));
	}
}
