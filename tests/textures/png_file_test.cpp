#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "filesystem/files.h"
#include "png_test_support.h"
#include "support/tempdir.h"
#include "textures/png_file.h"

using namespace pngtest;

namespace
{

// Records the size of every write, to see which parts go out together.
class RecordingWriter : public FileSys::BufferWriter
{
public:
	uint64_t Write(const void* data, uint64_t length) override
	{
		Writes.push_back(length);
		return BufferWriter::Write(data, length);
	}
	std::vector<uint64_t> Writes;
};

// Accepts only the first `limit` bytes, like a full disk.
class ShortWriter : public FileSys::BufferWriter
{
public:
	explicit ShortWriter(uint64_t limit) : Limit(limit) {}
	uint64_t Write(const void* data, uint64_t length) override
	{
		uint64_t room = Limit > Written ? Limit - Written : 0;
		uint64_t n = std::min(room, length);
		Written += n;
		return BufferWriter::Write(data, n);
	}
	uint64_t Limit;
	uint64_t Written = 0;
};

uint32_t BE32(const uint8_t* p)
{
	return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct ChunkView
{
	std::string Type;
	uint32_t Length;
	size_t DataAt;
	bool CrcOk;
};

// Walks a written file chunk by chunk, checking each CRC: the writer must
// produce files other readers accept.
std::vector<ChunkView> WalkChunks(const std::vector<uint8_t>& file)
{
	std::vector<ChunkView> chunks;
	size_t at = 8;
	while (at + 12 <= file.size())
	{
		uint32_t length = BE32(&file[at]);
		if (at + 12 + length > file.size()) break;
		uint32_t crc = uint32_t(crc32(0L, &file[at + 4], uInt(length + 4)));
		chunks.push_back({std::string(reinterpret_cast<const char*>(&file[at + 4]), 4), length, at + 8,
			crc == BE32(&file[at + 8 + length])});
		at += 12 + length;
	}
	return chunks;
}

struct MemoryPNG
{
	std::vector<uint8_t> Bytes;
	FileSys::FileReader Reader;
	explicit MemoryPNG(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) { Reader.OpenMemory(Bytes.data(), int64_t(Bytes.size())); }
};

class PNGFileTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		png_level = 5;
		png_gamma = 0.f;
	}
};

}

TEST_F(PNGFileTest, PalettedHeaderGoesOutInOneWrite)
{
	PalEntry palette[256];
	for (int i = 0; i < 256; ++i) palette[i] = PalEntry(uint8_t(i), uint8_t(255 - i), uint8_t(i / 3));
	uint8_t pixels[4 * 3] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
	RecordingWriter writer;
	ASSERT_TRUE(M_CreatePNG(&writer, pixels, palette, SST_Paletted, 3, 3, 4, 1.0f));
	ASSERT_FALSE(writer.Writes.empty());
	EXPECT_EQ(writer.Writes[0], 829u);
	const std::vector<uint8_t>& file = *writer.GetBuffer();
	ASSERT_EQ(memcmp(file.data(), Signature().data(), 8), 0);
	std::vector<ChunkView> chunks = WalkChunks(file);
	ASSERT_GE(chunks.size(), 4u);
	EXPECT_EQ(chunks[0].Type, "IHDR");
	EXPECT_EQ(chunks[0].Length, 13u);
	EXPECT_EQ(file[chunks[0].DataAt + 9], 3);
	EXPECT_EQ(chunks[1].Type, "gAMA");
	EXPECT_EQ(BE32(&file[chunks[1].DataAt]), 45454u);
	EXPECT_EQ(chunks[2].Type, "PLTE");
	EXPECT_EQ(chunks[2].Length, 768u);
	EXPECT_EQ(file[chunks[2].DataAt + 3 * 7 + 1], 248);
	for (const ChunkView& chunk : chunks) EXPECT_TRUE(chunk.CrcOk) << chunk.Type;

	// The setting overrides the caller's gamma.
	png_gamma = 2.0f;
	FileSys::BufferWriter second;
	ASSERT_TRUE(M_CreatePNG(&second, pixels, nullptr, SST_RGB, 1, 1, 3, 1.0f));
	EXPECT_EQ(BE32(&(*second.GetBuffer())[8 + 25 + 8]), 90909u);
	EXPECT_EQ((*second.GetBuffer())[8 + 8 + 9], 2);
}

