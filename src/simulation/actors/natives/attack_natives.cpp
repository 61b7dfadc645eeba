// The attack natives of actors, with their script entries.

#include "simulation/actors/natives/attacks.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/ai/boss_death.h"
#include "simulation/actors/ai/chase.h"
#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/line_attack.h"
#include "simulation/actors/natives/action_conventions.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/actors/natives/random_generators.h"
#include "world/player.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/puffs.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/radius_attack.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/rail_attack.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/wall_blood.h"
#include "world/rail_params.h"
#include "simulation/movement/sight.h"

namespace
{

// The hitscan range of monster attacks, and the vertical aim range of a
// railgun, in degrees.
constexpr double ATTACK_MISSILE_RANGE = 2048;
constexpr double RAIL_AIM_RANGE = 60;
// Sight check flags: none, and the refire check's "ignore actors and
// portals" pair.
constexpr int ATTACK_SIGHT_PLAIN = 0;
constexpr int REFIRE_SIGHT_FLAGS = 6;
// The attack height of an actor that is no player.

double AttackBob(const AActor* actor)
{
	return GetBobOffset(actor, actor->Level != nullptr ? actor->Level->maptime : 0);
}

bool AttackIsDestroyed(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed) != 0;
}

double AttackDistance3D(const AActor* a, const AActor* b)
{
	return (b->pos - a->pos).Length();
}

DAngle AttackAngleToPoint(const AActor* from, const TVector2<double>& point)
{
	return DAngle::fromRad(dm_atan2(point.Y - from->pos.Y, point.X - from->pos.X));
}

double AttackPitchDegrees(double vertical, double horizontal)
{
	return DAngle::fromRad(dm_atan2(vertical, horizontal)).Degrees();
}

bool CountsAsMissile(const AActor* actor, int flags)
{
	if (actor->flags & MF_MISSILE)
	{
		return true;
	}
	return (flags & CMF_TRACKOWNER) && (GetDefaultByType(actor->GetClass())->flags & MF_MISSILE);
}

// Whether the shadow rules of aiming apply between self and target at all.
bool ShadowAimApplies(const AActor* self, const AActor* target)
{
	if ((self->flags6 & MF6_SEEINVISIBLE) && !(self->flags9 & MF9_SHADOWAIM))
	{
		return false;
	}
	return (target != nullptr && (target->flags & MF_SHADOW)) || (self->flags9 & MF9_DOSHADOWBLOCK);
}

void AttackSound(AActor* self, FSoundID sound)
{
	S_Sound(self, CHAN_WEAPON, 0, sound, 1.f, ATTN_NORM);
}

void MeleeHit(AActor* self, int damage, FSoundID hitSound, FName damageType, bool bleed)
{
	AActor* target = self->target.Get();
	if (hitSound.isvalid())
	{
		AttackSound(self, hitSound);
	}
	const int dealt = P_DamageMobj(target, self, self, damage, damageType == NAME_None ? FName(NAME_Melee) : damageType, 0,
		self->Angles.Yaw.Degrees());
	if (bleed)
	{
		P_TraceBleed(dealt > 0 ? dealt : damage, target, self);
	}
}


}

