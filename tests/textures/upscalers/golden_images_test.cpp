// Every scaler at every factor reproduces the checked-in golden images of
// four hand-made shapes byte for byte; the golden inputs are the shapes.

#include <gtest/gtest.h>

#include <string>

#include "golden_cases.h"
#include "png_pixels.h"

namespace golden_images
{

const std::string GoldenFolder = std::string(VELMOR_SOURCE_DIR) + "/tests/data/upscalers/";

TEST(UpscalerGoldens, PngFilesKeepEveryWord)
{
	const pngpixels::Picture picture{3, 2, {0xFF102030, 0x00000000, 0x00FFFFFF, 0x80405060, 0x01020304, 0xFFFFFFFF}};
	const std::string path = ::testing::TempDir() + "upscaler_round_trip.png";
	ASSERT_TRUE(pngpixels::Write(path, picture));
	const pngpixels::Picture read = pngpixels::Read(path);
	EXPECT_EQ(read.width, 3);
	EXPECT_EQ(read.height, 2);
	EXPECT_EQ(read.pixels, picture.pixels);
}

TEST(UpscalerGoldens, EveryScalerReproducesItsGoldenImages)
{
	for (const goldens::Shape& shape : goldens::Shapes())
	{
		const pngpixels::Picture input = pngpixels::Read(GoldenFolder + shape.name + ".png");
		ASSERT_EQ(input.width, goldens::ShapeSize) << shape.name;
		ASSERT_EQ(input.pixels, shape.pixels) << shape.name;
		for (const goldens::Scaler& scaler : goldens::Scalers())
		{
			const std::string file = shape.name + "_" + scaler.Name() + ".png";
			const pngpixels::Picture golden = pngpixels::Read(GoldenFolder + file);
			ASSERT_EQ(golden.width, goldens::ShapeSize * scaler.factor) << file;
			EXPECT_EQ(goldens::RunProduction(scaler, input.pixels, input.width, input.height), golden.pixels) << file;
			EXPECT_EQ(scaler.model(input.pixels, input.width, input.height), golden.pixels) << file;
		}
	}
}

} // namespace golden_images