TEST_F(PNGFileTest, SettingsTextAndEnd)
{
	// Change callbacks run only once start-up enables them.
	FBaseCVar::EnableCallbacks();
	png_level = 12;
	EXPECT_EQ(int(png_level), 9);
	png_level = -3;
	EXPECT_EQ(int(png_level), 0);
	png_level = 5;
	FBaseCVar::DisableCallbacks();

	FileSys::BufferWriter writer;
	std::string keyword(100, 'k');
	ASSERT_TRUE(M_AppendPNGText(&writer, keyword.c_str(), "hello"));
	ASSERT_TRUE(M_FinishPNG(&writer));
	const std::vector<uint8_t>& bytes = *writer.GetBuffer();
	ASSERT_EQ(bytes.size(), 12u + 79 + 1 + 5 + 12);
	EXPECT_EQ(BE32(bytes.data()), 85u);
	EXPECT_EQ(bytes[8 + 78], 'k');
	EXPECT_EQ(bytes[8 + 79], 0);
	EXPECT_EQ(memcmp(&bytes[8 + 80], "hello", 5), 0);
	const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
	EXPECT_EQ(memcmp(&bytes[bytes.size() - 12], iend, 12), 0);
	std::vector<uint8_t> withSignature = Signature();
	withSignature.insert(withSignature.end(), bytes.begin(), bytes.end());
	for (const ChunkView& chunk : WalkChunks(withSignature)) EXPECT_TRUE(chunk.CrcOk) << chunk.Type;
}

TEST_F(PNGFileTest, DummyPictureIsAValidOnePixelImage)
{
	FileSys::BufferWriter writer;
	ASSERT_TRUE(M_CreateDummyPNG(&writer));
	ASSERT_TRUE(M_FinishPNG(&writer));
	std::vector<uint8_t> bytes = *writer.GetBuffer();
	EXPECT_EQ(bytes.size(), 55u + 12);
	for (const ChunkView& chunk : WalkChunks(bytes)) EXPECT_TRUE(chunk.CrcOk) << chunk.Type;

	MemoryPNG file(bytes);
	PNGHandle* png = M_VerifyPNG(file.Reader);
	ASSERT_NE(png, nullptr);
	unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
	EXPECT_EQ(length, 10u);
	uint8_t pixel = 0x55;
	EXPECT_TRUE(M_ReadIDAT(png->File, &pixel, 1, 1, 1, 8, 0, 0, length));
	EXPECT_EQ(pixel, 0);
	M_FreePNG(png);
}

TEST_F(PNGFileTest, ScreenshotRoundTrip)
{
	const int width = 1920, height = 1080;
	std::vector<uint8_t> bgra(size_t(width) * height * 4);
	std::mt19937 random(77);
	for (size_t i = 0; i < bgra.size(); ++i)
	{
		// Noise in the low bits keeps the stream long enough for many IDATs.
		bgra[i] = uint8_t((i / 4 % 256) ^ (random() & 15));
	}
	png_level = 5;
	FileSys::BufferWriter writer;
	ASSERT_TRUE(M_CreatePNG(&writer, bgra.data(), nullptr, SST_BGRA, width, height, width * 4, 1.0f));
	ASSERT_TRUE(M_AppendPNGText(&writer, "Title", "x"));
	ASSERT_TRUE(M_FinishPNG(&writer));
	std::vector<uint8_t> bytes = *writer.GetBuffer();

	std::vector<ChunkView> chunks = WalkChunks(bytes);
	std::vector<uint32_t> idatSizes;
	for (const ChunkView& chunk : chunks)
	{
		EXPECT_TRUE(chunk.CrcOk) << chunk.Type;
		if (chunk.Type == "IDAT") idatSizes.push_back(chunk.Length);
	}
	ASSERT_GT(idatSizes.size(), 2u);
	for (size_t i = 0; i + 1 < idatSizes.size(); ++i) EXPECT_EQ(idatSizes[i], 32768u);
	EXPECT_LE(idatSizes.back(), 32768u);
	EXPECT_EQ(chunks.back().Type, "IEND");

	MemoryPNG file(bytes);
	PNGHandle* png = M_VerifyPNG(file.Reader);
	ASSERT_NE(png, nullptr);
	char* title = M_GetPNGText(png, "Title");
	ASSERT_NE(title, nullptr);
	EXPECT_STREQ(title, "x");
	delete[] title;
	EXPECT_EQ(M_GetPNGText(png, "Comment"), nullptr);
	unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
	ASSERT_EQ(length, 32768u);
	std::vector<uint8_t> rgb(size_t(width) * height * 3);
	ASSERT_TRUE(M_ReadIDAT(png->File, rgb.data(), width, height, width * 3, 8, 2, 0, length));
	bool same = true;
	for (size_t p = 0; p < size_t(width) * height && same; ++p)
	{
		same = rgb[p * 3] == bgra[p * 4 + 2] && rgb[p * 3 + 1] == bgra[p * 4 + 1] && rgb[p * 3 + 2] == bgra[p * 4];
	}
	EXPECT_TRUE(same);
	M_FreePNG(png);

	// Another reader must accept the file as well.
	if (std::filesystem::exists("/usr/bin/pngcheck"))
	{
		testsupport::TempDir folder;
		std::filesystem::path path = folder.write("shot.png", bytes);
		std::string command = "/usr/bin/pngcheck -q '" + path.string() + "' > /dev/null";
		EXPECT_EQ(std::system(command.c_str()), 0);
	}
}

