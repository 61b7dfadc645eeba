// HIRESTEX: the input is the text of a lump named HIRESTEX, read by the
// texture manager's own pass over the lumps of that name (the definitions of
// TEXTURES, with remaps and defines over what the game already has), next to
// patches PA and PB, walls W1 and W2 made of them, flats FA1 and FA2 and a
// graphic GR1. Every texture that loads is composed once in 8 bits and once
// in true colour.

#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/texture_lumps.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"

namespace
{

struct HiresTexLumps
{
	std::vector<uint8_t> patchA = fuzzsupport::Patch(1);
	std::vector<uint8_t> patchB = fuzzsupport::Patch(2);
	std::vector<uint8_t> pnames = fuzzsupport::Pnames({ "PA", "PB" });
	std::vector<uint8_t> texture1 = fuzzsupport::Texture1({ "W1", "W2" }, 1);
	std::vector<uint8_t> flat = std::vector<uint8_t>(4096, 3);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static const HiresTexLumps base = [] {
		fuzzsupport::SetFuzzPalette();
		InitSpecialColormaps(GPalette.GameColors);
		return HiresTexLumps();
	}();
	const bool mounted = fuzzsupport::MountGameWad("hirestex.wad", { { "P_START", nullptr, 0 },
		{ "PA", base.patchA.data(), base.patchA.size() }, { "PB", base.patchB.data(), base.patchB.size() },
		{ "P_END", nullptr, 0 }, { "PNAMES", base.pnames.data(), base.pnames.size() },
		{ "TEXTURE1", base.texture1.data(), base.texture1.size() }, { "F_START", nullptr, 0 },
		{ "FA1", base.flat.data(), base.flat.size() }, { "FA2", base.flat.data(), base.flat.size() },
		{ "F_END", nullptr, 0 }, { "GR1", base.patchA.data(), base.patchA.size() }, { "HIRESTEX", data, size } });
	if (!mounted) return 0;

	(void)fuzzsupport::AddTextures();
	fuzzsupport::ComposeEveryTexture();
	TexMan.DeleteAll();
	fileSystem.DeleteAll();
	return 0;
}
