#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/audio/movies/interplay_decoder.h"
#include "support/mve_writer.h"
#include "support/print_capture.h"

namespace
{

using testsupport::MveWriter;

// A decoder over its own copy of the file.
struct OpenedMve
{
	std::vector<uint8_t> bytes;
	std::unique_ptr<InterplayDecoder> decoder;
	bool opened = false;

	OpenedMve(std::vector<uint8_t> file, bool audio)
		: bytes(std::move(file)), decoder(std::make_unique<InterplayDecoder>(audio))
	{
		FileSys::FileReader reader;
		reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
		opened = decoder->Open(reader);
	}
	std::vector<uint8_t> Shown() const
	{
		const uint8_t* frame = decoder->GetShownFrame();
		return frame != nullptr ? std::vector<uint8_t>(frame, frame + decoder->GetWidth() * decoder->GetHeight())
								: std::vector<uint8_t>();
	}
};

// The set-up chunk of a movie of blocksWide × blocksHigh blocks.
MveWriter VideoSetup(uint16_t blocksWide = 1, uint16_t blocksHigh = 1)
{
	MveWriter writer;
	writer.Timer(0, 0).VideoBuffers(blocksWide, blocksHigh).EndChunk(InterplayDecoder::CHUNK_INIT_VIDEO);
	return writer;
}

// One 8×8 block of the given code and data, shown as its own frame.
std::vector<uint8_t> DecodeOneBlock(uint8_t code, const std::vector<uint8_t>& data)
{
	MveWriter writer = VideoSetup();
	writer.Map({ code }).Video(data).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO).EndChunk(InterplayDecoder::CHUNK_END);
	OpenedMve mve(writer.file, false);
	EXPECT_TRUE(mve.opened);
	EXPECT_TRUE(mve.decoder->RunFrame(0));
	return mve.Shown();
}

std::vector<uint8_t> Rows(std::initializer_list<const char*> rows)
{
	std::vector<uint8_t> pixels;
	for (const char* row : rows)
	{
		for (const char* c = row; *c != 0; c++)
		{
			pixels.push_back(uint8_t(*c - '0'));
		}
	}
	return pixels;
}

TEST(InterplayDecoder, OpenChecksSignatureAndFirstChunks)
{
	PrintCapture prints;
	std::vector<uint8_t> bad = VideoSetup().file;
	bad[0] = 'X';
	EXPECT_FALSE(OpenedMve(bad, true).opened);
	EXPECT_EQ(prints.Take(), "\x1cGInterplayDecoder: Unknown MVE signature\n ");

	MveWriter audioFirst;
	audioFirst.AudioBuffers(2, 22050, 4096).EndChunk(InterplayDecoder::CHUNK_INIT_AUDIO);
	EXPECT_FALSE(OpenedMve(audioFirst.file, true).opened);
	EXPECT_EQ(prints.Take(), "\x1cGInterplayDecoder: First chunk not CHUNK_INIT_VIDEO\n");

	EXPECT_FALSE(OpenedMve(VideoSetup().file, true).opened) << "no chunk after the set-up";
	EXPECT_EQ(prints.Take(), "\x1cGInterplayDecoder: could not read from file (EOF?)\n");

	MveWriter videoSecond = VideoSetup();
	videoSecond.Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	OpenedMve silent(videoSecond.file, true);
	EXPECT_TRUE(silent.opened);
	EXPECT_FALSE(silent.decoder->HasAudio()) << "a video chunk second means no audio";

	MveWriter wrongSecond = VideoSetup();
	wrongSecond.EndChunk(InterplayDecoder::CHUNK_AUDIO_ONLY);
	EXPECT_FALSE(OpenedMve(wrongSecond.file, true).opened);
	EXPECT_EQ(prints.Take(), "\x1cGInterplayDecoder: Second non-video chunk not CHUNK_INIT_AUDIO\n");
}

