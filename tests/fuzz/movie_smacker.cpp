// Smacker movies: opened from memory, every frame decoded, then the audio of
// each track the file names.

#include <vector>

#include "common/audio/movies/smacker_decoder.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	std::vector<uint8_t> bytes(data, data + size);
	FileSys::FileReader reader;
	reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
	SmackerHandle handle = Smacker_Open(reader);
	if (!handle.isValid)
	{
		return 0;
	}
	const uint32_t frames = Smacker_GetNumFrames(handle);
	uint32_t width, height;
	Smacker_GetFrameSize(handle, width, height);
	std::vector<uint8_t> frame(size_t(width) * height);
	uint8_t palette[768];
	for (uint32_t i = 0; i < frames && Smacker_GetNextFrame(handle) >= 0; i++)
	{
		Smacker_GetPalette(handle, palette);
		Smacker_GetFrame(handle, frame.data());
	}
	Smacker_GotoFrame(handle, 0);
	for (uint32_t track = 0; track < SmackerDecoder::MaxAudioTracks; track++)
	{
		const SmackerAudioInfo info = Smacker_GetAudioTrackDetails(handle, track);
		std::vector<int16_t> samples(info.idealBufferSize / 2 + 1);
		// A block of silence costs no bits, so the blocks asked for are
		// bounded to keep one input quick.
		for (int block = 0; block < 16 && Smacker_GetAudioData(handle, track, samples.data()) > 0; block++)
		{
		}
	}
	Smacker_Close(handle);
	return 0;
}
