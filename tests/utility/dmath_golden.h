#pragma once
// The golden table of the deterministic math: result bit patterns that every
// build on every processor must reproduce. Kept free of the test framework so
// that the same check runs cross-built under an emulator.

#include <cstdint>
#include <string>

enum EDMathGoldenFunction : uint8_t
{
	DMG_asin, DMG_acos, DMG_atan, DMG_atan2, DMG_sin, DMG_cos, DMG_tan, DMG_cot,
	DMG_sinh, DMG_cosh, DMG_tanh, DMG_exp, DMG_log, DMG_log10, DMG_sqrt,
	DMG_pow, DMG_powi, DMG_fastsin, DMG_fastcos,
	DMG_count
};

struct FDMathGoldenCase
{
	uint8_t function;
	uint64_t x;       // bits of the first argument (the angle for the table functions)
	uint64_t y;       // bits of the second argument; the exponent for powi
	uint64_t result;  // bits of the result
};

extern const char* const DMathGoldenNames[DMG_count];
extern const FDMathGoldenCase DMathGoldenTable[];
extern const unsigned DMathGoldenTableSize;

// Evaluates one case with the functions under test and returns the bits.
uint64_t DMathGoldenEvaluate(uint8_t function, uint64_t x, uint64_t y);

// Whether two result patterns agree: exactly, except that any NaN equals any
// NaN (processors disagree on the sign and payload of a generated NaN).
bool DMathGoldenSame(uint64_t expected, uint64_t actual);

// Checks every case; returns the number of mismatches and describes the
// first few in `report`.
unsigned DMathGoldenCheck(std::string& report);
