#include "dmath_golden.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "utility/dmath.h"

const char* const DMathGoldenNames[DMG_count] = {
	"dm_asin", "dm_acos", "dm_atan", "dm_atan2", "dm_sin", "dm_cos", "dm_tan", "dm_cot",
	"dm_sinh", "dm_cosh", "dm_tanh", "dm_exp", "dm_log", "dm_log10", "dm_sqrt",
	"dm_pow", "dm_powi", "FFastTrig::sin", "FFastTrig::cos",
};

const FDMathGoldenCase DMathGoldenTable[] = {
#include "dmath_golden.inc"
};
const unsigned DMathGoldenTableSize = sizeof(DMathGoldenTable) / sizeof(DMathGoldenTable[0]);

namespace
{
double FromBits(uint64_t bits)
{
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

uint64_t ToBits(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	return bits;
}
}

uint64_t DMathGoldenEvaluate(uint8_t function, uint64_t xBits, uint64_t yBits)
{
	const double x = FromBits(xBits);
	const double y = FromBits(yBits);
	switch (function)
	{
	case DMG_asin: return ToBits(dm_asin(x));
	case DMG_acos: return ToBits(dm_acos(x));
	case DMG_atan: return ToBits(dm_atan(x));
	case DMG_atan2: return ToBits(dm_atan2(x, y));
	case DMG_sin: return ToBits(dm_sin(x));
	case DMG_cos: return ToBits(dm_cos(x));
	case DMG_tan: return ToBits(dm_tan(x));
	case DMG_cot: return ToBits(dm_cot(x));
	case DMG_sinh: return ToBits(dm_sinh(x));
	case DMG_cosh: return ToBits(dm_cosh(x));
	case DMG_tanh: return ToBits(dm_tanh(x));
	case DMG_exp: return ToBits(dm_exp(x));
	case DMG_log: return ToBits(dm_log(x));
	case DMG_log10: return ToBits(dm_log10(x));
	case DMG_sqrt: return ToBits(dm_sqrt(x));
	case DMG_pow: return ToBits(dm_pow(x, y));
	case DMG_powi: return ToBits(dm_powi(x, int(int32_t(uint32_t(yBits)))));
	case DMG_fastsin: return ToBits(fasttrig.sin(uint32_t(xBits)));
	case DMG_fastcos: return ToBits(fasttrig.cos(uint32_t(xBits)));
	default: return 0;
	}
}

bool DMathGoldenSame(uint64_t expected, uint64_t actual)
{
	const auto isNaN = [](uint64_t bits) { return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0; };
	if (isNaN(expected) || isNaN(actual))
		return isNaN(expected) && isNaN(actual);
	return expected == actual;
}

unsigned DMathGoldenCheck(std::string& report)
{
	unsigned mismatches = 0;
	for (unsigned i = 0; i < DMathGoldenTableSize; i++)
	{
		const FDMathGoldenCase& test = DMathGoldenTable[i];
		const uint64_t actual = DMathGoldenEvaluate(test.function, test.x, test.y);
		if (DMathGoldenSame(test.result, actual))
			continue;
		if (++mismatches <= 20)
		{
			char line[256];
			snprintf(line, sizeof(line), "%s(0x%016" PRIx64 ", 0x%016" PRIx64 "): expected 0x%016" PRIx64 " (%.17g), got 0x%016" PRIx64 " (%.17g)\n",
				test.function < DMG_count ? DMathGoldenNames[test.function] : "?", test.x, test.y,
				test.result, FromBits(test.result), actual, FromBits(actual));
			report += line;
		}
	}
	return mismatches;
}
