// The actor methods that compute angles, distances, vectors and positions.
// They work on the actor's own fields with the level's portal displacement
// table and the table-driven trigonometry, so a script sees the same bits on
// every machine and in every demo playback.

#include <cmath>
#include <cstdint>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "scripting/natives/native_adapter.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"

namespace actorgeometry
{

// Scripts leave an angle or a speed at this value to mean "the actor's own".
constexpr double DefaultMarker = 1e37;
constexpr double RadiansToDegrees = 180.0 / 3.14159265358979323846;

double Sine(double degrees) { return fasttrig.sin(DegreesToBAM(degrees)); }
double Cosine(double degrees) { return fasttrig.cos(DegreesToBAM(degrees)); }

// Through the signed binary angle, so 180 and 540 both come out as -180.
double Normalized(double degrees)
{
	return double(int32_t(DegreesToBAM(degrees))) * (360.0 / 4294967296.0);
}

int GroupOf(const sector_t* sector)
{
	return sector != nullptr ? sector->PortalGroup : 0;
}

// other's position as self sees it: moved into self's portal group when the
// two lie in different groups; z is never displaced.
TVector3<double> SeenFrom(const AActor* self, const AActor* other)
{
	TVector3<double> pos = other->pos;
	const int from = GroupOf(other->Sector);
	const int to = GroupOf(self->Sector);
	if (from != to && self->Level != nullptr)
	{
		const DVector2 shift = self->Level->Displacement(from, to);
		pos.X += shift.X;
		pos.Y += shift.Y;
	}
	return pos;
}

void Require(const void* pointer, const char* name)
{
	if (pointer == nullptr) NullParam(name);
}

double Distance2DSquaredOf(AActor* self, AActor* other)
{
	const TVector3<double> pos = SeenFrom(self, other);
	const double dx = pos.X - self->pos.X;
	const double dy = pos.Y - self->pos.Y;
	return dx * dx + dy * dy;
}

double Distance3DSquaredOf(AActor* self, AActor* other)
{
	const double dz = other->pos.Z - self->pos.Z;
	return Distance2DSquaredOf(self, other) + dz * dz;
}

// ---- Direct entries ----

double DeltaAngle(double a1, double a2) { return Normalized(a2 - a1); }
double AbsAngle(double a1, double a2) { return std::fabs(Normalized(a1 - a2)); }
double Normalize180(double angle) { return Normalized(angle); }

DVector2 AngleToVector(double angle, double length)
{
	return DVector2(length * Cosine(angle), length * Sine(angle));
}

DVector2 RotateVector(double x, double y, double angle)
{
	const double c = Cosine(angle);
	const double s = Sine(angle);
	return DVector2(x * c - y * s, y * c + x * s);
}

double Distance2DSquared(AActor* self, AActor* other)
{
	Require(other, "other");
	return Distance2DSquaredOf(self, other);
}

double Distance3DSquared(AActor* self, AActor* other)
{
	Require(other, "other");
	return Distance3DSquaredOf(self, other);
}

double Distance2D(AActor* self, AActor* other)
{
	Require(other, "other");
	return dm_sqrt(Distance2DSquaredOf(self, other));
}

double Distance3D(AActor* self, AActor* other)
{
	Require(other, "other");
	return dm_sqrt(Distance3DSquaredOf(self, other));
}

double DistanceBySpeed(AActor* self, AActor* other, double speed)
{
	Require(other, "targ");
	const double tics = dm_sqrt(Distance2DSquaredOf(self, other)) / speed;
	return tics > 1 ? tics : 1;
}

double AngleTo(AActor* self, AActor* target, bool absolute)
{
	Require(target, "targ");
	const TVector3<double> pos = absolute ? target->pos : SeenFrom(self, target);
	return dm_atan2(pos.Y - self->pos.Y, pos.X - self->pos.X) * RadiansToDegrees;
}

double PitchFromVel(AActor* self)
{
	const double horizontal = dm_sqrt(self->Vel.X * self->Vel.X + self->Vel.Y * self->Vel.Y);
	return -(dm_atan2(self->Vel.Z, horizontal) * RadiansToDegrees);
}

// The speed and angle VelFromAngle and Thrust use: a speed left at the
// marker takes the actor's Speed and angle, an angle left at it the actor's
// angle.
DVector2 ThrustOf(AActor* self, double speed, double angle)
{
	const double yaw = self->Angles.Yaw.Degrees();
	if (speed == DefaultMarker)
	{
		return DVector2(self->Speed * Cosine(yaw), self->Speed * Sine(yaw));
	}
	const double direction = angle == DefaultMarker ? yaw : angle;
	return DVector2(speed * Cosine(direction), speed * Sine(direction));
}

void VelFromAngle(AActor* self, double speed, double angle)
{
	const DVector2 vel = ThrustOf(self, speed, angle);
	self->Vel.X = vel.X;
	self->Vel.Y = vel.Y;
}

void Thrust(AActor* self, double speed, double angle)
{
	const DVector2 vel = ThrustOf(self, speed, angle);
	self->Vel.X += vel.X;
	self->Vel.Y += vel.Y;
}

void Vel3DFromAngle(AActor* self, double speed, double angle, double pitch)
{
	const double horizontal = speed * Cosine(pitch);
	self->Vel = TVector3<double>(horizontal * Cosine(angle), horizontal * Sine(angle), -speed * Sine(pitch));
}

DVector2 Vec2Offset(AActor* self, double dx, double dy, bool absolute)
{
	if (absolute || self->Level == nullptr)
	{
		return DVector2(self->pos.X + dx, self->pos.Y + dy);
	}
	return self->Level->GetPortalOffsetPosition(self->pos.X, self->pos.Y, dx, dy);
}

DVector3 Vec2OffsetZ(AActor* self, double dx, double dy, double z, bool absolute)
{
	const DVector2 xy = Vec2Offset(self, dx, dy, absolute);
	return DVector3(xy.X, xy.Y, z);
}

DVector3 Vec3Offset(AActor* self, double dx, double dy, double dz, bool absolute)
{
	return Vec2OffsetZ(self, dx, dy, self->pos.Z + dz, absolute);
}

DVector2 Vec2Angle(AActor* self, double length, double angle, bool absolute)
{
	return Vec2Offset(self, length * Cosine(angle), length * Sine(angle), absolute);
}

DVector3 Vec3Angle(AActor* self, double length, double angle, double dz, bool absolute)
{
	return Vec2OffsetZ(self, length * Cosine(angle), length * Sine(angle), self->pos.Z + dz, absolute);
}

DVector2 Vec2To(AActor* self, AActor* other)
{
	Require(other, "other");
	const TVector3<double> pos = SeenFrom(self, other);
	return DVector2(pos.X - self->pos.X, pos.Y - self->pos.Y);
}

DVector3 Vec3To(AActor* self, AActor* other)
{
	Require(other, "other");
	const TVector3<double> pos = SeenFrom(self, other);
	return DVector3(pos.X - self->pos.X, pos.Y - self->pos.Y, other->pos.Z - self->pos.Z);
}

DVector3 PosRelative(AActor* self, sector_t* sector)
{
	Require(sector, "sec");
	DVector3 pos(self->pos.X, self->pos.Y, self->pos.Z);
	const int from = GroupOf(self->Sector);
	if (from != sector->PortalGroup && self->Level != nullptr)
	{
		const DVector2 shift = self->Level->Displacement(from, sector->PortalGroup);
		pos.X += shift.X;
		pos.Y += shift.Y;
	}
	return pos;
}

void ClearInterpolation(AActor* self)
{
	self->Prev = self->pos;
	self->PrevRotation = self->Angles;
	self->PrevSectorGroup = GroupOf(self->Sector);
}

void ClearFOVInterpolation(AActor* self)
{
	self->PrevFieldOfView = self->player != nullptr ? double(self->player->FOV) : self->CameraFOV;
}

double GetBobOffset(AActor* self, double ticFrac)
{
	if (!(self->flags2 & MF2_FLOATBOB))
	{
		return 0;
	}
	const int maptime = self->Level != nullptr ? self->Level->maptime : 0;
	// One 64th of a circle per step of the bob.
	const double step = self->FloatBobFactor * maptime + self->FloatBobPhase + ticFrac;
	return Sine(step * (360.0 / 64.0)) * 8 * self->FloatBobStrength;
}

double GetGravity(AActor* self)
{
	if (self->flags & MF_NOGRAVITY)
	{
		return 0;
	}
	const double levelGravity = self->Level != nullptr ? self->Level->gravity : 800;
	const double sectorGravity = self->Sector != nullptr ? self->Sector->gravity : 1;
	return levelGravity * sectorGravity * self->Gravity * 0.00125;
}

// The VM entries of natives whose other actor must not be null name the
// script's parameter in quotes.
template<class R, R (*Direct)(AActor*, AActor*)>
int WithOther(VMValue* param, int paramCount, VMReturn* ret, int returnCount, const char* quotedName)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* other = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	Require(other, quotedName);
	return nativeadapter::Result(ret, returnCount, Direct(self, other));
}


