// Deterministic elementary functions. The algorithms and coefficients are
// the classic Cephes IEEE-double ones; where the evaluation order below
// differs from that library it is deliberate, because it is the order every
// peer of a network game has always used, and changing any single operation
// changes result bits.

#include "utility/dmath.h"

#include <cmath>
#include <cstdint>
#include <bit>
#include <cstring>
#include <limits>

namespace
{

constexpr double MAXLOG = 709.782712893384;
constexpr double MINLOG = -745.1332191019412;
constexpr double MAXNUM = 1.7976931348623157e+308;
constexpr double PI = 3.141592653589793;
constexpr double PIO2 = 1.5707963267948966;
constexpr double PIO4 = 0.7853981633974483;
constexpr double SQRT2 = 1.4142135623730951;
constexpr double SQRTH = 0.7071067811865476;
constexpr double LOG2E = 1.4426950408889634;
constexpr double LOGE2 = 0.6931471805599453;
constexpr double MOREBITS = 6.123233995736766e-17;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double NEGZERO = -0.0;

// (...((c0*t + c1)*t + c2)...)*t + cN
template<int N>
inline double dm_poly(double t, const double (&c)[N])
{
	double r = c[0];
	for (int i = 1; i < N; i++)
		r = r * t + c[i];
	return r;
}

// The same with an implied leading coefficient of 1.
template<int N>
inline double dm_poly1(double t, const double (&c)[N])
{
	double r = t + c[0];
	for (int i = 1; i < N; i++)
		r = r * t + c[i];
	return r;
}

inline bool IsNaN(double x) { return x != x; }
inline double Abs(double x) { return x < 0 ? -x : x; }
// One instruction where Abs takes several; it differs from Abs only in the
// sign of a zero or a NaN, so it serves comparisons and nonzero values.
inline double Magnitude(double x) { return std::fabs(x); }

inline uint64_t BitsOf(double x)
{
	uint64_t bits;
	memcpy(&bits, &x, sizeof(bits));
	return bits;
}

inline double FromBits(uint64_t bits)
{
	double x;
	memcpy(&x, &bits, sizeof(x));
	return x;
}

// value - (value > bound ? amount : 0), without a branch: the comparisons
// that use it go either way at random for dm_pow's data. Compilers turn the
// plain conditional into a jump that mispredicts half the time, and the SSE2
// intrinsics into extra moves that clear the upper lane.
inline double SubtractIfAbove(double value, double bound, double amount)
{
#if defined(__SSE2__) && defined(__GNUC__)
	double mask = bound;
	asm("cmpltsd %1, %0" : "+x"(mask) : "x"(value));
	asm("andpd %1, %0" : "+x"(mask) : "x"(amount));
	return value - mask;
#else
	const uint64_t mask = uint64_t(0) - uint64_t(value > bound);
	return value - FromBits(BitsOf(amount) & mask);
#endif
}

// floor, frexp and ldexp give exactly the library's results, inline: every
// function below calls them several times, and the library calls cost more
// than the arithmetic around them.
inline double Floor(double x)
{
	// Below 2^51, adding and taking away 1.5 * 2^52 rounds x to the nearest
	// integer exactly (the sum lies where doubles are one apart), in two
	// additions instead of two conversions between double and integer.
	// The floor of x has the sign of x, which also gives -0 its sign back.
	constexpr double roundingShift = 6755399441055744.0;
	if (Magnitude(x) < 2251799813685248.0)
	{
		const double nearest = (x + roundingShift) - roundingShift;
		return std::copysign(nearest - double(nearest > x), x);
	}
	// From 2^52 up every double is an integer.
	if (!(Magnitude(x) < 4503599627370496.0))
		return x;
	const double truncated = double(int64_t(x));
	return truncated - double(truncated > x);
}

// Floor(x) == x, without the step down that Floor takes when rounding went
// up: x is whole exactly when rounding to the nearest integer keeps it.
inline bool IsInteger(double x)
{
	constexpr double roundingShift = 6755399441055744.0;
	if (Magnitude(x) < 2251799813685248.0)
		return (x + roundingShift) - roundingShift == x;
	return Floor(x) == x;
}

inline double Frexp(double x, int* exponent)
{
	const uint64_t bits = BitsOf(x);
	const int field = int((bits >> 52) & 0x7FF);
	// Zeros, subnormals, infinities and NaNs take the library's way.
	if (field == 0 || field == 0x7FF)
		return std::frexp(x, exponent);
	*exponent = field - 1022;
	return FromBits((bits & ~(uint64_t(0x7FF) << 52)) | (uint64_t(1022) << 52));
}

// A multiplication by a power of two that is itself a normal double rounds
// once, exactly like ldexp.
inline double Ldexp(double x, int exponent)
{
	if (exponent < -1022 || exponent > 1023)
		return std::ldexp(x, exponent);
	return x * FromBits(uint64_t(exponent + 1023) << 52);
}

const double asinR[] = { 0.002967721961301243, -0.5634242780008963, 6.968710824104713, -25.56901049652825, 28.536655482610616 };
const double asinS[] = { -21.947795316429207, 147.0656354026815, -383.8770957603691, 342.43986579130785 };
const double asinP[] = { 0.004253011369004428, -0.6019598008014124, 5.444622390564711, -16.262479672107002, 19.562619833175948, -8.198089802484825 };
const double asinQ[] = { -14.740913729888538, 70.49610280856842, -147.1791292232726, 139.51056146574857, -49.18853881490881 };

const double atanP[] = { -0.8750608600031904, -16.157537187333652, -75.00855792314705, -122.88666844901361, -64.85021904942025 };
const double atanQ[] = { 24.858464901423062, 165.02700983169885, 432.88106049129027, 485.3903996359137, 194.5506571482614 };

const double expP[] = { 0.00012617719307481058, 0.030299440770744195, 1.0 };
const double expQ[] = { 3.0019850513866446e-06, 0.002524483403496841, 0.22726554820815503, 2.0 };

const double logR[] = { -0.7895802788847992, 16.38666456995581, -64.14099529587156 };
const double logS[] = { -35.67227982563243, 312.0937663722442, -769.69194355046 };
const double logP[] = { 0.00010187566380458093, 0.497494994976747, 4.705791198788817, 14.498922534161093, 17.936867850781983, 7.708387337558854 };
const double logQ[] = { 11.287358718916746, 45.227914583753225, 82.98752669127767, 71.15447506185639, 23.125162012676533 };

const double log10P[] = { 4.584829484581434e-05, 0.4985310672540507, 6.563120937699929, 29.787742509798694, 60.61271344677672, 56.73492873917543, 19.889244657287406 };
const double log10Q[] = { 15.031418263425, 82.74104492224352, 220.66438498212193, 307.25418997953005, 214.95558669642296, 59.66773397186222 };

const double powP[] = { 0.4977782958716963, 3.7333677606328686, 7.6999416272691255, 4.666518067743585 };
const double powQ[] = { 9.333409164166962, 27.99998866063284, 33.59949053423044, 13.999554203230755 };
const double powR[] = { 1.496641084337293e-05, 0.0001540107627927719, 0.0013333547696409772, 0.009618129084765543, 0.05550410866458323, 0.24022650695909978, 0.6931471805599453 };
// 2^(-i/16), each rounded to the nearest double.
constexpr double powA[17] = {
	0x1.0000000000000p+0, 0x1.ea4afa2a490dap-1, 0x1.d5818dcfba487p-1, 0x1.c199bdd85529cp-1,
	0x1.ae89f995ad3adp-1, 0x1.9c49182a3f090p-1, 0x1.8ace5422aa0dbp-1, 0x1.7a11473eb0187p-1,
	0x1.6a09e667f3bcdp-1, 0x1.5ab07dd485429p-1, 0x1.4bfdad5362a27p-1, 0x1.3dea64c123422p-1,
	0x1.306fe0a31b715p-1, 0x1.2387a6e756238p-1, 0x1.172b83c7d517bp-1, 0x1.0b5586cf9890fp-1,
	0x1.0000000000000p-1,
};
// The table search of dm_pow by the mantissa's top four bits: each sixteenth
// of [0.5, 1) holds at most one odd entry of powA (they lie more than 1/32
// apart), so the count of odd entries a mantissa stays under is the count
// wholly above its sixteenth plus one comparison with the entry inside it.
// The first entry is compared strictly, as its predecessor with <=; a
// sixteenth without an entry compares with 0, which no mantissa is under.
struct PowSearchTable
{
	double Bound[16];
	int Above[16];
};

constexpr PowSearchTable MakePowSearchTable()
{
	PowSearchTable table{};
	for (int k = 0; k < 16; k++)
	{
		const double lo = 0.5 + k / 32.0, hi = lo + 1 / 32.0;
		int inside = 0;
		for (int j = 1; j < 16; j += 2)
		{
			const double bound = j == 1 ? std::bit_cast<double>(std::bit_cast<uint64_t>(powA[1]) - 1) : powA[j];
			if (bound >= hi)
				table.Above[k]++;
			else if (bound >= lo)
			{
				table.Bound[k] = bound;
				inside++;
			}
		}
		if (inside > 1)
			throw "two entries of powA in one sixteenth";
	}
	return table;
}

constexpr PowSearchTable powSearch = MakePowSearchTable();

// What the even entries of powA lack of the exact value.
const double powB[9] = {
	0.0, 1.6415536121228136e-17, 4.099505010290748e-17, 3.9749174048488104e-17,
	-4.833646656726457e-17, 1.2691251397444157e-17, 1.991007615732823e-17, -1.5233910399062356e-17, 0.0,
};

const double sinCoef[] = { 1.5896230157654656e-10, -2.5050747762857807e-08, 2.7557313621385722e-06, -0.0001984126982958954, 0.008333333333322118, -0.1666666666666663 };
const double cosCoef[] = { -1.1358536521387682e-11, 2.087570084197473e-09, -2.755731417929674e-07, 2.4801587288851704e-05, -0.0013888888888873056, 0.041666666666666595 };

const double sinhP[] = { -0.789474443963537, -163.72585752598383, -11561.443576500522, -351754.9648081514 };
const double sinhQ[] = { -277.7110814206028, 36157.827983443196, -2110529.7888489086 };

const double tanP[] = { -13093.693918138379, 1153516.6483858742, -17956525.197648488 };
const double tanQ[] = { 13681.296347069296, -1320892.3444021097, 25008380.18233579, -53869575.592945464 };

const double tanhP[] = { -0.9643991794250523, -99.28772310019185, -1614.6876844170845 };
const double tanhQ[] = { 112.81167849163293, 2235.4883906010045, 4844.063053251255 };

// Beyond 2^30 radians the reduction by pi/4 in three parts has no correct
// bits left; such arguments give 0.
constexpr double TRIG_LOSS = 1073741824.0;

// Shared by tangent and cotangent.
double TanCot(double x, bool cot)
{
	const double a = Abs(x);
	if (a > TRIG_LOSS)
		return 0.0;

	double y = Floor(a / PIO4);
	double z = y - Ldexp(Floor(Ldexp(y, -3)), 3);
	int j = int(z);
	if (j & 1)
	{
		j += 1;
		y += 1.0;
	}

	z = ((a + y * -0.7853981554508209) + y * -7.946627356147928e-9) + y * -3.061616997868383e-17;
	const double zz = z * z;
	double r;
	if (zz > 1.0e-14)
		r = z + z * ((zz * dm_poly(zz, tanP)) / dm_poly1(zz, tanQ));
	else
		r = z;

	if (j & 2)
		r = cot ? -r : -1.0 / r;
	else if (cot)
		r = 1.0 / r;

	return x < 0 ? -r : r;
}

// floor(t * 16) / 16
inline double Reduce16(double t)
{
	// The rounding shift of Floor scaled by 1/16 rounds t to the nearest
	// sixteenth directly, which leaves the two scalings off the chain of
	// dm_pow's three dependent reductions. The result of -0 is +0: dm_pow,
	// the only user, adds it into sums that end in a factor of its table of
	// positive powers, where the sign of a zero cannot show.
	constexpr double sixteenthsShift = 422212465065984.0;
	if (Magnitude(t) < 140737488355328.0)
	{
		const double nearest = (t + sixteenthsShift) - sixteenthsShift;
		return SubtractIfAbove(nearest, t, 0.0625);
	}
	return Ldexp(Floor(Ldexp(t, 4)), -4);
}

} // namespace

