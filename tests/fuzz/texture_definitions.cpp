// The texture loading pass over hostile definitions: the input is a PNAMES
// lump (its length in the first two bytes), a TEXTURE1 lump (its length in
// the next two) and a TEXTURES lump (the rest), next to two fixed patches.
// Every texture that loads is composed once in 8 bits and once in true
// colour.

#include <algorithm>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/texture_lumps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static const std::vector<uint8_t> patchA = [] {
		fuzzsupport::SetFuzzPalette();
		InitSpecialColormaps(GPalette.GameColors);
		return fuzzsupport::Patch(1);
	}();
	static const std::vector<uint8_t> patchB = fuzzsupport::Patch(2);
	if (size < 4) return 0;

	const size_t pnamesSize = std::min<size_t>(data[0] | data[1] << 8, size - 4);
	const size_t texture1Size = std::min<size_t>(data[2] | data[3] << 8, size - 4 - pnamesSize);
	const uint8_t* rest = data + 4;
	if (!fuzzsupport::MountGameWad("textures.wad", { { "P_START", nullptr, 0 },
			{ "PA", patchA.data(), patchA.size() }, { "PB", patchB.data(), patchB.size() }, { "P_END", nullptr, 0 },
			{ "PNAMES", rest, pnamesSize }, { "TEXTURE1", rest + pnamesSize, texture1Size },
			{ "TEXTURES", rest + pnamesSize + texture1Size, size - 4 - pnamesSize - texture1Size } }))
	{
		return 0;
	}

	(void)fuzzsupport::AddTextures();
	fuzzsupport::ComposeEveryTexture();
	texManager.DeleteAll();
	fileSystem.DeleteAll();
	return 0;
}
