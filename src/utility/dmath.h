#pragma once
// Deterministic math: elementary functions that give the same bits on every
// processor, and table-driven sine and cosine over 32-bit binary angles.
//
// The play simulation, the script VM and constant folding must agree bit for
// bit between network peers and between a demo's recording and its playback,
// which the platform's libm does not promise. Everything here is plain IEEE
// double arithmetic, one operation at a time; the project builds with
// -ffp-contract=off so the compiler cannot fuse a multiply and an add.

#include <cmath>
#include <cstdint>
#include <cstring>

double dm_asin(double x);
double dm_acos(double x);
double dm_atan(double x);
double dm_atan2(double y, double x);
double dm_sin(double x);
double dm_cos(double x);
double dm_tan(double x);
double dm_cot(double x);
double dm_sinh(double x);
double dm_cosh(double x);
double dm_tanh(double x);
double dm_exp(double x);
double dm_log(double x);
double dm_log10(double x);
double dm_sqrt(double x);
double dm_pow(double x, double y);
double dm_powi(double x, int n);

// Sine and cosine of binary angles (the full circle is 2^32, 0x40000000 is
// 90 degrees), interpolated in a quarter-wave table.
class FFastTrig
{
public:
	static constexpr int TableSize = 2049;

	FFastTrig();

	double sin(uint32_t angle) const;
	double cos(uint32_t angle) const;

	float TableEntry(int index) const { return sinetable[index]; }

private:
	// t is an angle within the first quadrant, 0 to 0x40000000 inclusive.
	double sinq1(uint32_t t) const;

	float sinetable[TableSize];
};

// The process-wide table, filled by a static initialiser.
extern FFastTrig fasttrig;

// Rounds a double to the nearest integer, ties to even, and keeps the low 32
// bits: adding 1.5 * 2^52 pushes every fraction bit out of the mantissa, so
// the mantissa's low word holds the rounded value in two's complement. Exact
// and identical everywhere, unlike a float-to-int conversion of an
// out-of-range value.
inline uint32_t DM_RoundToLow32(double value)
{
	const double shifted = value + 6755399441055744.0;
	uint64_t bits;
	memcpy(&bits, &shifted, sizeof(bits));
	return uint32_t(bits);
}

// 16.16 fixed point, truncated toward zero and wrapped to 32 bits as the
// fixed-point arithmetic always did, so that a position far outside a map
// (a thing a script threw 40000 units away) still names a defined point.
// Not a number and the infinities give 0.
inline int32_t DoubleToFixed(double value)
{
	double scaled = std::trunc(value * 65536.);
	if (!(std::fabs(scaled) < 9.2e18))
	{
		if (!std::isfinite(scaled))
		{
			return 0;
		}
		// Exact: fmod of doubles loses nothing.
		scaled = std::fmod(scaled, 4294967296.);
	}
	return int32_t(uint32_t(uint64_t(int64_t(scaled))));
}

// Degrees to a binary angle (2^32 / 360 per degree), wrapping modulo a turn.
inline uint32_t DegreesToBAM(double degrees)
{
	return DM_RoundToLow32(degrees * 11930464.711111112);
}

// Sine and cosine of an angle in degrees through the table.
inline double DM_SinDeg(double degrees) { return fasttrig.sin(DegreesToBAM(degrees)); }
inline double DM_CosDeg(double degrees) { return fasttrig.cos(DegreesToBAM(degrees)); }
