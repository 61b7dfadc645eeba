#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/audio/movies/smacker_decoder.h"
#include "support/print_capture.h"
#include "support/smk_writer.h"

namespace
{

using testsupport::MakeSmk;
using testsupport::SmkFile;
using testsupport::SmkFrame;

// A handle over its own copy of the file, closed at the end.
struct OpenedSmk
{
	std::vector<uint8_t> bytes;
	SmackerHandle handle;

	explicit OpenedSmk(std::vector<uint8_t> file) : bytes(std::move(file))
	{
		FileSys::FileReader reader;
		reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
		handle = Smacker_Open(reader);
	}
	~OpenedSmk() { Smacker_Close(handle); }

	std::vector<uint8_t> Frame()
	{
		uint32_t width, height;
		Smacker_GetFrameSize(handle, width, height);
		std::vector<uint8_t> pixels(size_t(width) * height);
		Smacker_GetFrame(handle, pixels.data());
		return pixels;
	}
};

// The type-tree value of a run of `count` blocks (a run-table index below 59
// is count - 1).
uint32_t BlockType(int type, int count, int colour = 0)
{
	return uint32_t(type | ((count - 1) << 2) | (colour << 8));
}

SmkFile FillMovie(std::initializer_list<int> colours)
{
	SmkFile file;
	for (int colour : colours)
	{
		file.treeValues[3].push_back(BlockType(3, 8, colour));
		SmkFrame frame;
		frame.video = { { 3, BlockType(3, 8, colour) } };
		file.frames.push_back(frame);
	}
	return file;
}

TEST(SmackerDecoder, HeaderValues)
{
	struct Case
	{
		int32_t rate;
		float framesPerSecond;
	};
	for (const Case& c : { Case { 66, 15.f }, Case { -6667, 14.f }, Case { 0, 10.f }, Case { 100, 10.f } })
	{
		SmkFile file = FillMovie({ 1 });
		file.rate = c.rate;
		OpenedSmk smk(MakeSmk(file));
		ASSERT_TRUE(smk.handle.isValid);
		EXPECT_EQ(Smacker_GetFrameRate(smk.handle), c.framesPerSecond) << "rate " << c.rate;
	}

	SmkFile ring = FillMovie({ 1, 2, 3 });
	ring.flags = 1;
	OpenedSmk smk(MakeSmk(ring));
	ASSERT_TRUE(smk.handle.isValid);
	EXPECT_EQ(Smacker_GetNumFrames(smk.handle), 3u) << "the ring frame counts once more than the header says";
	uint32_t width, height;
	Smacker_GetFrameSize(smk.handle, width, height);
	EXPECT_EQ(width, 16u);
	EXPECT_EQ(height, 8u);
}

TEST(SmackerDecoder, OpenRefusesWhatIsNoMovie)
{
	PrintCapture prints;
	struct Case
	{
		const char* what;
		std::vector<uint8_t> file;
		const char* message;
	};
	std::vector<Case> cases;
	std::vector<uint8_t> good = MakeSmk(FillMovie({ 1 }));
	cases.push_back({ "signature", good, "SmackerDecoder::Open() - Unknown Smacker signature\n" });
	cases.back().file[3] = '3';
	cases.push_back({ "frame count", good, "SmackerDecoder::Open() - Too many frames\n" });
	cases.back().file[15] = 1;
	cases.push_back({ "frame size", good, "SmackerDecoder::Open() - Invalid frame size\n" });
	cases.back().file[5] = 0x20;
	cases.push_back({ "frame table past the end", std::vector<uint8_t>(good.begin(), good.begin() + 106),
		"SmackerDecoder::Open() - File is truncated\n" });
	cases.push_back({ "trees past the end", std::vector<uint8_t>(good.begin(), good.begin() + 110),
		"SmackerDecoder::Open() - File is truncated\n" });
	for (const Case& c : cases)
	{
		OpenedSmk smk(c.file);
		EXPECT_FALSE(smk.handle.isValid) << c.what;
		EXPECT_EQ(smk.handle.instanceIndex, -1) << c.what;
		EXPECT_EQ(prints.Take(), c.message) << c.what;
	}

	// Tree data that ends inside the type tree.
	SmkFile file = FillMovie({ 1, 2, 3, 4, 5 });
	std::vector<uint8_t> bytes = MakeSmk(file);
	const size_t treeSizeAt = 52;
	const uint32_t treeBytes = uint32_t(bytes[treeSizeAt]);
	bytes[treeSizeAt] = uint8_t(treeBytes - 2);
	OpenedSmk damaged(bytes);
	EXPECT_FALSE(damaged.handle.isValid);
	EXPECT_NE(prints.Take().find("Damaged Huffman trees"), std::string::npos);
}

TEST(SmackerDecoder, BlockTypesDrawTheirPixels)
{
	// 16 × 8: two rows of four blocks. A two-colour block, a full block, a
	// skipped block and a run of five fills.
	SmkFile file;
	file.treeValues[0] = { 0x8421 };
	file.treeValues[1] = { 0x0907 };
	file.treeValues[2] = { 0x0201, 0x0403, 0x0605, 0x0807 };
	file.treeValues[3] = { BlockType(0, 1), BlockType(1, 1), BlockType(2, 1), BlockType(3, 5, 6), BlockType(3, 8, 3) };
	SmkFrame first;
	first.video = { { 3, BlockType(3, 8, 3) } };
	SmkFrame second;
	second.video = { { 3, BlockType(0, 1) }, { 1, 0x0907 }, { 0, 0x8421 },
		{ 3, BlockType(1, 1) }, { 2, 0x0201 }, { 2, 0x0403 }, { 2, 0x0605 }, { 2, 0x0807 }, { 2, 0x0201 },
		{ 2, 0x0403 }, { 2, 0x0605 }, { 2, 0x0807 },
		{ 3, BlockType(2, 1) }, { 3, BlockType(3, 5, 6) } };
	file.frames = { first, second };
	OpenedSmk smk(MakeSmk(file));
	ASSERT_TRUE(smk.handle.isValid);
	EXPECT_EQ(Smacker_GetNextFrame(smk.handle), 0);
	EXPECT_EQ(smk.Frame(), std::vector<uint8_t>(128, 3));
	EXPECT_EQ(Smacker_GetNextFrame(smk.handle), 1);
	EXPECT_EQ(Smacker_GetCurrentFrameNum(smk.handle), 2u);
	const std::vector<uint8_t> pixels = smk.Frame();
	auto row = [&](int y, int block) { return std::vector<uint8_t>(&pixels[y * 16 + block * 4], &pixels[y * 16 + block * 4 + 4]); };
	// Map 0x8421: one set bit per row, moving right; set bits take the high
	// colour.
	EXPECT_EQ(row(0, 0), (std::vector<uint8_t> { 9, 7, 7, 7 }));
	EXPECT_EQ(row(1, 0), (std::vector<uint8_t> { 7, 9, 7, 7 }));
	EXPECT_EQ(row(3, 0), (std::vector<uint8_t> { 7, 7, 7, 9 }));
	// Full: per row the first value fills pixels 2-3, the second 0-1.
	EXPECT_EQ(row(0, 1), (std::vector<uint8_t> { 3, 4, 1, 2 }));
	EXPECT_EQ(row(1, 1), (std::vector<uint8_t> { 7, 8, 5, 6 }));
	EXPECT_EQ(row(0, 2), (std::vector<uint8_t> { 3, 3, 3, 3 })) << "skipped";
	EXPECT_EQ(row(0, 3), (std::vector<uint8_t> { 6, 6, 6, 6 }));
	EXPECT_EQ(row(7, 3), (std::vector<uint8_t> { 6, 6, 6, 6 })) << "the run goes on into the next row";

	EXPECT_EQ(Smacker_GetNextFrame(smk.handle), 2) << "nothing after the last frame";
	Smacker_GotoFrame(smk.handle, 0);
	EXPECT_EQ(Smacker_GetCurrentFrameNum(smk.handle), 1u);
	EXPECT_EQ(smk.Frame()[0], 3);
}

TEST(SmackerDecoder, VersionFourFullBlockModes)
{
	SmkFile file;
	memcpy(file.signature, "SMK4", 4);
	file.treeValues[2] = { 0x0201, 0x0403 };
	file.treeValues[3] = { BlockType(1, 1), BlockType(2, 7) };
	SmkFrame frame;
	// Mode "double": two values, each filling 4 × 2 pixels two by two.
	frame.video = { { 3, BlockType(1, 1) }, { -1, 1 }, { 2, 0x0201 }, { 2, 0x0403 }, { 3, BlockType(2, 7) } };
	file.frames = { frame };
	OpenedSmk smk(MakeSmk(file));
	ASSERT_TRUE(smk.handle.isValid);
	ASSERT_EQ(Smacker_GetNextFrame(smk.handle), 0);
	const std::vector<uint8_t> pixels = smk.Frame();
	EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t> { 1, 1, 2, 2 }));
	EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 48, pixels.begin() + 52), (std::vector<uint8_t> { 3, 3, 4, 4 }));
}

