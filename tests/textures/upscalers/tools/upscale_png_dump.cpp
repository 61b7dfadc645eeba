// Writes PNG pictures of the upscalers for a visual review; not a test.
//   upscale_png_dump <folder>            every scaler and factor, production
//                                        scalers, on the four golden shapes
//                                        and a 128 × 128 corner of each
//                                        freedoom sheet
//   upscale_png_dump <folder> --goldens  the golden inputs and the reference
//                                        models' outputs, as checked in under
//                                        tests/data/upscalers/

#include <cstdio>
#include <cstring>
#include <string>

#include "textures/upscalers/freedoom_sheets.h"
#include "textures/upscalers/golden_cases.h"
#include "textures/upscalers/png_pixels.h"
#include "support/linked_hooks.h"

namespace
{

bool WritePicture(const std::string& path, int width, int height, const goldens::Pixels& pixels)
{
	if (!pngpixels::Write(path, pngpixels::Picture{width, height, pixels}))
	{
		std::fprintf(stderr, "cannot write %s\n", path.c_str());
		return false;
	}
	return true;
}

goldens::Pixels Corner(const upsheets::Image& sheet, int size)
{
	goldens::Pixels pixels;
	for (int y = 0; y < size; y++)
	{
		pixels.insert(pixels.end(), sheet.pixels.begin() + y * sheet.width, sheet.pixels.begin() + y * sheet.width + size);
	}
	return pixels;
}

} // namespace

int main(int argc, char** argv)
{
	InstallLinkedHooks();
	if (argc < 2)
	{
		std::fprintf(stderr, "usage: upscale_png_dump <folder> [--goldens]\n");
		return 2;
	}
	const std::string folder = std::string(argv[1]) + "/";
	const bool goldenSet = argc > 2 && std::strcmp(argv[2], "--goldens") == 0;
	bool ok = true;
	for (const goldens::Shape& shape : goldens::Shapes())
	{
		ok &= WritePicture(folder + shape.name + ".png", goldens::ShapeSize, goldens::ShapeSize, shape.pixels);
		for (const goldens::Scaler& scaler : goldens::Scalers())
		{
			const int size = goldens::ShapeSize * scaler.factor;
			const goldens::Pixels output = goldenSet
				? scaler.model(shape.pixels, goldens::ShapeSize, goldens::ShapeSize)
				: goldens::RunProduction(scaler, shape.pixels, goldens::ShapeSize, goldens::ShapeSize);
			ok &= WritePicture(folder + shape.name + "_" + scaler.Name() + ".png", size, size, output);
		}
	}
	if (!goldenSet)
	{
		if (const auto art = upsheets::LoadFreedoomArt())
		{
			const upsheets::Image sheets[] = {upsheets::FlatSheet(*art), upsheets::SpriteSheet(*art)};
			const char* names[] = {"flats", "sprites"};
			for (int i = 0; i < 2; i++)
			{
				const goldens::Pixels corner = Corner(sheets[i], 128);
				ok &= WritePicture(folder + names[i] + ".png", 128, 128, corner);
				for (const goldens::Scaler& scaler : goldens::Scalers())
				{
					const int size = 128 * scaler.factor;
					ok &= WritePicture(folder + names[i] + "_" + scaler.Name() + ".png", size, size,
						goldens::RunProduction(scaler, corner, 128, 128));
				}
			}
		}
		else
		{
			std::fprintf(stderr, "freedoom2.wad is not installed: no sheet pictures\n");
		}
	}
	return ok ? 0 : 1;
}