double dm_sqrt(double x)
{
	if (x <= 0)
		return 0.0;
	// Newton's steps would turn infinity into inf/inf.
	if (x == INF || IsNaN(x))
		return x;

	int e;
	const double m = Frexp(x, &e);
	double g = m * 0.5901620670906446 + 0.417307599638865;
	if (e & 1)
		g = g * SQRT2;
	g = Ldexp(g, e >> 1);
	g = (g + x / g) * 0.5;
	g = (g + x / g) * 0.5;
	g = (g + x / g) * 0.5;
	return g;
}

double dm_asin(double x)
{
	const double a = Abs(x);
	if (a > 1.0)
		return NAN_VALUE;
	if (IsNaN(x))
		return x;

	double result;
	if (a > 0.625)
	{
		const double z = 1.0 - a;
		const double p = (z * dm_poly(z, asinR)) / dm_poly1(z, asinS);
		const double s = dm_sqrt(z + z);
		result = PIO4 + ((PIO4 - s) - (s * p + -MOREBITS));
	}
	else
	{
		if (a < 1.0e-8)
			return x;
		const double z = a * a;
		result = a + a * ((z * dm_poly(z, asinP)) / dm_poly1(z, asinQ));
	}
	return x < 0 ? -result : result;
}

double dm_acos(double x)
{
	if (Abs(x) > 1.0)
		return NAN_VALUE;
	return (PIO2 - dm_asin(x)) + MOREBITS;
}

