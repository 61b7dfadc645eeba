// The xBRZ scaler against its reference model: small images drawn from a
// palette of colours near and far apart under every format's distance
// (alpha variants and transparent black included), in all three formats at
// factors 2 to 6, byte for byte in the target and in every pixel's
// BlendInfo.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

#include "textures/upscalers/xbrz.h"
#include "upscale_reference_models.h"
#include "xbrz_fixture.h"

namespace xbrz_reference
{

// Greys and colours a few steps apart (some closer than the equality
// tolerance, some beyond), the same colours translucent, and transparent
// black.
constexpr uint32_t XbrzPalette[] = {0xFF808080, 0xFF8A8A8A, 0xFF949494, 0xFFA6A6A6, 0xFF80808F, 0xFF70809A,
	0xFF202020, 0xFFF0F0F0, 0xFFC03030, 0xFFB83838, 0xFF3060C0, 0x80808080, 0x808A8A8A, 0x40C03030, 0x00000000,
	0x00FFFFFF};

upref::XbrzSettings SettingsOf(const xbrz::ScalerCfg& config)
{
	return upref::XbrzSettings{config.luminanceWeight, config.equalColorTolerance, config.centerDirectionBias,
		config.dominantDirectionThreshold, config.steepDirectionThreshold};
}

// 4 × 4 to 6 × 6, from two to four palette colours, with runs along rows,
// columns and diagonals so that lines and corners occur.
xbrztest::Image DrawImage(std::mt19937& random)
{
	const int width = 4 + int(random() % 3);
	const int height = 4 + int(random() % 3);
	uint32_t colours[4];
	const int count = 2 + int(random() % 3);
	for (int i = 0; i < count; i++)
	{
		colours[i] = XbrzPalette[random() % std::size(XbrzPalette)];
	}
	xbrztest::Image image(width, height);
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const unsigned roll = random() % 8;
			if (roll < 2 && x > 0)
			{
				image.at(x, y) = image.at(x - 1, y);
			}
			else if (roll < 4 && y > 0)
			{
				image.at(x, y) = image.at(x, y - 1);
			}
			else if (roll < 5 && x > 0 && y > 0)
			{
				image.at(x, y) = image.at(x - 1, y - 1);
			}
			else
			{
				image.at(x, y) = colours[random() % unsigned(count)];
			}
		}
	}
	return image;
}

TEST(XbrzReference, FuzzedImagesEqualTheModelInEveryFormatAndFactor)
{
	xbrz::ScalerCfg weighted;
	weighted.luminanceWeight = 2.0;
	weighted.equalColorTolerance = 20.0;
	for (const xbrz::ScalerCfg& config : {xbrz::ScalerCfg{}, weighted})
	{
		for (const xbrz::ColorFormat format : xbrztest::AllFormats)
		{
			for (int factor = 2; factor <= 6; factor++)
			{
				SCOPED_TRACE(xbrztest::FormatName(format) + " x" + std::to_string(factor) + " tolerance " +
					std::to_string(config.equalColorTolerance));
				std::mt19937 random(unsigned(factor * 16 + int(format)));
				int mismatches = 0;
				int blended = 0;
				for (int round = 0; round < 300 && mismatches < 3; round++)
				{
					const xbrztest::Image image = DrawImage(random);
					const upref::XbrzResult expected = upref::Xbrz(factor, image.pixels, image.width, image.height,
						upref::XbrzFormat(int(format)), SettingsOf(config));
					const xbrztest::ScaledImage captured = xbrztest::ScaleCapturing(format, factor, image, 0, config);
					xbrztest::Pixels scaled(expected.target.size(), 0xDEADBEEF);
					xbrz::scale(size_t(factor), image.pixels.data(), scaled.data(), image.width, image.height, format,
						config, 0, INT_MAX);
					const bool same = captured.target == expected.target && scaled == expected.target &&
						std::equal(captured.infos.begin(), captured.infos.end(), expected.blendInfo.begin(),
							expected.blendInfo.end());
					if (!same)
					{
						ADD_FAILURE() << "round " << round << " (" << image.width << " x " << image.height
									  << ") differs from the model";
						mismatches++;
					}
					blended += int(std::count_if(expected.blendInfo.begin(), expected.blendInfo.end(), [](uint8_t b) { return b != 0; }));
				}
				// The drawn images do reach the blending pass.
				EXPECT_GT(blended, 300);
			}
		}
	}
}

} // namespace xbrz_reference