AActor* A_SpawnProjectile(AActor* self, PClassActor* missileType, double spawnHeight, double spawnOffsetXY,
	double angle, int flags, double pitch, int selector)
{
	AActor* aimTarget = COPY_AAPTR(self, selector);
	const int aimMode = flags & CMF_AIMMODE;
	if (aimTarget == nullptr && aimMode != 2)
	{
		if ((flags & CMF_CHECKTARGETDEAD) && self->SeeState != nullptr &&
			(self->health > 0 || !(self->flags3 & MF3_ISMONSTER)))
		{
			self->SetState(self->SeeState);
		}
		return nullptr;
	}
	if (missileType == nullptr)
	{
		return nullptr;
	}

	const TVector2<double> offset = (self->Angles.Yaw - DAngle::fromDeg(90)).ToVector(spawnOffsetXY);
	const double bob = AttackBob(self);
	AActor* missile = nullptr;
	switch (aimMode)
	{
	case 0:
	{
		// The missile code spawns 32 units above the shooter's feet; the
		// shooter stands in for the firing spot while it aims, so the
		// missile leaves from there toward the target.
		const TVector3<double> saved = self->pos;
		const double crouch = self->player != nullptr ? self->player->crouchoffset : 0;
		self->pos = TVector3<double>(saved.XY() + offset, saved.Z + spawnHeight + bob - 32 + crouch);
		missile = P_SpawnMissileXYZ(self->pos + TVector3<double>(0, 0, 32), self, aimTarget,
			missileType, false, nullptr);
		self->pos = saved;
		break;
	}
	case 1:
		missile = P_SpawnMissileXYZ(
			TVector3<double>(self->pos.XY() + offset, self->pos.Z + spawnHeight + bob), self, aimTarget,
			missileType, false, nullptr);
		break;
	case 2:
	{
		const TVector3<double> saved = self->pos;
		self->pos = TVector3<double>(saved.XY() + offset, saved.Z);
		missile = P_SpawnMissileAngleZSpeed(self, self->pos.Z + bob + spawnHeight, missileType,
			self->Angles.Yaw, 0, GetDefaultByType(missileType)->Speed, self, false);
		self->pos = saved;
		flags |= CMF_ABSOLUTEPITCH;
		break;
	}
	default:
		break;
	}
	if (AttackIsDestroyed(missile))
	{
		return nullptr;
	}

	double horizontalSpeed = 0;
	if (flags & (CMF_ABSOLUTEPITCH | CMF_OFFSETPITCH))
	{
		if (flags & CMF_OFFSETPITCH)
		{
			const double current = AttackPitchDegrees(missile->Vel.Z, missile->Vel.XY().Length());
			pitch += (flags & CMF_BADPITCH) ? current : -current;
		}
		const DAngle missilePitch = DAngle::fromDeg(pitch);
		horizontalSpeed = std::fabs(missilePitch.Cos() * missile->Speed);
		const double climb = missilePitch.Sin() * missile->Speed;
		missile->Vel.Z = (flags & CMF_BADPITCH) ? climb : -climb;
	}
	else
	{
		horizontalSpeed = missile->Vel.XY().Length();
	}
	if (flags & CMF_SAVEPITCH)
	{
		missile->Angles.Pitch = DAngle::fromDeg(pitch);
	}

	missile->Angles.Yaw = (flags & CMF_ABSOLUTEANGLE) ? DAngle::fromDeg(angle) : missile->Angles.Yaw + DAngle::fromDeg(angle);
	const TVector2<double> horizontal = missile->Angles.Yaw.ToVector(horizontalSpeed);
	missile->Vel.X = horizontal.X;
	missile->Vel.Y = horizontal.Y;

	if (CountsAsMissile(self, flags))
	{
		AActor* owner = self;
		while (CountsAsMissile(owner, flags) && owner->target.Get() != nullptr)
		{
			owner = owner->target.Get();
		}
		missile->target = owner;
		if ((self->flags2 & MF2_SEEKERMISSILE) && (missile->flags2 & MF2_SEEKERMISSILE))
		{
			missile->tracer = self->tracer.Get();
		}
	}
	else if (missile->flags2 & MF2_SEEKERMISSILE)
	{
		missile->tracer = self->target.Get();
	}

	if (missile->flags4 & MF4_SPECTRAL)
	{
		AActor* owner = missile->target.Get();
		missile->FriendPlayer =
			owner != nullptr && owner->player != nullptr ? uint8_t(owner->player - players + 1) : uint8_t(0);
	}
	P_CheckMissileSpawn(missile, self->radius);
	return AttackIsDestroyed(missile) ? nullptr : missile;
}

void A_SeekerMissile(AActor* self, int threshold, int turnMax, int flags, int chance, int distance)
{
	if ((flags & SMF_LOOK) && self->tracer.Get() == nullptr && ActionRandomByte(pr_seekermissile) < chance)
	{
		self->tracer = P_RoughMonsterSearch(self, distance, true, false, 0);
	}
	const DAngle threshAngle = DAngle::fromDeg(std::clamp(threshold, 0, 90));
	const DAngle maxAngle = DAngle::fromDeg(std::clamp(turnMax, 0, 90));
	if (!P_SeekerMissile(self, threshAngle.Degrees(), maxAngle.Degrees(), (flags & SMF_PRECISE) != 0,
			(flags & SMF_CURSPEED) != 0) &&
		(flags & SMF_LOOK))
	{
		self->tracer = nullptr;
	}
}

void A_BulletAttack(AActor* self)
{
	if (self->target.Get() == nullptr)
	{
		return;
	}
	A_FaceTarget(self);
	const DAngle slope = P_AimLineAttack(self, self->Angles.Yaw, ATTACK_MISSILE_RANGE);
	AttackSound(self, self->AttackSound);
	PClassActor* puff = static_cast<PClassActor*>(FindActorClass("BulletPuff"));
	const int bullets = GetMissileDamage(self, 0, 1);
	for (int i = 0; i < bullets; i++)
	{
		const DAngle angle = self->Angles.Yaw + DAngle::fromDeg(ActionRandomDifference(pr_cwbullet) * (45. / 2048));
		const int damage = (ActionRandomByte(pr_cwbullet) % 5) * 3 + 3;
		P_LineAttack(self, angle, ATTACK_MISSILE_RANGE, slope, damage, NAME_Hitscan, puff);
	}
}