double dm_atan(double x)
{
	if (x == 0)
		return x;
	if (x == INF)
		return PIO2;
	if (x == -INF)
		return -PIO2;

	const double a = Abs(x);
	double base, t, extra;
	if (a > 2.414213562373095)
	{
		base = PIO2;
		t = -1.0 / a;
		extra = MOREBITS;
	}
	else if (a > 0.66)
	{
		base = PIO4;
		t = (a - 1.0) / (a + 1.0);
		extra = MOREBITS * 0.5;
	}
	else
	{
		base = 0.0;
		t = a;
		extra = 0.0;
	}

	const double z = t * t;
	double r = t + t * ((z * dm_poly(z, atanP)) / dm_poly1(z, atanQ));
	if (extra != 0.0)
		r = r + extra;
	const double result = base + r;
	return x < 0 ? -result : result;
}

double dm_atan2(double y, double x)
{
	if (IsNaN(x))
		return x;
	if (IsNaN(y))
		return y;

	if (y == 0)
	{
		if (std::signbit(y))
		{
			if (x > 0)
				return y;
			if (x < 0)
				return -PI;
			return std::signbit(x) ? -PI : y;
		}
		if (x > 0)
			return 0.0;
		if (x < 0)
			return PI;
		return std::signbit(x) ? PI : 0.0;
	}
	if (x == 0)
		return y > 0 ? PIO2 : -PIO2;
	if (x == INF)
	{
		if (y == INF)
			return PI * 0.25;
		if (y == -INF)
			return PI * -0.25;
		return y < 0 ? NEGZERO : 0.0;
	}
	if (x == -INF)
	{
		if (y == INF)
			return PI * 0.75;
		if (y == -INF)
			return PI * -0.75;
		return y >= 0 ? PI : -PI;
	}
	if (y == INF)
		return PIO2;
	if (y == -INF)
		return -PIO2;

	double w;
	if (x < 0)
		w = y < 0 ? -PI : PI;
	else
		w = 0.0;
	double z = w + dm_atan(y / x);
	if (z == 0 && y < 0)
		z = NEGZERO;
	return z;
}