TEST(SmackerDecoder, PaletteBlockCodes)
{
	SmkFile file = FillMovie({ 1, 1 });
	// Entry 0 and 1 set, then 0x85 keeps six, then entries 8 and 9 copied
	// from 0 and 1, and the rest kept.
	file.frames[0].palette = { 63, 0, 1, 2, 3, 4, 0xFF, 0xFF };
	file.frames[1].palette = { 0x81, 0x85, 0x41, 0, 0xFF, 0xFF };
	OpenedSmk smk(MakeSmk(file));
	ASSERT_TRUE(smk.handle.isValid);
	uint8_t palette[768];
	ASSERT_EQ(Smacker_GetNextFrame(smk.handle), 0);
	Smacker_GetPalette(smk.handle, palette);
	EXPECT_EQ(palette[0], 255);
	EXPECT_EQ(palette[1], 0);
	EXPECT_EQ(palette[2], 4);
	EXPECT_EQ(palette[5], 16);
	ASSERT_EQ(Smacker_GetNextFrame(smk.handle), 1);
	Smacker_GetPalette(smk.handle, palette);
	EXPECT_EQ(palette[0], 255) << "kept";
	EXPECT_EQ(palette[8 * 3], 255) << "entry 8 copied from entry 0";
	EXPECT_EQ(palette[9 * 3 + 2], 16) << "entry 9 copied from entry 1";
}

