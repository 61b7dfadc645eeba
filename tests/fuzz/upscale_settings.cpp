// The upscalers' settings and their size gate, on any text: its lines that
// set one of the upscalers' variables are run as console commands (the rest
// are skipped: a console line may do anything), as the configuration is read
// at start-up when the first byte is even (without the variables' callbacks,
// then the start-up limit) or typed at the console when it is odd. Textures
// of sizes around the limits are then marked; a texture marked for
// upscaling is within the largest input size, and the factor in range.

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "textures/textures.h"
#include "textures/upscalers/upscale.h"
#include "fuzz/fuzz_support.h"

namespace
{
void UpscaleSettingsCheck(bool held)
{
	if (!held) abort();
}

void UpscaleSettingsRun(std::string_view text, bool atStartUp)
{
	const bool useCallback = FBaseCVar::m_UseCallback;
	FBaseCVar::m_UseCallback = !atStartUp;
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find_first_of("\n;", start);
		if (end == std::string_view::npos) end = text.size();
		std::string line(text.substr(start, end - start));
		start = end + 1;
		const size_t first = line.find_first_not_of(" \t\r");
		if (first == std::string::npos) continue;
		line.erase(0, first);
		if (line.find('\0') != std::string::npos) continue;
		if (line.rfind("gl_texture_hqresize", 0) != 0 && line.rfind("xbrz_", 0) != 0) continue;
		C_DoCommand(line.c_str());
	}
	FBaseCVar::m_UseCallback = useCallback;
	if (atStartUp) ClampUpscaleInputSize();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	const bool useCallback = FBaseCVar::m_UseCallback;
	FBaseCVar::m_UseCallback = false;
	gl_texture_hqresizemode = 0;
	gl_texture_hqresizemult = 1;
	gl_texture_hqresize_maxinputsize = 512;
	FBaseCVar::m_UseCallback = useCallback;

	UpscaleSettingsRun(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), data[0] % 2 == 0);
	UpscaleSettingsCheck(*gl_texture_hqresize_maxinputsize >= 0 && *gl_texture_hqresize_maxinputsize <= 1024);
	const int factor = EffectiveUpscaleFactor(gl_texture_hqresizemode, gl_texture_hqresizemult);
	UpscaleSettingsCheck(factor >= 1 && factor <= 6);
	for (const int side : { 1, 64, 512, 1024, 1025, 4096, 46340, 65535 })
	{
		FGameTexture texture(std::make_unique<FTexture>(side, side == 1 ? 1 : side / 2), "GATED");
		calcShouldUpscale(&texture);
		if (texture.GetUpscaleFlag() & 1)
		{
			const int64_t texels = int64_t(side) * (side == 1 ? 1 : side / 2);
			UpscaleSettingsCheck(texels <= int64_t(1024) * 1024);
			delete[] NewEnlargedPixels(side, side == 1 ? 1 : side / 2, factor);
		}
	}
	return 0;
}