// Sine and cosine share the reduction; they differ in which polynomial
// serves which octant and in the sign rules.
static double SinCos(double x, bool cosine)
{
	if (!cosine && x == 0)
		return x;
	if (IsNaN(x) || x == INF || x == -INF)
		return NAN_VALUE;

	bool negate = false;
	if (x < 0)
	{
		x = -x;
		negate = !cosine;
	}
	if (x > TRIG_LOSS)
		return 0.0;

	double y = Floor(x / PIO4);
	double z = y - Ldexp(Floor(Ldexp(y, -4)), 4);
	int j = int(z);
	if (j & 1)
	{
		j += 1;
		y += 1.0;
	}
	j &= 7;
	if (j > 3)
	{
		negate = !negate;
		j -= 4;
	}
	if (cosine && j > 1)
		negate = !negate;

	z = ((x + y * -0.7853981256484985) + y * -3.774894707930798e-8) + y * -2.6951514290790595e-15;
	const double zz = z * z;

	const bool usesCosinePoly = cosine ? (j == 0 || j == 3) : (j == 1 || j == 2);
	double result;
	if (usesCosinePoly)
		result = (1.0 - Ldexp(zz, -1)) + (zz * zz) * dm_poly(zz, cosCoef);
	else
		result = z + (z * zz) * dm_poly(zz, sinCoef);
	return negate ? -result : result;
}

