// The hq3x and hq4x rule tables as the build read them from their rule
// files: their symmetries and the dependencies the rules promise.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "textures/upscalers/hqx_generated_rules.h"

namespace hqxruletablestest
{

constexpr int BitOf(int position)
{
	return position < 5 ? position - 1 : position - 2;
}

// The pattern of the window relabelled by m: its bit k is the bit of m(k).
unsigned Relabelled(unsigned pattern, const int (&m)[10])
{
	unsigned result = 0;
	for (int position = 1; position <= 9; position++)
	{
		if (position != 5 && (pattern >> BitOf(m[position]) & 1) != 0)
		{
			result |= 1u << BitOf(position);
		}
	}
	return result;
}

constexpr int Transposed[10] = {0, 1, 4, 7, 2, 5, 8, 3, 6, 9};
constexpr int LeftRight[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};

char Swapped(char code, const std::string& pairs)
{
	for (size_t i = 0; i < pairs.size(); i += 2)
	{
		if (code == pairs[i])
			return pairs[i + 1];
		if (code == pairs[i + 1])
			return pairs[i];
	}
	return code;
}

TEST(Hq3xRuleTables, Symmetries)
{
	using hqx::generated::hq3xCornerCodes;
	using hqx::generated::hq3xEdgeCodes;
	int cornerMismatches = 0;
	int edgeMismatches = 0;
	for (unsigned pattern = 0; pattern < 256; pattern++)
	{
		cornerMismatches += hq3xCornerCodes[Relabelled(pattern, Transposed)] != Swapped(hq3xCornerCodes[pattern], "DEMN");
		edgeMismatches += hq3xEdgeCodes[Relabelled(pattern, LeftRight)] != Swapped(hq3xEdgeCodes[pattern], "cdefgh");
	}
	EXPECT_EQ(cornerMismatches, 0);
	EXPECT_EQ(edgeMismatches, 0);
}

TEST(Hq3xRuleTables, WhatTheCodesDependOn)
{
	using hqx::generated::hq3xCornerCodes;
	using hqx::generated::hq3xEdgeCodes;
	for (unsigned pattern = 0; pattern < 256; pattern++)
	{
		if ((pattern & 0b1010) == 0)
		{
			EXPECT_EQ(hq3xCornerCodes[pattern], 'B') << "P2 and P4 similar, pattern " << pattern;
		}
		if ((pattern & 0b10) == 0)
		{
			EXPECT_EQ(hq3xEdgeCodes[pattern], 'a') << "P2 similar, pattern " << pattern;
		}
	}
	// Columns hold bits 0-3 (P1 to P4), rows bits 4-7 (P6 to P9).
	const std::set<unsigned> dependent = {3, 7, 9, 10, 11, 13, 14, 15};
	for (unsigned column = 0; column < 16; column++)
	{
		bool varies = false;
		for (unsigned row = 1; row < 16; row++)
		{
			varies |= hq3xCornerCodes[row * 16 + column] != hq3xCornerCodes[column];
		}
		EXPECT_EQ(varies, dependent.count(column) != 0) << "column " << column;
	}
}

TEST(Hq4xRuleTables, SelectionIsTransposedIntoItself)
{
	// Classes that trade places under the transposition; the others stay.
	const std::map<int, int> transposedClass = {{2, 5}, {5, 2}, {3, 6}, {6, 3}, {4, 7}, {7, 4}, {11, 13}, {13, 11},
		{14, 15}, {15, 14}};
	int mismatches = 0;
	for (unsigned pattern = 0; pattern < 256; pattern++)
	{
		const int klass = hqx::generated::hq4xTopLeftClasses[pattern];
		const auto swapped = transposedClass.find(klass);
		const int expected = swapped == transposedClass.end() ? klass : swapped->second;
		mismatches += hqx::generated::hq4xTopLeftClasses[Relabelled(pattern, Transposed)] != expected;
	}
	EXPECT_EQ(mismatches, 0);
	EXPECT_EQ(hqx::generated::hq4xTopLeftClasses[0], 1);
	EXPECT_EQ(hqx::generated::hq4xTopLeftClasses[255], 16);
	EXPECT_EQ(hqx::generated::hq4xTopLeftClasses[0x0A], 8);
}

} // namespace hqxruletablestest
