#pragma once
// The blending kernels of the hqNx scalers: each output pixel is the
// truncated weighted mean, in each of alpha, red, green and blue alike, of
// one to three pixels of the source pixel's neighbourhood. A kernel's name
// lists its weights in operand order: Mix_5_2_1(a, b, c) weighs a by 5, b by 2
// and c by 1. The weights of every kernel add up to a power of two, so the
// division is a shift.
//
// The channels are blended on packed lanes: red and blue together in one
// word (bits 0-7 and 16-23), green apart, alpha shifted down to the bottom.
// A lane sums at most 16 · 255 = 4,080, so no carry reaches the next lane.

#include <cstdint>

namespace hqx
{

template<uint32_t W1, uint32_t W2, uint32_t W3>
[[gnu::always_inline]] inline uint32_t WeightedMean(uint32_t a, uint32_t b, uint32_t c)
{
	constexpr uint32_t total = W1 + W2 + W3;
	static_assert(total >= 2 && total <= 16 && (total & (total - 1)) == 0, "weights must add up to 2, 4, 8 or 16");
	constexpr int shift = total == 2 ? 1 : total == 4 ? 2 : total == 8 ? 3 : 4;
	const uint32_t redBlue = ((a & 0xFF00FF) * W1 + (b & 0xFF00FF) * W2 + (c & 0xFF00FF) * W3) >> shift & 0xFF00FF;
	const uint32_t green = ((a & 0xFF00) * W1 + (b & 0xFF00) * W2 + (c & 0xFF00) * W3) >> shift & 0xFF00;
	const uint32_t alpha = ((a >> 24) * W1 + (b >> 24) * W2 + (c >> 24) * W3) << (24 - shift) & 0xFF000000;
	return alpha | redBlue | green;
}

// Two operands: equal words give the first unchanged (as the mean would),
// without the arithmetic.
template<uint32_t W1, uint32_t W2>
[[gnu::always_inline]] inline uint32_t WeightedMean(uint32_t a, uint32_t b)
{
	return a == b ? a : WeightedMean<W1, W2, 0>(a, b, 0);
}

} // namespace hqx

[[gnu::always_inline]] inline uint32_t Mix_3_1(uint32_t a, uint32_t b)
{
	return hqx::WeightedMean<3, 1>(a, b);
}

[[gnu::always_inline]] inline uint32_t Mix_7_1(uint32_t a, uint32_t b)
{
	return hqx::WeightedMean<7, 1>(a, b);
}

[[gnu::always_inline]] inline uint32_t Mix_5_3(uint32_t a, uint32_t b)
{
	return hqx::WeightedMean<5, 3>(a, b);
}

[[gnu::always_inline]] inline uint32_t Mix_1_1(uint32_t a, uint32_t b)
{
	return hqx::WeightedMean<1, 1>(a, b);
}

[[gnu::always_inline]] inline uint32_t Mix_2_1_1(uint32_t a, uint32_t b, uint32_t c)
{
	return hqx::WeightedMean<2, 1, 1>(a, b, c);
}

[[gnu::always_inline]] inline uint32_t Mix_6_1_1(uint32_t a, uint32_t b, uint32_t c)
{
	return hqx::WeightedMean<6, 1, 1>(a, b, c);
}

[[gnu::always_inline]] inline uint32_t Mix_5_2_1(uint32_t a, uint32_t b, uint32_t c)
{
	return hqx::WeightedMean<5, 2, 1>(a, b, c);
}

[[gnu::always_inline]] inline uint32_t Mix_2_3_3(uint32_t a, uint32_t b, uint32_t c)
{
	return hqx::WeightedMean<2, 3, 3>(a, b, c);
}

[[gnu::always_inline]] inline uint32_t Mix_2_7_7(uint32_t a, uint32_t b, uint32_t c)
{
	return hqx::WeightedMean<2, 7, 7>(a, b, c);
}

[[gnu::always_inline]] inline uint32_t Mix_14_1_1(uint32_t a, uint32_t b, uint32_t c)
{
	return hqx::WeightedMean<14, 1, 1>(a, b, c);
}