double dm_sin(double x)
{
	return SinCos(x, false);
}

double dm_cos(double x)
{
	return SinCos(x, true);
}

double dm_tan(double x)
{
	if (x == 0 || IsNaN(x))
		return x;
	if (x == INF || x == -INF)
		return NAN_VALUE;
	return TanCot(x, false);
}

double dm_cot(double x)
{
	if (x == 0)
		return INF;
	if (IsNaN(x))
		return x;
	return TanCot(x, true);
}

double dm_sinh(double x)
{
	if (x == 0)
		return x;
	if (x > MAXLOG + LOGE2)
		return INF;

	const double a = Abs(x);
	if (a > 1.0)
	{
		double r;
		if (a >= MAXLOG - LOGE2)
		{
			const double e = dm_exp(0.5 * a);
			r = (0.5 * e) * e;
		}
		else
		{
			const double e = dm_exp(a);
			r = 0.5 * e - 0.5 / e;
		}
		return x < 0 ? -r : r;
	}
	const double z = a * a;
	return x + (z * x) * (dm_poly(z, sinhP) / dm_poly1(z, sinhQ));
}

double dm_cosh(double x)
{
	if (IsNaN(x))
		return x;
	const double a = Abs(x);
	if (a > MAXLOG + LOGE2)
		return INF;
	if (a >= MAXLOG - LOGE2)
	{
		const double e = dm_exp(0.5 * a);
		return (0.5 * e) * e;
	}
	const double e = dm_exp(a);
	return (e + 1.0 / e) * 0.5;
}

double dm_tanh(double x)
{
	if (x == 0)
		return x;
	const double a = Abs(x);
	if (a > 0.5 * MAXLOG)
		return x > 0 ? 1.0 : -1.0;
	if (a >= 0.625)
	{
		const double r = 1.0 - 2.0 / (dm_exp(a + a) + 1.0);
		return x < 0 ? -r : r;
	}
	const double s = x * x;
	return x + (s * x) * (dm_poly(s, tanhP) / dm_poly1(s, tanhQ));
}

double dm_exp(double x)
{
	if (IsNaN(x))
		return x;
	if (x > MAXLOG)
		return MAXNUM;
	if (x < MINLOG)
		return 0.0;

	const double p = Floor(LOG2E * x + 0.5);
	const int n = int(p);
	x = (x + p * -0.693145751953125) + p * -1.4286068203094173e-6;
	const double z = x * x;
	const double q = dm_poly(z, expP) * x;
	const double r = q / (dm_poly(z, expQ) - q);
	return Ldexp(Ldexp(r, 1) + 1.0, n);
}

