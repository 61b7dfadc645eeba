#include "textures/upscalers/hq4x.h"

// The rules of each pattern's block, generated at build time from
// hq4x_rules.txt (the class selection with its two grids, the sixteen
// quadrant classes and the relabelled windows of the four quadrants).
#include "textures/upscalers/hqx_generated_rules.h"

namespace
{

constexpr std::array<hqx::BlockWriter, 256> hq4xWriters = hqx::BlockWriters<4, hqx::generated::Hq4xBlock>();

} // namespace

void hq4x_32(const uint32_t* source, uint32_t* target, int width, int height)
{
	hq4x_32_rb(source, uint32_t(width) * 4, target, uint32_t(width) * 16, width, height);
}

void hq4x_32_rb(const uint32_t* source, uint32_t sourcePitch, uint32_t* target, uint32_t targetPitch, int width,
	int height)
{
	hqx::Walk<4>(source, sourcePitch, target, targetPitch, width, height, hq4xWriters);
}