void A_CustomMeleeAttack(AActor* self, int damage, FSoundID hitSound, FSoundID missSound, FName damageType, bool bleed)
{
	if (self->target.Get() == nullptr)
	{
		return;
	}
	A_FaceTarget(self);
	if (P_CheckMeleeRange(self))
	{
		MeleeHit(self, damage, hitSound, damageType, bleed);
	}
	else if (missSound.isvalid())
	{
		AttackSound(self, missSound);
	}
}

void A_CustomComboAttack(AActor* self, PClassActor* missileType, double spawnHeight, int damage, FSoundID hitSound,
	FName damageType, bool bleed)
{
	AActor* target = self->target.Get();
	if (target == nullptr)
	{
		return;
	}
	A_FaceTarget(self);
	if (P_CheckMeleeRange(self))
	{
		MeleeHit(self, damage, hitSound, damageType, bleed);
		return;
	}
	if (missileType == nullptr)
	{
		return;
	}
	const double raise = spawnHeight + AttackBob(self) - 32;
	const double savedZ = self->pos.Z;
	self->pos.Z += raise;
	AActor* missile = P_SpawnMissileXYZ(self->pos + TVector3<double>(0, 0, 32), self, target,
		missileType, false, nullptr);
	self->pos.Z = savedZ;
	if (AttackIsDestroyed(missile))
	{
		return;
	}
	if (missile->flags2 & MF2_SEEKERMISSILE)
	{
		missile->tracer = target;
	}
	P_CheckMissileSpawn(missile, self->radius);
}

void A_CustomRailgun(AActor* self, const FCustomRailgun& rail)
{
	const double range = rail.range == 0 ? 8192 : rail.range;
	const double sparsity = rail.sparsity == 0 ? 1.0 : rail.sparsity;
	const TVector3<double> savedPos = self->pos;
	const DAngle savedPitch = self->Angles.Pitch;
	const DAngle savedAngle = self->Angles.Yaw;
	AActor* target = self->target.Get();
	const bool aim = rail.aim != 0;
	if (aim && target == nullptr)
	{
		return;
	}
	if (self->flags & MF_STEALTH)
	{
		self->visdir = 1;
	}
	self->flags &= ~MF_AMBUSH;
	if (aim)
	{
		self->Angles.Yaw = AngleTo(self, target);
	}

	FTranslatedLineTarget found;
	DAngle pitch = P_AimLineAttack(self, self->Angles.Yaw, ATTACK_MISSILE_RANGE, &found, DAngle::fromDeg(RAIL_AIM_RANGE),
		0, aim ? target : nullptr);
	if (aim && found.linetarget == nullptr)
	{
		const double rise = target->pos.Z + target->Height / 2 - (self->pos.Z + self->Height / 2) - self->Floorclip;
		pitch = DAngle::fromDeg(-AttackPitchDegrees(rise, Distance2D(self, target)));
	}

	double spawnOffsetXY = rail.spawnofs_xy;
	DAngle leadAngle = savedAngle;
	if (aim)
	{
		const TVector2<double> leadPoint = target->pos.XY() - target->Vel.XY() * rail.veleffect;
		self->Angles.Yaw = leadAngle = AttackAngleToPoint(self, leadPoint);
		if (rail.aim == 2)
		{
			const TVector2<double> moved = self->pos.XY() + self->Angles.Yaw.ToVector(spawnOffsetXY);
			self->pos.X = moved.X;
			self->pos.Y = moved.Y;
			self->Angles.Yaw = AttackAngleToPoint(self, leadPoint);
			spawnOffsetXY = 0;
		}
		if (ShadowAimApplies(self, target))
		{
			double startZ = self->pos.Z + self->Height / 2 - self->FloatSpeed + rail.spawnofs_z - self->Floorclip;
			if (rail.flags & CRF_AIMHEIGHT)
			{
				startZ += P_AttackZOffset(self);
			}
			double penalty = target->ShadowPenaltyFactor;
			AActor* blocker = FindShadowBlocker(self, target, startZ);
			if (blocker != nullptr)
			{
				penalty = blocker->ShadowPenaltyFactor;
			}
			if (blocker != nullptr || (target->flags & MF_SHADOW))
			{
				self->Angles.Yaw += DAngle::fromDeg(
					penalty * self->ShadowAimFactor * ActionRandomDifference(pr_crailgun) * (45. / 256));
				if (self->flags9 & MF9_SHADOWAIMVERT)
				{
					pitch += DAngle::fromDeg(
						penalty * self->ShadowAimFactor * ActionRandomDifference(pr_crailgun) * (45. / 256));
				}
			}
		}
	}

	double angleOffset = rail.spread_xy;
	double pitchOffset = rail.spread_z;
	if (!(rail.flags & CRF_EXPLICITANGLE))
	{
		angleOffset = rail.spread_xy * ActionRandomDifference(pr_crailgun) / 255;
		pitchOffset = rail.spread_z * ActionRandomDifference(pr_crailgun) / 255;
	}

	self->Angles.Pitch = pitch;
	FRailParams params;
	params.source = self;
	params.damage = rail.damage;
	params.offset_xy = spawnOffsetXY;
	params.offset_z = rail.spawnofs_z;
	params.color1 = rail.color1;
	params.color2 = rail.color2;
	params.maxdiff = rail.maxdiff;
	params.flags = rail.flags;
	params.puff = rail.pufftype;
	params.angleoffset = angleOffset;
	params.pitchoffset = pitchOffset;
	params.distance = range;
	params.duration = rail.duration;
	params.sparsity = sparsity;
	params.drift = rail.driftspeed;
	params.spawnclass = rail.spawnclass;
	params.SpiralOffset = rail.SpiralOffset;
	params.limit = 0;
	P_RailAttack(&params);

	self->pos = savedPos;
	self->Angles.Pitch = savedPitch;
	self->Angles.Yaw = aim ? leadAngle : savedAngle;
}

