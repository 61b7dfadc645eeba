// The Scale2x family and pixel replication: worked images, uniform blocks,
// colours compared with their alpha, and the output's size.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "textures/upscalers/simple_scalers.h"

namespace
{

using Pixels = std::vector<uint32_t>;

constexpr uint32_t A = 0xFF102030;
constexpr uint32_t B = 0xFFC0B0A0;
constexpr uint32_t C = 0xFF00FF00;
constexpr uint32_t D = 0x80FF0000;
constexpr uint32_t E = 0xFF0000FF;
// A's colour at another alpha.
constexpr uint32_t ClearA = 0x00102030;
// Written before the kernel runs, so that unwritten pixels show.
constexpr uint32_t Unwritten = 0xDEADBEEF;

struct Kernel
{
	const char* name;
	SimpleScalerKernel run;
	int factor;
};

const Kernel kernels[] = {{"Scale2x", edgeScale2x, 2}, {"Scale3x", edgeScale3x, 3}, {"Scale4x", edgeScale4x, 4}};

Pixels Enlarge(const Kernel& kernel, const Pixels& source, int width, int height)
{
	Pixels output(source.size() * size_t(kernel.factor * kernel.factor), Unwritten);
	kernel.run(source.data(), output.data(), width, height);
	return output;
}

Pixels Replicate(const Pixels& source, int width, int height, int factor)
{
	Pixels output(source.size() * size_t(factor * factor), Unwritten);
	replicatePixels(source.data(), output.data(), width, height, factor);
	return output;
}

TEST(SimpleScalers, OneColourGivesOneColourEverywhere)
{
	struct Image
	{
		int width;
		int height;
	};
	for (const Image image : {Image{1, 1}, Image{5, 3}, Image{1, 4}, Image{6, 1}})
	{
		const Pixels source(size_t(image.width * image.height), D);
		for (const Kernel& kernel : kernels)
		{
			EXPECT_EQ(Enlarge(kernel, source, image.width, image.height), Pixels(source.size() * size_t(kernel.factor * kernel.factor), D))
				<< kernel.name << " of " << image.width << " x " << image.height;
		}
		for (int factor = 2; factor <= 6; factor++)
		{
			EXPECT_EQ(Replicate(source, image.width, image.height, factor), Pixels(source.size() * size_t(factor * factor), D))
				<< "replication by " << factor << " of " << image.width << " x " << image.height;
		}
	}
}

// A B over B A: every pixel's window, clamped at the edges, meets two equal
// neighbours at one corner.
TEST(SimpleScalers, CheckerboardRoundsTheCornersWhereEqualNeighboursMeet)
{
	const Pixels checkerboard = {A, B, B, A};
	EXPECT_EQ(Enlarge(kernels[0], checkerboard, 2, 2), (Pixels{
		A, A, B, B,
		A, B, A, B,
		B, A, B, A,
		B, B, A, A,
	}));
	EXPECT_EQ(Enlarge(kernels[1], checkerboard, 2, 2), (Pixels{
		A, A, A, B, B, B,
		A, A, B, A, B, B,
		A, B, B, A, A, B,
		B, A, A, B, B, A,
		B, B, A, B, A, A,
		B, B, B, A, A, A,
	}));
}

TEST(SimpleScalers, ColoursThatDifferOnlyInAlphaAreDifferent)
{
	// Were A and ClearA one colour, the image would be uniform and every
	// block plain.
	const Pixels checkerboard = {A, ClearA, ClearA, A};
	const Pixels output = Enlarge(kernels[0], checkerboard, 2, 2);
	EXPECT_EQ(output[0], A);
	EXPECT_EQ(output[5], ClearA) << "the top-left block's bottom-right corner takes the neighbours' colour";
}

TEST(SimpleScalers, EqualLeftAndRightNeighboursKeepThePixelWhole)
{
	// E between two Cs, with different colours above and below.
	const Pixels source = {A, A, A, C, E, C, B, B, B};
	for (const Kernel& kernel : {kernels[0], kernels[1]})
	{
		const Pixels output = Enlarge(kernel, source, 3, 3);
		const int size = 3 * kernel.factor;
		for (int row = kernel.factor; row < 2 * kernel.factor; row++)
		{
			for (int column = kernel.factor; column < 2 * kernel.factor; column++)
			{
				EXPECT_EQ(output[size_t(row * size + column)], E) << kernel.name << " at " << row << ", " << column;
			}
		}
	}
}

TEST(SimpleScalers, Scale4xIsScale2xTwice)
{
	const int width = 7;
	const int height = 5;
	Pixels source;
	for (int i = 0; i < width * height; i++)
	{
		const uint32_t colours[] = {A, B, C, D};
		source.push_back(colours[(i * 7 + i / 3) % 4]);
	}
	const Pixels twice = Enlarge(kernels[0], Enlarge(kernels[0], source, width, height), 2 * width, 2 * height);
	EXPECT_EQ(Enlarge(kernels[2], source, width, height), twice);
}

TEST(SimpleScalers, ReplicationRepeatsPixelsAndRows)
{
	EXPECT_EQ(Replicate({A, B}, 2, 1, 3), (Pixels{A, A, A, B, B, B, A, A, A, B, B, B, A, A, A, B, B, B}));
	EXPECT_EQ(Replicate({A, B, C, D}, 2, 2, 2), (Pixels{A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D}));
}

TEST(SimpleScalers, EmptyImagesWriteNothing)
{
	Pixels output(4, Unwritten);
	const Pixels source = {A};
	for (const Kernel& kernel : kernels)
	{
		kernel.run(source.data(), output.data(), 0, 1);
		kernel.run(source.data(), output.data(), 1, 0);
		kernel.run(source.data(), output.data(), -1, -1);
	}
	replicatePixels(source.data(), output.data(), 0, 1, 2);
	replicatePixels(source.data(), output.data(), 1, 1, 0);
	EXPECT_EQ(output, Pixels(4, Unwritten));
}

TEST(SimpleScalers, RunSimpleScalerStoresTheEnlargedSize)
{
	const Pixels source = {A, B, B, A, C, E};
	for (const Kernel& kernel : kernels)
	{
		int width = 0;
		int height = 0;
		std::unique_ptr<uint8_t[]> output(runSimpleScaler(kernel.run, kernel.factor, source.data(), 3, 2, width, height));
		EXPECT_EQ(width, 3 * kernel.factor) << kernel.name;
		EXPECT_EQ(height, 2 * kernel.factor) << kernel.name;
		const Pixels expected = Enlarge(kernel, source, 3, 2);
		const auto* pixels = reinterpret_cast<const uint32_t*>(output.get());
		EXPECT_EQ(Pixels(pixels, pixels + expected.size()), expected) << kernel.name;
	}
}

} // namespace
