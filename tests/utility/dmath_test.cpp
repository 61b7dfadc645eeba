#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "utility/dmath.h"
#include "dmath_golden.h"

namespace
{

uint64_t Bits(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	return bits;
}

TEST(FFastTrig, QuadrantPointsAreExact)
{
	struct Case { uint32_t angle; double sine; double cosine; };
	const Case cases[] = {
		{ 0x00000000u, 0.0, 1.0 },
		{ 0x40000000u, 1.0, 0.0 },
		{ 0x80000000u, 0.0, -1.0 },
		{ 0xC0000000u, -1.0, 0.0 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.angle);
		EXPECT_EQ(fasttrig.sin(c.angle), c.sine);
		EXPECT_EQ(fasttrig.cos(c.angle), c.cosine);
	}
}

TEST(FFastTrig, LastFractionOfAStepIsTheNextEntry)
{
	for (uint32_t index = 0; index < 2048; index++)
	{
		const uint32_t angle = (index << 19) | 0x7FFFFu;
		ASSERT_EQ(fasttrig.sin(angle), double(fasttrig.TableEntry(index + 1))) << "entry " << index;
		// Just past it lies the entry itself.
		ASSERT_EQ(fasttrig.sin(angle + 1), double(fasttrig.TableEntry(index + 1))) << "entry " << index;
	}
}

TEST(FFastTrig, TableFollowsTheSineOfAQuarterTurn)
{
	EXPECT_EQ(fasttrig.TableEntry(0), 0.0f);
	EXPECT_EQ(fasttrig.TableEntry(2048), 1.0f);
	for (int i = 0; i < FFastTrig::TableSize; i++)
		ASSERT_NEAR(fasttrig.TableEntry(i), std::sin(i * (M_PI / 2) / 2048), 1e-7) << i;
}

TEST(FFastTrig, CloseToTheTrueSineEverywhere)
{
	std::mt19937 random(17);
	for (int i = 0; i < 20000; i++)
	{
		const uint32_t angle = random();
		const double radians = angle * (2 * M_PI / 4294967296.0);
		ASSERT_NEAR(fasttrig.sin(angle), std::sin(radians), 2e-7) << angle;
		ASSERT_NEAR(fasttrig.cos(angle), std::cos(radians), 2e-7) << angle;
	}
}

TEST(DegreesToBAM, RoundsAndWraps)
{
	struct Case { double degrees; uint32_t angle; };
	const Case cases[] = {
		{ 0.0, 0u },
		{ 90.0, 0x40000000u },
		{ -90.0, 0xC0000000u },
		{ 180.0, 0x80000000u },
		{ -180.0, 0x80000000u },
		{ 360.0, 0u },
		{ 450.0, 0x40000000u },
		{ -720.0, 0u },
		{ 45.0, 0x20000000u },
		// One binary-angle unit is 360 / 2^32 degrees: a third of one rounds down, two thirds up.
		{ 360.0 / 4294967296.0 / 3, 0u },
		{ 360.0 / 4294967296.0 * 2 / 3, 1u },
	};
	for (const Case& c : cases)
		EXPECT_EQ(DegreesToBAM(c.degrees), c.angle) << c.degrees;

	EXPECT_EQ(DM_SinDeg(90.0), 1.0);
	EXPECT_EQ(DM_CosDeg(180.0), -1.0);
}

TEST(DoubleToFixed, TruncatesAndWraps)
{
	struct Case { double value; int32_t fixed; };
	const Case cases[] = {
		{ 0.0, 0 },
		{ 1.0, 65536 },
		{ -1.5, -98304 },
		{ 1 / 131072., 0 },
		{ -1 / 131072., 0 },
		{ 32767.0, 32767 * 65536 },
		{ 32768.0, INT32_MIN },
		{ -32768.0, INT32_MIN },
		{ 40000.0, int32_t(uint32_t(40000) << 16) },
		{ -40000.0, int32_t(uint32_t(-40000) << 16) },
		{ 65536.0, 0 },
		{ 1e6, int32_t(uint32_t(1000000) << 16) },
		// Past the 64-bit range the wrap stays exact: 2^60 * 65536 is a multiple of 2^32.
		{ 1152921504606846976.0, 0 },
		{ 1e300, 0 },
		{ std::numeric_limits<double>::quiet_NaN(), 0 },
		{ std::numeric_limits<double>::infinity(), 0 },
		{ -std::numeric_limits<double>::infinity(), 0 },
	};
	for (const Case& c : cases)
		EXPECT_EQ(DoubleToFixed(c.value), c.fixed) << c.value;
	// Past 2^63 in fixed point the low bits still come through: 2^47 + 3 units.
	EXPECT_EQ(DoubleToFixed(140737488355331.0), 3 * 65536);
	EXPECT_EQ(DoubleToFixed(-140737488355331.0), -3 * 65536);
}

TEST(DMath, SpecialValues)
{
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	struct Case { const char* what; double result; double expected; };
	const Case cases[] = {
		{ "sqrt(-4)", dm_sqrt(-4), 0.0 },
		{ "sqrt(0)", dm_sqrt(0), 0.0 },
		{ "sqrt(4)", dm_sqrt(4), 2.0 },
		{ "sqrt(inf)", dm_sqrt(inf), inf },
		{ "exp(710)", dm_exp(710), DBL_MAX },
		{ "exp(inf)", dm_exp(inf), DBL_MAX },
		{ "exp(-746)", dm_exp(-746), 0.0 },
		{ "exp(0)", dm_exp(0), 1.0 },
		{ "log(0)", dm_log(0), -inf },
		{ "log(1)", dm_log(1), 0.0 },
		{ "log(-1)", dm_log(-1), nan },
		{ "log10(0)", dm_log10(0), -inf },
		{ "log10(-2)", dm_log10(-2), nan },
		{ "asin(1.5)", dm_asin(1.5), nan },
		{ "acos(-1.5)", dm_acos(-1.5), nan },
		{ "asin(1e-9)", dm_asin(1e-9), 1e-9 },
		{ "atan2(-0, -1)", dm_atan2(-0.0, -1), -M_PI },
		{ "atan2(0, -1)", dm_atan2(0.0, -1), M_PI },
		{ "atan2(-0, -0)", dm_atan2(-0.0, -0.0), -M_PI },
		{ "atan2(1, 0)", dm_atan2(1, 0), M_PI / 2 },
		{ "atan2(inf, inf)", dm_atan2(inf, inf), M_PI / 4 },
		{ "atan(inf)", dm_atan(inf), M_PI / 2 },
		{ "pow(-8, 1/3)", dm_pow(-8, 1.0 / 3), nan },
		{ "pow(-2, 3)", dm_pow(-2, 3), -8.0 },
		{ "pow(2, 0.5)", dm_pow(2, 0.5), 1.4142135623730951 },
		{ "pow(x, 0)", dm_pow(nan, 0), 1.0 },
		{ "pow(1, inf)", dm_pow(1, inf), nan },
		{ "pow(0.5, inf)", dm_pow(0.5, inf), 0.0 },
		{ "pow(0.5, -inf)", dm_pow(0.5, -inf), inf },
		{ "pow(0, -1)", dm_pow(0, -1), inf },
		{ "pow(-0, -3)", dm_pow(-0.0, -3), -inf },
		{ "pow(2.5, 2000.5)", dm_pow(2.5, 2000.5), inf },
		{ "powi(0, 0)", dm_powi(0, 0), 1.0 },
		{ "powi(0, -2)", dm_powi(0, -2), inf },
		{ "powi(2, -1074)", dm_powi(2, -1074), std::numeric_limits<double>::denorm_min() },
		{ "powi(2, 1024)", dm_powi(2, 1024), inf },
		{ "sin(2^31)", dm_sin(2147483648.0), 0.0 },
		{ "sin(inf)", dm_sin(inf), nan },
		{ "cos(0)", dm_cos(0), 1.0 },
		{ "tan(inf)", dm_tan(inf), nan },
		{ "cot(0)", dm_cot(0), inf },
		{ "sinh(800)", dm_sinh(800), inf },
		{ "cosh(-800)", dm_cosh(-800), inf },
		{ "tanh(-400)", dm_tanh(-400), -1.0 },
	};
	for (const Case& c : cases)
	{
		if (std::isnan(c.expected))
		{
			EXPECT_TRUE(std::isnan(c.result)) << c.what << " = " << c.result;
		}
		else
			EXPECT_EQ(Bits(c.result), Bits(c.expected)) << c.what << " = " << c.result;
	}

	// Signed zeros survive where they mean something.
	EXPECT_EQ(Bits(dm_sin(-0.0)), Bits(-0.0));
	EXPECT_EQ(Bits(dm_pow(-0.0, 3)), Bits(-0.0));
	EXPECT_EQ(Bits(dm_powi(-1e-300, 3)), Bits(-0.0));
}

TEST(DMath, IntegerPowersGoThroughPowi)
{
	for (double x : { -3.0, -2.0, 2.0, 3.0, 7.0, 10.0 })
		for (int n : { -20, -5, -1, 1, 2, 5, 17, 40 })
			EXPECT_EQ(Bits(dm_pow(x, n)), Bits(dm_powi(x, n))) << x << "^" << n;
	EXPECT_EQ(dm_powi(-2, 3), -8.0);
	EXPECT_EQ(dm_powi(3, 4), 81.0);
	EXPECT_EQ(dm_powi(-2, -2147483647 - 1), 0.0);
}

// A wrong coefficient or a swapped operation shows as error far beyond the
// library's few ulps.
TEST(DMath, AccurateAgainstTheSystemLibrary)
{
	struct Case { const char* name; double (*dm)(double); double (*libm)(double); double lo, hi; bool logScale; };
	const Case cases[] = {
		{ "asin", dm_asin, asin, -1, 1, false },
		{ "acos", dm_acos, acos, -1, 0.9, false },
		{ "atan", dm_atan, atan, -1e6, 1e6, false },
		{ "sin", dm_sin, sin, -1e4, 1e4, false },
		{ "cos", dm_cos, cos, -1e4, 1e4, false },
		{ "tan", dm_tan, tan, -1.5, 1.5, false },
		{ "sinh", dm_sinh, sinh, -700, 700, false },
		{ "cosh", dm_cosh, cosh, -700, 700, false },
		{ "tanh", dm_tanh, tanh, -20, 20, false },
		{ "exp", dm_exp, exp, -740, 709, false },
		{ "log", dm_log, log, 1e-300, 1e300, true },
		{ "log10", dm_log10, log10, 1e-300, 1e300, true },
		{ "sqrt", dm_sqrt, sqrt, 1e-300, 1e300, true },
	};
	std::mt19937_64 random(5);
	std::uniform_real_distribution<double> unit(0, 1);
	for (const Case& c : cases)
	{
		for (int i = 0; i < 3000; i++)
		{
			const double t = unit(random);
			const double x = c.logScale ? std::exp(std::log(c.lo) + t * (std::log(c.hi) - std::log(c.lo))) : c.lo + t * (c.hi - c.lo);
			const double expected = c.libm(x);
			const double tolerance = 4 * DBL_EPSILON * std::fabs(expected) + 1e-300;
			ASSERT_NEAR(c.dm(x), expected, tolerance) << c.name << "(" << x << ")";
		}
	}
	for (int i = 0; i < 3000; i++)
	{
		const double x = 100 * unit(random), y = 60 * unit(random) - 30;
		ASSERT_NEAR(dm_pow(x, y), pow(x, y), 8 * DBL_EPSILON * pow(x, y)) << x << "^" << y;
		const double a = 20 * unit(random) - 10, b = 20 * unit(random) - 10;
		ASSERT_NEAR(dm_atan2(a, b), atan2(a, b), 4 * DBL_EPSILON * std::fabs(atan2(a, b))) << a << ", " << b;
	}
}

TEST(DMath, GoldenTableMatchesBitForBit)
{
	unsigned perFunction[DMG_count] = {};
	for (unsigned i = 0; i < DMathGoldenTableSize; i++)
	{
		ASSERT_LT(DMathGoldenTable[i].function, DMG_count);
		perFunction[DMathGoldenTable[i].function]++;
	}
	for (int f = 0; f < DMG_count; f++)
		EXPECT_GE(perFunction[f], 200u) << DMathGoldenNames[f];

	std::string report;
	EXPECT_EQ(DMathGoldenCheck(report), 0u) << report;
}

TEST(DMath, GoldenComparisonTreatsOnlyNaNsAlike)
{
	const uint64_t quietNaN = 0x7FF8000000000000ull, negativeNaN = 0xFFF8000000000000ull;
	EXPECT_TRUE(DMathGoldenSame(quietNaN, negativeNaN));
	EXPECT_FALSE(DMathGoldenSame(quietNaN, 0x7FF0000000000000ull));  // infinity
	EXPECT_FALSE(DMathGoldenSame(Bits(0.0), Bits(-0.0)));
	EXPECT_FALSE(DMathGoldenSame(Bits(1.0), Bits(1.0) + 1));
}

} // namespace
