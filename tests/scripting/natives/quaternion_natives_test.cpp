#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "../vm/vm_test_support.h"
#include "engineservice_support.h"
#include "scripting/natives/quaternion_natives.h"

using servicetest::EngineServices;
using servicetest::Native;

namespace
{

// The table trigonometry interpolates; results agree with the exact ones to
// well within this.
constexpr double Tolerance = 1e-4;
const double Half = std::sqrt(0.5);

struct Quat
{
	double X, Y, Z, W;
};

class QuaternionNatives : public EngineServices
{
protected:
	// Calls a static native with plain double arguments; the result is
	// NaN-filled first so an unwritten result shows.
	Quat Call(const char* name, const std::vector<double>& arguments)
	{
		VMNativeFunction* function = Native("_QuatStruct", name);
		EXPECT_NE(function, nullptr) << name;
		if (function == nullptr)
		{
			return {};
		}
		std::vector<VMValue> params;
		for (double argument : arguments)
		{
			params.emplace_back(argument);
		}
		double result[4] = {NAN, NAN, NAN, NAN};
		VMReturn ret(result);
		EXPECT_EQ(VMCall(function, params.data(), int(params.size()), &ret, 1), 1);
		return {result[0], result[1], result[2], result[3]};
	}

	Quat CallMethod(const char* name, DVector4* self)
	{
		VMValue param(static_cast<void*>(self));
		double result[4] = {NAN, NAN, NAN, NAN};
		VMReturn ret(result);
		EXPECT_EQ(VMCall(Native("_QuatStruct", name), &param, 1, &ret, 1), 1);
		return {result[0], result[1], result[2], result[3]};
	}

