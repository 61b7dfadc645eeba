// Creative Voice files from the game data, walked by the sound output's
// loader (its two passes over the blocks) on the null output.

#include <memory>
#include <vector>

#include "common/audio/sound/sound_renderer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static std::unique_ptr<SoundRenderer> output(CreateNullSoundRenderer());
	// An exact copy, so a read past the input is seen.
	std::vector<uint8_t> bytes(data, data + size);
	output->LoadSoundVoc(bytes.data(), int(bytes.size()));
	return 0;
}