VELMOR_NATIVE_STATIC(AActor, deltaangle, DeltaAngle)
VELMOR_NATIVE_STATIC(AActor, absangle, AbsAngle)
VELMOR_NATIVE_STATIC(AActor, Normalize180, Normalize180)
VELMOR_NATIVE_STATIC(AActor, AngleToVector, AngleToVector)
VELMOR_NATIVE_STATIC(AActor, RotateVector, RotateVector)

VELMOR_NATIVE_DIRECT(AActor, Distance2DSquared, Distance2DSquared)
{
	return WithOther<double, &Distance2DSquared>(param, paramCount, ret, returnCount, "\"other\"");
}

VELMOR_NATIVE_DIRECT(AActor, Distance3DSquared, Distance3DSquared)
{
	return WithOther<double, &Distance3DSquared>(param, paramCount, ret, returnCount, "\"other\"");
}

VELMOR_NATIVE_DIRECT(AActor, Distance2D, Distance2D)
{
	return WithOther<double, &Distance2D>(param, paramCount, ret, returnCount, "\"other\"");
}

VELMOR_NATIVE_DIRECT(AActor, Distance3D, Distance3D)
{
	return WithOther<double, &Distance3D>(param, paramCount, ret, returnCount, "\"other\"");
}

VELMOR_NATIVE_DIRECT(AActor, DistanceBySpeed, DistanceBySpeed)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* other = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	Require(other, "\"targ\"");
	return NativeReturnFloat(ret, returnCount, DistanceBySpeed(self, other, paramCount > 2 ? param[2].f : 0));
}

