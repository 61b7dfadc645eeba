#pragma once
// The script quaternion struct's natives: four doubles x, y, z, w with w the
// scalar part. Angles are in degrees; the trigonometry goes through the
// deterministic table functions, so results match on every machine.

#include "utility/vectors.h"

// The rotation by yaw about Z, then pitch about Y, then roll about X.
DVector4 QuatFromAngles(double yaw, double pitch, double roll);
// A zero axis gives non-finite components.
DVector4 QuatAxisAngle(double axisX, double axisY, double axisZ, double angle);
// Linear blend, normalised; the zero quaternion when the blend is zero.
DVector4 QuatNLerp(const DVector4& from, const DVector4& to, double t);
// Spherical blend along the shorter way, normalised.
DVector4 QuatSLerp(const DVector4& from, const DVector4& to, double t);
DVector4 QuatConjugate(const DVector4* self);
// The zero quaternion gives non-finite components.
DVector4 QuatInverse(const DVector4* self);
