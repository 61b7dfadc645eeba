// One frame of an 80x25 console drawn character by character: 2000 DrawChar
// calls, each looking up its glyph and translation and parsing its tag list
// before adding its quad. The drawer keeps its storage between frames.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "draw2d/draw.h"
#include "draw2d/font.h"

namespace
{

void DrawCharConsole(benchmark::State& state)
{
	constexpr int Columns = 80;
	constexpr int Rows = 25;
	std::vector<std::unique_ptr<FGameTexture>> pictures;
	FFont font("BenchConsoleFont", 10, 8);
	for (int code = 32; code < 128; code++)
	{
		auto glyph = std::make_unique<FGameTexture>("GLYPH", TexUse_FontChar);
		glyph->SetSize(8, 10);
		font.SetGlyph(code, glyph.get());
		pictures.push_back(std::move(glyph));
	}
	font.LoadTranslations();
	F2DDrawer drawer(1920, 1080);
	for (auto _ : state)
	{
		for (int row = 0; row < Rows; row++)
		{
			for (int column = 0; column < Columns; column++)
			{
				DrawChar(&drawer, &font, CR_TAN, column * 8, row * 10, 33 + (row * Columns + column) % 94,
					DrawTag_VirtualWidth, 640, DrawTag_VirtualHeight, 400, DrawTag_End);
			}
		}
		benchmark::DoNotOptimize(drawer.vertices.Size());
		drawer.Clear();
	}
}
BENCHMARK(DrawCharConsole)->Unit(benchmark::kMillisecond);

} // namespace
