#include "simulation/actors/missile_spawning.h"

#include <algorithm>
#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "level/setup/line_action_numbers.h"
#include "objects/class_registry.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/natives/action_conventions.h"
#include "simulation/actors/shadow_blockers.h"
#include "simulation/movement/bounce.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/try_move.h"

static FRandom pr_checkmissilespawn("CheckMissileSpawn");
static FRandom pr_spawnmissile("SpawnMissile");

namespace
{

// Sector flag: sounds started at a point of this sector are not heard.
constexpr int SECF_SILENT = 0x1;
constexpr int CHAN_MISSILE_WEAPON = 1;
constexpr int CHAN_MISSILE_VOICE = 2;
constexpr double AutoaimRange = 1024;
constexpr double SubMissileAimRange = 1024;
constexpr double FreeAimVerticalRange = 35;
// Player autoaim tries these offsets, the last entry first.
constexpr double AutoaimSpread[3] = { -5.625, 5.625, 0 };
// Degrees per step of a signed random value in the two shadow forms.
constexpr double ShadowSpreadUnit = 22.5 / 256;
constexpr double AimedShadowUnit = 16. / 360;

bool Consumed(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed) != 0;
}

int SignedShadowStep()
{
	const int first = pr_spawnmissile() & 255;
	const int second = pr_spawnmissile() & 255;
	return first - second;
}

// The offset that leads from one portal group into another.
TVector3<double> Vec3To(const AActor* from, const AActor* to)
{
	const int fromGroup = from->Sector != nullptr ? from->Sector->PortalGroup : 0;
	const int toGroup = to->Sector != nullptr ? to->Sector->PortalGroup : 0;
	const DVector2 offset = from->Level != nullptr ? from->Level->Displacement(toGroup, fromGroup) : DVector2(0, 0);
	return TVector3<double>(to->pos.X + offset.X - from->pos.X, to->pos.Y + offset.Y - from->pos.Y,
		to->pos.Z - from->pos.Z);
}

double HorizontalLength(double x, double y)
{
	return dm_sqrt(x * x + y * y);
}

double Distance2DAcross(const AActor* from, const AActor* to)
{
	const TVector3<double> delta = Vec3To(from, to);
	return HorizontalLength(delta.X, delta.Y);
}

DAngle AngleAcross(const AActor* from, const AActor* to)
{
	const TVector3<double> delta = Vec3To(from, to);
	return DAngle::fromRad(dm_atan2(delta.Y, delta.X));
}

// Player number + 1 of the actor's player, 0 without one.
uint8_t FriendPlayerOf(const AActor* actor)
{
	if (actor == nullptr || actor->player == nullptr)
	{
		return 0;
	}
	return uint8_t(actor->player - players + 1);
}

void SetSpectralOwner(AActor* missile, const AActor* owner)
{
	if (missile->flags4 & MF4_SPECTRAL)
	{
		missile->FriendPlayer = FriendPlayerOf(owner);
	}
}

void ApplyFloorClip(AActor* source, double& z)
{
	if (z != Z_ON_FLOOR && z != Z_ON_CEILING)
	{
		z -= source->Floorclip;
	}
}

// Steps 1 to 4 of both shadow forms: whether the aim is spoiled at all, and
// by how much.
bool ShadowSpoils(AActor* source, AActor* dest, const TVector3<double>& start, double& penalty)
{
	penalty = dest != nullptr ? dest->ShadowPenaltyFactor : 1.0;
	if ((source->flags6 & MF6_SEEINVISIBLE) && !(source->flags9 & MF9_SHADOWAIM))
	{
		return false;
	}
	const bool shadowy = dest != nullptr && (dest->flags & MF_SHADOW);
	if (!shadowy && !(source->flags9 & MF9_DOSHADOWBLOCK))
	{
		return false;
	}
	if (dest != nullptr && TraceForShadowBlocker(source, dest, penalty, start) != nullptr)
	{
		return true;
	}
	return shadowy;
}

