#pragma once
// The golden images of the upscalers: four hand-made 8 × 8 shapes, and every
// scaler at every factor, each with the production scaler and its reference
// model. The golden outputs under tests/data/upscalers/ were made by the
// models (upscale_png_dump --goldens) and looked at once.

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/simple_scalers.h"
#include "textures/upscalers/xbrz.h"
#include "textures/upscalers/yuv_table.h"
#include "upscale_reference_models.h"

namespace goldens
{

using Pixels = std::vector<uint32_t>;
constexpr int ShapeSize = 8;

struct Shape
{
	std::string name;
	Pixels pixels; // 8 × 8
};

inline std::vector<Shape> Shapes()
{
	auto draw = [](uint32_t ground, auto colourAt) {
		Pixels pixels(ShapeSize * ShapeSize, ground);
		for (int y = 0; y < ShapeSize; y++)
		{
			for (int x = 0; x < ShapeSize; x++)
			{
				if (const uint32_t c = colourAt(x, y); c != 1)
				{
					pixels[size_t(y * ShapeSize + x)] = c;
				}
			}
		}
		return pixels;
	};
	return {
		{"diagonal", draw(0xFF3060C0, [](int x, int y) { return x == y ? 0xFFF0E0A0u : 1u; })},
		{"straight", draw(0xFF404040, [](int x, int y) { return x == 2 || y == 5 ? 0xFFE0E0E0u : 1u; })},
		{"corner", draw(0xFF808080, [](int x, int y) { return (x == 2 && y >= 1 && y <= 6) || (y == 6 && x >= 2 && x <= 6) ? 0xFFC03030u : 1u; })},
		{"blob", draw(0x00000000, [](int x, int y) {
			 const bool inner = x >= 3 && x <= 4 && y >= 3 && y <= 4;
			 const bool edge = x >= 2 && x <= 5 && y >= 2 && y <= 5;
			 return inner ? 0xFF30A040u : edge ? 0x8030A040u : 1u;
		 })},
	};
}

struct Scaler
{
	std::string family;
	int factor;
	std::function<void(const uint32_t*, uint32_t*, int, int)> production;
	std::function<Pixels(const Pixels&, int, int)> model;

	std::string Name() const { return family + "_x" + std::to_string(factor); }
};

inline std::vector<Scaler> Scalers()
{
	std::vector<Scaler> scalers;
	for (int f = 2; f <= 6; f++)
	{
		scalers.push_back({"replication", f, [f](const uint32_t* s, uint32_t* d, int w, int h) { replicatePixels(s, d, w, h, f); },
			[f](const Pixels& s, int w, int h) { return upref::Replicate(s, w, h, f); }});
	}
	scalers.push_back({"scale2x", 2, edgeScale2x, upref::Scale2x});
	scalers.push_back({"scale2x", 3, edgeScale3x, upref::Scale3x});
	scalers.push_back({"scale2x", 4, edgeScale4x, upref::Scale4x});
	for (int f = 2; f <= 4; f++)
	{
		scalers.push_back({"hqx", f,
			[f](const uint32_t* s, uint32_t* d, int w, int h) {
				RequireYuvTable();
				(f == 2 ? hq2x_32 : f == 3 ? hq3x_32 : hq4x_32)(s, d, w, h);
			},
			[f](const Pixels& s, int w, int h) { return upref::Hqx(f, s, w, h); }});
	}
	const char* names[] = {"xbrz_opaque", "xbrz_alpha", "xbrz_alpha_unbuffered"};
	for (int format = 0; format < 3; format++)
	{
		for (int f = 2; f <= 6; f++)
		{
			scalers.push_back({names[format], f,
				[f, format](const uint32_t* s, uint32_t* d, int w, int h) {
					xbrz::scale(size_t(f), s, d, w, h, xbrz::ColorFormat(format), xbrz::ScalerCfg{}, 0, INT_MAX);
				},
				[f, format](const Pixels& s, int w, int h) {
					const xbrz::ScalerCfg c;
					return upref::Xbrz(f, s, w, h, upref::XbrzFormat(format),
						upref::XbrzSettings{c.luminanceWeight, c.equalColorTolerance, c.centerDirectionBias,
							c.dominantDirectionThreshold, c.steepDirectionThreshold})
						.target;
				}});
		}
	}
	return scalers;
}

inline Pixels RunProduction(const Scaler& scaler, const Pixels& source, int width, int height)
{
	Pixels output(source.size() * size_t(scaler.factor * scaler.factor), 0xDEADBEEF);
	scaler.production(source.data(), output.data(), width, height);
	return output;
}

} // namespace goldens
