// Decompressor streams: every method against data made by its own tool or
// library, damaged and truncated input, and the memory paths.

#include "archive_test_helpers.h"
#include "filesystem/decompress.h"
#include "decompress_fixtures.h"
#include "support/compressors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <bzlib.h>
#include <cstring>
#include <functional>
#include <lzma.h>
#include <random>
#include <string>
#include <zlib.h>

using namespace FileSys;
using ByteBuffer = std::vector<uint8_t>;

namespace
{

// Text-like data with enough variety that compressed forms span many
// 4096-byte input pieces.
ByteBuffer SampleData(size_t size)
{
	static const char* words[] = { "imp", "demon", "shotgun", "chaingun", "sector", "linedef",
		"thing", "blockmap", "reject", "nodes", "\n", "  ", "E1M1", "MAP01" };
	std::mt19937 random(1234);
	ByteBuffer out;
	while (out.size() < size)
	{
		const char* word = words[random() % (sizeof(words) / sizeof(words[0]))];
		out.insert(out.end(), word, word + strlen(word));
		out.push_back(uint8_t('a' + random() % 26));
	}
	out.resize(size);
	return out;
}

using namespace testsupport;

ByteBuffer Compress(int method, const ByteBuffer& data)
{
	switch (method)
	{
	case MethodDeflate: return ZlibCompress(data, true);
	case MethodZlib: return ZlibCompress(data, false);
	case MethodBzip2: return Bzip2Compress(data);
	case MethodLzma: return LzmaZipCompress(data);
	case MethodXz: return XzCompress(data);
	case MethodLzss: return LzssCompress(data);
	default: return {};
	}
}

const char* MethodName(int method)
{
	switch (method)
	{
	case MethodDeflate: return "Deflate";
	case MethodZlib: return "Zlib";
	case MethodBzip2: return "Bzip2";
	case MethodLzma: return "Lzma";
	case MethodXz: return "Xz";
	case MethodLzss: return "Lzss";
	default: return "Unknown";
	}
}

const int StreamMethods[] = { MethodDeflate, MethodZlib, MethodBzip2, MethodLzma, MethodXz, MethodLzss };

// Opens a decompressor over `compressed` and reads all of it in one request.
ByteBuffer DecodeAll(const ByteBuffer& compressed, int method, int64_t size, int flags)
{
	FileReader source;
	source.OpenMemory(compressed.data(), int64_t(compressed.size()));
	FileReader reader;
	if (!OpenDecompressor(reader, source, size, method, flags)) return {};
	ByteBuffer out(size_t(size > 0 ? size : 0));
	int64_t count = reader.Read(out.data(), int64_t(out.size()));
	out.resize(size_t(count > 0 ? count : 0));
	return out;
}

std::string ThrownMessage(const std::function<void()>& action)
{
	try
	{
		action();
	}
	catch (const FileSystemException& error)
	{
		return error.what();
	}
	return "";
}

}

// --- Data made by the outside tools ------------------------------------------

struct ToolCase
{
	const char* name;
	const char* file;
	bool zipMember;
	int method;
};

class ToolFixture : public testing::TestWithParam<ToolCase>
{
protected:
	void SetUp() override
	{
		original = fixtures::Load("legacy_original.txt");
		ByteBuffer file = fixtures::Load(GetParam().file);
		if (GetParam().zipMember)
		{
			auto member = fixtures::FirstZipMember(file);
			ASSERT_EQ(member.method, GetParam().method);
			ASSERT_EQ(member.size, original.size());
			compressed = member.data;
		}
		else
		{
			compressed = file;
		}
	}
	ByteBuffer original;
	ByteBuffer compressed;
};

TEST_P(ToolFixture, DecodesToTheOriginal)
{
	const int64_t size = int64_t(original.size());
	for (int flags : std::initializer_list<int>{ 0, DecompressThrows, DecompressSeekable | DecompressThrows, DecompressToMemory })
	{
		SCOPED_TRACE(flags);
		EXPECT_EQ(DecodeAll(compressed, GetParam().method, size, flags), original);
	}
}