VELMOR_NATIVE_DIRECT(AActor, AngleTo, AngleTo)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* target = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	Require(target, "\"targ\"");
	return NativeReturnFloat(ret, returnCount, AngleTo(self, target, paramCount > 2 && param[2].i != 0));
}

VELMOR_NATIVE_METHOD(AActor, PitchFromVel, PitchFromVel)
VELMOR_NATIVE_METHOD(AActor, VelFromAngle, VelFromAngle)
VELMOR_NATIVE_METHOD(AActor, Vel3DFromAngle, Vel3DFromAngle)
VELMOR_NATIVE_METHOD(AActor, Thrust, Thrust)
VELMOR_NATIVE_METHOD(AActor, Vec2Angle, Vec2Angle)
VELMOR_NATIVE_METHOD(AActor, Vec3Angle, Vec3Angle)
VELMOR_NATIVE_METHOD(AActor, Vec2Offset, Vec2Offset)
VELMOR_NATIVE_METHOD(AActor, Vec2OffsetZ, Vec2OffsetZ)
VELMOR_NATIVE_METHOD(AActor, Vec3Offset, Vec3Offset)

VELMOR_NATIVE_DIRECT(AActor, Vec2To, Vec2To)
{
	return WithOther<DVector2, &Vec2To>(param, paramCount, ret, returnCount, "\"t\"");
}

VELMOR_NATIVE_DIRECT(AActor, Vec3To, Vec3To)
{
	return WithOther<DVector3, &Vec3To>(param, paramCount, ret, returnCount, "\"t\"");
}

VELMOR_NATIVE_DIRECT(AActor, PosRelative, PosRelative)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* sector = paramCount > 1 ? static_cast<sector_t*>(param[1].a) : nullptr;
	Require(sector, "\"sec\"");
	return nativeadapter::Result(ret, returnCount, PosRelative(self, sector));
}

VELMOR_NATIVE_METHOD(AActor, ClearInterpolation, ClearInterpolation)

VELMOR_NATIVE(AActor, ClearFOVInterpolation)
{
	VELMOR_NATIVE_SELF(AActor);
	ClearFOVInterpolation(self);
	return 0;
}

VELMOR_NATIVE_METHOD(AActor, GetBobOffset, GetBobOffset)
VELMOR_NATIVE_METHOD(AActor, GetGravity, GetGravity)

} // namespace actorgeometry
