#include "simulation/actors/ai/facing.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/natives/action_conventions.h"
#include "world/rail_params.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/rail_attack.h"
#include "simulation/movement/line_trace.h"

namespace
{

DAngle Signed(DAngle angle)
{
	return angle.Normalized180();
}

DAngle Unsigned(DAngle angle)
{
	return angle.Normalized360();
}

// The factor of the aim error against a shadowy target, or of a shadow
// blocker between the two; false when there is no error to make.
bool ShadowFactor(AActor* self, AActor* other, double startZ, double& factor)
{
	if ((self->flags6 & MF6_SEEINVISIBLE) && !(self->flags9 & MF9_SHADOWAIM))
	{
		return false;
	}
	const bool shadowy = other != nullptr && (other->flags & MF_SHADOW);
	if (!shadowy && !(self->flags9 & MF9_DOSHADOWBLOCK))
	{
		return false;
	}
	factor = other != nullptr ? other->ShadowPenaltyFactor : 1.;
	AActor* blocker = FindShadowBlocker(self, other, startZ);
	if (blocker != nullptr)
	{
		factor = blocker->ShadowPenaltyFactor;
	}
	if (blocker == nullptr && !shadowy)
	{
		return false;
	}
	factor *= self->ShadowAimFactor;
	return true;
}

bool ShadowError(AActor* self, AActor* other, double& error)
{
	double factor = 0;
	if (!ShadowFactor(self, other, self->pos.Z + self->Height / 2, factor))
	{
		return false;
	}
	error = factor * pr_facetarget.Random2() * (45. / 256);
	return true;
}

double BobOffset(const AActor* actor)
{
	return GetBobOffset(actor, actor->Level != nullptr ? actor->Level->maptime : 0);
}

double AimZ(const AActor* actor)
{
	const double z = actor->pos.Z + 32 + BobOffset(actor);
	return z >= actor->pos.Z + actor->Height ? actor->pos.Z + actor->Height / 2 : z;
}

}

void A_Face(AActor* self, AActor* other, double max_turn, double max_pitch, double ang_offset, double pitch_offset,
	int flags, double z_add)
{
	if (other == nullptr)
	{
		return;
	}
	if (self->flags & MF_STEALTH)
	{
		self->visdir = 1;
	}
	self->flags &= ~MF_AMBUSH;

	const double dx = other->pos.X - self->pos.X;
	const double dy = other->pos.Y - self->pos.Y;
	const DAngle wanted = DAngle::fromRad(dm_atan2(dy, dx));
	const DAngle difference = Signed(self->Angles.Yaw - wanted);
	if (max_turn == 0 || std::fabs(difference.Degrees()) <= max_turn)
	{
		self->Angles.Yaw = wanted + DAngle::fromDeg(ang_offset);
	}
	else if (difference.Degrees() > 0)
	{
		self->Angles.Yaw -= DAngle::fromDeg(max_turn + ang_offset);
	}
	else
	{
		self->Angles.Yaw += DAngle::fromDeg(max_turn + ang_offset);
	}

	if (max_pitch <= 180)
	{
		const double sourceZ = AimZ(self);
		double targetZ = AimZ(other);
		const double bob = BobOffset(other);
		if (flags & FACE_BOTTOM)
		{
			targetZ = other->pos.Z + bob;
		}
		if (flags & FACE_MIDDLE)
		{
			targetZ = other->pos.Z + other->Height / 2 + bob;
		}
		if (flags & FACE_TOP)
		{
			targetZ = other->pos.Z + other->Height + bob;
		}
		targetZ += z_add;
		const double dz = targetZ - sourceZ;
		const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
		const DAngle wantedPitch =
			distance > 0 ? Signed(DAngle::fromRad(-dm_asin(dz / distance))) : DAngle::fromDeg(0.);
		if (max_pitch == 0)
		{
			self->Angles.Pitch = wantedPitch;
		}
		else if (self->Angles.Pitch.Degrees() > wantedPitch.Degrees())
		{
			self->Angles.Pitch -=
				DAngle::fromDeg(std::min(max_pitch, Unsigned(self->Angles.Pitch - wantedPitch).Degrees()));
		}
		else
		{
			self->Angles.Pitch +=
				DAngle::fromDeg(std::min(max_pitch, Unsigned(wantedPitch - self->Angles.Pitch).Degrees()));
		}
		self->Angles.Pitch += DAngle::fromDeg(pitch_offset);
		double error = 0;
		if ((self->flags9 & MF9_SHADOWAIMVERT) && max_pitch == 0 &&
			self->Angles.Pitch.Degrees() == wantedPitch.Degrees() && ShadowError(self, other, error))
		{
			self->Angles.Pitch += DAngle::fromDeg(error);
		}
	}

	double error = 0;
	if (max_turn == 0 && self->Angles.Yaw.Degrees() == wanted.Degrees() && ShadowError(self, other, error))
	{
		self->Angles.Yaw += DAngle::fromDeg(error);
	}
}

void A_FaceTarget(AActor* self)
{
	A_Face(self, self->target, 0, 270, 0, 0, 0, 0);
}

void A_MonsterRail(AActor* self)
{
	AActor* target = self->target;
	if (target == nullptr)
	{
		return;
	}
	if (self->flags & MF_STEALTH)
	{
		self->visdir = 1;
	}
	self->flags &= ~MF_AMBUSH;
	const DAngle savedPitch = self->Angles.Pitch;

	self->Angles.Yaw = AngleTo(self, target);
	FTranslatedLineTarget found;
	const DAngle pitch = P_AimLineAttack(self, self->Angles.Yaw, 2048, &found, DAngle::fromDeg(60.), 0, target);
	if (found.linetarget != nullptr)
	{
		self->Angles.Pitch = pitch;
	}
	else
	{
		const double rise = (target->pos.Z + target->Height / 2) - (self->pos.Z + self->Height / 2) - self->Floorclip;
		self->Angles.Pitch = DAngle::fromRad(-dm_atan2(rise, Distance2D(self, target)));
	}

	// The rail takes a moment to charge: aim where the target was three
	// tics ago, so a runner can dodge it.
	const double aimX = target->pos.X - 3 * target->Vel.X;
	const double aimY = target->pos.Y - 3 * target->Vel.Y;
	self->Angles.Yaw = DAngle::fromRad(dm_atan2(aimY - self->pos.Y, aimX - self->pos.X));

	double factor = 0;
	if (ShadowFactor(self, target, self->pos.Z + self->Height / 2 - self->FloatSpeed - self->Floorclip, factor))
	{
		self->Angles.Yaw += DAngle::fromDeg(factor * pr_railface.Random2() * (45. / 256));
		if (self->flags9 & MF9_SHADOWAIMVERT)
		{
			self->Angles.Pitch += DAngle::fromDeg(factor * pr_railface.Random2() * (45. / 256));
		}
	}

	FRailParams rail;
	rail.source = self;
	rail.damage = GetMissileDamage(self, 0, 1);
	rail.puff = nullptr;
	rail.distance = 8192;
	rail.sparsity = 1.0;
	rail.drift = 1.0;
	rail.SpiralOffset = 270;
	P_RailAttack(&rail);
	self->Angles.Pitch = savedPitch;
}