void SpoilAimByRotation(AActor* source, AActor* dest, AActor* missile, const TVector3<double>& start)
{
	double penalty = 1;
	if (!ShadowSpoils(source, dest, start, penalty))
	{
		return;
	}
	const DAngle turn = DAngle::fromDeg(SignedShadowStep() * ShadowSpreadUnit * source->ShadowAimFactor * penalty);
	const double c = turn.Cos();
	const double s = turn.Sin();
	const double x = missile->Vel.X;
	const double y = missile->Vel.Y;
	missile->Vel.X = x * c - y * s;
	missile->Vel.Y = x * s + y * c;
	if (source->flags9 & MF9_SHADOWAIMVERT)
	{
		const DAngle pitch =
			DAngle::fromDeg(SignedShadowStep() * ShadowSpreadUnit * source->ShadowAimFactor * penalty);
		missile->Vel.Z = -pitch.Sin() * missile->Speed;
	}
}

void ClearInterpolation(AActor* actor)
{
	actor->Prev = actor->pos;
	actor->PrevRotation = actor->Angles;
	actor->PrevSectorGroup = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
}

double AutoaimDistance(const player_t* player)
{
	if (dmflags2 & DF2_NOAUTOAIM)
	{
		return 0;
	}
	double autoaim = player->userinfo.GetAutoaim();
	if (autoaim > 35 || autoaim < 0)
	{
		autoaim = 35;
	}
	return autoaim;
}

int ReadyWeaponFlags(const player_t* player)
{
	AActor* weapon = player->ReadyWeapon;
	if (weapon == nullptr)
	{
		return 0;
	}
	const void* field = ActorScriptField(weapon, FName("WeaponFlags"));
	return field != nullptr ? *static_cast<const int*>(field) : 0;
}

} // namespace

void P_PlaySpawnSound(AActor* missile, AActor* spawner)
{
	if (!missile->SeeSound.isvalid())
	{
		return;
	}
	if (!(missile->flags & MF_SPAWNSOUNDSOURCE))
	{
		S_Sound(missile, CHAN_MISSILE_VOICE, 0, missile->SeeSound, 1.f, ATTN_ACTOR_NORMAL);
	}
	else if (spawner != nullptr)
	{
		S_Sound(spawner, CHAN_MISSILE_WEAPON, 0, missile->SeeSound, 1.f, ATTN_ACTOR_NORMAL);
	}
	else if (missile->Sector == nullptr || !(missile->Sector->Flags & SECF_SILENT))
	{
		S_Sound(missile->Level, missile->pos, CHAN_MISSILE_WEAPON, 0, missile->SeeSound, 1.f, ATTN_ACTOR_NORMAL);
	}
}

double GetDefaultSpeed(PClassActor* type)
{
	if (type == nullptr)
	{
		return 0;
	}
	AActor* defaults = GetDefaultByType(type);
	if (G_SkillProperty(SKILLP_FastMonsters))
	{
		const void* fast = ActorScriptField(defaults, FName("FastSpeed"));
		if (fast != nullptr && *static_cast<const double*>(fast) >= 0)
		{
			return *static_cast<const double*>(fast);
		}
	}
	return defaults->Speed;
}