double dm_log(double x)
{
	if (IsNaN(x) || x == INF)
		return x;
	if (x == 0)
		return -INF;
	if (x < 0)
		return NAN_VALUE;

	int e;
	const double m = Frexp(x, &e);
	if (e > 2 || e < -2)
	{
		double z, y;
		if (m < SQRTH)
		{
			e -= 1;
			z = m - 0.5;
			y = 0.5 * z + 0.5;
		}
		else
		{
			z = (m - 0.5) - 0.5;
			y = 0.5 * m + 0.5;
		}
		const double t = z / y;
		const double s = t * t;
		double u = t * ((dm_poly(s, logR) * s) / dm_poly1(s, logS));
		u = u + double(e) * -0.00021219444005469057;
		u = t + u;
		return double(e) * 0.693359375 + u;
	}

	double t;
	if (m < SQRTH)
	{
		e -= 1;
		t = Ldexp(m, 1) - 1.0;
	}
	else
	{
		t = m - 1.0;
	}
	const double s = t * t;
	double u = t * ((dm_poly(t, logP) * s) / dm_poly1(t, logQ));
	u = u + double(e) * -0.00021219444005469057;
	u = u - Ldexp(s, -1);
	double result = t + u;
	if (e != 0)
		result = result + double(e) * 0.693359375;
	return result;
}

double dm_log10(double x)
{
	if (IsNaN(x) || x == INF)
		return x;
	if (x == 0)
		return -INF;
	if (x < 0)
		return NAN_VALUE;

	int e;
	const double m = Frexp(x, &e);
	double t;
	if (m < SQRTH)
	{
		e -= 1;
		t = Ldexp(m, 1) - 1.0;
	}
	else
	{
		t = m - 1.0;
	}
	const double s = t * t;
	const double u = t * ((dm_poly(t, log10P) * s) / dm_poly1(t, log10Q)) - Ldexp(s, -1);
	double z = (t + u) * 0.0007007319032518276;
	z = u * 0.43359375 + z;
	z = t * 0.43359375 + z;
	z = double(e) * 0.0002487456639811952 + z;
	return double(e) * 0.30078125 + z;
}

double dm_powi(double x, int n)
{
	if (x == 0)
	{
		if (n == 0)
			return 1.0;
		if (n < 0)
			return INF;
		return (n & 1) ? x : 0.0;
	}
	if (n == 0)
		return 1.0;
	if (n == -1)
		return 1.0 / x;

	// 64 bits so that the magnitude of INT_MIN and the exponent estimate
	// below cannot overflow.
	int64_t count = n < 0 ? -int64_t(n) : int64_t(n);
	const bool negativeResult = x < 0 && (count & 1);
	if (x < 0)
		x = -x;

	int l;
	const double s = Frexp(x, &l);
	const int64_t k = int64_t(l - 1) * count;
	double logEstimate;
	if (k == 0 || k > 64 || k < -64)
		logEstimate = (((s - SQRTH) / (s + SQRTH)) * 2.914213562373095 - 0.5 + double(l)) * double(n) * LOGE2;
	else
		logEstimate = LOGE2 * double(k);

	double y;
	if (logEstimate > MAXLOG)
	{
		y = INF;
	}
	else if (logEstimate < MINLOG)
	{
		y = 0.0;
	}
	else
	{
		bool invertAtEnd = n < 0;
		// Near the bottom of the range 1/y would overflow where x^-1 taken
		// first still gives a usable subnormal.
		if (logEstimate < 2.0 - MAXLOG && n < 0)
		{
			x = 1.0 / x;
			invertAtEnd = false;
		}
		y = (count & 1) ? x : 1.0;
		double w = x;
		count >>= 1;
		while (count != 0)
		{
			w = w * w;
			if (count & 1)
				y = y * w;
			count >>= 1;
		}
		if (invertAtEnd)
			y = 1.0 / y;
	}

	if (negativeResult)
		y = (y == 0) ? NEGZERO : -y;
	return y;
}