// A track whose first block unpacks to no samples gets a buffer of no size:
// its blocks give nothing, and nothing is copied out of the missing buffer.
TEST(SmackerDecoder, AnAudioTrackWithAnEmptyFirstBlockGivesNothing)
{
	SmkFile file = FillMovie({ 1, 2 });
	file.audioRates[0] = 0x40000000u | 0x20000000u | 22050;
	file.frames[0].audio[0] = std::vector<uint8_t>(4, 0);
	file.frames[1].audio[0] = testsupport::SmkAudioBlock({ 5, 6, 7 }, false);
	OpenedSmk smk(MakeSmk(file));
	ASSERT_TRUE(smk.handle.isValid);
	EXPECT_EQ(Smacker_GetAudioTrackDetails(smk.handle, 0).idealBufferSize, 0u);
	std::vector<int16_t> samples(4, 77);
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 0u);
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 0u) << "the buffer stays as big as the first block";
	EXPECT_EQ(samples, std::vector<int16_t>(4, 77));
}

TEST(SmackerDecoder, AudioTracks)
{
	SmkFile file = FillMovie({ 1, 2 });
	const uint32_t present = 0x40000000u, sixteenBit = 0x20000000u, stereo = 0x10000000u;
	file.audioRates[0] = present | sixteenBit | 22050;
	file.audioRates[1] = sixteenBit | stereo | 11025;
	file.audioRates[2] = present | sixteenBit | 44100;
	const std::vector<int16_t> first = { 1000, 1010, 990, -5, 32000 };
	file.frames[0].audio[0] = testsupport::SmkAudioBlock(first, false);
	file.frames[1].audio[0] = testsupport::SmkAudioBlock({ 5, 6, 7 }, false);
	file.frames[1].audio[2] = testsupport::SmkAudioBlock({ 1, 2 }, false);
	OpenedSmk smk(MakeSmk(file));
	ASSERT_TRUE(smk.handle.isValid);
	EXPECT_EQ(Smacker_GetNumAudioTracks(smk.handle), 1u) << "track 2 follows an absent track";
	const SmackerAudioInfo info = Smacker_GetAudioTrackDetails(smk.handle, 0);
	EXPECT_EQ(info.sampleRate, 22050u);
	EXPECT_EQ(info.nChannels, 1);
	EXPECT_EQ(info.idealBufferSize, 10u) << "the first block's unpacked size";
	EXPECT_EQ(Smacker_GetAudioTrackDetails(smk.handle, 1).nChannels, 2);

	std::vector<int16_t> samples(info.idealBufferSize / 2);
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, nullptr), 0u);
	ASSERT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 10u);
	EXPECT_EQ(samples, first);
	ASSERT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 6u);
	EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 3), (std::vector<int16_t> { 5, 6, 7 }));
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 0u) << "the packets are used up";
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 2, samples.data()), 0u) << "an absent track gives nothing";

	// Video still plays from the packets the audio read ahead.
	EXPECT_EQ(Smacker_GetNextFrame(smk.handle), 0);
	EXPECT_EQ(Smacker_GetNextFrame(smk.handle), 1);
	EXPECT_EQ(smk.Frame()[0], 2);
}