bool P_CheckMissileSpawn(AActor* missile, double maxdist)
{
	if ((missile->flags4 & MF4_RANDOMIZE) && missile->tics > 0)
	{
		missile->tics = std::max(1, missile->tics - (pr_checkmissilespawn() & 3));
	}

	TVector3<double> advance(0, 0, 0);
	if (maxdist > 0)
	{
		// Halved at least once, then until the step is shorter than maxdist.
		advance = missile->Vel;
		do
		{
			advance *= 0.5;
		} while (advance.X * advance.X + advance.Y * advance.Y >= maxdist * maxdist);
	}
	const DVector2 moved = missile->Level->GetPortalOffsetPosition(missile->pos.X, missile->pos.Y, advance.X, advance.Y);
	missile->pos = TVector3<double>(moved.X, moved.Y, missile->pos.Z + advance.Z);
	missile->Sector = missile->Level->PointInSubsector(moved.X, moved.Y)->sector;

	FCheckPosition tm;
	tm.DoRipping = (missile->flags2 & MF2_RIPPER) != 0;
	const bool grenade = !(missile->flags & MF_MISSILE) || (missile->bounceflags & BOUNCE_MBFBOUNCER);
	const uint32_t crossing = missile->flags2 & (MF2_ACTIVATEMCROSS | MF2_ACTIVATEPCROSS);
	missile->flags2 &= ~(MF2_ACTIVATEMCROSS | MF2_ACTIVATEPCROSS);

	if (!P_TryMove(missile, DVector2(moved.X, moved.Y), 0, nullptr, tm, true))
	{
		AActor* blocker = missile->BlockingMobj.Get();
		const bool rippedInto = blocker != nullptr && (missile->flags2 & MF2_RIPPER) && !(blocker->flags5 & MF5_DONTRIP);
		if (!rippedInto)
		{
			missile->ClearCounters();
			line_t* line = missile->BlockingLine;
			if (line != nullptr && line->special == Line_Horizon)
			{
				missile->Destroy();
			}
			else if (line != nullptr && grenade)
			{
				P_BounceWall(missile);
			}
			else
			{
				P_ExplodeMissile(missile, line, blocker);
			}
			return false;
		}
	}
	missile->flags2 |= crossing;
	ClearInterpolation(missile);
	return true;
}

AActor* P_SpawnMissileXYZ(const TVector3<double>& spawnPos, AActor* source, AActor* dest, PClassActor* type,
	bool checkspawn, AActor* owner)
{
	TVector3<double> pos = spawnPos;
	if (source == nullptr || type == nullptr)
	{
		return nullptr;
	}
	if (dest == nullptr)
	{
		Printf("P_SpawnMissileXYZ: Tried to shoot %s from %s with no destination\n", type->TypeName(),
			source->GetClass()->TypeName());
		return nullptr;
	}
	ApplyFloorClip(source, pos.Z);
	AActor* missile = AActor::StaticSpawn(source->Level, type, pos, ALLOW_REPLACE);
	if (Consumed(missile))
	{
		return nullptr;
	}
	P_PlaySpawnSound(missile, source);
	missile->target = owner != nullptr ? owner : source;

	TVector3<double> aim = Vec3To(source, dest);
	if (missile->flags3 & (MF3_FLOORHUGGER | MF3_CEILINGHUGGER))
	{
		aim.Z = 0;
	}
	else if (pos.Z - source->pos.Z >= dest->Height)
	{
		// Starting above the target's head, the missile aims at its top.
		aim.Z += dest->Height - (pos.Z - source->pos.Z);
	}
	const double length = dm_sqrt(aim.X * aim.X + aim.Y * aim.Y + aim.Z * aim.Z);
	missile->Vel = length > 0 ? aim * (missile->Speed / length) : TVector3<double>(0, 0, 0);

	SpoilAimByRotation(source, dest, missile, pos);
	missile->Angles.Yaw = DAngle::fromRad(dm_atan2(missile->Vel.Y, missile->Vel.X));
	SetSpectralOwner(missile, missile->target.Get());
	if (checkspawn && !P_CheckMissileSpawn(missile, source->radius))
	{
		return nullptr;
	}
	return Consumed(missile) ? nullptr : missile;
}

AActor* P_SpawnMissile(AActor* source, AActor* dest, PClassActor* type, AActor* owner)
{
	if (source == nullptr)
	{
		return nullptr;
	}
	const double bob = GetBobOffset(source, source->Level != nullptr ? source->Level->maptime : 0);
	return P_SpawnMissileXYZ(
		TVector3<double>(source->pos.X, source->pos.Y, source->pos.Z + MISSILE_SPAWN_HEIGHT + bob), source, dest,
		type, true, owner);
}

AActor* P_SpawnMissileZ(AActor* source, double z, AActor* dest, PClassActor* type)
{
	if (source == nullptr)
	{
		return nullptr;
	}
	return P_SpawnMissileXYZ(TVector3<double>(source->pos.X, source->pos.Y, z), source, dest, type, true, nullptr);
}