TEST_P(ToolFixture, UnknownSizeDecodesToTheEnd)
{
	FileReader source;
	source.OpenMemory(compressed.data(), int64_t(compressed.size()));
	FileReader reader;
	ASSERT_TRUE(OpenDecompressor(reader, source, -1, GetParam().method, DecompressToMemory | DecompressThrows));
	ASSERT_EQ(reader.GetLength(), int64_t(original.size()));
	FileData all = reader.Read(uint64_t(original.size()));
	EXPECT_EQ(ByteBuffer(all.bytes(), all.bytes() + all.size()), original);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolFixture, testing::Values(
	ToolCase{ "ZipDeflate", "deflate.zip", true, MethodDeflate },
	ToolCase{ "PythonZlib", "sample.zlib", false, MethodZlib },
	ToolCase{ "ZipBzip2", "bzip2.zip", true, MethodBzip2 },
	ToolCase{ "Bzip2Tool", "sample.bz2", false, MethodBzip2 },
	ToolCase{ "ZipLzma", "lzma.zip", true, MethodLzma },
	ToolCase{ "XzTool", "sample.xz", false, MethodXz }),
	[](const testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

// --- Large streams over many input pieces -------------------------------------

class LargeStream : public testing::TestWithParam<int> {};

TEST_P(LargeStream, ReadsInUnevenPieces)
{
	const int method = GetParam();
	ByteBuffer original = SampleData(200000);
	ByteBuffer compressed = Compress(method, original);
	ASSERT_GT(compressed.size(), 3u * 4096);

	FileReader source;
	source.OpenMemory(compressed.data(), int64_t(compressed.size()));
	FileReader reader;
	ASSERT_TRUE(OpenDecompressor(reader, source, int64_t(original.size()), method, DecompressThrows));
	ByteBuffer decoded(original.size());
	size_t position = 0;
	const size_t pieces[] = { 1, 7, 4096, 1000, 65536, 3 };
	for (size_t i = 0; position < decoded.size(); i++)
	{
		size_t piece = std::min(pieces[i % 6], decoded.size() - position);
		ASSERT_EQ(reader.Read(decoded.data() + position, int64_t(piece)), int64_t(piece)) << "at " << position;
		position += piece;
	}
	EXPECT_EQ(decoded, original);

	// A request past the end of the data delivers nothing more, as from
	// memory.
	uint8_t extra[16];
	EXPECT_EQ(reader.Read(extra, 0), 0);
	int64_t past = -1;
	EXPECT_EQ(ThrownMessage([&] { past = reader.Read(extra, 16); }), "");
	EXPECT_EQ(past, 0);
}

TEST_P(LargeStream, SeekableMemberSeeks)
{
	const int method = GetParam();
	ByteBuffer original = SampleData(50000);
	ByteBuffer compressed = Compress(method, original);
	FileReader source;
	source.OpenMemory(compressed.data(), int64_t(compressed.size()));
	FileReader reader;
	ASSERT_TRUE(OpenDecompressor(reader, source, int64_t(original.size()), method, DecompressSeekable | DecompressThrows));
	ASSERT_EQ(reader.Seek(40000, SEEK_SET), 0);
	uint8_t bytes[100];
	ASSERT_EQ(reader.Read(bytes, 100), 100);
	EXPECT_EQ(std::memcmp(bytes, original.data() + 40000, 100), 0);
	EXPECT_EQ(reader.Tell(), 40100);
}

// Picture, sound and music readers seek in and read lines of the lumps they
// are given; a member read as a stream must serve them as its bytes in
// memory would.
TEST_P(LargeStream, StreamSeeksAndReadsLinesAsMemoryWould)
{
	const int method = GetParam();
	ByteBuffer original = SampleData(50000);
	ByteBuffer compressed = Compress(method, original);
	for (int64_t declared : { int64_t(original.size()), int64_t(-1) })
	{
		FileReader source;
		source.OpenMemory(compressed.data(), int64_t(compressed.size()));
		FileReader reader;
		ASSERT_TRUE(OpenDecompressor(reader, source, declared, method, DecompressThrows));
		FileReader plain;
		plain.OpenMemory(original.data(), int64_t(original.size()));
		struct Step
		{
			int64_t offset;
			int origin;
			bool needsSize;
		};
		const Step steps[] = {
			{ 40000, SEEK_SET, false }, // forward, decoding what is skipped
			{ 100, SEEK_SET, false },   // back, from the start again
			{ -60, SEEK_CUR, false },   // a short step back
			{ 5000, SEEK_CUR, false },
			{ -300, SEEK_END, true },
			{ 0, SEEK_SET, false },
		};
		uint8_t bytes[100], expected[100];
		for (const Step& step : steps)
		{
			if (step.needsSize && declared < 0)
			{
				EXPECT_EQ(reader.Seek(step.offset, step.origin), -1) << "the end of a stream of unknown size";
				continue;
			}
			ASSERT_EQ(reader.Seek(step.offset, step.origin), 0) << step.offset << " from " << step.origin;
			ASSERT_EQ(plain.Seek(step.offset, step.origin), 0);
			EXPECT_EQ(reader.Tell(), plain.Tell());
			ASSERT_EQ(reader.Read(bytes, 100), 100);
			plain.Read(expected, 100);
			EXPECT_EQ(std::memcmp(bytes, expected, 100), 0) << "at " << plain.Tell() - 100;
		}
		EXPECT_EQ(reader.Seek(-1, SEEK_SET), -1);
		if (declared >= 0)
		{
			EXPECT_EQ(reader.Seek(1, SEEK_END), -1);
			// A read past the end delivers what is left.
			ASSERT_EQ(reader.Seek(-10, SEEK_END), 0);
			EXPECT_EQ(reader.Read(bytes, 100), 10);
		}

		// Lines, and reads between them, as from memory.
		ASSERT_EQ(reader.Seek(0, SEEK_SET), 0);
		plain.Seek(0, SEEK_SET);
		char line[40], expectedLine[40];
		for (int i = 0; i < 200; i++)
		{
			char* got = reader.Gets(line, sizeof(line));
			ASSERT_NE(got, nullptr);
			plain.Gets(expectedLine, sizeof(expectedLine));
			ASSERT_STREQ(line, expectedLine) << "line " << i;
			if (i % 50 == 0)
			{
				ASSERT_EQ(reader.Read(bytes, 7), 7);
				plain.Read(expected, 7);
				ASSERT_EQ(std::memcmp(bytes, expected, 7), 0);
			}
			ASSERT_EQ(reader.Tell(), plain.Tell());
		}
	}
}

TEST_P(LargeStream, OwnsItsParent)
{
	const int method = GetParam();
	ByteBuffer original = SampleData(20000);
	ByteBuffer compressed = Compress(method, original);
	FileReader reader;
	{
		FileReader source;
		source.OpenMemory(compressed.data(), int64_t(compressed.size()));
		ASSERT_TRUE(OpenDecompressor(reader, source, int64_t(original.size()), method, DecompressOwnsParent | DecompressThrows));
		EXPECT_FALSE(source.isOpen());
	}
	ByteBuffer decoded(original.size());
	ASSERT_EQ(reader.Read(decoded.data(), int64_t(decoded.size())), int64_t(decoded.size()));
	EXPECT_EQ(decoded, original);
}

INSTANTIATE_TEST_SUITE_P(Methods, LargeStream, testing::ValuesIn(StreamMethods),
	[](const testing::TestParamInfo<int>& info) { return std::string(MethodName(info.param)); });

// --- Truncated and damaged input --------------------------------------------------

struct TruncationCase
{
	int method;
	std::vector<std::string> streamMessages; // empty: a stream read comes back short
};

class Truncated : public testing::TestWithParam<TruncationCase> {};

TEST_P(Truncated, FailsClearly)
{
	const TruncationCase& c = GetParam();
	ByteBuffer original = SampleData(60000);
	ByteBuffer compressed = Compress(c.method, original);
	compressed.resize(compressed.size() / 2);
	const int64_t size = int64_t(original.size());

	FileReader source;
	source.OpenMemory(compressed.data(), int64_t(compressed.size()));
	FileReader reader;
	ASSERT_TRUE(OpenDecompressor(reader, source, size, c.method, DecompressThrows));
	ByteBuffer out(original.size());
	int64_t count = -1;
	std::string message = ThrownMessage([&] { count = reader.Read(out.data(), size); });
	if (c.streamMessages.empty())
	{
		EXPECT_EQ(message, "");
		EXPECT_GT(count, 0);
		EXPECT_LT(count, size);
		EXPECT_EQ(std::memcmp(out.data(), original.data(), size_t(count)), 0);
	}
	else
	{
		EXPECT_THAT(c.streamMessages, testing::Contains(message));
	}

	// Quietly: the whole-request readers answer 0.
	source.Seek(0, SEEK_SET);
	FileReader quiet;
	ASSERT_TRUE(OpenDecompressor(quiet, source, size, c.method, 0));
	count = quiet.Read(out.data(), size);
	if (!c.streamMessages.empty())
	{
		EXPECT_EQ(count, 0);
	}

	// A memory result that cannot be filled is refused.
	for (int flags : std::initializer_list<int>{ DecompressSeekable, DecompressToMemory })
	{
		source.Seek(0, SEEK_SET);
		FileReader memory;
		EXPECT_FALSE(OpenDecompressor(memory, source, size, c.method, flags));
		EXPECT_FALSE(memory.isOpen());
		source.Seek(0, SEEK_SET);
		EXPECT_NE(ThrownMessage([&] { OpenDecompressor(memory, source, size, c.method, flags | DecompressThrows); }), "");
	}
}

INSTANTIATE_TEST_SUITE_P(Methods, Truncated, testing::Values(
	TruncationCase{ MethodDeflate, { "Ran out of data in zlib stream", "Corrupt zlib stream" } },
	TruncationCase{ MethodZlib, { "Ran out of data in zlib stream", "Corrupt zlib stream" } },
	TruncationCase{ MethodBzip2, { "Ran out of data in bzip2 stream", "Corrupt bzip2 stream" } },
	TruncationCase{ MethodLzma, {} },
	TruncationCase{ MethodXz, {} },
	TruncationCase{ MethodLzss, {} }),
	[](const testing::TestParamInfo<TruncationCase>& info) { return std::string(MethodName(info.param.method)); });

TEST(Decompressor, UnknownSizeRefusesAStreamWithoutItsEnd)
{
	for (int method : std::initializer_list<int>{ MethodDeflate, MethodBzip2, MethodXz })
	{
		SCOPED_TRACE(MethodName(method));
		ByteBuffer compressed = Compress(method, SampleData(60000));
		compressed.resize(compressed.size() - 40);
		FileReader source;
		source.OpenMemory(compressed.data(), int64_t(compressed.size()));
		FileReader reader;
		EXPECT_FALSE(OpenDecompressor(reader, source, -1, method, DecompressToMemory));
	}
}

TEST(Decompressor, FlippedBzip2ByteThrows)
{
	ByteBuffer compressed = fixtures::Load("sample.bz2");
	compressed[compressed.size() / 2] ^= 0x10;
	std::string message = ThrownMessage([&] { DecodeAll(compressed, MethodBzip2, 2600, DecompressThrows); });
	EXPECT_THAT((std::vector<std::string>{ "Corrupt bzip2 stream", "Ran out of data in bzip2 stream" }), testing::Contains(message));
}

struct HeaderCase
{
	const char* name;
	int method;
	ByteBuffer data;
	const char* message;
};

class BadHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(BadHeader, FailsTheOpening)
{
	const HeaderCase& c = GetParam();
	FileReader source;
	source.OpenMemory(c.data.data(), int64_t(c.data.size()));
	FileReader reader;
	reader.OpenMemory("old", 3);
	EXPECT_EQ(ThrownMessage([&] { OpenDecompressor(reader, source, 100, c.method, DecompressThrows); }), c.message);
	source.Seek(0, SEEK_SET);
	EXPECT_FALSE(OpenDecompressor(reader, source, 100, c.method, 0));
	EXPECT_EQ(reader.GetLength(), 3); // the old reader stays
}

INSTANTIATE_TEST_SUITE_P(Cases, BadHeader, testing::Values(
	HeaderCase{ "LzmaPropsSize4", MethodLzma, { 9, 20, 4, 0, 0x5D, 0, 0, 1, 0, 0, 0, 0 }, "DecompressorLZMA: LZMA props size is 4 (expected 5)\n" },
	HeaderCase{ "LzmaTooShort", MethodLzma, { 9, 20, 5, 0, 0x5D, 0, 0, 1 }, "DecompressorLZMA: File too short\n" },
	HeaderCase{ "XzTooShort", MethodXz, { 0xFD, '7', 'z', 'X', 'Z', 0, 0, 4, 0xE6, 0xD6, 0xB4 }, "DecompressorXZ: File too short\n" }),
	[](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(Decompressor, UnknownMethodsAreRefused)
{
	ByteBuffer data(64, 0);
	for (int method : std::initializer_list<int>{ MethodStored, 2, 6, 1001, 1008, Method7z, 9999 })
	{
		FileReader source;
		source.OpenMemory(data.data(), 64);
		FileReader reader;
		EXPECT_FALSE(OpenDecompressor(reader, source, 64, method, DecompressThrows)) << method;
	}
}

// Random damage anywhere must give an error or wrong bytes, never a fault or
// a hang; the sanitizers watch the rest.
TEST(Decompressor, SurvivesRandomDamage)
{
	std::mt19937 random(99);
	ByteBuffer original = SampleData(8000);
	for (int method : StreamMethods)
	{
		ByteBuffer good = Compress(method, original);
		ASSERT_EQ(DecodeAll(good, method, int64_t(original.size()), 0), original) << "method " << method;
		for (int round = 0; round < 25; round++)
		{
			ByteBuffer damaged = good;
			for (int flips = 0; flips < 1 + round % 4; flips++)
			{
				damaged[random() % damaged.size()] ^= uint8_t(1 << (random() % 8));
			}
			if (round % 5 == 4) damaged.resize(random() % damaged.size());
			for (int flags : std::initializer_list<int>{ 0, DecompressThrows, DecompressToMemory | DecompressThrows })
			{
				for (int64_t size : { int64_t(original.size()), int64_t(-1) })
				{
					try
					{
						// A damaged stream may decode to anything, but never
						// to more than the member declares.
						const ByteBuffer decoded = DecodeAll(damaged, method, size, flags);
						if (size >= 0)
						{
							EXPECT_LE(decoded.size(), size_t(size));
						}
					}
					catch (const FileSystemException&)
					{
					}
				}
			}
		}
	}
}

// --- Declared sizes ----------------------------------------------------------------

namespace
{

struct DeclaredSizeCase
{
	const char* name;
	int method;
	std::function<ByteBuffer()> stored;
	int64_t declared;
	const char* refusal; // what the opening throws; empty: opened, and reading runs short
};

void PrintTo(const DeclaredSizeCase& c, std::ostream* out)
{
	*out << c.name;
}

class DeclaredSize : public testing::TestWithParam<DeclaredSizeCase> {};

}

// A declared size is the archive's claim. Where the method bounds what its
// data can produce, a larger claim is damage refused before any allocation;
// elsewhere the claim sizes nothing and the data runs out instead.
TEST_P(DeclaredSize, SizesNoAllocationBeyondTheData)
{
	const DeclaredSizeCase& c = GetParam();
	const ByteBuffer stored = c.stored();
	for (int flags : std::initializer_list<int>{ DecompressThrows, DecompressThrows | DecompressToMemory, DecompressThrows | DecompressSeekable })
	{
		SCOPED_TRACE(flags);
		FileReader source;
		source.OpenMemory(stored.data(), int64_t(stored.size()));
		bool opened = false;
		std::string message;
		const int64_t largest = archivetest::LargestAllocationDuring([&] {
			message = ThrownMessage([&] {
				FileReader reader;
				opened = OpenDecompressor(reader, source, c.declared, c.method, flags);
				if (opened) reader.Read(uint64_t(c.declared));
			});
		});
		EXPECT_LT(largest, int64_t(64) << 20);
		if (*c.refusal != 0)
		{
			EXPECT_FALSE(opened);
			EXPECT_THAT(message, testing::StartsWith(c.refusal));
			source.Seek(0, SEEK_SET);
			FileReader quiet;
			EXPECT_FALSE(OpenDecompressor(quiet, source, c.declared, c.method, flags & ~DecompressThrows));
		}
		else if (flags != DecompressThrows)
		{
			EXPECT_NE(message, "");
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Methods, DeclaredSize, testing::Values(
	DeclaredSizeCase{ "Lzss", MethodLzss, [] { return Compress(MethodLzss, SampleData(1000)); }, 0xF0000000,
		"Declared size of 4026531840 bytes is more than" },
	// Barely more than the most it could be: 8 bytes per compressed byte.
	DeclaredSizeCase{ "LzssByOne", MethodLzss, [] { return ByteBuffer(100, 0xFF); }, 801,
		"Declared size of 801 bytes is more than 100 compressed bytes can produce" },
	DeclaredSizeCase{ "Deflate", MethodDeflate, [] { return Compress(MethodDeflate, SampleData(1000)); }, 0xF0000000,
		"Declared size of 4026531840 bytes is more than" },
	DeclaredSizeCase{ "Zlib", MethodZlib, [] { return Compress(MethodZlib, SampleData(1000)); }, 0xF0000000,
		"Declared size of 4026531840 bytes is more than" },
	DeclaredSizeCase{ "RffCrypt", MethodRffCrypt, [] { return SampleData(100); }, 0xF0000000,
		"Declared size of 4026531840 bytes is more than 100 compressed bytes can produce" },
	DeclaredSizeCase{ "Implode", MethodImplode, [] { return fixtures::Load("implode_flags0.bin"); }, int64_t(1) << 30,
		"DecompressImplode failed" },
	DeclaredSizeCase{ "Shrink", MethodShrink, [] { return fixtures::Load("shrink.bin"); }, int64_t(1) << 30,
		"DecompressShrink failed" },
	DeclaredSizeCase{ "Bzip2", MethodBzip2, [] { return Compress(MethodBzip2, SampleData(1000)); }, 0xF0000000, "" },
	DeclaredSizeCase{ "Lzma", MethodLzma, [] { return Compress(MethodLzma, SampleData(1000)); }, 0xF0000000, "" },
	DeclaredSizeCase{ "Xz", MethodXz, [] { return Compress(MethodXz, SampleData(1000)); }, 0xF0000000, "" }),
	[](const testing::TestParamInfo<DeclaredSizeCase>& info) { return std::string(info.param.name); });

// --- LZSS and RFF specifics ------------------------------------------------------

TEST(Lzss, ReferencesAndEndMark)
{
	// Flag 0b0110: literal 'A', reference offset 0 length field 3, end mark.
	const ByteBuffer stream = { 0x06, 'A', 0x00, 0x03, 0x00, 0x00, 'Z' };
	FileReader source;
	source.OpenMemory(stream.data(), int64_t(stream.size()));
	FileReader reader;
	ASSERT_TRUE(OpenDecompressor(reader, source, -1, MethodLzss, DecompressThrows));
	char out[16] = {};
	EXPECT_EQ(reader.Read(out, 3), 3);
	EXPECT_EQ(reader.Read(out + 3, 16), 2);
	EXPECT_STREQ(out, "AAAAA");
	EXPECT_EQ(reader.Read(out, 16), 0);
}

TEST(Lzss, ReferenceBeforeTheStartReadsZeros)
{
	// A reference of 3 bytes from 10 back, two literals, a 2-byte reference
	// from 2 back, the end mark.
	const ByteBuffer stream = { 0x19, 0x00, 0x92, 'x', 'y', 0x00, 0x11, 0x00, 0x00 };
	ByteBuffer decoded = DecodeAll(stream, MethodLzss, 7, DecompressToMemory | DecompressThrows);
	EXPECT_EQ(decoded, (ByteBuffer{ 0, 0, 0, 'x', 'y', 'x', 'y' }));
}

struct RffCase
{
	size_t size;
	size_t scrambled;
};

class RffCrypt : public testing::TestWithParam<RffCase> {};

TEST_P(RffCrypt, UnscramblesTheFirst256Bytes)
{
	const RffCase& c = GetParam();
	ByteBuffer plain = SampleData(c.size);
	ByteBuffer stored = plain;
	for (size_t i = 0; i < c.scrambled; i++) stored[i] ^= uint8_t(i >> 1);
	FileReader source;
	source.OpenMemory(stored.data(), int64_t(stored.size()));
	FileReader reader;
	ASSERT_TRUE(OpenDecompressor(reader, source, int64_t(c.size), MethodRffCrypt, DecompressThrows));
	FileData decoded = reader.Read(uint64_t(c.size));
	EXPECT_EQ(ByteBuffer(decoded.bytes(), decoded.bytes() + decoded.size()), plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RffCrypt, testing::Values(RffCase{ 100, 100 }, RffCase{ 1000, 256 }, RffCase{ 256, 256 }));

// --- FCompressedBuffer -----------------------------------------------------------

TEST(CompressedBuffer, Decompress)
{
	ByteBuffer original = SampleData(5000);
	ByteBuffer deflated = Compress(MethodDeflate, original);
	struct Case
	{
		const char* name;
		int method;
		ByteBuffer data;
		bool result;
	};
	ByteBuffer damaged = deflated;
	for (size_t i = 10; i < 40; i++) damaged[i] ^= 0x5A;
	Case cases[] = {
		{ "stored", MethodStored, original, true },
		{ "deflate", MethodDeflate, deflated, true },
		{ "damagedDeflate", MethodDeflate, damaged, false },
		{ "truncatedDeflate", MethodDeflate, ByteBuffer(deflated.begin(), deflated.begin() + 100), false },
		{ "unknownMethod", 77, deflated, false },
	};
	for (auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		FCompressedBuffer buffer;
		buffer.mSize = original.size();
		buffer.mCompressedSize = c.data.size();
		buffer.mMethod = c.method;
		buffer.mBuffer = new char[c.data.size()];
		memcpy(buffer.mBuffer, c.data.data(), c.data.size());
		ByteBuffer destination(original.size());
		EXPECT_EQ(buffer.Decompress(reinterpret_cast<char*>(destination.data())), c.result);
		if (c.result)
		{
			EXPECT_EQ(destination, original);
		}
		buffer.Clean();
	}
}
