// Implode and shrink members. The streams under data/ come from
// data/legacy_zip_encoder.py, whose output other archivers accept.

#include "filesystem/decompress.h"
#include "decompress_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace FileSys;
using ByteBuffer = std::vector<uint8_t>;

namespace
{

struct Outcome
{
	bool opened = false;
	std::string error;
	ByteBuffer data;
};

Outcome Decode(const ByteBuffer& compressed, int method, int64_t size, int flags)
{
	Outcome outcome;
	FileReader source;
	source.OpenMemory(compressed.data(), int64_t(compressed.size()));
	FileReader reader;
	try
	{
		outcome.opened = OpenDecompressor(reader, source, size, method, flags);
	}
	catch (const FileSystemException& error)
	{
		outcome.error = error.what();
		return outcome;
	}
	if (outcome.opened && reader.isOpen())
	{
		FileData all = reader.Read(uint64_t(reader.GetLength()));
		outcome.data.assign(all.bytes(), all.bytes() + all.size());
	}
	return outcome;
}

// A tree description declaring `count` codes, all of length 8.
ByteBuffer TreeDescription(int count)
{
	ByteBuffer body;
	while (count > 0)
	{
		int run = count < 16 ? count : 16;
		body.push_back(uint8_t(((run - 1) << 4) | 7));
		count -= run;
	}
	ByteBuffer out = { uint8_t(body.size() - 1) };
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

}

struct ImplodeCase
{
	const char* name;
	const char* stream;
	const char* original;
	int zipFlags;
};

class Implode : public testing::TestWithParam<ImplodeCase> {};

TEST_P(Implode, DecodesToTheOriginal)
{
	const ImplodeCase& c = GetParam();
	ByteBuffer original = fixtures::Load(c.original);
	Outcome outcome = Decode(fixtures::Load(c.stream), MethodImplode + c.zipFlags, int64_t(original.size()), DecompressThrows);
	EXPECT_EQ(outcome.error, "");
	EXPECT_EQ(outcome.data, original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Implode, testing::Values(
	ImplodeCase{ "TwoTreesSmallWindow", "implode_flags0.bin", "legacy_original.txt", 0 },
	ImplodeCase{ "ThreeTreesLargeWindow", "implode_flags6.bin", "legacy_original.txt", 6 },
	// Starts with a match reaching before the output and holds a
	// 321-byte match.
	ImplodeCase{ "MatchBeforeStartAndLongestMatch", "implode_edge.bin", "implode_edge_original.bin", 6 }),
	[](const testing::TestParamInfo<ImplodeCase>& info) { return info.param.name; });

TEST(Implode, MatchBeforeTheStartGivesZeros)
{
	ByteBuffer original = fixtures::Load("implode_edge_original.bin");
	ASSERT_EQ(ByteBuffer(original.begin(), original.begin() + 10), ByteBuffer(10, 0));
	Outcome outcome = Decode(fixtures::Load("implode_edge.bin"), MethodImplode + 6, int64_t(original.size()), 0);
	ASSERT_TRUE(outcome.opened);
	EXPECT_EQ(ByteBuffer(outcome.data.begin(), outcome.data.begin() + 10), ByteBuffer(10, 0));
}

struct BadImplodeCase
{
	const char* name;
	ByteBuffer stream;
	int zipFlags;
	int64_t size;
};

class BadImplode : public testing::TestWithParam<BadImplodeCase> {};

TEST_P(BadImplode, IsRefused)
{
	const BadImplodeCase& c = GetParam();
	Outcome thrown = Decode(c.stream, MethodImplode + c.zipFlags, c.size, DecompressThrows);
	EXPECT_EQ(thrown.error, "DecompressImplode failed");
	Outcome quiet = Decode(c.stream, MethodImplode + c.zipFlags, c.size, 0);
	EXPECT_FALSE(quiet.opened);
	EXPECT_EQ(quiet.error, "");
}

// Sparse length and distance trees and three literals. Past the last byte
// the zero bits decode as 65-byte matches that fit the declared size exactly.
static ByteBuffer LiteralsThenNothing()
{
	fixtures::BitWriter bits;
	for (int tree = 0; tree < 2; tree++)
	{
		for (uint8_t byte : TreeDescription(64)) bits.put(byte, 8);
	}
	for (char literal : { 'a', 'b', 'c' })
	{
		bits.put(1, 1);
		bits.put(uint8_t(literal), 8);
	}
	return bits.bytes;
}

static ByteBuffer LiteralTreeWith(int count)
{
	ByteBuffer stream = TreeDescription(count);
	ByteBuffer rest = TreeDescription(64);
	stream.insert(stream.end(), rest.begin(), rest.end());
	stream.insert(stream.end(), rest.begin(), rest.end());
	stream.resize(stream.size() + 64, 0xFF);
	return stream;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadImplode, testing::Values(
	BadImplodeCase{ "Literals255", LiteralTreeWith(255), 4, 100 },
	BadImplodeCase{ "Literals257", LiteralTreeWith(257), 4, 100 },
	BadImplodeCase{ "LengthTree63", [] { ByteBuffer s = TreeDescription(63); ByteBuffer d = TreeDescription(64); s.insert(s.end(), d.begin(), d.end()); return s; }(), 0, 100 },
	// The 321-byte match would pass a declared size of 200.
	BadImplodeCase{ "MatchPassesTheEnd", fixtures::Load("implode_edge.bin"), 6, 200 },
	// Declared longer than the stream: the decoder must not go on past the
	// last byte reading zeros as more matches.
	BadImplodeCase{ "SizePastTheData", fixtures::Load("implode_flags0.bin"), 0, int64_t(fixtures::Load("legacy_original.txt").size()) + 100 },
	BadImplodeCase{ "ZerosPastTheDataAsMatches", LiteralsThenNothing(), 0, 3 + 65 * 20 },
	BadImplodeCase{ "NegativeSize", fixtures::Load("implode_flags0.bin"), 0, -1 },
	BadImplodeCase{ "SizeOf2GiB", fixtures::Load("implode_flags0.bin"), 0, int64_t(1) << 31 }),
	[](const testing::TestParamInfo<BadImplodeCase>& info) { return info.param.name; });

// Running out of input before the declared size is damage, wherever the
// stream stops: in the trees, among the tokens, or one byte short.
TEST(Implode, TruncatedMemberNeverFaults)
{
	ByteBuffer stream = fixtures::Load("implode_flags6.bin");
	ByteBuffer original = fixtures::Load("legacy_original.txt");
	for (size_t cut : { size_t(0), size_t(5), size_t(200), stream.size() - 1 })
	{
		ByteBuffer part(stream.begin(), stream.begin() + cut);
		Outcome outcome = Decode(part, MethodImplode + 6, int64_t(original.size()), 0);
		EXPECT_FALSE(outcome.opened) << cut;
		EXPECT_EQ(outcome.error, "") << cut;
		Outcome thrown = Decode(part, MethodImplode + 6, int64_t(original.size()), DecompressThrows);
		EXPECT_EQ(thrown.error, "DecompressImplode failed") << cut;
	}
}

TEST(Shrink, DecodesGrowClearAndSelfReference)
{
	// The encoder asserts its stream uses (256, 1), (256, 2) and a code in the
	// step that defines it.
	ByteBuffer original = fixtures::Load("shrink_original.txt");
	Outcome outcome = Decode(fixtures::Load("shrink.bin"), MethodShrink, int64_t(original.size()), DecompressThrows);
	EXPECT_EQ(outcome.error, "");
	EXPECT_EQ(outcome.data, original);
}

// Bits past the last byte read as zeros, which decode as literal zeros: a
// member that stops early, or declares more than it holds, is damaged.
TEST(Shrink, EarlyEndIsRefused)
{
	ByteBuffer original = fixtures::Load("shrink_original.txt");
	ByteBuffer stream = fixtures::Load("shrink.bin");
	ByteBuffer cut(stream.begin(), stream.begin() + 200);
	const struct
	{
		const ByteBuffer& stream;
		int64_t size;
	} cases[] = { { cut, int64_t(original.size()) }, { stream, int64_t(original.size()) + 100 } };
	for (const auto& c : cases)
	{
		EXPECT_EQ(Decode(c.stream, MethodShrink, c.size, DecompressThrows).error, "DecompressShrink failed") << c.size;
		EXPECT_FALSE(Decode(c.stream, MethodShrink, c.size, 0).opened) << c.size;
	}
	// The whole stream, with nothing to spare, still reads.
	EXPECT_EQ(Decode(stream, MethodShrink, int64_t(original.size()), 0).data, original);
}

TEST(Shrink, RefusesImpossibleSizes)
{
	ByteBuffer stream = fixtures::Load("shrink.bin");
	for (int64_t size : { int64_t(-1), int64_t(1) << 31, int64_t(1) << 40 })
	{
		EXPECT_EQ(Decode(stream, MethodShrink, size, DecompressThrows).error, "DecompressShrink failed");
		EXPECT_FALSE(Decode(stream, MethodShrink, size, 0).opened);
	}
}

// Damaged streams that break the tables end the member and keep what was
// produced; the rest of the block stays zero.
struct DamagedShrinkCase
{
	const char* name;
	std::function<ByteBuffer()> stream;
	ByteBuffer expected; // what comes before the zeros
	size_t size;    // declared; within what the stream could produce
};

class DamagedShrink : public testing::TestWithParam<DamagedShrinkCase> {};

TEST_P(DamagedShrink, EndsTheMember)
{
	const DamagedShrinkCase& c = GetParam();
	const size_t size = c.size;
	Outcome outcome = Decode(c.stream(), MethodShrink, int64_t(size), DecompressThrows);
	ASSERT_EQ(outcome.data.size(), size);
	const size_t produced = c.expected.size();
	EXPECT_EQ(ByteBuffer(outcome.data.begin(), outcome.data.begin() + produced), c.expected);
	EXPECT_EQ(ByteBuffer(outcome.data.begin() + produced, outcome.data.end()), ByteBuffer(size - produced, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedShrink, testing::Values(
	DamagedShrinkCase{ "CodeSizeBeyond13Bits", [] {
		fixtures::BitWriter bits;
		bits.put('x', 9);
		int size = 9;
		for (int i = 0; i < 5; i++)
		{
			bits.put(256, size);
			bits.put(1, size);
			size++;
		}
		return bits.bytes;
	}, ByteBuffer{ 'x' }, 200 },
	DamagedShrinkCase{ "TableFull", [] {
		fixtures::BitWriter bits;
		bits.put('x', 9);
		int size = 9;
		for (int i = 0; i < 4; i++)
		{
			bits.put(256, size);
			bits.put(1, size);
			size++;
		}
		for (int i = 0; i < 8200; i++) bits.put('x', 13);
		return bits.bytes;
	}, ByteBuffer(1 + (8192 - 257) + 1, 'x'), 10000 },
	DamagedShrinkCase{ "ParentChainLoops", [] {
		// x, then 257 (x,x) used in the step that defines it, then a clear
		// frees 257 while it is still the previous code: reading 257 again
		// decodes the stale entry, and the code defined in that step is its
		// own parent, so the next use of it never reaches a root.
		fixtures::BitWriter bits;
		bits.put('x', 9);
		bits.put(257, 9);
		bits.put(256, 9);
		bits.put(2, 9);
		bits.put(257, 9);
		bits.put(257, 9);
		return bits.bytes;
	}, ByteBuffer{ 'x', 'x', 'x', 0, 'x', 0 }, 60 }),
	[](const testing::TestParamInfo<DamagedShrinkCase>& info) { return info.param.name; });
