// The hqNx blending kernels: known words, and every kernel against the
// truncated weighted mean of each channel on random words.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "textures/upscalers/hqx_kernels.h"

namespace hqxkernelstest
{

uint32_t Word(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
	return alpha << 24 | red << 16 | green << 8 | blue;
}

TEST(HqxKernels, KnownWords)
{
	const uint32_t opaqueWhite = Word(255, 255, 255, 255);
	EXPECT_EQ(Mix_14_1_1(opaqueWhite, opaqueWhite, opaqueWhite), 0xFFFFFFFFu) << "no lane overflows";
	EXPECT_EQ(Mix_2_7_7(opaqueWhite, opaqueWhite, opaqueWhite), 0xFFFFFFFFu) << "no lane overflows";
	EXPECT_EQ(Mix_3_1(0, opaqueWhite), 0x3F3F3F3Fu);
	EXPECT_EQ(Mix_2_1_1(0, opaqueWhite, opaqueWhite), 0x7F7F7F7Fu);
	EXPECT_EQ(Mix_3_1(Word(255, 0, 0, 0), 0), 0xBF000000u) << "alpha is blended like the colours";
	EXPECT_EQ(Mix_3_1(Word(255, 16, 32, 48), Word(0, 64, 80, 96)), Word(191, 28, 44, 60));
	EXPECT_EQ(Mix_3_1(Word(0, 64, 80, 96), Word(255, 16, 32, 48)), Word(63, 52, 68, 84)) << "operands in order";
	EXPECT_EQ(Mix_1_1(0x01010101, 0), 0u) << "truncated, not rounded";
	EXPECT_EQ(Mix_5_3(0x12345678, 0x12345678), 0x12345678u);
}

TEST(HqxKernels, EachChannelIsTheTruncatedWeightedMean)
{
	using Two = uint32_t (*)(uint32_t, uint32_t);
	using Three = uint32_t (*)(uint32_t, uint32_t, uint32_t);
	struct Case
	{
		const char* name;
		Two two;
		Three three;
		uint32_t weights[3];
	} cases[] = {
		{"Mix_3_1", Mix_3_1, nullptr, {3, 1, 0}},
		{"Mix_7_1", Mix_7_1, nullptr, {7, 1, 0}},
		{"Mix_5_3", Mix_5_3, nullptr, {5, 3, 0}},
		{"Mix_1_1", Mix_1_1, nullptr, {1, 1, 0}},
		{"Mix_2_1_1", nullptr, Mix_2_1_1, {2, 1, 1}},
		{"Mix_6_1_1", nullptr, Mix_6_1_1, {6, 1, 1}},
		{"Mix_5_2_1", nullptr, Mix_5_2_1, {5, 2, 1}},
		{"Mix_2_3_3", nullptr, Mix_2_3_3, {2, 3, 3}},
		{"Mix_2_7_7", nullptr, Mix_2_7_7, {2, 7, 7}},
		{"Mix_14_1_1", nullptr, Mix_14_1_1, {14, 1, 1}},
	};
	std::mt19937 random(20261217);
	for (const Case& c : cases)
	{
		const uint32_t total = c.weights[0] + c.weights[1] + c.weights[2];
		for (int round = 0; round < 2000; round++)
		{
			// Now and then a channel at 0 or 255, or equal operands.
			uint32_t words[3];
			for (uint32_t& word : words)
			{
				const uint32_t kind = random() % 8;
				word = kind == 0 ? 0xFFFFFFFF : kind == 1 ? 0 : uint32_t(random());
			}
			if (round % 10 == 0)
			{
				words[1] = words[0];
			}
			uint32_t expected = 0;
			for (int shift = 0; shift < 32; shift += 8)
			{
				uint32_t sum = 0;
				for (int i = 0; i < 3; i++)
				{
					sum += c.weights[i] * ((words[i] >> shift) & 0xFF);
				}
				expected |= (sum / total) << shift;
			}
			const uint32_t result = c.two != nullptr ? c.two(words[0], words[1]) : c.three(words[0], words[1], words[2]);
			ASSERT_EQ(result, expected) << c.name << std::hex << " of " << words[0] << ", " << words[1] << ", "
										<< words[2];
		}
	}
}

} // namespace hqxkernelstest
