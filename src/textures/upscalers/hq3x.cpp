#include "textures/upscalers/hq3x.h"

// The rules of each pattern's block, generated at build time from
// hq3x_rules.txt (the corner and edge tables, their rule codes and the
// relabelled windows of the outputs around the centre).
#include "textures/upscalers/hqx_generated_rules.h"

namespace
{

constexpr std::array<hqx::BlockWriter, 256> hq3xWriters = hqx::BlockWriters<3, hqx::generated::Hq3xBlock>();

} // namespace

void hq3x_32(const uint32_t* source, uint32_t* target, int width, int height)
{
	hq3x_32_rb(source, uint32_t(width) * 4, target, uint32_t(width) * 12, width, height);
}

void hq3x_32_rb(const uint32_t* source, uint32_t sourcePitch, uint32_t* target, uint32_t targetPitch, int width,
	int height)
{
	hqx::Walk<3>(source, sourcePitch, target, targetPitch, width, height, hq3xWriters);
}