TEST_F(PNGFileTest, ShortWritesAreReported)
{
	uint8_t pixels[16] = {};
	FileSys::BufferWriter complete;
	ASSERT_TRUE(M_CreatePNG(&complete, pixels, nullptr, SST_RGB, 2, 2, 6, 1.0f));
	const uint64_t fullSize = complete.GetBuffer()->size();
	for (uint64_t limit : {uint64_t(0), uint64_t(40), uint64_t(60), fullSize - 1})
	{
		ShortWriter writer(limit);
		EXPECT_FALSE(M_CreatePNG(&writer, pixels, nullptr, SST_RGB, 2, 2, 6, 1.0f)) << limit;
	}
	ShortWriter tiny(10);
	EXPECT_FALSE(M_AppendPNGText(&tiny, "Title", "some text"));
	ShortWriter none(0);
	EXPECT_FALSE(M_FinishPNG(&none));
	EXPECT_FALSE(M_CreateDummyPNG(&none));
}

namespace
{

struct DecodeCase
{
	const char* Name;
	int ColorType;
	int Depth;
	bool Interlaced;
	std::vector<int> Filters;
	int Width;
	int Height;
};

}

// Every colour type and bit depth the decoder takes, each filter (7 is not a
// PNG filter and counts as none), plain and Adam7, odd sizes so that passes
// and partial bytes are exercised.
TEST_F(PNGFileTest, DecodesHandBuiltPictures)
{
	const DecodeCase cases[] = {
		{"grey1", 0, 1, false, {0, 1, 2, 3, 4}, 13, 7},
		{"grey2", 0, 2, false, {4, 3, 2}, 9, 5},
		{"grey4", 0, 4, false, {1, 2}, 11, 6},
		{"grey8", 0, 8, false, {0, 1, 2, 3, 4, 7}, 17, 9},
		{"pal1", 3, 1, false, {2}, 10, 3},
		{"pal2", 3, 2, false, {3}, 7, 4},
		{"pal4", 3, 4, false, {4}, 5, 5},
		{"pal8", 3, 8, false, {1, 4}, 8, 8},
		{"rgb8", 2, 8, false, {0, 1, 2, 3, 4}, 12, 10},
		{"greyalpha8", 4, 8, false, {3, 4}, 6, 7},
		{"rgba8", 6, 8, false, {4, 3, 2, 1, 0}, 15, 11},
		{"grey2 interlaced", 0, 2, true, {0, 4}, 11, 9},
		{"pal4 interlaced", 3, 4, true, {1, 3}, 17, 13},
		{"rgb8 interlaced", 2, 8, true, {0, 1, 2, 3, 4}, 9, 10},
		{"rgba8 interlaced", 6, 8, true, {4}, 3, 2},
		{"grey1 interlaced 1x1", 0, 1, true, {0}, 1, 1},
		// Streams far larger than the reader inflates at once, so that rows
		// and passes span its refills.
		{"rgba8 interlaced large", 6, 8, true, {0, 1, 2, 3, 4}, 701, 499},
		{"rgba8 wide rows", 6, 8, false, {1, 4, 2}, 20001, 9},
	};
	std::mt19937 random(5);
	for (const DecodeCase& test : cases)
	{
		SCOPED_TRACE(test.Name);
		const int channels = Channels(test.ColorType);
		std::vector<uint8_t> samples(size_t(test.Width) * test.Height * channels);
		for (uint8_t& sample : samples) sample = uint8_t(random() & ((1 << test.Depth) - 1));
		std::vector<uint8_t> stream = EncodeImage(samples, test.Width, test.Height, test.Depth, test.ColorType,
			test.Interlaced, test.Filters);
		// Small IDAT chunks make the reader follow the chunk sequence.
		MemoryPNG file(BuildPNG(IHDR(uint32_t(test.Width), uint32_t(test.Height), uint8_t(test.Depth),
			uint8_t(test.ColorType), test.Interlaced ? 1 : 0), {}, stream, 7));
		PNGHandle* png = M_VerifyPNG(file.Reader);
		ASSERT_NE(png, nullptr);
		unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
		const int pitch = test.Width * channels + 3;
		std::vector<uint8_t> out(size_t(pitch) * test.Height, 0xEE);
		ASSERT_TRUE(M_ReadIDAT(png->File, out.data(), test.Width, test.Height, pitch, uint8_t(test.Depth),
			uint8_t(test.ColorType), test.Interlaced ? 1 : 0, length));
		const int scale = test.ColorType == 0 ? 255 / ((1 << test.Depth) - 1) : 1;
		int wrong = 0;
		for (int y = 0; y < test.Height; ++y)
		{
			for (int x = 0; x < test.Width * channels; ++x)
			{
				if (out[size_t(y) * pitch + x] != samples[size_t(y) * test.Width * channels + x] * scale) ++wrong;
			}
		}
		EXPECT_EQ(wrong, 0);
		M_FreePNG(png);
	}
}