	static std::vector<double> Args(const Quat& a, const Quat& b, double t)
	{
		return {a.X, a.Y, a.Z, a.W, b.X, b.Y, b.Z, b.W, t};
	}
};

void ExpectNear(const Quat& actual, const Quat& expected, const char* what)
{
	EXPECT_NEAR(actual.X, expected.X, Tolerance) << what;
	EXPECT_NEAR(actual.Y, expected.Y, Tolerance) << what;
	EXPECT_NEAR(actual.Z, expected.Z, Tolerance) << what;
	EXPECT_NEAR(actual.W, expected.W, Tolerance) << what;
}

// Yaw about Z, then pitch about Y, then roll about X, by the closed form of
// the product with the library's sine and cosine.
Quat ReferenceFromAngles(double yaw, double pitch, double roll)
{
	const double toHalfRadians = M_PI / 360;
	const double cy = std::cos(yaw * toHalfRadians), sy = std::sin(yaw * toHalfRadians);
	const double cp = std::cos(pitch * toHalfRadians), sp = std::sin(pitch * toHalfRadians);
	const double cr = std::cos(roll * toHalfRadians), sr = std::sin(roll * toHalfRadians);
	return {sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy,
		cr * cp * cy + sr * sp * sy};
}

TEST_F(QuaternionNatives, FromAnglesComposesYawPitchRoll)
{
	const Quat none = Call("FromAngles", {0, 0, 0});
	EXPECT_EQ(none.X, 0.0);
	EXPECT_EQ(none.Y, 0.0);
	EXPECT_EQ(none.Z, 0.0);
	EXPECT_EQ(none.W, 1.0);
	ExpectNear(Call("FromAngles", {90, 0, 0}), {0, 0, Half, Half}, "yaw 90");
	ExpectNear(Call("FromAngles", {0, 90, 0}), {0, Half, 0, Half}, "pitch 90");
	ExpectNear(Call("FromAngles", {0, 0, 90}), {Half, 0, 0, Half}, "roll 90");
	// The order shows once two turns combine: yaw then pitch has x = -1/2.
	ExpectNear(Call("FromAngles", {90, 90, 0}), {-0.5, 0.5, 0.5, 0.5}, "yaw 90, pitch 90");

	const double angles[][3] = {{30, 45, 60}, {-120, 10, 200}, {359, -89, 1}, {720 + 45, 0, -45}};
	for (const auto& a : angles)
	{
		ExpectNear(Call("FromAngles", {a[0], a[1], a[2]}), ReferenceFromAngles(a[0], a[1], a[2]), "closed form");
	}
}

TEST_F(QuaternionNatives, AxisAngleNormalisesTheAxis)
{
	ExpectNear(Call("AxisAngle", {0, 0, 2, 90}), {0, 0, Half, Half}, "long axis");
	ExpectNear(Call("AxisAngle", {3, 0, 4, 180}), {0.6, 0, 0.8, 0}, "half turn");
	ExpectNear(Call("AxisAngle", {1, 0, 0, 0}), {0, 0, 0, 1}, "no turn");

	// No error for a zero axis: its components are simply not numbers.
	const Quat zeroAxis = Call("AxisAngle", {0, 0, 0, 90});
	EXPECT_FALSE(std::isfinite(zeroAxis.X));
	EXPECT_FALSE(std::isfinite(zeroAxis.Z));
	EXPECT_NEAR(zeroAxis.W, Half, Tolerance);
}

TEST_F(QuaternionNatives, NLerpBlendsStraightAndNormalises)
{
	const Quat identity = {0, 0, 0, 1};
	const Quat yaw90 = {0, 0, Half, Half};
	ExpectNear(Call("NLerp", Args(identity, yaw90, 0)), identity, "t 0");
	ExpectNear(Call("NLerp", Args(identity, yaw90, 1)), yaw90, "t 1");
	// Halfway along the chord, normalised, is the 45 degree turn.
	ExpectNear(Call("NLerp", Args(identity, yaw90, 0.5)), {0, 0, std::sin(M_PI / 8), std::cos(M_PI / 8)}, "t 0.5");
	ExpectNear(Call("NLerp", Args({0, 0, 0, 3}, {0, 0, 0, 3}, 0.25)), identity, "unit length");

	// No flip to the shorter way: q and -q cancel out, without NaNs.
	const Quat opposite = Call("NLerp", Args(yaw90, {0, 0, -Half, -Half}, 0.5));
	EXPECT_EQ(opposite.X, 0.0);
	EXPECT_EQ(opposite.Y, 0.0);
	EXPECT_EQ(opposite.Z, 0.0);
	EXPECT_EQ(opposite.W, 0.0);
}

TEST_F(QuaternionNatives, SLerpTakesTheShorterArc)
{
	const Quat identity = {0, 0, 0, 1};
	const Quat q = {0.5, -0.5, 0.5, 0.5};
	const Quat minusQ = {-0.5, 0.5, -0.5, -0.5};
	for (double t : {0.0, 0.3, 0.5, 1.0})
	{
		ExpectNear(Call("SLerp", Args(q, minusQ, t)), q, "q to -q");
	}

	// Along the arc: a third of a 90 degree turn is 30 degrees.
	const Quat yaw90 = {0, 0, Half, Half};
	ExpectNear(Call("SLerp", Args(identity, yaw90, 1.0 / 3)), {0, 0, std::sin(M_PI / 12), std::cos(M_PI / 12)},
		"a third of the way");
	// -yaw90 is the same rotation; the flip keeps the blend on the short arc.
	const Quat minusYaw90 = {0, 0, -Half, -Half};
	ExpectNear(Call("SLerp", Args(identity, minusYaw90, 0.5)), {0, 0, std::sin(M_PI / 8), std::cos(M_PI / 8)},
		"flipped target");
	ExpectNear(Call("SLerp", Args(identity, yaw90, 0)), identity, "t 0");
	ExpectNear(Call("SLerp", Args(identity, yaw90, 1)), yaw90, "t 1");
}

TEST_F(QuaternionNatives, SLerpOfNearlyEqualRotationsIsTheLinearBlend)
{
	// A dot product above 0.9995: the straight blend, bit for bit.
	const Quat a = {0, 0, std::sin(0.01), std::cos(0.01)};
	const Quat b = {0, 0, std::sin(0.02), std::cos(0.02)};
	for (double t : {0.25, 0.5, 0.9})
	{
		const Quat spherical = Call("SLerp", Args(a, b, t));
		const Quat linear = Call("NLerp", Args(a, b, t));
		EXPECT_EQ(spherical.Z, linear.Z) << t;
		EXPECT_EQ(spherical.W, linear.W) << t;
	}
}

TEST_F(QuaternionNatives, ConjugateAndInverse)
{
	DVector4 q(1, 2, 3, 4);
	const Quat conjugate = CallMethod("Conjugate", &q);
	EXPECT_EQ(conjugate.X, -1.0);
	EXPECT_EQ(conjugate.Y, -2.0);
	EXPECT_EQ(conjugate.Z, -3.0);
	EXPECT_EQ(conjugate.W, 4.0);

	DVector4 scalar(0, 0, 0, 2);
	const Quat inverse = CallMethod("Inverse", &scalar);
	EXPECT_EQ(inverse.X, 0.0);
	EXPECT_EQ(inverse.Y, 0.0);
	EXPECT_EQ(inverse.Z, 0.0);
	EXPECT_EQ(inverse.W, 0.5);

	// q times its inverse is the identity.
	const DVector4 r = QuatInverse(&q);
	const double w = q.W * r.W - q.X * r.X - q.Y * r.Y - q.Z * r.Z;
	const double x = q.W * r.X + q.X * r.W + q.Y * r.Z - q.Z * r.Y;
	const double y = q.W * r.Y - q.X * r.Z + q.Y * r.W + q.Z * r.X;
	const double z = q.W * r.Z + q.X * r.Y - q.Y * r.X + q.Z * r.W;
	EXPECT_NEAR(w, 1, 1e-12);
	EXPECT_NEAR(x, 0, 1e-12);
	EXPECT_NEAR(y, 0, 1e-12);
	EXPECT_NEAR(z, 0, 1e-12);
	EXPECT_EQ(q, DVector4(1, 2, 3, 4)) << "self is not changed";

	DVector4 zero;
	EXPECT_FALSE(std::isfinite(CallMethod("Inverse", &zero).W));
}

TEST_F(QuaternionNatives, NullSelfAborts)
{
	for (const char* name : {"Conjugate", "Inverse"})
	{
		VMValue param(static_cast<void*>(nullptr));
		double result[4] = {};
		VMReturn ret(result);
		const vmtest::AbortResult abort =
			vmtest::CatchAbort([&] { VMCall(Native("_QuatStruct", name), &param, 1, &ret, 1); });
		EXPECT_TRUE(abort.Aborted) << name;
		EXPECT_NE(abort.Message.find("In function parameter \"self\""), std::string::npos) << abort.Message;
	}
}

TEST_F(QuaternionNatives, NoResultAskedNoneWritten)
{
	VMValue params[3] = {VMValue(90.0), VMValue(0.0), VMValue(0.0)};
	double result[4] = {7, 7, 7, 7};
	VMReturn ret(result);
	EXPECT_EQ(VMCall(Native("_QuatStruct", "FromAngles"), params, 3, &ret, 0), 0);
	EXPECT_EQ(result[0], 7.0);
	EXPECT_EQ(result[3], 7.0);
}

TEST_F(QuaternionNatives, DirectEntriesAreTheSameOperations)
{
	const DVector4 viaDirect = QuatFromAngles(30, 45, 60);
	const Quat viaVM = Call("FromAngles", {30, 45, 60});
	EXPECT_EQ(viaDirect.X, viaVM.X);
	EXPECT_EQ(viaDirect.W, viaVM.W);
	EXPECT_EQ(servicetest::NativeRecord("_QuatStruct", "SLerp")->DirectEntry, reinterpret_cast<void*>(&QuatSLerp));
	EXPECT_EQ(servicetest::NativeRecord("_QuatStruct", "Inverse")->DirectEntry, reinterpret_cast<void*>(&QuatInverse));
}

}
