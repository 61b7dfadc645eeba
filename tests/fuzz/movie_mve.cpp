// Interplay MVE movies: opened from memory, the frames run, then the audio
// drawn in stream-sized requests.

#include <memory>
#include <vector>

#include "common/audio/movies/interplay_decoder.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	std::vector<uint8_t> bytes(data, data + size);
	FileSys::FileReader reader;
	reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
	auto decoder = std::make_unique<InterplayDecoder>(true);
	if (!decoder->Open(reader))
	{
		return 0;
	}
	uint64_t clock = 0;
	for (int frame = 0; frame < 256 && decoder->RunFrame(clock); frame++)
	{
		clock += 1000000000;
	}
	std::vector<int16_t> samples(1764);
	for (int request = 0; request < 256 && decoder->FillSamples(samples.data(), int(samples.size() * 2)); request++)
	{
	}
	return 0;
}