TEST(InterplayDecoder, VideoBuffersAreEightPixelsPerUnit)
{
	MveWriter writer = VideoSetup(40, 3);
	writer.Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	OpenedMve mve(writer.file, false);
	ASSERT_TRUE(mve.opened);
	EXPECT_TRUE(mve.decoder->RunFrame(0));
	EXPECT_EQ(mve.decoder->GetWidth(), 320);
	EXPECT_EQ(mve.decoder->GetHeight(), 24);
}

TEST(InterplayDecoder, BlockCodesDrawTheirPatterns)
{
	struct Case
	{
		uint8_t code;
		std::vector<uint8_t> data;
		std::vector<uint8_t> pixels;
	};
	std::vector<uint8_t> raw(64);
	for (int i = 0; i < 64; i++)
	{
		raw[size_t(i)] = uint8_t(i);
	}
	const Case cases[] = {
		{ 14, { 9 }, std::vector<uint8_t>(64, 9) },
		{ 11, raw, raw },
		{ 15, { 1, 2 }, Rows({ "12121212", "21212121", "12121212", "21212121", "12121212", "21212121", "12121212",
							   "21212121" }) },
		{ 13, { 1, 2, 3, 4 }, Rows({ "11112222", "11112222", "11112222", "11112222", "33334444", "33334444",
								   "33334444", "33334444" }) },
		{ 12, { 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8 },
			Rows({ "11223344", "11223344", "55667788", "55667788", "11223344", "11223344", "55667788", "55667788" }) },
		// Two colours, a mask byte per row, least significant bit leftmost.
		{ 7, { 1, 2, 0x01, 0x80, 0, 0, 0, 0, 0, 0xFF },
			Rows({ "21111111", "11111112", "11111111", "11111111", "11111111", "11111111", "11111111", "22222222" }) },
		// P0 > P1: one bit per 2×2 square.
		{ 7, { 2, 1, 0x01, 0x80 },
			Rows({ "11222222", "11222222", "22222222", "22222222", "22222222", "22222222", "22222211", "22222211" }) },
		// Four colours, two bits per pixel, a 16-bit value per row.
		{ 9, { 1, 2, 3, 4, 0xE4, 0xE4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF },
			Rows({ "12341234", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "44444444" }) },
		// P0 <= P1: quadrants top-left, bottom-left, top-right, bottom-right.
		{ 8, { 1, 2, 0xFF, 0xFF, 3, 4, 0, 0, 5, 6, 0xFF, 0xFF, 7, 8, 0, 0 },
			Rows({ "22226666", "22226666", "22226666", "22226666", "33337777", "33337777", "33337777", "33337777" }) },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(DecodeOneBlock(c.code, c.data), c.pixels) << "code " << int(c.code);
	}
}

TEST(InterplayDecoder, CopiesFromThePreviousFrame)
{
	// Frame 1: a two-block row of fills; frame 2 copies block 1 of frame 1
	// into block 0 (code 5, offset +8, 0) and keeps block 1 (code 0).
	MveWriter writer = VideoSetup(2, 1);
	writer.Map({ 0xEE }).Video({ 5, 6 }).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	writer.Map({ 0x05 }).Video({ 8, 0 }).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	OpenedMve mve(writer.file, false);
	ASSERT_TRUE(mve.opened);
	ASSERT_TRUE(mve.decoder->RunFrame(0));
	ASSERT_TRUE(mve.decoder->RunFrame(0));
	const std::vector<uint8_t> shown = mve.Shown();
	EXPECT_EQ(shown[0], 6);
	EXPECT_EQ(shown[8], 6);
	EXPECT_EQ(mve.decoder->GetFrameNumber(), 2);
}

