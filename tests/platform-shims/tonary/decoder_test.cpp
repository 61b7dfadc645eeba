// Sound-file decoders and loop tags of the music library layer.

#include <gtest/gtest.h>

#include "tonary_fixtures.h"

using namespace tonarytest;

namespace
{

struct DecodedSound
{
	int rate = 0;
	ChannelConfig_ channels = ChannelConfig_Mono;
	SampleType_ type = SampleType_Int16;
	std::vector<uint8_t> bytes;
	bool opened = false;
};

// Reads the whole sound in reads of an odd size, as the output's growing
// buffer does.
DecodedSound Decode(const std::vector<uint8_t>& file)
{
	DecodedSound sound;
	SoundDecoder* decoder = CreateDecoder(file.data(), file.size(), 1);
	if (decoder == nullptr) return sound;
	sound.opened = true;
	SoundDecoder_GetInfo(decoder, &sound.rate, &sound.channels, &sound.type);
	uint8_t buffer[1001];
	size_t read;
	while ((read = SoundDecoder_Read(decoder, buffer, sizeof(buffer))) > 0)
	{
		sound.bytes.insert(sound.bytes.end(), buffer, buffer + read);
	}
	SoundDecoder_Close(decoder);
	return sound;
}

TEST(TonaryDecoder, SixteenBitMonoReportsItsFormatAndEverySample)
{
	const DecodedSound sound = Decode(SineWave16(22050, 0.5));
	ASSERT_TRUE(sound.opened) << Tonary_GetLastError();
	EXPECT_EQ(sound.rate, 22050);
	EXPECT_EQ(sound.channels, ChannelConfig_Mono);
	EXPECT_EQ(sound.type, SampleType_Int16);
	EXPECT_EQ(sound.bytes.size(), 22050u);
}

TEST(TonaryDecoder, EightBitStereoStaysUnsignedBytes)
{
	std::vector<uint8_t> samples;
	for (int i = 0; i < 200; i++) samples.push_back(uint8_t(i));
	const DecodedSound sound = Decode(Wave(11025, 2, 8, false, samples));
	ASSERT_TRUE(sound.opened) << Tonary_GetLastError();
	EXPECT_EQ(sound.channels, ChannelConfig_Stereo);
	EXPECT_EQ(sound.type, SampleType_UInt8);
	EXPECT_EQ(sound.bytes, samples);
}

TEST(TonaryDecoder, SixChannelsReportAConfigurationNoOutputTakes)
{
	const DecodedSound sound = Decode(Wave(44100, 6, 16, false, std::vector<uint8_t>(6 * 2 * 100, 0)));
	ASSERT_TRUE(sound.opened) << Tonary_GetLastError();
	EXPECT_EQ(int(sound.channels), 2);
}

TEST(TonaryDecoder, FloatSamplesReadAsSixteenBitWithinOneStep)
{
	std::vector<uint8_t> samples;
	std::vector<float> source;
	for (int i = 0; i < 1000; i++)
	{
		const float value = float(Sine(i, 8000) * 1.6);
		source.push_back(value);
		uint32_t bits;
		memcpy(&bits, &value, 4);
		PutLittle(samples, bits, 4);
	}
	const DecodedSound sound = Decode(Wave(8000, 1, 32, true, samples));
	ASSERT_TRUE(sound.opened) << Tonary_GetLastError();
	EXPECT_EQ(sound.type, SampleType_Int16);
	ASSERT_EQ(sound.bytes.size(), source.size() * 2);
	for (size_t i = 0; i < source.size(); i++)
	{
		const int16_t sample = int16_t(sound.bytes[2 * i] | sound.bytes[2 * i + 1] << 8);
		ASSERT_NEAR(sample, source[i] * 32767.0, 1.0) << "sample " << i;
	}
}

TEST(TonaryDecoder, BytesThatAreNoSoundFileGiveNoDecoder)
{
	const std::vector<uint8_t> junk = { 'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd' };
	EXPECT_EQ(CreateDecoder(junk.data(), junk.size(), 0), nullptr);
	EXPECT_STRNE(Tonary_GetLastError(), "");
	EXPECT_EQ(CreateDecoder(nullptr, 0, 1), nullptr);
}

struct LoopCase
{
	const char* file;
	int found;
	uint32_t start;
	int startInSamples;
	uint32_t end;
	int endInSamples;
};

class TonaryLoopTags : public testing::TestWithParam<LoopCase>
{
};

TEST_P(TonaryLoopTags, ReadFromTheFilesComments)
{
	const LoopCase& expected = GetParam();
	const std::vector<uint8_t> bytes = ReadBytes(std::filesystem::path(TONARY_TEST_DATA) / expected.file);
	ASSERT_FALSE(bytes.empty()) << expected.file;
	uint32_t start = 7, end = 7;
	int startInSamples = 7, endInSamples = 7;
	EXPECT_EQ(FindLoopTags(bytes.data(), bytes.size(), &start, &startInSamples, &end, &endInSamples), expected.found);
	EXPECT_EQ(start, expected.start);
	EXPECT_EQ(startInSamples, expected.startInSamples);
	EXPECT_EQ(end, expected.end);
	EXPECT_EQ(endInSamples, expected.endInSamples);
}

INSTANTIATE_TEST_SUITE_P(Files, TonaryLoopTags,
	testing::Values(LoopCase { "loop_samples.ogg", 1, 44100, 1, 88200, 1 },
		LoopCase { "loop_time.ogg", 1, 1500, 0, TONARY_LOOP_NONE, 1 },
		LoopCase { "loop_length.ogg", 1, 1000, 1, 1500, 1 }, LoopCase { "loop_length.flac", 1, 1000, 1, 1500, 1 },
		LoopCase { "untagged.ogg", 0, 0, 1, TONARY_LOOP_NONE, 1 }));

// Comment blocks whose lengths lie are read up to where they hold, never
// past the data.
TEST(TonaryLoopTagsDamaged, CutFilesAndLyingLengthsStayInside)
{
	const std::vector<uint8_t> bytes = ReadBytes(std::filesystem::path(TONARY_TEST_DATA) / "loop_length.flac");
	ASSERT_FALSE(bytes.empty());
	for (size_t size = 0; size < bytes.size(); size += 7)
	{
		// A copy of exactly that size, so the sanitizer sees any read past it.
		const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
		uint32_t start, end;
		int startInSamples, endInSamples;
		FindLoopTags(cut.data(), cut.size(), &start, &startInSamples, &end, &endInSamples);
	}
	std::vector<uint8_t> flac = { 'f', 'L', 'a', 'C', 0x84, 0, 0, 12 };
	// Vendor length claims more than the block holds.
	for (uint8_t byte : { 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0, 1, 0, 0, 0 }) flac.push_back(byte);
	uint32_t start, end;
	int startInSamples, endInSamples;
	EXPECT_EQ(FindLoopTags(flac.data(), flac.size(), &start, &startInSamples, &end, &endInSamples), 0);
}

}