double dm_pow(double x, double y)
{
	// The common case in one test, evaluated without short-circuit jumps:
	// a positive finite base other than 1 and a finite exponent other than
	// 0 and 1 meet none of the special cases below. On the bit patterns,
	// 0 < v < MAXNUM is one unsigned comparison, and none of them needs the
	// unordered outcome that floating-point (in)equality tests take apart.
	constexpr uint64_t belowMaxnum = 0x7FEFFFFFFFFFFFFEull;
	constexpr uint64_t one = 0x3FF0000000000000ull;
	const uint64_t xBits = BitsOf(x), yBits = BitsOf(y);
	const uint64_t yMagnitude = yBits & ~(uint64_t(1) << 63);
	const bool ordinary = (xBits - 1 < belowMaxnum) & (yMagnitude - 1 < belowMaxnum) & (xBits != one) & (yBits != one);
	if (!ordinary)
	{
		if (y == 0)
			return 1.0;
		if (IsNaN(x))
			return x;
		if (IsNaN(y))
			return y;
		if (y == 1.0)
			return x;
		if (Magnitude(y) == INF && Magnitude(x) == 1.0)
			return NAN_VALUE;
		if (x == 1.0)
			return 1.0;

		if (y >= MAXNUM)
		{
			if (x > 1.0 || x < -1.0)
				return INF;
			if ((x > 0.0 && x < 1.0) || (x > -1.0 && x < 0.0))
				return 0.0;
		}
		if (y <= -MAXNUM)
		{
			if (x > 1.0 || x < -1.0)
				return 0.0;
			if ((x > 0.0 && x < 1.0) || (x > -1.0 && x < 0.0))
				return INF;
		}
		if (x >= MAXNUM)
			return y > 0.0 ? INF : 0.0;
	}

	const bool yIsInteger = IsInteger(y);
	bool yIsOdd = false;
	if (yIsInteger)
	{
		const double half = Floor(0.5 * Magnitude(y));
		yIsOdd = half != 0.5 * Magnitude(y);
	}

	if (x <= -MAXNUM)
	{
		if (y > 0.0)
			return yIsOdd ? -INF : INF;
		if (y < 0.0)
			return yIsOdd ? NEGZERO : 0.0;
	}

	bool negativeBase = false;
	if (x <= 0.0)
	{
		if (x == 0.0)
		{
			const bool negativeZero = std::signbit(x);
			if (y < 0.0)
				return (negativeZero && yIsOdd) ? -INF : INF;
			return (negativeZero && yIsOdd) ? NEGZERO : 0.0;
		}
		if (!yIsInteger)
			return NAN_VALUE;
		negativeBase = true;
	}

	if (yIsInteger && Floor(x) == x && Magnitude(y) < 32768.0)
		return dm_powi(x, int(y));

	if (negativeBase)
		x = -x;

	double result;
	const double w = x - 1.0;
	const double wy = w * y;
	const double absW = Magnitude(w);
	const double absY = Magnitude(y);
	if ((absW <= 1.0e-3 && absY <= 1.0) || (Magnitude(wy) <= 1.0e-3 && absY >= 1.0))
	{
		// Close to 1: the binomial series is more accurate than the tables.
		double s = (y - 5.0) * w / 720.0 + 0.008333333333333333;
		s = (y - 4.0) * (w * s) + 0.041666666666666664;
		s = (y - 3.0) * (w * s) + 0.16666666666666666;
		s = (y - 2.0) * (w * s) + 0.5;
		s = (y - 1.0) * (w * s);
		result = wy + wy * s + 1.0;
	}
	else
	{
		int e;
		const double m = Frexp(x, &e);

		// The table search: the even index past the last odd entry that m
		// does not exceed, 0 from powA[1] up. The table falls, so that is
		// twice the count of odd entries m stays under, found through
		// powSearch with one comparison where eight took more instructions
		// than the rest of the search.
		const int sixteenth = int((BitsOf(m) >> 48) & 15);
		const int i = 2 * (powSearch.Above[sixteenth] + int(m <= powSearch.Bound[sixteenth]));

		const double v = ((m - powA[i]) - powB[i / 2]) / powA[i];
		double z = v * v;
		double u = v * ((dm_poly(v, powP) * z) / dm_poly1(v, powQ)) - Ldexp(z, -1);
		u = u + 0.4426950408889634 * u;
		const double logMantissa = v + (0.4426950408889634 * v + u);
		const double logExponent = Ldexp(double(-i), -4) + double(e);

		// y * log2(x) carried in parts that are multiples of 1/16, so that
		// the sum keeps more than double precision.
		const double ya = Reduce16(y);
		const double yb = y - ya;
		const double F = logMantissa * y + logExponent * yb;
		const double Fa = Reduce16(F);
		const double P = logExponent * ya;
		double Ga, H;
		if (Magnitude(ya) < 1073741824.0)
		{
			// logExponent is a whole number of sixteenths below 2^11 and ya
			// one below 2^30, so P is exact in 256ths, and so is G = Fa + P
			// below 2^42. Fa being whole sixteenths, Ga = Fa + Reduce16(P)
			// and G - Ga = P - Reduce16(P): the same values, with the
			// reduction of P done beside the logarithm instead of after it.
			const double Pa = Reduce16(P);
			Ga = Fa + Pa;
			H = (P - Pa) + (F - Fa);
		}
		else
		{
			const double G = Fa + P;
			Ga = Reduce16(G);
			H = (G - Ga) + (F - Fa);
		}
		const double Ha = Reduce16(H);
		const double W = Ldexp(Ga + Ha, 4);

		if (W > 16383.0)
			return (negativeBase && yIsOdd) ? -INF : INF;
		if (W < -17184.0)
			return (negativeBase && yIsOdd) ? NEGZERO : 0.0;

		const double hBelow = H - Ha;
		const int k = int(W) + int(hBelow > 0.0);
		const double h = SubtractIfAbove(hBelow, 0.0, 0.0625);
		const double r = h * dm_poly(h, powR);
		const int j = k / 16 + (k >= 0 ? 1 : 0);
		const double a = powA[16 * j - k];
		result = Ldexp(a + r * a, j);
	}

	if (negativeBase && yIsOdd)
		result = (result == 0) ? NEGZERO : -result;
	return result;
}