TEST(InterplayDecoder, PaletteWithoutShowWaitsForTheNextFrame)
{
	MveWriter writer = VideoSetup();
	writer.Map({ 0x0E }).Video({ 1 }).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	writer.Palette(1, 1, { 63, 32, 1 }).EndChunk(InterplayDecoder::CHUNK_VIDEO);
	writer.Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	OpenedMve mve(writer.file, false);
	ASSERT_TRUE(mve.opened);
	ASSERT_TRUE(mve.decoder->RunFrame(0));
	EXPECT_EQ(mve.decoder->GetPalette()[3], 0);
	ASSERT_TRUE(mve.decoder->RunFrame(0));
	EXPECT_EQ(mve.decoder->GetFrameNumber(), 2) << "the palette-only chunk shows no frame of its own";
	const uint8_t* palette = mve.decoder->GetPalette();
	EXPECT_EQ(palette[3], 255);
	EXPECT_EQ(palette[4], 130);
	EXPECT_EQ(palette[5], 4);
	EXPECT_FALSE(mve.decoder->RunFrame(0)) << "no chunk is left";
}

TEST(InterplayDecoder, TimerPacesTheFrames)
{
	MveWriter writer;
	writer.Timer(1000, 10).VideoBuffers(1, 1).EndChunk(InterplayDecoder::CHUNK_INIT_VIDEO);
	writer.Show().EndChunk(InterplayDecoder::CHUNK_VIDEO).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	OpenedMve mve(writer.file, false);
	ASSERT_TRUE(mve.opened);
	EXPECT_TRUE(mve.decoder->RunFrame(0));
	EXPECT_TRUE(mve.decoder->RunFrame(9999999));
	EXPECT_EQ(mve.decoder->GetFrameNumber(), 1) << "10 ms per frame";
	EXPECT_TRUE(mve.decoder->RunFrame(10000000));
	EXPECT_EQ(mve.decoder->GetFrameNumber(), 2);
}

