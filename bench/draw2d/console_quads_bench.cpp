// A full 80x25 console's worth of glyph quads: 2000 draws, each over its own
// texture (so nothing merges), each parsing a five-tag list and adding its
// quad. The drawer keeps its lists' storage between frames, as in a game.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "draw2d/draw_parms.h"
#include "draw2d/drawer2d.h"

namespace
{

void ConsoleQuadBatch(benchmark::State& state)
{
	constexpr int Columns = 80;
	constexpr int Rows = 25;
	std::vector<std::unique_ptr<FGameTexture>> glyphs;
	for (int i = 0; i < Columns * Rows; i++)
	{
		auto glyph = std::make_unique<FGameTexture>("GLYPH", TexUse_FontChar);
		glyph->SetSize(8, 10);
		glyphs.push_back(std::move(glyph));
	}
	F2DDrawer drawer(1920, 1080);
	DrawParms parms;
	for (auto _ : state)
	{
		drawer.Clear();
		for (int row = 0; row < Rows; row++)
		{
			for (int column = 0; column < Columns; column++)
			{
				FGameTexture* glyph = glyphs[row * Columns + column].get();
				if (ParseDrawTextureTagsV(&drawer, glyph, column * 8, row * 10, &parms, DrawKind_Texture,
						PalEntry(0xffffffffu), 1.0, false, DrawTag_VirtualWidth, 640, DrawTag_VirtualHeight, 400,
						DrawTag_TranslationRef, 3, DrawTag_Opacity, 0.75, DrawTag_TextColor, int(0xffc0c0c0u),
						DrawTag_End))
				{
					drawer.AddTexture(glyph, parms);
				}
			}
		}
		benchmark::DoNotOptimize(drawer.commands.Size());
	}
	state.counters["commands"] = double(drawer.commands.Size());
}

} // namespace

BENCHMARK(ConsoleQuadBatch)->Unit(benchmark::kMicrosecond);