TEST_F(PNGFileTest, TwoBitGreyInterlacedGivesFourLevels)
{
	const int width = 8, height = 8;
	std::vector<uint8_t> samples(size_t(width) * height);
	for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i % 4);
	MemoryPNG file(BuildPNG(IHDR(width, height, 2, 0, 1), {}, EncodeImage(samples, width, height, 2, 0, true, {0})));
	PNGHandle* png = M_VerifyPNG(file.Reader);
	ASSERT_NE(png, nullptr);
	unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
	std::vector<uint8_t> out(samples.size());
	ASSERT_TRUE(M_ReadIDAT(png->File, out.data(), width, height, width, 2, 0, 1, length));
	for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], (i % 4) * 85) << i;
	M_FreePNG(png);
}

TEST_F(PNGFileTest, ChunkDirectoryAndTexts)
{
	std::vector<uint8_t> samples(4, 9);
	std::vector<uint8_t> text1 = {'A', 0, 'o', 'n', 'e'};
	std::vector<uint8_t> text2 = {'B', 0, 'a', 'b', 'c', 'd', 'e', 'f'};
	MemoryPNG file(BuildPNG(IHDR(2, 2, 8, 0),
		{{"tEXt", text1}, {"zzZz", {1, 2, 3}}, {"tEXt", text2}, {"zzZz", {4, 5}}},
		EncodeImage(samples, 2, 2, 8, 0, false, {0})));
	PNGHandle* png = M_VerifyPNG(file.Reader);
	ASSERT_NE(png, nullptr);
	EXPECT_FALSE(file.Reader.isOpen());

	const uint32_t other = PNGChunkId('z', 'z', 'Z', 'z');
	EXPECT_EQ(M_FindPNGChunk(png, other), 3u);
	EXPECT_EQ(png->File.ReadU8(), 1);
	EXPECT_EQ(M_NextPNGChunk(png, other), 2u);
	EXPECT_EQ(png->File.ReadU8(), 4);
	EXPECT_EQ(M_NextPNGChunk(png, other), 0u);
	EXPECT_EQ(M_FindPNGChunk(png, PNGChunkId('I', 'H', 'D', 'R')), 13u);

	char buffer[8];
	memset(buffer, 'Q', sizeof(buffer));
	ASSERT_TRUE(M_GetPNGText(png, "B", buffer, 4));
	EXPECT_STREQ(buffer, "abc");
	EXPECT_EQ(buffer[4], 'Q');
	memset(buffer, 'Q', sizeof(buffer));
	EXPECT_TRUE(M_GetPNGText(png, "A", buffer, 0));
	EXPECT_EQ(buffer[0], 'Q');
	ASSERT_TRUE(M_GetPNGText(png, "A", buffer, sizeof(buffer)));
	EXPECT_STREQ(buffer, "one");
	EXPECT_FALSE(M_GetPNGText(png, "C", buffer, sizeof(buffer)));
	M_FreePNG(png);
	M_FreePNG(nullptr);
}

