// The upscalers' golden and reference checks as a stand-alone program, built
// for this machine and cross-built for aarch64 (run under qemu-user): it
// holds every scaler to its reference model on the golden shapes, on 3 × 3
// images around the hqNx thresholds and on small xBRZ images, exits 1 on any
// difference, and prints a digest of every golden output, which the two
// builds must print alike (the host's outputs are the checked-in PNGs, which
// the test program compares).

#include <cstdint>
#include <cstdio>
#include <new>
#include <random>
#include <string>

#include "textures/upscalers/golden_cases.h"
#include "textures/upscalers/hqx_coverage_palette.h"
#include "textures/upscalers/upscale.h"

// The front end's allocation, which the simple scalers' file refers to; the
// program itself calls the kernels directly, outside the front end, whose
// file needs the engine.
uint8_t* NewEnlargedPixels(int width, int height, int factor)
{
	const size_t pixels = size_t(width) * size_t(height) * size_t(factor) * size_t(factor);
	if (width < 0 || height < 0 || factor < 1 || pixels > (size_t(1) << 31))
	{
		throw std::bad_alloc();
	}
	return new uint8_t[pixels * 4];
}

namespace
{

uint64_t Digest(const goldens::Pixels& pixels)
{
	uint64_t hash = 14695981039346656037u;
	for (const uint32_t word : pixels)
	{
		for (int shift = 0; shift < 32; shift += 8)
		{
			hash = (hash ^ (word >> shift & 0xFF)) * 1099511628211u;
		}
	}
	return hash;
}

} // namespace

int main()
{
	int differences = 0;
	const std::vector<goldens::Scaler> scalers = goldens::Scalers();
	for (const goldens::Shape& shape : goldens::Shapes())
	{
		for (const goldens::Scaler& scaler : scalers)
		{
			const goldens::Pixels expected = scaler.model(shape.pixels, goldens::ShapeSize, goldens::ShapeSize);
			const goldens::Pixels produced = goldens::RunProduction(scaler, shape.pixels, goldens::ShapeSize, goldens::ShapeSize);
			if (produced != expected)
			{
				std::printf("%s %s differs from the model\n", shape.name.c_str(), scaler.Name().c_str());
				differences++;
			}
			std::printf("%s %s %016llx\n", shape.name.c_str(), scaler.Name().c_str(),
				static_cast<unsigned long long>(Digest(produced)));
		}
	}

	// 3 × 3 images of the threshold palette through hq2x, hq3x and hq4x, and
	// 6 × 5 images of it through every xBRZ format and factor.
	std::mt19937 random(2024);
	const size_t colours = std::size(upref::ThresholdPalette);
	int images = 0;
	for (const goldens::Scaler& scaler : scalers)
	{
		const bool hqx = scaler.family == "hqx";
		if (!hqx && scaler.family.rfind("xbrz", 0) != 0)
		{
			continue;
		}
		const int width = hqx ? 3 : 6;
		const int height = hqx ? 3 : 5;
		for (int round = 0; round < (hqx ? 4000 : 200); round++)
		{
			goldens::Pixels image(size_t(width * height));
			for (uint32_t& pixel : image)
			{
				pixel = upref::ThresholdPalette[random() % colours].word;
			}
			if (goldens::RunProduction(scaler, image, width, height) != scaler.model(image, width, height))
			{
				differences++;
			}
			images++;
		}
	}
	std::printf("%d fuzzed images, %d differences\n", images, differences);
	return differences == 0 ? 0 : 1;
}