void A_WolfAttack(AActor* self, const FWolfAttack& attack)
{
	AActor* target = self->target.Get();
	if (target == nullptr || !P_CheckSight(self, target, ATTACK_SIGHT_PLAIN))
	{
		return;
	}
	A_FaceTarget(self);

	// The original game measured the dodge in its 256-step angles.
	const bool dodging = P_CheckSight(target, self, ATTACK_SIGHT_PLAIN) &&
		std::fabs((AngleTo(target, self) - target->Angles.Yaw).Normalized180().Degrees()) < 30. * 256 / 360;
	const int penaltyPerBlock = dodging ? 16 : 8;

	const double distance =
		std::max(std::fabs(target->pos.X - self->pos.X), std::fabs(target->pos.Y - self->pos.Y)) * attack.snipe;
	// A block size of zero or less would divide by zero and turn an
	// infinite quotient into an integer; it counts no blocks.
	const int blocks = attack.blocksize > 0 ? int(distance / attack.blocksize) : 0;
	int hitChance = target->Vel.LengthSquared() >= attack.runspeed ? 160 : 256;
	hitChance -= penaltyPerBlock * blocks;

	if (ShadowAimApplies(self, target))
	{
		AActor* blocker = FindShadowBlocker(self, target, self->pos.Z + self->Height / 2);
		if (blocker != nullptr || (target->flags & MF_SHADOW))
		{
			hitChance >>= 2;
		}
	}

	if (ActionRandomByte(pr_cwbullet) < hitChance)
	{
		const DAngle toShooter = AngleTo(target, self);
		const TVector3<double> impact(target->pos.XY() + toShooter.ToVector(target->radius),
			target->pos.Z + target->Height / 2);
		int damage = attack.maxdamage;
		if (!(attack.flags & WAF_NORANDOM))
		{
			const int roll = ActionRandomByte(pr_cwbullet);
			damage = (attack.maxdamage != 0 ? roll % attack.maxdamage : roll) + 1;
		}
		if (distance >= attack.pointblank)
		{
			damage >>= 1;
		}
		if (distance >= attack.longrange)
		{
			damage >>= 1;
		}

		FName damageType = NAME_None;
		bool blood = !(target->flags & MF_NOBLOOD) && !(target->flags2 & (MF2_INVULNERABLE | MF2_DORMANT));
		if ((attack.flags & WAF_USEPUFF) && attack.pufftype != nullptr)
		{
			PClassActor* puff =
				self->Level != nullptr ? GetReplacement(attack.pufftype, self->Level) : attack.pufftype;
			const AActor* puffDefaults = GetDefaultByType(puff);
			damageType = puffDefaults->DamageType;
			if ((puffDefaults->flags2 & MF2_THRUGHOST) && (target->flags3 & MF3_GHOST))
			{
				damage = 0;
			}
			if (!blood)
			{
				P_SpawnPuff(self, attack.pufftype, impact, toShooter, toShooter, 0);
			}
		}
		else if (target->flags3 & MF3_GHOST)
		{
			damage >>= 2;
		}

		if (damage != 0)
		{
			const int dealt = P_DamageMobj(target, self, self, damage, damageType, DMG_THRUSTLESS, toShooter.Degrees());
			if (blood)
			{
				const int bleed = dealt > 0 ? dealt : damage;
				P_SpawnBlood(impact, toShooter, bleed, target);
				P_TraceBleed(bleed, target, self);
			}
		}
	}
	AttackSound(self, attack.sound);
}