TEST(SmackerDecoder, AudioBlocksThatDoNotFit)
{
	PrintCapture prints;
	SmkFile file = FillMovie({ 1, 2, 3, 4 });
	file.audioRates[0] = 0x40000000u | 0x20000000u | 22050;
	file.frames[0].audio[0] = testsupport::SmkAudioBlock({ 1, 2, 3 }, false);
	file.frames[1].audio[0] = { 4, 0, 0, 0, 0xFF };
	file.frames[2].audio[0] = testsupport::SmkAudioBlock({ 1, 2, 3, 4 }, true);
	// Twice the ideal buffer: cut to it.
	file.frames[3].audio[0] = testsupport::SmkAudioBlock({ 9, 8, 7, 6, 5, 4 }, false);
	OpenedSmk smk(MakeSmk(file));
	ASSERT_TRUE(smk.handle.isValid);
	std::vector<int16_t> samples(3, 0);
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 6u);
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 0u);
	EXPECT_EQ(prints.Take(), "SmackerDecoder::DecodeAudio() - Packet is too small\n");
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 0u);
	EXPECT_EQ(prints.Take(), "SmackerDecoder::DecodeAudio() - Channels mismatch\n");
	EXPECT_EQ(Smacker_GetAudioData(smk.handle, 0, samples.data()), 6u) << "no more than the buffer holds";
	EXPECT_EQ(samples, (std::vector<int16_t> { 9, 8, 7 }));
}

TEST(SmackerDecoder, DamagedPacketsEndTheMovie)
{
	const std::vector<uint8_t> whole = MakeSmk(FillMovie({ 1, 2 }));
	// The last packet cut short.
	std::vector<uint8_t> truncated(whole.begin(), whole.end() - 2);
	OpenedSmk cut(truncated);
	ASSERT_TRUE(cut.handle.isValid);
	EXPECT_EQ(Smacker_GetNextFrame(cut.handle), 0);
	EXPECT_EQ(Smacker_GetNextFrame(cut.handle), -1);
	EXPECT_EQ(Smacker_GetNextFrame(cut.handle), -1) << "and it stays ended";

	// Video bits that end before the frame's blocks do: 256 blocks, and one
	// packet of 32 bits with codes of at least one bit.
	SmkFile file = FillMovie({ 1 });
	file.width = file.height = 64;
	file.treeValues[3] = { BlockType(3, 1, 1), BlockType(3, 1, 2), BlockType(3, 1, 4) };
	file.frames[0].video = { { 3, BlockType(3, 1, 1) } };
	OpenedSmk shortVideo(MakeSmk(file));
	ASSERT_TRUE(shortVideo.handle.isValid);
	EXPECT_EQ(Smacker_GetNextFrame(shortVideo.handle), -1);

	// An audio block longer than its packet.
	SmkFile audio = FillMovie({ 1 });
	audio.audioRates[0] = 0x40000000u | 0x20000000u | 22050;
	audio.frames[0].audio[0] = testsupport::SmkAudioBlock({ 1, 2, 3 }, false);
	std::vector<uint8_t> bytes = MakeSmk(audio);
	const size_t packetStart = 104 + 5 + bytes[52];
	bytes[packetStart + 1] = 0xFF;
	OpenedSmk damaged(bytes);
	ASSERT_TRUE(damaged.handle.isValid);
	std::vector<int16_t> samples(Smacker_GetAudioTrackDetails(damaged.handle, 0).idealBufferSize / 2 + 1);
	EXPECT_EQ(Smacker_GetAudioData(damaged.handle, 0, samples.data()), 0u);
	EXPECT_EQ(Smacker_GetNextFrame(damaged.handle), -1);
}

} // namespace
