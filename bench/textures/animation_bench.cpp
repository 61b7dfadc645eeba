// The per-frame advance of 200 range animations of four textures each, with
// frames of a few tics so that some advance on every call. Target: 20 µs a
// call.

#include <benchmark/benchmark.h>

#include <memory>

#include "textures/texture_animator.h"
#include "textures/textures.h"

namespace
{

void UpdateAnimations200(benchmark::State& state)
{
	texManager.DeleteAll();
	texManager.AddFileRangeStart(texManager.NumTextures());
	const int first = texManager.NumTextures();
	for (int i = 0; i < 800; i++)
	{
		texManager.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FTexture>(64, 64), "", TexUse_Wall));
	}
	texManager.AddFileRangeStart(texManager.NumTextures());
	for (int i = 0; i < 200; i++)
	{
		texAnimator.AddSimpleAnim(FTextureID(first + i * 4), 4, uint32_t(57 + i % 5 * 28));
	}
	uint64_t now = 1;
	for (auto _ : state)
	{
		texAnimator.UpdateAnimations(now);
		now += 16;
	}
	state.counters["animations"] = double(texAnimator.NumAnimations());
	texAnimator.DeleteAll();
	texManager.DeleteAll();
}
BENCHMARK(UpdateAnimations200)->Unit(benchmark::kMicrosecond);

} // namespace