void A_RadiusDamageSelf(AActor* self, int damage, double distance, int flags, PClassActor* flashType)
{
	AActor* target = self->target.Get();
	if (target == nullptr)
	{
		return;
	}
	const double away = AttackDistance3D(self, target);
	if (!(away < distance))
	{
		return;
	}
	const int linear = damage - int(away * damage / distance);
	int dealtDamage = linear;
	if (flags & RDSF_BFGDAMAGE)
	{
		dealtDamage = 0;
		for (int i = 0; i < linear; i++)
		{
			dealtDamage += (ActionRandomByte(pr_bfgselfdamage) & 7) + 1;
		}
	}

	FName damageType = NAME_BFGSplash;
	int damageFlags = 0;
	if (flashType != nullptr && self->Level != nullptr)
	{
		AActor* flash = AActor::StaticSpawn(self->Level, flashType,
			TVector3<double>(target->pos.XY(), target->pos.Z + target->Height / 4), ALLOW_REPLACE);
		if (!AttackIsDestroyed(flash))
		{
			if (flash->flags5 & MF5_PUFFGETSOWNER)
			{
				flash->target = self->target.Get();
			}
			damageType = flash->DamageType;
			// Damage flags that pierce invulnerability and buddha mode.
			damageFlags = ((flash->flags3 & MF3_FOILINVUL) ? 64 : 0) | ((flash->flags7 & MF7_FOILBUDDHA) ? 128 : 0);
		}
	}
	const int dealt =
		P_DamageMobj(target, self, target, dealtDamage, damageType, damageFlags, self->Angles.Yaw.Degrees());
	P_TraceBleed(dealt > 0 ? dealt : dealtDamage, target, self);
}

FState* A_MonsterRefire(AActor* self, int chance, FState* stopState)
{
	A_FaceTarget(self);
	if (chance > ActionRandomByte(pr_monsterrefire))
	{
		return nullptr;
	}
	AActor* target = self->target.Get();
	if (target == nullptr || P_HitFriend(self) || target->health < 1)
	{
		return stopState;
	}
	return P_CheckSight(self, target, REFIRE_SIGHT_FLAGS) ? nullptr : stopState;
}

void A_Recoil(AActor* self, double force)
{
	const TVector2<double> push = (self->Angles.Yaw + DAngle::fromDeg(180)).ToVector(force);
	self->Vel.X += push.X;
	self->Vel.Y += push.Y;
}

void A_Burst(AActor* self, PClassActor* chunkType)
{
	if (chunkType == nullptr)
	{
		return;
	}
	self->Vel.Zero();
	self->Height = GetDefaultByType(self->GetClass())->Height;

	int count = std::max(4, int(self->radius * self->Height) / 32);
	const int difference = ActionRandomDifference(pr_burst);
	count += difference % (count / 4);
	const int total = std::max(24, count) + 1;
	for (int i = 0; i < total && self->Level != nullptr; i++)
	{
		const double x = self->radius * (ActionRandomByte(pr_burst) - 128) / 128;
		const double y = self->radius * (ActionRandomByte(pr_burst) - 128) / 128;
		const double z = self->pos.Z + self->Height * ActionRandomByte(pr_burst) / 255;
		AActor* chunk = AActor::StaticSpawn(self->Level, chunkType,
			TVector3<double>(self->pos.X + x, self->pos.Y + y, z), ALLOW_REPLACE);
		if (AttackIsDestroyed(chunk))
		{
			continue;
		}
		// A flat actor has no height to spread its chunks' speeds over.
		chunk->Vel.Z = self->Height > 0 ? (chunk->pos.Z - self->pos.Z) * 4 / self->Height : 0;
		chunk->Vel.X = ActionRandomDifference(pr_burst) / 128.;
		chunk->Vel.Y = ActionRandomDifference(pr_burst) / 128.;
		chunk->RenderStyle = self->RenderStyle;
		chunk->Alpha = self->Alpha;
		chunk->CopyFriendliness(self, true, true);
	}
	if (self->flags4 & MF4_BOSSDEATH)
	{
		A_BossDeath(self);
	}
	A_Unblock(self, true);
	self->Destroy();
}

