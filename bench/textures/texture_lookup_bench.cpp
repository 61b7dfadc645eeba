// Name lookups in a texture table of 5000 textures, the size of a large
// game's walls, flats and sprites together.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "textures/textures.h"

namespace
{

void CheckForTextureLookup(benchmark::State& state)
{
	texManager.DeleteAll();
	std::vector<std::string> names;
	const ETextureType uses[] = { TexUse_Wall, TexUse_Flat, TexUse_Sprite, TexUse_Graphic };
	for (int i = 0; i < 5000; i++)
	{
		char name[16];
		snprintf(name, sizeof(name), "TEX%05d", i);
		names.emplace_back(name);
		texManager.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FTexture>(64, 64), name, uses[i % 4]));
	}
	size_t next = 0;
	for (auto _ : state)
	{
		const std::string& name = names[next];
		benchmark::DoNotOptimize(texManager.CheckForTexture(name.c_str(), uses[next % 4], TexLookup_AnyUseType));
		next = (next + 7919) % names.size();
	}
	texManager.DeleteAll();
}

} // namespace

BENCHMARK(CheckForTextureLookup)->Iterations(1000000);
