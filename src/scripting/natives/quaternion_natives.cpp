#include "scripting/natives/quaternion_natives.h"

#include "utility/dmath.h"
#include "scripting/vm/natives.h"

namespace
{

// Hamilton product a × b.
DVector4 Multiply(const DVector4& a, const DVector4& b)
{
	return DVector4(
		a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y,
		a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X,
		a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W,
		a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z);
}

double Dot(const DVector4& a, const DVector4& b)
{
	return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
}

DVector4 Blend(const DVector4& a, double weightA, const DVector4& b, double weightB)
{
	return DVector4(a.X * weightA + b.X * weightB, a.Y * weightA + b.Y * weightB, a.Z * weightA + b.Z * weightB,
		a.W * weightA + b.W * weightB);
}

// A blend of opposite rotations can cancel out; it stays the zero quaternion
// rather than becoming NaN.
DVector4 Normalized(const DVector4& q)
{
	const double length = dm_sqrt(Dot(q, q));
	if (length == 0)
	{
		return DVector4();
	}
	return DVector4(q.X / length, q.Y / length, q.Z / length, q.W / length);
}

DVector4 ReadQuat(const VMValue* param)
{
	return DVector4(param[0].f, param[1].f, param[2].f, param[3].f);
}

int ReturnQuat(VMReturn* ret, int returnCount, const DVector4& q)
{
	if (returnCount < 1)
	{
		return 0;
	}
	const double components[4] = {q.X, q.Y, q.Z, q.W};
	ret[0].SetVector(components, 4);
	return 1;
}

}

DVector4 QuatAxisAngle(double axisX, double axisY, double axisZ, double angle)
{
	const double halfAngle = angle / 2;
	const double scale = DM_SinDeg(halfAngle) / dm_sqrt(axisX * axisX + axisY * axisY + axisZ * axisZ);
	return DVector4(axisX * scale, axisY * scale, axisZ * scale, DM_CosDeg(halfAngle));
}

DVector4 QuatFromAngles(double yaw, double pitch, double roll)
{
	const DVector4 aroundZ = QuatAxisAngle(0, 0, 1, yaw);
	const DVector4 aroundY = QuatAxisAngle(0, 1, 0, pitch);
	const DVector4 aroundX = QuatAxisAngle(1, 0, 0, roll);
	return Multiply(Multiply(aroundZ, aroundY), aroundX);
}

DVector4 QuatNLerp(const DVector4& from, const DVector4& to, double t)
{
	return Normalized(Blend(from, 1 - t, to, t));
}

DVector4 QuatSLerp(const DVector4& from, const DVector4& to, double t)
{
	DVector4 target = to;
	double cosine = Dot(from, target);
	if (cosine < 0)
	{
		cosine = -cosine;
		target = DVector4(-target.X, -target.Y, -target.Z, -target.W);
	}

	double weightFrom;
	double weightTo;
	// Nearly equal rotations: the arc is too short for its sine to be
	// meaningful, and the straight blend is as good.
	if (cosine > 0.9995)
	{
		weightFrom = 1 - t;
		weightTo = t;
	}
	else
	{
		const double theta = dm_acos(cosine) * 57.29577951308232;
		// The division by sin(theta) is left out: normalising makes it moot.
		weightFrom = DM_SinDeg((1 - t) * theta);
		weightTo = DM_SinDeg(t * theta);
	}
	return Normalized(Blend(from, weightFrom, target, weightTo));
}

DVector4 QuatConjugate(const DVector4* self)
{
	return DVector4(-self->X, -self->Y, -self->Z, self->W);
}

DVector4 QuatInverse(const DVector4* self)
{
	const double scale = 1 / Dot(*self, *self);
	return DVector4(-self->X * scale, -self->Y * scale, -self->Z * scale, self->W * scale);
}

VELMOR_NATIVE_DIRECT(_QuatStruct, FromAngles, QuatFromAngles)
{
	return ReturnQuat(ret, returnCount, QuatFromAngles(param[0].f, param[1].f, param[2].f));
}

VELMOR_NATIVE_DIRECT(_QuatStruct, AxisAngle, QuatAxisAngle)
{
	return ReturnQuat(ret, returnCount, QuatAxisAngle(param[0].f, param[1].f, param[2].f, param[3].f));
}

VELMOR_NATIVE_DIRECT(_QuatStruct, NLerp, QuatNLerp)
{
	return ReturnQuat(ret, returnCount, QuatNLerp(ReadQuat(param), ReadQuat(param + 4), param[8].f));
}

VELMOR_NATIVE_DIRECT(_QuatStruct, SLerp, QuatSLerp)
{
	return ReturnQuat(ret, returnCount, QuatSLerp(ReadQuat(param), ReadQuat(param + 4), param[8].f));
}

VELMOR_NATIVE_DIRECT(_QuatStruct, Conjugate, QuatConjugate)
{
	VELMOR_NATIVE_SELF(DVector4);
	return ReturnQuat(ret, returnCount, QuatConjugate(self));
}

VELMOR_NATIVE_DIRECT(_QuatStruct, Inverse, QuatInverse)
{
	VELMOR_NATIVE_SELF(DVector4);
	return ReturnQuat(ret, returnCount, QuatInverse(self));
}