void A_SpawnDebris(AActor* self, PClassActor* debrisType, bool transferTranslation, double horizontalFactor,
	double verticalFactor)
{
	if (debrisType == nullptr || self->Level == nullptr)
	{
		return;
	}
	if (horizontalFactor <= 0)
	{
		horizontalFactor = 1;
	}
	if (verticalFactor <= 0)
	{
		verticalFactor = 1;
	}
	const int pieces = GetDefaultByType(debrisType)->health;
	const FStateBlock ownStates = GetOwnedStates(debrisType);
	const double bob = AttackBob(self);
	for (int i = 0; i < pieces; i++)
	{
		const int b1 = ActionRandomByte(pr_spawndebris);
		const int b2 = ActionRandomByte(pr_spawndebris);
		const int b3 = ActionRandomByte(pr_spawndebris);
		const TVector3<double> pos(self->pos.X + (b1 - 128) / 16., self->pos.Y + (b2 - 128) / 16.,
			self->pos.Z + self->Height * b3 / 256 + bob);
		AActor* piece = AActor::StaticSpawn(self->Level, debrisType, pos, ALLOW_REPLACE);
		if (AttackIsDestroyed(piece))
		{
			continue;
		}
		if (transferTranslation)
		{
			piece->Translation = self->Translation;
		}
		if (i < ownStates.NumOwnedStates && !piece->SetState(ownStates.States + i))
		{
			continue;
		}
		piece->Vel.X = horizontalFactor * ActionRandomDifference(pr_spawndebris) / 64.;
		piece->Vel.Y = horizontalFactor * ActionRandomDifference(pr_spawndebris) / 64.;
		piece->Vel.Z = verticalFactor * ((ActionRandomByte(pr_spawndebris) & 7) + 5);
	}
}

int A_Explode(AActor* self, int damage, int distance, int flags, bool alert, int fulldamagedistance, int nails,
	int naildamage, PClassActor* pufftype, FName damagetype)
{
	if (damage < 0)
	{
		// The class's own explosion: its damage, its radius (else as far as
		// the damage), and the shooter spared when the class says so.
		const void* ownDamage = ActorScriptField(self, FName("ExplosionDamage"));
		const void* ownRadius = ActorScriptField(self, FName("ExplosionRadius"));
		const void* spareShooter = ActorScriptField(self, FName("DontHurtShooter"));
		damage = ownDamage != nullptr ? *static_cast<const int*>(ownDamage) : 128;
		distance = ownRadius != nullptr ? *static_cast<const int*>(ownRadius) : -1;
		flags = (spareShooter != nullptr && *static_cast<const bool*>(spareShooter)) ? 0 : XF_HURTSOURCE;
		fulldamagedistance = 0;
		nails = 0;
	}
	if (distance <= 0)
	{
		distance = damage;
	}
	if (!(flags & XF_EXPLICITDAMAGETYPE) && damagetype == NAME_None)
	{
		damagetype = self->DamageType;
	}
	if (nails > 0)
	{
		for (int i = 0; i < nails; i++)
		{
			P_LineAttack(self, DAngle::fromDeg(i * 360. / nails), ATTACK_MISSILE_RANGE, DAngle::fromDeg(0.),
				naildamage, NAME_Hitscan, pufftype);
		}
	}
	int radiusFlags = 0;
	if (flags & XF_HURTSOURCE) radiusFlags |= RADF_HURTSOURCE;
	if (flags & XF_THRUSTZ) radiusFlags |= RADF_THRUSTZ;
	if (flags & XF_THRUSTLESS) radiusFlags |= RADF_THRUSTLESS;
	if (flags & XF_NOALLIES) radiusFlags |= RADF_NOALLIES;
	if (flags & XF_CIRCULAR) radiusFlags |= RADF_CIRCULAR;
	AActor* source = (flags & XF_NOTMISSILE) ? self : self->target.Get();
	const int count = P_RadiusAttack(self, source, damage, distance, damagetype, radiusFlags, fulldamagedistance);
	AActor* target = self->target.Get();
	if (alert && target != nullptr && target->player != nullptr)
	{
		P_NoiseAlert(target, self);
	}
	return count;
}

namespace
{

int AttackInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double AttackFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

PClassActor* AttackClass(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<PClassActor*>(param[index].a) : nullptr;
}

FSoundID AttackSoundArgument(VMValue* param, int paramCount, int index)
{
	return FSoundID(AttackInt(param, paramCount, index, 0));
}

AActor* AttackActor(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<AActor*>(param[index].a) : nullptr;
}

FName AttackName(VMValue* param, int paramCount, int index)
{
	return FName(ENamedName(AttackInt(param, paramCount, index, NAME_None)));
}

}

VELMOR_NATIVE(AActor, A_SpawnProjectile)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnPointer(ret, returnCount,
		A_SpawnProjectile(self, AttackClass(param, paramCount, 1), AttackFloat(param, paramCount, 2, 32),
			AttackFloat(param, paramCount, 3, 0), AttackFloat(param, paramCount, 4, 0),
			AttackInt(param, paramCount, 5, 0), AttackFloat(param, paramCount, 6, 0),
			AttackInt(param, paramCount, 7, AAPTR_TARGET)));
}

