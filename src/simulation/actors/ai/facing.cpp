#include "simulation/actors/ai/facing.h"

#include <algorithm>
#include <cmath>

#include "simulation/actors/actor.h"
#include "simulation/actors/ai/monster_random.h"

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

// The aim error against a shadowy target; factor is the penalty of what
// hides the target.
bool ShadowError(AActor* self, AActor* other, double& error)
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
	if (!shadowy)
	{
		// Only a blocker between the two would cause an error, and the
		// trace that finds blockers belongs to the movement code.
		return false;
	}
	const double factor = other->ShadowPenaltyFactor;
	error = factor * self->ShadowAimFactor * pr_facetarget.Random2() * (45. / 256);
	return true;
}

double AimZ(const AActor* actor)
{
	const double z = actor->pos.Z + 32;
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
	const DAngle wanted = DAngle::fromRad(std::atan2(dy, dx));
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
		if (flags & FACE_BOTTOM)
		{
			targetZ = other->pos.Z;
		}
		if (flags & FACE_MIDDLE)
		{
			targetZ = other->pos.Z + other->Height / 2;
		}
		if (flags & FACE_TOP)
		{
			targetZ = other->pos.Z + other->Height;
		}
		targetZ += z_add;
		const double dz = targetZ - sourceZ;
		const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
		const DAngle wantedPitch =
			distance > 0 ? Signed(DAngle::fromRad(-std::asin(dz / distance))) : DAngle::fromDeg(0.);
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
