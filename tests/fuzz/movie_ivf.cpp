// IVF movies: the header and every frame record, as the VP8/VP9 player reads
// them before libvpx sees a byte.

#include <vector>

#include "common/audio/movies/ivf_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	std::vector<uint8_t> bytes(data, data + size);
	FileSys::FileReader reader;
	reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
	IvfHeader header;
	if (!ReadIvfHeader(reader, header))
	{
		return 0;
	}
	std::vector<uint8_t> frame;
	for (uint32_t i = 0; i < header.frameCount && ReadIvfFrame(reader, frame); i++)
	{
	}
	return 0;
}
