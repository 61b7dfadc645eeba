// The xBRZ blending pass: for each classified corner the choice between a
// line and a corner blend, the blend colour and the kind of line; the order
// of the four rotations; and what whole runs of the scaler leave in blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "textures/upscalers/xbrz_blending.h"
#include "xbrz_fixture.h"

namespace
{

using namespace xbrztest;
using xbrz::BlendKind;
using xbrz::CornerWindow;

// Pixels are small numbers and their distance the difference, so that the
// tests hit ties and the tolerance exactly. A mixed cell records its weight
// and the blend colour instead of a mix; a set cell holds the blend colour.
struct TaggingFormat
{
	double distance(uint32_t p, uint32_t q) const { return p > q ? double(p - q) : double(q - p); }

	template<uint32_t Share, uint32_t Whole>
	static uint32_t mix(uint32_t, uint32_t front)
	{
		return 0x80000000 | Share << 24 | Whole << 16 | front;
	}
};

constexpr int Factor = 4;
constexpr uint32_t Center = 100;

// The 3 × 3 pixels around the block's pixel, P(r, c) for r and c from −1 to
// 1, row by row.
CornerWindow Around(const uint32_t (&pixels)[3][3])
{
	CornerWindow window{};
	for (int r = 0; r < 3; r++)
	{
		for (int c = 0; c < 3; c++)
		{
			window.pixels[r][c] = pixels[r][c];
		}
	}
	return window;
}

using Block = std::vector<uint32_t>;

xbrz::BlockReference ReferenceTo(Block& block)
{
	return {block.data(), Factor};
}

template<int Rotation>
Block AfterStep(BlendKind kind, uint32_t colour)
{
	Block block(Factor * Factor, Center);
	switch (kind)
	{
	case BlendKind::SteepAndShallowLine:
		xbrz::BlendSteepAndShallowLine<TaggingFormat, Factor, Rotation>(colour, ReferenceTo(block));
		break;
	case BlendKind::ShallowLine:
		xbrz::BlendShallowLine<TaggingFormat, Factor, Rotation>(colour, ReferenceTo(block));
		break;
	case BlendKind::SteepLine:
		xbrz::BlendSteepLine<TaggingFormat, Factor, Rotation>(colour, ReferenceTo(block));
		break;
	case BlendKind::DiagonalLine:
		xbrz::BlendDiagonalLine<TaggingFormat, Factor, Rotation>(colour, ReferenceTo(block));
		break;
	case BlendKind::Corner:
		xbrz::BlendCorner<TaggingFormat, Factor, Rotation>(colour, ReferenceTo(block));
		break;
	}
	return block;
}

// What one rotation did to a block of the centre pixel: nothing, or a step
// and its blend colour.
template<int Rotation>
std::string StepThatRan(const CornerWindow& window, xbrz::BlendInfo info, const xbrz::ScalerCfg& config)
{
	Block block(Factor * Factor, Center);
	xbrz::BlendRotatedCorner<TaggingFormat, Factor, Rotation>(window, info, TaggingFormat{}, config, ReferenceTo(block));
	if (block == Block(Factor * Factor, Center))
	{
		return "nothing";
	}
	const char* names[] = {"SteepAndShallowLine", "ShallowLine", "SteepLine", "DiagonalLine", "Corner"};
	for (const BlendKind kind : {BlendKind::SteepAndShallowLine, BlendKind::ShallowLine, BlendKind::SteepLine,
			 BlendKind::DiagonalLine, BlendKind::Corner})
	{
		for (int r = -1; r <= 1; r++)
		{
			for (int c = -1; c <= 1; c++)
			{
				if (AfterStep<Rotation>(kind, window.P(r, c)) == block)
				{
					return std::string(names[int(kind)]) + " towards " + std::to_string(window.P(r, c));
				}
			}
		}
	}
	return "something else";
}

TEST(XbrzBlending, LineOrCornerBlendAndTheBlendColour)
{
	constexpr xbrz::BlendInfo normal = 0x10;
	constexpr xbrz::BlendInfo dominant = 0x20;
	constexpr xbrz::BlendInfo topRightToo = 0x04;
	constexpr xbrz::BlendInfo bottomLeftToo = 0x40;
	struct Case
	{
		const char* what;
		uint32_t pixels[3][3];
		xbrz::BlendInfo info;
		std::string step;
	} cases[] = {
		{"no corner", {{900, 800, 600}, {700, 100, 200}, {500, 300, 400}}, 0x45, "nothing"},
		{"a classified top-right and a different colour below-left: corner",
			{{900, 800, 600}, {700, 100, 200}, {500, 300, 400}}, normal | topRightToo, "Corner towards 200"},
		{"the same, Dominant: always a line", {{900, 800, 600}, {700, 100, 200}, {500, 300, 400}},
			dominant | topRightToo, "DiagonalLine towards 200"},
		{"a classified bottom-left and a different colour above-right: corner",
			{{900, 800, 600}, {700, 100, 200}, {500, 300, 400}}, normal | bottomLeftToo, "Corner towards 200"},
		{"exactly the tolerance apart do not match: corner", {{900, 800, 600}, {700, 100, 200}, {130, 300, 400}},
			normal | topRightToo, "Corner towards 200"},
		{"just below the tolerance they match: a line", {{900, 800, 600}, {700, 100, 200}, {129, 300, 400}},
			normal | topRightToo, "ShallowLine towards 200"},
		{"an L of matching colours around a bend unlike the pixel: corner",
			{{900, 800, 430}, {700, 100, 420}, {400, 410, 415}}, normal, "Corner towards 410"},
		{"the L's bend matches the pixel: a line", {{900, 800, 430}, {700, 100, 420}, {400, 410, 129}}, normal,
			"DiagonalLine towards 410"},
		{"equal distances take the right-hand neighbour", {{900, 800, 600}, {700, 100, 150}, {500, 50, 400}},
			normal, "DiagonalLine towards 150"},
		{"the nearer neighbour below", {{900, 800, 600}, {700, 100, 151}, {500, 50, 400}}, normal,
			"DiagonalLine towards 50"},
		{"both lines", {{900, 800, 300}, {700, 100, 200}, {200, 300, 400}}, normal, "SteepAndShallowLine towards 200"},
		{"shallow: along the right-hand neighbour", {{900, 800, 600}, {700, 100, 200}, {210, 300, 400}}, normal,
			"ShallowLine towards 200"},
		{"steep: along the neighbour below", {{900, 800, 310}, {700, 100, 200}, {500, 300, 400}}, normal,
			"SteepLine towards 200"},
		{"no shallow line where the row continues the line's end", {{900, 800, 600}, {210, 100, 200}, {210, 300, 400}},
			normal, "DiagonalLine towards 200"},
		{"no steep line where the column continues the line's end", {{900, 310, 310}, {700, 100, 200}, {500, 300, 400}},
			normal, "DiagonalLine towards 200"},
	};
	const xbrz::ScalerCfg config;
	for (const Case& c : cases)
	{
		EXPECT_EQ(StepThatRan<0>(Around(c.pixels), c.info, config), c.step) << c.what;
	}
}

// The same rules in a turned view: at rotation 90 the pixel above is
// Q(0, 1) and the pixel to the right Q(1, 0).
TEST(XbrzBlending, RotatedViewsTurnTheNeighbours)
{
	const xbrz::ScalerCfg config;
	// Above and right both 50 away: the tie takes the pixel above.
	const CornerWindow tie = Around({{400, 150, 600}, {700, 100, 50}, {500, 300, 400}});
	EXPECT_EQ(StepThatRan<90>(tie, 0x04, config), "DiagonalLine towards 150");
	EXPECT_EQ(StepThatRan<90>(tie, 0x10, config), "nothing") << "rotation 90 handles the top-right corner only";
	// Rotation 180: the top-left corner; Q(0, 1) is the pixel to the left.
	const CornerWindow left = Around({{900, 800, 600}, {140, 100, 200}, {500, 300, 400}});
	EXPECT_EQ(StepThatRan<180>(left, 0x01, config), "DiagonalLine towards 140");
	// Rotation 270: the bottom-left corner; Q(0, 1) is the pixel below.
	const CornerWindow below = Around({{900, 800, 600}, {700, 100, 200}, {500, 130, 200}});
	EXPECT_EQ(StepThatRan<270>(below, 0x40, config), "DiagonalLine towards 130");
}

// A pixel whose bottom-right corner gets a steep line and whose top-right
// corner gets a corner blend: both reach block cell (0, 3), the corner of
// rotation 90, which must mix last.
TEST(XbrzBlending, RotationsRunInTheirOrder)
{
	const CornerWindow window = Around({{900, 800, 300}, {700, 100, 200}, {500, 300, 400}});
	const xbrz::ScalerCfg config;
	constexpr xbrz::BlendInfo info = 0x20 | 0x04;
	EXPECT_EQ(StepThatRan<0>(window, info, config), "SteepLine towards 200");

	Block block(Factor * Factor, Center);
	xbrz::BlendPixelCorners<TaggingFormat, Factor>(window, info, TaggingFormat{}, config, ReferenceTo(block));
	Block expected(Factor * Factor, Center);
	xbrz::BlendSteepLine<TaggingFormat, Factor, 0>(200, ReferenceTo(expected));
	xbrz::BlendCorner<TaggingFormat, Factor, 90>(200, ReferenceTo(expected));
	EXPECT_EQ(block, expected);
	EXPECT_EQ(block[3], 0x80000000 | 68u << 24 | 100u << 16 | 200u) << "the corner's mix came last";
}

// Blocks of pixels with no classified corner are the pixel, N² times,
// alpha included, in every format and factor, at the image's right and
// bottom borders too.
TEST(XbrzBlending, PixelsWithoutCornersKeepPlainBlocks)
{
	const Image image = PixelArt(13, 11, 5);
	for (const ColorFormat format : AllFormats)
	{
		for (int factor = 2; factor <= 6; factor++)
		{
			const ScaledImage scaled = ScaleCapturing(format, factor, image);
			int plainBlocks = 0;
			for (int y = 0; y < image.height; y++)
			{
				for (int x = 0; x < image.width; x++)
				{
					if (scaled.infos[size_t(y) * image.width + x] != 0)
					{
						continue;
					}
					plainBlocks++;
					for (int i = 0; i < factor; i++)
					{
						for (int j = 0; j < factor; j++)
						{
							const size_t cell = size_t(y * factor + i) * size_t(image.width * factor) + size_t(x * factor + j);
							ASSERT_EQ(scaled.target[cell], image.at(x, y)) << FormatName(format) << " by " << factor
																		  << ", pixel (" << x << ", " << y << ")";
						}
					}
				}
			}
			EXPECT_GT(plainBlocks, 20) << FormatName(format);
			EXPECT_NE(scaled.target, Replicated(image, factor)) << FormatName(format) << " by " << factor << " blends";
		}
	}
}

// Mixed cells keep their alpha in the opaque format, so an image of one
// alpha comes back with that alpha everywhere.
TEST(XbrzBlending, OpaqueImagesStayOpaque)
{
	for (const uint32_t alpha : {0xFFu, 0x80u})
	{
		Image image = PixelArt(16, 12, 9);
		for (uint32_t& pixel : image.pixels)
		{
			pixel = alpha << 24 | (pixel & 0xFFFFFF);
		}
		for (int factor = 2; factor <= 6; factor++)
		{
			const ScaledImage scaled = ScaleCapturing(ColorFormat::Opaque, factor, image);
			EXPECT_NE(scaled.target, Replicated(image, factor)) << "by " << factor << " blends";
			EXPECT_TRUE(std::all_of(scaled.target.begin(), scaled.target.end(),
				[alpha](uint32_t pixel) { return pixel >> 24 == alpha; }))
				<< "alpha " << alpha << " by " << factor;
		}
	}
}

} // namespace
