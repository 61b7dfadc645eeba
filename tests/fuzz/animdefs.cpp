// ANIMDEFS with ANIMATED and SWITCHES: the input is an ANIMATED lump (its
// length in the first two bytes, little-endian), a SWITCHES lump (its length
// in the next two) and the text of an ANIMDEFS lump (the rest), over a
// texture table of walls W1..W4, switches SW1A/SW2A and SW1B/SW2B and flats
// FA1..FA3. The animator starts as start-up starts it, then the animations
// run over a few frame times and every texture's switch is looked up.

#include <algorithm>
#include <iterator>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/texture_lumps.h"
#include "textures/game_hooks.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{

const char* const Walls[] = { "W1", "W2", "W3", "W4", "SW1A", "SW2A", "SW1B", "SW2B" };
const char* const Flats[] = { "FA1", "FA2", "FA3" };

struct AnimDefsLumps
{
	std::vector<uint8_t> patch = fuzzsupport::Patch(1);
	std::vector<uint8_t> pnames = fuzzsupport::Pnames({ "PA" });
	std::vector<uint8_t> texture1 = fuzzsupport::Texture1({ std::begin(Walls), std::end(Walls) });
	std::vector<uint8_t> flat = std::vector<uint8_t>(4096, 2);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static const AnimDefsLumps base = [] {
		fuzzsupport::SetFuzzPalette();
		textureGameHooks.GameType = [] { return 1; };
		return AnimDefsLumps();
	}();
	if (size < 4) return 0;
	const size_t animatedSize = std::min<size_t>(size_t(data[0] | data[1] << 8), size - 4);
	const size_t switchesSize = std::min<size_t>(size_t(data[2] | data[3] << 8), size - 4 - animatedSize);
	const uint8_t* animated = data + 4;
	const uint8_t* switches = animated + animatedSize;
	const uint8_t* animdefs = switches + switchesSize;
	const size_t animdefsSize = size - 4 - animatedSize - switchesSize;

	std::vector<fuzzsupport::Lump> lumps = { { "P_START", nullptr, 0 },
		{ "PA", base.patch.data(), base.patch.size() }, { "P_END", nullptr, 0 },
		{ "PNAMES", base.pnames.data(), base.pnames.size() },
		{ "TEXTURE1", base.texture1.data(), base.texture1.size() }, { "F_START", nullptr, 0 } };
	for (const char* flat : Flats) lumps.push_back({ flat, base.flat.data(), base.flat.size() });
	lumps.push_back({ "F_END", nullptr, 0 });
	lumps.push_back({ "ANIMATED", animated, animatedSize });
	lumps.push_back({ "SWITCHES", switches, switchesSize });
	lumps.push_back({ "ANIMDEFS", animdefs, animdefsSize });
	if (!fuzzsupport::MountGameWad("animdefs.wad", lumps)) return 0;

	if (fuzzsupport::AddTextures())
	{
		try
		{
			texAnimator.DeleteAll();
			texAnimator.InitAnimated();
			texAnimator.InitAnimDefs();
			texAnimator.FixAnimations();
			texAnimator.InitSwitchList();
			for (uint64_t time : { 0ull, 29ull, 1000ull, 123457ull, 5000000ull }) texAnimator.UpdateAnimations(time);
			for (int i = 0; i < TexMan.NumTextures(); i++) (void)texAnimator.FindSwitch(FTextureID(i));
		}
		catch (const CRecoverableError&)
		{
		}
	}
	texAnimator.DeleteAll();
	TexMan.DeleteAll();
	fileSystem.DeleteAll();
	return 0;
}