// Files that are not a complete chunk sequence fail verification, and the
// caller's reader still works afterwards.
TEST_F(PNGFileTest, DamagedFilesFailVerification)
{
	std::vector<uint8_t> samples(4, 9);
	std::vector<uint8_t> stream = EncodeImage(samples, 2, 2, 8, 0, false, {0});
	std::vector<uint8_t> good = BuildPNG(IHDR(2, 2, 8, 0), {}, stream);

	std::vector<uint8_t> iendWithData = Signature();
	AddChunk(iendWithData, "IHDR", IHDR(2, 2, 8, 0));
	AddChunk(iendWithData, "IDAT", stream);
	AddChunk(iendWithData, "IEND", {1, 2, 3});

	std::vector<uint8_t> noIDAT = Signature();
	AddChunk(noIDAT, "IHDR", IHDR(2, 2, 8, 0));
	AddChunk(noIDAT, "IEND", {});

	// 100 bytes whose tEXt claims nearly 4 GB.
	std::vector<uint8_t> hugeText = Signature();
	AddChunk(hugeText, "IHDR", IHDR(2, 2, 8, 0));
	PutBE32(hugeText, 0xFFFFFFF0u);
	hugeText.insert(hugeText.end(), {'t', 'E', 'X', 't'});
	hugeText.resize(100, 'a');

	std::vector<uint8_t> notPNG = good;
	notPNG[1] = 'X';
	std::vector<uint8_t> notIHDR = good;
	notIHDR[12] = 'X';
	std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
	std::vector<uint8_t> noEnd(good.begin(), good.end() - 12);

	const std::pair<const char*, std::vector<uint8_t>> cases[] = {
		{"IEND with data", iendWithData}, {"no IDAT", noIDAT}, {"huge tEXt", hugeText}, {"signature", notPNG},
		{"first chunk", notIHDR}, {"truncated", truncated}, {"no IEND", noEnd},
		{"signature only", Signature()}, {"empty", {}},
	};
	for (const auto& [name, bytes] : cases)
	{
		SCOPED_TRACE(name);
		MemoryPNG file(bytes);
		EXPECT_EQ(M_VerifyPNG(file.Reader), nullptr);
		ASSERT_TRUE(file.Reader.isOpen());
		EXPECT_EQ(file.Reader.GetLength(), int64_t(bytes.size()));
		EXPECT_EQ(file.Reader.Seek(0, SEEK_SET), 0);
		if (!bytes.empty())
		{
			EXPECT_EQ(file.Reader.ReadU8(), bytes[0]);
		}
	}
	MemoryPNG file(good);
	PNGHandle* png = M_VerifyPNG(file.Reader);
	EXPECT_NE(png, nullptr);
	M_FreePNG(png);
}

TEST_F(PNGFileTest, DamagedImageDataIsRefused)
{
	const int width = 64, height = 64;
	std::vector<uint8_t> samples(size_t(width) * height * 3);
	std::mt19937 random(3);
	for (uint8_t& sample : samples) sample = uint8_t(random());
	std::vector<uint8_t> stream = EncodeImage(samples, width, height, 8, 2, false, {0});
	std::vector<uint8_t> out(samples.size());

	auto decode = [&](const std::vector<uint8_t>& data, uint8_t depth, uint8_t colorType) {
		MemoryPNG file(BuildPNG(IHDR(width, height, depth, colorType), {}, data));
		PNGHandle* png = M_VerifyPNG(file.Reader);
		EXPECT_NE(png, nullptr);
		if (png == nullptr) return true;
		unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
		bool result = M_ReadIDAT(png->File, out.data(), width, height, width * 3, depth, colorType, 0, length);
		M_FreePNG(png);
		return result;
	};
	EXPECT_TRUE(decode(stream, 8, 2));
	EXPECT_FALSE(decode(std::vector<uint8_t>(stream.begin(), stream.begin() + long(stream.size() / 2)), 8, 2));
	std::vector<uint8_t> garbage = stream;
	for (size_t i = 2; i < garbage.size(); i += 3) garbage[i] ^= 0x5A;
	EXPECT_FALSE(decode(garbage, 8, 2));
	EXPECT_FALSE(decode(stream, 16, 2));
	EXPECT_FALSE(decode(stream, 3, 2));
}