AActor* P_OldSpawnMissile(AActor* source, AActor* owner, AActor* dest, PClassActor* type)
{
	if (source == nullptr || type == nullptr)
	{
		return nullptr;
	}
	AActor* missile = AActor::StaticSpawn(source->Level, type,
		TVector3<double>(source->pos.X, source->pos.Y, source->pos.Z + MISSILE_SPAWN_HEIGHT), ALLOW_REPLACE);
	if (Consumed(missile))
	{
		return missile;
	}
	P_PlaySpawnSound(missile, source);
	missile->target = owner;
	missile->Angles.Yaw = AngleAcross(source, dest);
	missile->Vel.X = missile->Speed * missile->Angles.Yaw.Cos();
	missile->Vel.Y = missile->Speed * missile->Angles.Yaw.Sin();
	const double steps = std::max(1., Distance2DAcross(source, dest) / std::max(1., missile->Speed));
	missile->Vel.Z = (dest->pos.Z - source->pos.Z) / steps;
	SetSpectralOwner(missile, owner);
	P_CheckMissileSpawn(missile, source->radius);
	return missile;
}

AActor* P_SpawnMissileZAimed(AActor* source, double z, AActor* dest, PClassActor* type)
{
	if (source == nullptr || type == nullptr)
	{
		return nullptr;
	}
	DAngle angle = source->Angles.Yaw;
	const double dist = Distance2DAcross(source, dest);
	const double speed = GetDefaultSpeed(type);
	const double steps = speed != 0 ? dist / speed : 0;
	// A speed of 0 would divide 0 by 0 straight above or below the target:
	// such a class does not climb at all.
	double vz = 0;
	if (steps != 0)
	{
		vz = (dest->pos.Z - source->pos.Z) / steps;
	}
	else if (speed != 0)
	{
		vz = speed;
	}

	double penalty = 1;
	if (ShadowSpoils(source, dest, TVector3<double>(source->pos.X, source->pos.Y, z), penalty))
	{
		if (source->flags9 & MF9_SHADOWAIMVERT)
		{
			const DAngle pitch = DAngle::fromDeg(SignedShadowStep() * AimedShadowUnit * source->ShadowAimFactor * penalty);
			vz -= pitch.Sin() * speed;
		}
		angle += DAngle::fromDeg(SignedShadowStep() * AimedShadowUnit * source->ShadowAimFactor * penalty);
	}
	return P_SpawnMissileAngleZSpeed(source, z, type, angle, vz, speed, nullptr, true);
}

AActor* P_SpawnMissileAngleZSpeed(AActor* source, double z, PClassActor* type, DAngle angle, double vz, double speed,
	AActor* owner, bool checkspawn)
{
	if (source == nullptr || type == nullptr)
	{
		return nullptr;
	}
	ApplyFloorClip(source, z);
	AActor* missile =
		AActor::StaticSpawn(source->Level, type, TVector3<double>(source->pos.X, source->pos.Y, z), ALLOW_REPLACE);
	if (Consumed(missile))
	{
		return nullptr;
	}
	P_PlaySpawnSound(missile, source);
	missile->target = owner != nullptr ? owner : source;
	missile->Angles.Yaw = angle;
	missile->Vel = TVector3<double>(speed * angle.Cos(), speed * angle.Sin(), vz);
	SetSpectralOwner(missile, missile->target.Get());
	if (checkspawn && !P_CheckMissileSpawn(missile, source->radius))
	{
		return nullptr;
	}
	return Consumed(missile) ? nullptr : missile;
}

AActor* P_SpawnSubMissile(AActor* source, PClassActor* type, AActor* target)
{
	if (source == nullptr || type == nullptr)
	{
		return nullptr;
	}
	AActor* missile = AActor::StaticSpawn(source->Level, type, source->pos, ALLOW_REPLACE);
	if (Consumed(missile))
	{
		return nullptr;
	}
	missile->target = target;
	missile->Angles.Yaw = source->Angles.Yaw;
	missile->Vel.X = missile->Speed * missile->Angles.Yaw.Cos();
	missile->Vel.Y = missile->Speed * missile->Angles.Yaw.Sin();
	if (missile->flags4 & MF4_SPECTRAL)
	{
		if ((source->flags & MF_MISSILE) && (source->flags4 & MF4_SPECTRAL))
		{
			missile->FriendPlayer = source->FriendPlayer;
		}
		else
		{
			missile->FriendPlayer = FriendPlayerOf(target);
		}
	}
	if (!P_CheckMissileSpawn(missile, source->radius) || Consumed(missile))
	{
		return nullptr;
	}
	const DAngle pitch = P_AimLineAttack(source, source->Angles.Yaw, SubMissileAimRange);
	missile->Vel.Z = -missile->Speed * pitch.Sin();
	return missile;
}

