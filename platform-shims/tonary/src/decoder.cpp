// Sound-file decoders for the sound effects: whatever libsndfile reads, as
// unsigned 8-bit (for 8-bit unsigned PCM, which the output takes as it is)
// or signed 16-bit samples.

#include <algorithm>
#include <cmath>
#include <memory>

#include "tonary/src/internal.h"
#include "tonary/src/memory_sound_file.h"

using namespace tonary;

struct SoundDecoder
{
	std::vector<uint8_t> copy; // the bytes, when the caller's may not last
	std::unique_ptr<MemorySoundFile> sound;
	SampleType_ type = SampleType_Int16;
	int channels = 0;
	// Float files are converted here: libsndfile would cast them to integers
	// without scaling them to the 16-bit range.
	bool isFloat = false;
	std::vector<float> scratch;
};

extern "C" SoundDecoder* CreateDecoder(const uint8_t* data, size_t size, int isStatic)
{
	CallScope scope;
	if (data == nullptr || size == 0)
	{
		SetError("No sound data");
		return nullptr;
	}
	auto decoder = std::make_unique<SoundDecoder>();
	if (!isStatic)
	{
		decoder->copy.assign(data, data + size);
		data = decoder->copy.data();
	}
	decoder->sound = std::make_unique<MemorySoundFile>(data, size);
	if (decoder->sound->File() == nullptr)
	{
		return nullptr;
	}
	const SF_INFO& info = decoder->sound->Info();
	if (info.channels <= 0 || info.samplerate <= 0)
	{
		SetError("Sound data without channels or rate");
		return nullptr;
	}
	decoder->channels = info.channels;
	const int subformat = info.format & SF_FORMAT_SUBMASK;
	decoder->type = subformat == SF_FORMAT_PCM_U8 ? SampleType_UInt8 : SampleType_Int16;
	decoder->isFloat = subformat == SF_FORMAT_FLOAT || subformat == SF_FORMAT_DOUBLE;
	return decoder.release();
}

extern "C" void SoundDecoder_GetInfo(SoundDecoder* decoder, int* sampleRate, ChannelConfig_* channels, SampleType_* type)
{
	if (decoder == nullptr) return;
	if (sampleRate != nullptr) *sampleRate = decoder->sound->Info().samplerate;
	if (channels != nullptr)
	{
		*channels = decoder->channels == 1 ? ChannelConfig_Mono
			: decoder->channels == 2 ? ChannelConfig_Stereo
			: ChannelConfig_Other;
	}
	if (type != nullptr) *type = decoder->type;
}

extern "C" size_t SoundDecoder_Read(SoundDecoder* decoder, void* buffer, size_t bytes)
{
	if (decoder == nullptr || buffer == nullptr) return 0;
	SNDFILE* file = decoder->sound->File();
	if (decoder->type == SampleType_UInt8)
	{
		// Raw bytes of 8-bit unsigned PCM are the samples themselves.
		const size_t whole = bytes - bytes % size_t(decoder->channels);
		const sf_count_t read = sf_read_raw(file, buffer, sf_count_t(whole));
		return read > 0 ? size_t(read) - size_t(read) % size_t(decoder->channels) : 0;
	}
	const size_t frameBytes = sizeof(int16_t) * size_t(decoder->channels);
	if (decoder->isFloat)
	{
		decoder->scratch.resize(bytes / sizeof(int16_t));
		const sf_count_t frames = sf_readf_float(file, decoder->scratch.data(), sf_count_t(bytes / frameBytes));
		if (frames <= 0) return 0;
		auto* out = static_cast<int16_t*>(buffer);
		for (size_t i = 0; i < size_t(frames) * size_t(decoder->channels); i++)
		{
			out[i] = int16_t(std::lround(std::clamp(decoder->scratch[i], -1.f, 1.f) * 32767.f));
		}
		return size_t(frames) * frameBytes;
	}
	const sf_count_t frames = sf_readf_short(file, static_cast<short*>(buffer), sf_count_t(bytes / frameBytes));
	return frames > 0 ? size_t(frames) * frameBytes : 0;
}

extern "C" void SoundDecoder_Close(SoundDecoder* decoder)
{
	delete decoder;
}