// ---------------------------------------------------------------------------
// FFastTrig

FFastTrig fasttrig;

FFastTrig::FFastTrig()
{
	// One table step is a quarter turn / 2048.
	for (int i = 0; i < TableSize - 1; i++)
		sinetable[i] = float(dm_sin(i * 0.0007669903939428206));
	sinetable[TableSize - 1] = 1.0f;
}

double FFastTrig::sinq1(uint32_t t) const
{
	const uint32_t index = t >> 19;
	const uint32_t fraction = t & 0x7FFFF;
	if (fraction == 0)
		return sinetable[index];
	// Weights over 524287, not 524288, so that the last fraction of a step
	// lands exactly on the next entry.
	return (double(0x7FFFF - fraction) * double(sinetable[index]) + double(fraction) * double(sinetable[index + 1])) *
		1.907352270798246e-6;
}

double FFastTrig::sin(uint32_t angle) const
{
	switch (angle >> 30)
	{
	case 0: return sinq1(angle);
	case 1: return sinq1(0x80000000u - angle);
	case 2: return -sinq1(angle - 0x80000000u);
	default: return -sinq1(0u - angle);
	}
}

double FFastTrig::cos(uint32_t angle) const
{
	switch (angle >> 30)
	{
	case 0: return sinq1(0x40000000u - angle);
	case 1: return -sinq1(angle - 0x40000000u);
	case 2: return -sinq1(0xC0000000u - angle);
	default: return sinq1(angle - 0xC0000000u);
	}
}