VELMOR_NATIVE(AActor, A_Explode)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		A_Explode(self, AttackInt(param, paramCount, 1, -1), AttackInt(param, paramCount, 2, -1),
			AttackInt(param, paramCount, 3, XF_HURTSOURCE), AttackInt(param, paramCount, 4, 0) != 0,
			AttackInt(param, paramCount, 5, 0), AttackInt(param, paramCount, 6, 0), AttackInt(param, paramCount, 7, 10),
			AttackClass(param, paramCount, 8), AttackName(param, paramCount, 9)));
}

VELMOR_NATIVE(AActor, RadiusAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		P_RadiusAttack(self, static_cast<AActor*>(paramCount > 1 ? param[1].a : nullptr), AttackInt(param, paramCount, 2, 0),
			AttackInt(param, paramCount, 3, 0), AttackName(param, paramCount, 4),
			AttackInt(param, paramCount, 5, RADF_HURTSOURCE), AttackInt(param, paramCount, 6, 0),
			AttackName(param, paramCount, 7)));
}

int GetRadiusDamageDirect(AActor* self, AActor* thing, int damage, int distance, int fulldamagedistance, int oldformula,
	int circular)
{
	return P_GetRadiusDamage(self, thing, damage, distance, fulldamagedistance, oldformula != 0, circular != 0);
}

VELMOR_NATIVE_DIRECT(AActor, GetRadiusDamage, GetRadiusDamageDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		P_GetRadiusDamage(self, static_cast<AActor*>(paramCount > 1 ? param[1].a : nullptr),
			AttackInt(param, paramCount, 2, 0), AttackInt(param, paramCount, 3, 0), AttackInt(param, paramCount, 4, 0),
			AttackInt(param, paramCount, 5, 0) != 0, AttackInt(param, paramCount, 6, 0) != 0));
}

VELMOR_NATIVE(AActor, A_SeekerMissile)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SeekerMissile(self, AttackInt(param, paramCount, 1, 0), AttackInt(param, paramCount, 2, 0),
		AttackInt(param, paramCount, 3, 0), AttackInt(param, paramCount, 4, 50), AttackInt(param, paramCount, 5, 10));
	return 0;
}

// The aim and the shot of every hitscan attack the game's code pointers make.
// Scripts cannot ask for NOTAUTOAIMED actors.
VELMOR_NATIVE(AActor, AimLineAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	FTranslatedLineTarget found;
	const DAngle pitch = P_AimLineAttack(self, DAngle::fromDeg(AttackFloat(param, paramCount, 1, 0)),
		AttackFloat(param, paramCount, 2, ATTACK_MISSILE_RANGE), &found,
		DAngle::fromDeg(AttackFloat(param, paramCount, 3, 0)), AttackInt(param, paramCount, 4, 0) & ~ALF_IGNORENOAUTOAIM,
		AttackActor(param, paramCount, 5), AttackActor(param, paramCount, 6));
	if (returnCount > 1)
	{
		ret[1].SetPointer(found.linetarget);
	}
	return NativeReturnFloat(ret, returnCount, pitch.Degrees());
}

// Results: the puff, then the damage the attack did. Without a puff class
// the game's "BulletPuff" stands in when there is one.
VELMOR_NATIVE(AActor, LineAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	PClassActor* puff = AttackClass(param, paramCount, 6);
	if (puff == nullptr)
	{
		PClass* bulletPuff = PClass::FindClass(NAME_BulletPuff);
		if (bulletPuff != nullptr && bulletPuff->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			puff = bulletPuff;
		}
	}
	auto* victim = paramCount > 8 ? static_cast<FTranslatedLineTarget*>(param[8].a) : nullptr;
	int actualDamage = 0;
	AActor* hit = P_LineAttack(self, DAngle::fromDeg(AttackFloat(param, paramCount, 1, 0)),
		AttackFloat(param, paramCount, 2, ATTACK_MISSILE_RANGE), DAngle::fromDeg(AttackFloat(param, paramCount, 3, 0)),
		AttackInt(param, paramCount, 4, 0), AttackName(param, paramCount, 5), puff, AttackInt(param, paramCount, 7, 0),
		victim, &actualDamage, AttackFloat(param, paramCount, 9, 0), AttackFloat(param, paramCount, 10, 0),
		AttackFloat(param, paramCount, 11, 0));
	if (returnCount > 1)
	{
		ret[1].SetInt(actualDamage);
	}
	NativeReturnPointer(ret, returnCount, hit);
	return returnCount < 2 ? returnCount : 2;
}

VELMOR_NATIVE(AActor, GetMissileDamage)
{
	VELMOR_NATIVE_SELF(AActor);
	// The damage of the actor the selector picks; none picked, none dealt.
	AActor* missile = COPY_AAPTR(self, AttackInt(param, paramCount, 3, AAPTR_DEFAULT));
	return NativeReturnInt(ret, returnCount,
		missile == nullptr ? 0 : GetMissileDamage(missile, AttackInt(param, paramCount, 1, 0), AttackInt(param, paramCount, 2, 0)));
}