AActor* P_SpawnPlayerMissile(AActor* source, double x, double y, double z, PClassActor* type, DAngle angle,
	FTranslatedLineTarget* pLineTarget, AActor** outMissile, bool nofreeaim, bool noautoaim, int aimflags)
{
	if (source == nullptr || type == nullptr)
	{
		return nullptr;
	}
	FTranslatedLineTarget scratch;
	if (pLineTarget == nullptr)
	{
		pLineTarget = &scratch;
	}
	player_t* player = source->player;
	const bool freelook = source->Level->IsFreelookAllowed();
	DAngle pitch;
	DAngle chosen = angle;
	if (!(aimflags & ALF_NOWEAPONCHECK) && player != nullptr && player->ReadyWeapon != nullptr &&
		((ReadyWeaponFlags(player) & WIF_NOAUTOAIM) || noautoaim))
	{
		pitch = source->Angles.Pitch;
		pLineTarget->linetarget = nullptr;
	}
	else
	{
		AActor* defaults = GetDefaultByType(type);
		const double range = defaults->maxtargetrange > 0 ? defaults->maxtargetrange * 64 : AutoaimRange;
		const DAngle vrange = DAngle::fromDeg(nofreeaim ? FreeAimVerticalRange : 0.);
		const bool firstOnly = player != nullptr && !nofreeaim && freelook && AutoaimDistance(player) <= 0.5;
		for (int index = 2; index >= 0; index--)
		{
			chosen = angle + DAngle::fromDeg(AutoaimSpread[index]);
			pitch = P_AimLineAttack(source, chosen, range, pLineTarget, vrange, aimflags & ~ALF_IGNORENOAUTOAIM);
			if (firstOnly || pLineTarget->linetarget != nullptr)
			{
				break;
			}
		}
		if (pLineTarget->linetarget == nullptr)
		{
			chosen = angle;
			if (nofreeaim || !freelook)
			{
				pitch = DAngle::fromDeg(0.);
			}
		}
	}

	if (z != Z_ON_FLOOR && z != Z_ON_CEILING)
	{
		z += source->pos.Z + source->Height / 2 - source->Floorclip;
		if (player != nullptr)
		{
			z += (ActorScriptDouble(source, FName("AttackZOffset"), 8) - 4) * player->crouchfactor;
		}
		else
		{
			z += 4;
		}
		z = std::max(z, source->floorz);
	}
	const DVector2 spot = source->Level->GetPortalOffsetPosition(source->pos.X, source->pos.Y, x, y);
	AActor* missile = AActor::StaticSpawn(source->Level, type, TVector3<double>(spot.X, spot.Y, z), ALLOW_REPLACE);
	if (outMissile != nullptr)
	{
		*outMissile = missile;
	}
	if (Consumed(missile))
	{
		return nullptr;
	}
	P_PlaySpawnSound(missile, source);
	missile->target = source;
	missile->Angles.Yaw = chosen;
	if (missile->flags3 & (MF3_FLOORHUGGER | MF3_CEILINGHUGGER))
	{
		missile->Vel.X = missile->Speed * chosen.Cos();
		missile->Vel.Y = missile->Speed * chosen.Sin();
	}
	else
	{
		const double horizontal = missile->Speed * pitch.Cos();
		missile->Vel = TVector3<double>(horizontal * chosen.Cos(), horizontal * chosen.Sin(), -missile->Speed * pitch.Sin());
	}
	SetSpectralOwner(missile, source);
	if (!P_CheckMissileSpawn(missile, source->radius))
	{
		return nullptr;
	}
	return Consumed(missile) ? nullptr : missile;
}
