// Deluxe Paint animations as the movie player holds them: loaded from
// memory, then frames drawn forward and back again.

#include <memory>
#include <vector>

#include "textures/anm_decoder.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	// An exact copy, so a read past the input is seen.
	std::vector<uint8_t> bytes(data, data + size);
	auto anim = std::make_unique<anim_t>();
	if (ANIM_LoadAnim(anim.get(), bytes.data(), bytes.size()) != 0)
	{
		return 0;
	}
	for (int frame : { 1, 2, 3, 8, 2, 1, 1 })
	{
		ANIM_DrawFrame(anim.get(), frame);
	}
	return 0;
}
