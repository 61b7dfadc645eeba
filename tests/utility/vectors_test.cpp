// Vectors, angles and rotations: arithmetic, the binary-angle wraps and the
// trivial construction that byte-copied records rely on.

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "utility/vectors.h"

namespace
{

static_assert(std::is_trivially_default_constructible_v<TVector3<double>>);
static_assert(std::is_trivially_default_constructible_v<DAngle>);
static_assert(std::is_trivially_default_constructible_v<DRotator>);
static_assert(std::is_trivially_copyable_v<DRotator>);

TEST(VectorsTest, ArithmeticAndProducts)
{
	const TVector3<double> a(1, 2, 3);
	const TVector3<double> b(4, -5, 6);
	EXPECT_EQ(a + b, TVector3<double>(5, -3, 9));
	EXPECT_EQ(a - b, TVector3<double>(-3, 7, -3));
	EXPECT_EQ(a * 2.0, TVector3<double>(2, 4, 6));
	EXPECT_EQ(2.0 * a, a * 2.0);
	EXPECT_EQ(-a, TVector3<double>(-1, -2, -3));
	EXPECT_EQ(a | b, 4 - 10 + 18);
	EXPECT_EQ(a ^ b, TVector3<double>(27, 6, -13));
	EXPECT_EQ(a.XY(), TVector2<double>(1, 2));
	EXPECT_EQ(TVector3<double>(a.XY(), 7), TVector3<double>(1, 2, 7));
	EXPECT_DOUBLE_EQ(TVector2<double>(3, 4).Length(), 5);
	EXPECT_DOUBLE_EQ(TVector3<double>(2, 3, 6).Length(), 7);
	TVector2<double> c(1, 1);
	c += TVector2<double>(2, 3);
	c *= 2;
	EXPECT_EQ(c, TVector2<double>(6, 8));
}

TEST(VectorsTest, AnglesWrapThroughTheBinaryAngle)
{
	struct Case
	{
		double degrees;
		double normalized180;
		double normalized360;
	};
	const Case cases[] = {
		{ 0, 0, 0 },
		{ 90, 90, 90 },
		{ 180, -180, 180 },
		{ 270, -90, 270 },
		{ 360, 0, 0 },
		{ -90, -90, 270 },
		{ 725, 5, 5 },
		{ -540, -180, 180 },
	};
	for (const Case& test : cases)
	{
		const DAngle angle = DAngle::fromDeg(test.degrees);
		EXPECT_NEAR(angle.Normalized180().Degrees(), test.normalized180, 1e-6) << test.degrees;
		EXPECT_NEAR(angle.Normalized360().Degrees(), test.normalized360, 1e-6) << test.degrees;
	}
	EXPECT_EQ(DAngle::fromDeg(90).BAMs(), 0x40000000u);
	EXPECT_EQ(DAngle::fromBam(0xC0000000u).Degrees(), 270);
	EXPECT_EQ(DAngle::fromBam(int32_t(0xC0000000u)).Degrees(), -90);
	EXPECT_NEAR(DAngle::fromRad(3.14159265358979323846).Degrees(), 180, 1e-12);
	EXPECT_NEAR(DAngle::fromDeg(30).Sin(), 0.5, 1e-6);
	EXPECT_NEAR(DAngle::fromDeg(60).Cos(), 0.5, 1e-6);
	const TVector2<double> north = DAngle::fromDeg(90).ToVector(2);
	EXPECT_NEAR(north.X, 0, 1e-6);
	EXPECT_NEAR(north.Y, 2, 1e-6);
}

TEST(VectorsTest, AnglesReadAndTakePlainDegrees)
{
	DAngle angle = DAngle::fromDeg(10);
	const double sum = angle + 5.0;
	EXPECT_EQ(sum, 15);
	angle = 45.0;
	EXPECT_EQ(angle.Degrees(), 45);
	EXPECT_EQ((angle + DAngle::fromDeg(15)).Degrees(), 60);
	EXPECT_EQ((-angle).Degrees(), -45);
	angle -= DAngle::fromDeg(50);
	EXPECT_EQ(angle.Degrees(), -5);

	// Zero-filled memory is the zero rotation.
	DRotator rotation;
	memset(&rotation, 0, sizeof(rotation));
	EXPECT_EQ(rotation, DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0)));
}

}
