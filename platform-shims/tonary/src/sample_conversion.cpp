#include "tonary/src/internal.h"

namespace tonary
{

void ShortsToFloats(const int16_t* in, float* out, size_t count)
{
	constexpr float Scale = 1.f / 32768.f;
	for (size_t i = 0; i < count; i++) out[i] = in[i] * Scale;
}

}