TEST(InterplayDecoder, DamagedDataEndsTheMovie)
{
	PrintCapture prints;
	struct Case
	{
		const char* what;
		MveWriter writer;
	};
	std::vector<Case> cases;
	cases.push_back({ "palette indices out of range", VideoSetup() });
	cases.back().writer.Palette(250, 10, std::vector<uint8_t>(30, 1)).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	cases.push_back({ "video buffers of 0xFFFF blocks", VideoSetup() });
	cases.back().writer.VideoBuffers(0xFFFF, 1).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	cases.push_back({ "copy from before the frame", VideoSetup() });
	cases.back().writer.Map({ 0x04 }).Video({ 0x00 }).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	cases.push_back({ "block data past the record", VideoSetup() });
	cases.back().writer.Map({ 0x0B }).Video({ 1, 2, 3 }).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	cases.push_back({ "map shorter than the blocks", VideoSetup(4, 1) });
	cases.back().writer.Map({ 0xEE }).Video({ 1, 1, 1, 1 }).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	cases.push_back({ "timer opcode too short", VideoSetup() });
	cases.back().writer.Opcode(2, 0, { 1, 2 }).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	cases.push_back({ "opcode longer than its chunk", VideoSetup() });
	cases.back().writer.Opcode(12, 0, { 0, 0, 1, 0, 1, 1, 1 });
	cases.back().writer.EndChunk(InterplayDecoder::CHUNK_VIDEO);
	cases.back().writer.file[cases.back().writer.file.size() - 11] = 0xFF;

	for (Case& c : cases)
	{
		OpenedMve mve(c.writer.file, false);
		ASSERT_TRUE(mve.opened) << c.what;
		EXPECT_FALSE(mve.decoder->RunFrame(0)) << c.what;
		EXPECT_FALSE(mve.decoder->RunFrame(0)) << c.what << ": and stays ended";
	}
	const std::string printed = prints.Take();
	EXPECT_NE(printed.find("set_palette indices out of range (250 -> 259)\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("\x1cGInterplayDecoder: opcode size too large for chunk\n"), std::string::npos);
}

std::vector<uint8_t> Le16Samples(std::initializer_list<int16_t> samples)
{
	std::vector<uint8_t> bytes;
	for (int16_t s : samples)
	{
		MveWriter::Put16(bytes, uint16_t(s));
	}
	return bytes;
}

TEST(InterplayDecoder, AudioFillsThenPadsWithSilenceThenEnds)
{
	MveWriter writer = VideoSetup();
	writer.AudioBuffers(2, 22050, 64).EndChunk(InterplayDecoder::CHUNK_INIT_AUDIO);
	writer.Audio(1, Le16Samples({ 100, -200, 300 })).Audio(2, Le16Samples({ 7 })).EndChunk(InterplayDecoder::CHUNK_AUDIO_ONLY);
	writer.Audio(1, Le16Samples({ 400 })).EndChunk(InterplayDecoder::CHUNK_AUDIO_ONLY);
	writer.EndChunk(InterplayDecoder::CHUNK_END);
	OpenedMve mve(writer.file, true);
	ASSERT_TRUE(mve.opened);
	ASSERT_TRUE(mve.decoder->HasAudio());
	EXPECT_EQ(mve.decoder->GetSampleRate(), 22050);
	EXPECT_EQ(mve.decoder->NumChannels(), 1);

	int16_t buffer[6] = { 1, 1, 1, 1, 1, 1 };
	EXPECT_TRUE(mve.decoder->FillSamples(buffer, 0));
	ASSERT_TRUE(mve.decoder->FillSamples(buffer, sizeof(buffer)));
	const int16_t expected[6] = { 100, -200, 300, 400, 0, 0 };
	for (int i = 0; i < 6; i++)
	{
		EXPECT_EQ(buffer[i], expected[i]) << "sample " << i << " (stream 1 is not played)";
	}
	EXPECT_FALSE(mve.decoder->FillSamples(buffer, sizeof(buffer)));
}

TEST(InterplayDecoder, AudioFormats)
{
	struct Case
	{
		const char* what;
		uint16_t flags;
		std::vector<uint8_t> payload;
		std::vector<int16_t> samples;
	};
	const Case cases[] = {
		{ "8-bit", 0, { 0x80, 0x00, 0xFF }, { 0, -32768, 32512 } },
		{ "DPCM mono", 4 | 2, { 0x10, 0x00, 5, 250, 119, 119 }, { 16, 21, 15, 32604, 32767 } },
		{ "DPCM stereo", 4 | 2 | 1, { 1, 0, 2, 0, 1, 2, 3 }, { 1, 2, 2, 4 } },
	};
	for (const Case& c : cases)
	{
		MveWriter writer = VideoSetup();
		writer.AudioBuffers(c.flags, 11025, 256).EndChunk(InterplayDecoder::CHUNK_INIT_AUDIO);
		writer.Audio(1, c.payload).EndChunk(InterplayDecoder::CHUNK_AUDIO_ONLY).EndChunk(InterplayDecoder::CHUNK_END);
		OpenedMve mve(writer.file, true);
		ASSERT_TRUE(mve.opened) << c.what;
		std::vector<int16_t> buffer(c.samples.size());
		ASSERT_TRUE(mve.decoder->FillSamples(buffer.data(), int(buffer.size() * 2))) << c.what;
		EXPECT_EQ(buffer, c.samples) << c.what;
	}
}

TEST(InterplayDecoder, SamplesPastTheBufferAreDropped)
{
	MveWriter writer = VideoSetup();
	writer.AudioBuffers(2, 11025, 4).EndChunk(InterplayDecoder::CHUNK_INIT_AUDIO);
	writer.Audio(1, Le16Samples({ 1, 2, 3, 4 })).EndChunk(InterplayDecoder::CHUNK_AUDIO_ONLY);
	writer.Audio(1, Le16Samples({ 5 })).EndChunk(InterplayDecoder::CHUNK_AUDIO_ONLY).EndChunk(InterplayDecoder::CHUNK_END);
	OpenedMve mve(writer.file, true);
	ASSERT_TRUE(mve.opened);
	int16_t buffer[3] = {};
	ASSERT_TRUE(mve.decoder->FillSamples(buffer, sizeof(buffer)));
	EXPECT_EQ(buffer[0], 1);
	EXPECT_EQ(buffer[1], 2);
	EXPECT_EQ(buffer[2], 5) << "a buffer of two samples keeps the first two";
}

} // namespace
