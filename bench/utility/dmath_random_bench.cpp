// Deterministic math and random generators.
// Targets: GenRand32 under 3 ns a draw; FFastTrig sine and cosine under 5 ns
// a call; every dm_ function within 3 times its libm counterpart.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "utility/dmath.h"
#include "utility/random.h"

namespace
{

void BM_GenRand32(benchmark::State& state)
{
	FRandom rng("BenchRandom");
	for (auto _ : state)
		benchmark::DoNotOptimize(rng.GenRand32());
}
BENCHMARK(BM_GenRand32)->Iterations(100000000);

void BM_RandomRange(benchmark::State& state)
{
	FRandom rng("BenchRandomRange");
	for (auto _ : state)
		benchmark::DoNotOptimize(rng.RandomRange(-100, 100));
}
BENCHMARK(BM_RandomRange)->Iterations(10000000);

// Arguments cycle through a small table, so that the loop measures the
// function rather than the production of its input.
std::vector<double> Inputs(double lo, double hi)
{
	std::vector<double> inputs(1024);
	uint64_t state = 0x9E3779B97F4A7C15ull;
	for (double& x : inputs)
	{
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		x = lo + (hi - lo) * (double(state >> 11) * 0x1.0p-53);
	}
	return inputs;
}

std::vector<uint32_t> Angles()
{
	std::vector<uint32_t> angles(1024);
	uint32_t state = 12345;
	for (uint32_t& a : angles)
	{
		state = state * 1664525u + 1013904223u;
		a = state;
	}
	return angles;
}

void BM_FastSin(benchmark::State& state)
{
	const std::vector<uint32_t> angles = Angles();
	size_t i = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(fasttrig.sin(angles[i++ & 1023]));
}
BENCHMARK(BM_FastSin)->Iterations(10000000);

void BM_FastCos(benchmark::State& state)
{
	const std::vector<uint32_t> angles = Angles();
	size_t i = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(fasttrig.cos(angles[i++ & 1023]));
}
BENCHMARK(BM_FastCos)->Iterations(10000000);

template<double (*Function)(double)>
void Unary(benchmark::State& state, double lo, double hi)
{
	const std::vector<double> inputs = Inputs(lo, hi);
	size_t i = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(Function(inputs[i++ & 1023]));
}

template<double (*Function)(double, double)>
void Binary(benchmark::State& state, double lo, double hi, double ylo, double yhi)
{
	const std::vector<double> xs = Inputs(lo, hi), ys = Inputs(ylo, yhi);
	size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(Function(xs[i & 1023], ys[(i * 7) & 1023]));
		i++;
	}
}

double libm_asin(double x) { return std::asin(x); }
double libm_acos(double x) { return std::acos(x); }
double libm_atan(double x) { return std::atan(x); }
double libm_sin(double x) { return std::sin(x); }
double libm_cos(double x) { return std::cos(x); }
double libm_tan(double x) { return std::tan(x); }
double libm_cot(double x) { return 1.0 / std::tan(x); }
double libm_sinh(double x) { return std::sinh(x); }
double libm_cosh(double x) { return std::cosh(x); }
double libm_tanh(double x) { return std::tanh(x); }
double libm_exp(double x) { return std::exp(x); }
double libm_log(double x) { return std::log(x); }
double libm_log10(double x) { return std::log10(x); }
double libm_sqrt(double x) { return std::sqrt(x); }
double libm_atan2(double y, double x) { return std::atan2(y, x); }
double libm_pow(double x, double y) { return std::pow(x, y); }
double dm_powi_wrapper(double x, double n) { return dm_powi(x, int(n)); }
double libm_powi(double x, double n) { return std::pow(x, double(int(n))); }

#define DM_PAIR(name, lo, hi) \
	void BM_dm_##name(benchmark::State& state) { Unary<dm_##name>(state, lo, hi); } \
	void BM_libm_##name(benchmark::State& state) { Unary<libm_##name>(state, lo, hi); } \
	BENCHMARK(BM_dm_##name)->Iterations(10000000); \
	BENCHMARK(BM_libm_##name)->Iterations(10000000);

#define DM_PAIR2(name, dmFunction, libmFunction, lo, hi, ylo, yhi) \
	void BM_dm_##name(benchmark::State& state) { Binary<dmFunction>(state, lo, hi, ylo, yhi); } \
	void BM_libm_##name(benchmark::State& state) { Binary<libmFunction>(state, lo, hi, ylo, yhi); } \
	BENCHMARK(BM_dm_##name)->Iterations(10000000); \
	BENCHMARK(BM_libm_##name)->Iterations(10000000);

DM_PAIR(asin, -1.0, 1.0)
DM_PAIR(acos, -1.0, 1.0)
DM_PAIR(atan, -10.0, 10.0)
DM_PAIR(sin, -100.0, 100.0)
DM_PAIR(cos, -100.0, 100.0)
DM_PAIR(tan, -1.5, 1.5)
DM_PAIR(cot, 0.1, 1.5)
DM_PAIR(sinh, -5.0, 5.0)
DM_PAIR(cosh, -5.0, 5.0)
DM_PAIR(tanh, -3.0, 3.0)
DM_PAIR(exp, -50.0, 50.0)
DM_PAIR(log, 1e-5, 1e5)
DM_PAIR(log10, 1e-5, 1e5)
DM_PAIR(sqrt, 0.0, 1e6)

DM_PAIR2(atan2, dm_atan2, libm_atan2, -10.0, 10.0, -10.0, 10.0)
DM_PAIR2(pow, dm_pow, libm_pow, 0.1, 100.0, -20.0, 20.0)
DM_PAIR2(powi, dm_powi_wrapper, libm_powi, 0.5, 2.0, -40.0, 40.0)

} // namespace
