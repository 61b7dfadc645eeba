// The music library's sound-file decoder and loop-tag reader over outside
// bytes: the file is decoded whole and its loop tags read.

#include <tonary.h>

#include <vector>

#include "fuzz/library_leaks.h"

#ifdef VELMOR_FUZZ_CAMPAIGN
extern "C" const char* __lsan_default_suppressions()
{
	return LibraryLeakSuppressions;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// An exact copy, so a read past the input is seen.
	const std::vector<uint8_t> bytes(data, data + size);
	uint32_t start, end;
	int startInSamples, endInSamples;
	FindLoopTags(bytes.data(), bytes.size(), &start, &startInSamples, &end, &endInSamples);
	SoundDecoder* decoder = CreateDecoder(bytes.data(), bytes.size(), 1);
	if (decoder == nullptr) return 0;
	int rate;
	ChannelConfig_ channels;
	SampleType_ type;
	SoundDecoder_GetInfo(decoder, &rate, &channels, &type);
	uint8_t buffer[4096];
	// A bounded number of reads: some formats claim hours of sound.
	for (int i = 0; i < 64 && SoundDecoder_Read(decoder, buffer, sizeof(buffer)) > 0; i++)
	{
	}
	SoundDecoder_Close(decoder);
	return 0;
}