VELMOR_NATIVE(AActor, A_BulletAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	A_BulletAttack(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_CustomMeleeAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	A_CustomMeleeAttack(self, AttackInt(param, paramCount, 1, 0), AttackSoundArgument(param, paramCount, 2),
		AttackSoundArgument(param, paramCount, 3), AttackName(param, paramCount, 4),
		AttackInt(param, paramCount, 5, 1) != 0);
	return 0;
}

VELMOR_NATIVE(AActor, A_CustomComboAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	A_CustomComboAttack(self, AttackClass(param, paramCount, 1), AttackFloat(param, paramCount, 2, 0),
		AttackInt(param, paramCount, 3, 0), AttackSoundArgument(param, paramCount, 4),
		AttackName(param, paramCount, 5), AttackInt(param, paramCount, 6, 1) != 0);
	return 0;
}

VELMOR_NATIVE(AActor, A_CustomRailgun)
{
	VELMOR_NATIVE_SELF(AActor);
	FCustomRailgun rail;
	rail.damage = AttackInt(param, paramCount, 1, 0);
	rail.spawnofs_xy = AttackInt(param, paramCount, 2, 0);
	rail.color1 = AttackInt(param, paramCount, 3, 0);
	rail.color2 = AttackInt(param, paramCount, 4, 0);
	rail.flags = AttackInt(param, paramCount, 5, 0);
	rail.aim = AttackInt(param, paramCount, 6, 0);
	rail.maxdiff = AttackFloat(param, paramCount, 7, 0);
	rail.pufftype = AttackClass(param, paramCount, 8);
	rail.spread_xy = AttackFloat(param, paramCount, 9, 0);
	rail.spread_z = AttackFloat(param, paramCount, 10, 0);
	rail.range = AttackFloat(param, paramCount, 11, 0);
	rail.duration = AttackInt(param, paramCount, 12, 0);
	rail.sparsity = AttackFloat(param, paramCount, 13, 1.0);
	rail.driftspeed = AttackFloat(param, paramCount, 14, 1.0);
	rail.spawnclass = AttackClass(param, paramCount, 15);
	rail.spawnofs_z = AttackFloat(param, paramCount, 16, 0);
	rail.SpiralOffset = AttackInt(param, paramCount, 17, 270);
	// Argument 18, the piercing limit, is declared for scripts but the
	// monster railgun never limits its piercing.
	rail.veleffect = AttackFloat(param, paramCount, 19, 0);
	A_CustomRailgun(self, rail);
	return 0;
}

VELMOR_NATIVE(AActor, A_WolfAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	FWolfAttack attack;
	attack.flags = AttackInt(param, paramCount, 1, 0);
	attack.sound = AttackSoundArgument(param, paramCount, 2);
	attack.snipe = AttackFloat(param, paramCount, 3, 1.0);
	attack.maxdamage = AttackInt(param, paramCount, 4, 64);
	attack.blocksize = AttackInt(param, paramCount, 5, 128);
	attack.pointblank = AttackInt(param, paramCount, 6, 2);
	attack.longrange = AttackInt(param, paramCount, 7, 4);
	attack.runspeed = AttackFloat(param, paramCount, 8, 160.0);
	attack.pufftype = AttackClass(param, paramCount, 9);
	A_WolfAttack(self, attack);
	return 0;
}

VELMOR_NATIVE(AActor, A_RadiusDamageSelf)
{
	VELMOR_NATIVE_SELF(AActor);
	A_RadiusDamageSelf(self, AttackInt(param, paramCount, 1, 128), AttackFloat(param, paramCount, 2, 128),
		AttackInt(param, paramCount, 3, 0), AttackClass(param, paramCount, 4));
	return 0;
}

VELMOR_NATIVE(AActor, A_MonsterRefire)
{
	VELMOR_NATIVE_SELF(AActor);
	FState* stopState = StateLabels.GetState(AttackInt(param, paramCount, 2, 0), self->GetClass(), false);
	return NativeReturnPointer(ret, returnCount, A_MonsterRefire(self, AttackInt(param, paramCount, 1, 0), stopState));
}

VELMOR_NATIVE(AActor, A_Recoil)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Recoil(self, AttackFloat(param, paramCount, 1, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_Burst)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Burst(self, AttackClass(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(AActor, A_SpawnDebris)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SpawnDebris(self, AttackClass(param, paramCount, 1), AttackInt(param, paramCount, 2, 0) != 0,
		AttackFloat(param, paramCount, 3, 1), AttackFloat(param, paramCount, 4, 1));
	return 0;
}
