// Stand-alone check of the deterministic-math golden table, built with the
// tests at several optimisation levels and cross-built for aarch64 to run under
// qemu-user. With --generate it prints a fresh table instead (the inputs are
// fixed here; regenerate only when a result change is intended).

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../dmath_golden.h"

namespace
{

uint64_t ToBits(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	return bits;
}

struct FInputs
{
	std::vector<FDMathGoldenCase> cases;

	void Add(uint8_t function, double x, double y = 0)
	{
		cases.push_back({ function, ToBits(x), ToBits(y), 0 });
	}
	void AddRaw(uint8_t function, uint64_t x, uint64_t y)
	{
		cases.push_back({ function, x, y, 0 });
	}
	// The value and its two neighbours, on both signs.
	void AddAround(uint8_t function, double x)
	{
		for (double v : { x, -x })
		{
			Add(function, std::nextafter(v, -INFINITY));
			Add(function, v);
			Add(function, std::nextafter(v, INFINITY));
		}
	}
};

// xorshift64*: fixed, simple and the same everywhere.
struct FRandomBits
{
	uint64_t state = 0x9E3779B97F4A7C15ull;
	uint64_t Next()
	{
		state ^= state >> 12;
		state ^= state << 25;
		state ^= state >> 27;
		return state * 0x2545F4914F6CDD1Dull;
	}
	// Uniform in [lo, hi).
	double Range(double lo, double hi)
	{
		return lo + (hi - lo) * (double(Next() >> 11) * 0x1.0p-53);
	}
	// Uniform in the exponent: a spread over many magnitudes.
	double LogRange(double lo, double hi)
	{
		return std::exp(Range(std::log(lo), std::log(hi)));
	}
};

const double specials[] = {
	0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 10.0, -10.0, 100.0, -100.0,
	700.0, -700.0, 710.0, -710.0, 746.0, -746.0, 1e-9, -1e-9, 1e-300, -1e-300, 1e10, -1e10, 1e300, -1e300,
	1073741824.0, -1073741824.0, 2147483648.0, -2147483648.0,
	std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
	std::numeric_limits<double>::min(), -std::numeric_limits<double>::min(),
	std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
	INFINITY, -INFINITY, NAN,
};

constexpr double MAXLOG = 709.782712893384;
constexpr double MINLOG = -745.1332191019412;
constexpr double LOGE2 = 0.6931471805599453;
constexpr double PIO4 = 0.7853981633974483;

void AddSpecials(FInputs& in, uint8_t function)
{
	for (double v : specials)
		in.Add(function, v);
}

void AddRandom(FInputs& in, FRandomBits& random, uint8_t function, double lo, double hi, int count)
{
	for (int i = 0; i < count; i++)
		in.Add(function, random.Range(lo, hi));
}

std::vector<FDMathGoldenCase> MakeInputs()
{
	FInputs in;
	FRandomBits random;

	for (uint8_t f : { DMG_asin, DMG_acos })
	{
		AddSpecials(in, f);
		for (double b : { 0.625, 1e-8, 1.0, 0.5 })
			in.AddAround(f, b);
		AddRandom(in, random, f, -1.0, 1.0, 180);
		AddRandom(in, random, f, -1e-7, 1e-7, 20);
	}

	AddSpecials(in, DMG_atan);
	for (double b : { 2.414213562373095, 0.66, 1.0 })
		in.AddAround(DMG_atan, b);
	AddRandom(in, random, DMG_atan, -3.0, 3.0, 150);
	for (int i = 0; i < 50; i++)
		in.Add(DMG_atan, random.LogRange(1e-12, 1e12) * (i & 1 ? -1 : 1));

	for (double y : specials)
		for (double x : { 0.0, -0.0, 1.0, -1.0, (double)INFINITY, -(double)INFINITY, (double)NAN })
			in.Add(DMG_atan2, y, x);
	for (int i = 0; i < 120; i++)
		in.Add(DMG_atan2, random.Range(-10, 10), random.Range(-10, 10));

	for (uint8_t f : { DMG_sin, DMG_cos, DMG_tan, DMG_cot })
	{
		AddSpecials(in, f);
		for (int k = 1; k <= 16; k++)
			in.AddAround(f, k * PIO4);
		in.AddAround(f, 1073741824.0);
		AddRandom(in, random, f, -10.0, 10.0, 80);
		for (int i = 0; i < 40; i++)
			in.Add(f, random.LogRange(1e-10, 1e9) * (i & 1 ? -1 : 1));
	}

	for (uint8_t f : { DMG_sinh, DMG_cosh, DMG_tanh })
	{
		AddSpecials(in, f);
		for (double b : { 1.0, 0.625, 0.5 * MAXLOG, MAXLOG - LOGE2, MAXLOG + LOGE2 })
			in.AddAround(f, b);
		AddRandom(in, random, f, -5.0, 5.0, 120);
		AddRandom(in, random, f, -720.0, 720.0, 60);
	}

	AddSpecials(in, DMG_exp);
	for (double b : { MAXLOG, MINLOG, LOGE2, 0.5 * LOGE2 })
		in.AddAround(DMG_exp, b);
	AddRandom(in, random, DMG_exp, -1.0, 1.0, 80);
	AddRandom(in, random, DMG_exp, -750.0, 712.0, 150);

	for (uint8_t f : { DMG_log, DMG_log10 })
	{
		AddSpecials(in, f);
		for (int e = -4; e <= 4; e++)
		{
			in.AddAround(f, std::ldexp(1.0, e));
			in.AddAround(f, std::ldexp(0.7071067811865476, e));
		}
		AddRandom(in, random, f, 0.5, 2.0, 80);
		for (int i = 0; i < 120; i++)
			in.Add(f, random.LogRange(1e-300, 1e300));
	}

	AddSpecials(in, DMG_sqrt);
	for (int e = -6; e <= 6; e++)
		in.AddAround(DMG_sqrt, std::ldexp(1.0, e));
	AddRandom(in, random, DMG_sqrt, 0.0, 10.0, 80);
	for (int i = 0; i < 120; i++)
		in.Add(DMG_sqrt, random.LogRange(1e-300, 1e300));

	const double powBases[] = { 0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 10.0, -8.0, 1.0005, 0.9995, INFINITY, -INFINITY, NAN };
	const double powExponents[] = { 0.0, -0.0, 1.0, -1.0, 2.0, 3.0, -3.0, 0.5, -0.5, 1.0 / 3, 1000.0, -1075.0, 2000.0, INFINITY, -INFINITY, NAN };
	for (double x : powBases)
		for (double y : powExponents)
			in.Add(DMG_pow, x, y);
	for (int i = 0; i < 120; i++)
		in.Add(DMG_pow, random.Range(0.0, 100.0), random.Range(-30.0, 30.0));
	for (int i = 0; i < 40; i++)
		in.Add(DMG_pow, 1.0 + random.Range(-2e-3, 2e-3), random.Range(-3.0, 3.0));
	for (int i = 0; i < 40; i++)
		in.Add(DMG_pow, -random.Range(0.1, 20.0), std::floor(random.Range(-40.0, 40.0)));
	for (int i = 0; i < 20; i++)
		in.Add(DMG_pow, random.Range(1.5, 3.0), random.Range(1000.0, 1100.0) * (i & 1 ? -1 : 1));

	const int powiExponents[] = { 0, 1, -1, 2, -2, 3, -3, 31, 64, 65, -64, -65, 1023, 1024, -1022, -1074, -1075, 2147483647, -2147483647 - 1 };
	const double powiBases[] = { 0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, 3.0, -3.0, 1.1, 1e-300, 1e300, INFINITY, NAN };
	for (double x : powiBases)
		for (int n : powiExponents)
			in.AddRaw(DMG_powi, ToBits(x), uint32_t(n));
	for (int i = 0; i < 60; i++)
		in.AddRaw(DMG_powi, ToBits(random.Range(-4.0, 4.0)), uint32_t(int(random.Range(-200.0, 200.0))));

	for (uint8_t f : { DMG_fastsin, DMG_fastcos })
	{
		for (uint64_t a : { 0x0ull, 0x40000000ull, 0x80000000ull, 0xC0000000ull, 0x3FFFFFFFull, 0x7FFFFFFFull, 0xBFFFFFFFull, 0xFFFFFFFFull, 0x7FFFFull, 0x80000ull })
			in.AddRaw(f, a, 0);
		for (int i = 0; i < 250; i++)
			in.AddRaw(f, random.Next() >> 32, 0);
	}

	return in.cases;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc > 1 && strcmp(argv[1], "--generate") == 0)
	{
		static const char* const enumerators[DMG_count] = {
			"DMG_asin", "DMG_acos", "DMG_atan", "DMG_atan2", "DMG_sin", "DMG_cos", "DMG_tan", "DMG_cot",
			"DMG_sinh", "DMG_cosh", "DMG_tanh", "DMG_exp", "DMG_log", "DMG_log10", "DMG_sqrt",
			"DMG_pow", "DMG_powi", "DMG_fastsin", "DMG_fastcos",
		};
		printf("// Generated by tests/utility/golden/golden_main --generate: function, argument bits, result bits.\n");
		for (const FDMathGoldenCase& test : MakeInputs())
		{
			const uint64_t result = DMathGoldenEvaluate(test.function, test.x, test.y);
			printf("{ %s, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull },\n",
				enumerators[test.function],
				test.x, test.y, result);
		}
		return 0;
	}

	std::string report;
	const unsigned mismatches = DMathGoldenCheck(report);
	if (mismatches != 0)
	{
		fprintf(stderr, "%s%u of %u golden results differ\n", report.c_str(), mismatches, DMathGoldenTableSize);
		return 1;
	}
	printf("%u golden results match\n", DMathGoldenTableSize);
	return 0;
}
