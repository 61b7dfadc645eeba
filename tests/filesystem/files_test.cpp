// Readers, writers and the exception of the file-system library.

#include "filesystem/files.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace FileSys;
using testsupport::TempDir;

namespace
{

std::vector<std::string> AllLines(FileReader& reader, int64_t bufferSize)
{
	std::vector<std::string> lines;
	std::vector<char> buffer(static_cast<size_t>(bufferSize));
	while (char* line = reader.Gets(buffer.data(), bufferSize))
	{
		lines.emplace_back(line);
		if (lines.size() > 100) break;
	}
	return lines;
}

std::vector<uint8_t> Numbered(size_t count)
{
	std::vector<uint8_t> bytes(count);
	for (size_t i = 0; i < count; i++) bytes[i] = uint8_t(i * 7 + 3);
	return bytes;
}

}

struct GetsCase
{
	const char* name;
	std::string data;
	int64_t bufferSize;
	std::vector<std::string> lines;
};

class MemoryGets : public testing::TestWithParam<GetsCase> {};

TEST_P(MemoryGets, SplitsLines)
{
	const GetsCase& c = GetParam();
	FileReader reader;
	ASSERT_TRUE(reader.OpenMemory(c.data.data(), int64_t(c.data.size())));
	EXPECT_EQ(AllLines(reader, c.bufferSize), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryGets, testing::Values(
	GetsCase{ "CarriageReturnDropped", "ab\r\ncd", 16, { "ab\n", "cd" } },
	GetsCase{ "CutAtBufferSize", "abcdef", 3, { "ab", "cd", "ef" } },
	GetsCase{ "ZeroByteEndsLineAndIsConsumed", std::string("ab\0cd", 5), 16, { "ab", "cd" } },
	GetsCase{ "LeadingZeroByteGivesNull", std::string("\0ab", 3), 16, {} },
	GetsCase{ "Empty", "", 16, {} }),
	[](const testing::TestParamInfo<GetsCase>& info) { return info.param.name; });

TEST(MemoryReader, SeekOriginsAndBounds)
{
	const char data[10] = "012345678";
	FileReader reader;
	reader.OpenMemory(data, 10);
	struct { int64_t offset; int origin; int result; int64_t position; } steps[] = {
		{ 4, SEEK_SET, 0, 4 }, { 2, SEEK_CUR, 0, 6 }, { 0, SEEK_END, 0, 10 },
		{ 1, SEEK_END, -1, 10 }, { -11, SEEK_END, -1, 10 }, { -1, SEEK_SET, -1, 10 }, { 3, 7, 0, 3 },
	};
	for (auto& step : steps)
	{
		SCOPED_TRACE(testing::Message() << step.offset << "/" << step.origin);
		EXPECT_EQ(reader.Seek(step.offset, step.origin), step.result);
		EXPECT_EQ(reader.Tell(), step.position);
	}
	reader.Seek(0, SEEK_END);
	char byte;
	EXPECT_EQ(reader.Read(&byte, 1), 0);
	EXPECT_EQ(reader.DirectBuffer(), data);
}

TEST(FileReader, IntegerReadsCountMissingBytesAsZero)
{
	const uint8_t data[] = { 0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x80 };
	FileReader reader;
	reader.OpenMemory(data, sizeof(data));
	EXPECT_EQ(reader.ReadU32(), 0x04030201u);
	EXPECT_EQ(reader.ReadS16(), -2);
	EXPECT_EQ(reader.ReadU32(), 0x80u); // only one byte left
	reader.Seek(0, SEEK_SET);
	EXPECT_EQ(reader.ReadU32BE(), 0x01020304u);
	EXPECT_EQ(reader.ReadU16BE(), 0xFEFFu);
	EXPECT_EQ(reader.ReadS8(), -128);
	EXPECT_EQ(reader.ReadU8(), 0);
}

TEST(FileReader, OpenMemoryArrayTakesTheBlock)
{
	FileData empty;
	FileReader reader;
	reader.OpenMemory("x", 1);
	EXPECT_TRUE(reader.OpenMemoryArray(empty));
	EXPECT_FALSE(reader.isOpen());

	void* memory = malloc(4);
	memcpy(memory, "abcd", 4);
	FileData block(memory, 4, true);
	ASSERT_TRUE(reader.OpenMemoryArray(block));
	EXPECT_EQ(block.size(), 0u);
	EXPECT_EQ(block.data(), nullptr);
	EXPECT_EQ(reader.GetLength(), 4);
	FileData copy = reader.Read(10);
	ASSERT_EQ(copy.size(), 4u);
	EXPECT_EQ(std::string(copy.string(), 4), "abcd");
}

TEST(FileReader, MovingLeavesTheSourceClosed)
{
	FileReader first;
	first.OpenMemory("abc", 3);
	FileReader second = std::move(first);
	EXPECT_FALSE(first.isOpen());
	EXPECT_EQ(second.GetLength(), 3);
	char byte = 0;
	EXPECT_EQ(first.Read(&byte, 1), 0);
	EXPECT_EQ(first.Seek(0, SEEK_SET), -1);
}

TEST(FileData, MoveAndCopy)
{
	void* memory = malloc(3);
	memcpy(memory, "xyz", 3);
	FileData owned(memory, 3, true);
	FileData copy = owned;
	EXPECT_NE(copy.data(), owned.data());
	EXPECT_EQ(std::memcmp(copy.data(), "xyz", 3), 0);
	FileData moved = std::move(owned);
	EXPECT_EQ(owned.size(), 0u);
	EXPECT_EQ(moved.data(), memory);

	static const char borrowedBytes[] = "borrowed";
	FileData borrowed(const_cast<char*>(borrowedBytes), 8, false);
	FileData borrowedCopy = borrowed;
	EXPECT_EQ(borrowedCopy.data(), borrowedBytes);
	EXPECT_FALSE(borrowedCopy.isOwned());
}

TEST(FileReader, ReadPadded)
{
	auto bytes = Numbered(10);
	FileReader reader;
	reader.OpenMemory(bytes.data(), 10);
	FileData padded = reader.ReadPadded(8);
	ASSERT_EQ(padded.size(), 18u);
	EXPECT_EQ(std::memcmp(padded.data(), bytes.data(), 10), 0);
	for (int i = 10; i < 18; i++) EXPECT_EQ(padded.bytes()[i], 0) << i;

	// Only 9 of the 10 bytes can still be delivered.
	reader.Seek(1, SEEK_SET);
	EXPECT_EQ(reader.ReadPadded(8).size(), 0u);
}

TEST(FileReader, ReadShrinksToWhatArrived)
{
	auto bytes = Numbered(10);
	FileReader reader;
	reader.OpenMemory(bytes.data(), 10);
	reader.Seek(6, SEEK_SET);
	FileData block = reader.Read(100);
	ASSERT_EQ(block.size(), 4u);
	EXPECT_EQ(block.bytes()[0], bytes[6]);
	EXPECT_EQ(reader.Read(0).size(), 0u);
}

struct WindowCase
{
	const char* name;
	int64_t start;
	int64_t length;
	int64_t expectedLength;
};

class FileWindow : public testing::TestWithParam<WindowCase> {};

// The window never claims bytes beyond the end of the file.
TEST_P(FileWindow, LengthAndReads)
{
	const WindowCase& c = GetParam();
	TempDir folder;
	auto bytes = Numbered(1000);
	auto path = folder.write("data.bin", bytes);
	for (bool buffered : { false, true })
	{
		SCOPED_TRACE(buffered ? "buffered" : "plain");
		FileReader reader;
		ASSERT_TRUE(reader.OpenFile(path.c_str(), c.start, c.length, buffered));
		EXPECT_EQ(reader.GetLength(), c.expectedLength);
		EXPECT_EQ(reader.Tell(), 0);
		FileData all = reader.Read(uint64_t(2000));
		ASSERT_EQ(int64_t(all.size()), c.expectedLength);
		if (c.expectedLength > 0)
		{
			EXPECT_EQ(std::memcmp(all.data(), bytes.data() + c.start, all.size()), 0);
		}

		ASSERT_EQ(reader.Seek(0, SEEK_SET), 0);
		EXPECT_EQ(int64_t(reader.ReadPadded(4).size()), c.expectedLength > 0 ? c.expectedLength + 4 : 0);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, FileWindow, testing::Values(
	WindowCase{ "WholeFile", 0, -1, 1000 },
	WindowCase{ "StartToEnd", 100, -1, 900 },
	WindowCase{ "Inside", 100, 50, 50 },
	WindowCase{ "PastEnd", 900, 500, 100 },
	WindowCase{ "StartBeyondFile", 1200, -1, 0 }),
	[](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

TEST(FileReader, OpenFileFailureKeepsTheOldReader)
{
	FileReader reader;
	reader.OpenMemory("abc", 3);
	EXPECT_FALSE(reader.OpenFile("/nonexistent/velmor/file.bin"));
	EXPECT_TRUE(reader.isOpen());
	EXPECT_EQ(reader.GetLength(), 3);

	// A folder is no file: it would open with the largest length there is
	// and read nothing (a configuration file that was a folder asked for all
	// memory at start).
	TempDir folder;
	errno = 0;
	EXPECT_FALSE(reader.OpenFile(folder.path().string().c_str()));
	EXPECT_EQ(errno, EISDIR);
	EXPECT_EQ(reader.GetLength(), 3);
}

TEST(FileReader, SeeksAtTheWindowEnd)
{
	TempDir folder;
	auto path = folder.write("data.bin", Numbered(100));
	FileReader file;
	ASSERT_TRUE(file.OpenFile(path.c_str(), 10, 20));
	FileReader whole;
	ASSERT_TRUE(whole.OpenFile(path.c_str()));
	FileReader part;
	part.OpenFilePart(whole, 30, 40);
	FileReader buffered;
	ASSERT_TRUE(buffered.OpenFile(path.c_str(), 0, -1, true));
	for (FileReader* reader : { &file, &part, &buffered })
	{
		EXPECT_EQ(reader->Seek(0, SEEK_END), 0);
		char byte;
		EXPECT_EQ(reader->Read(&byte, 1), 0);
		EXPECT_EQ(reader->Seek(1, SEEK_END), -1);
		EXPECT_EQ(reader->Seek(-1, SEEK_SET), -1);
		EXPECT_EQ(reader->Seek(-1, SEEK_END), 0);
		EXPECT_EQ(reader->Read(&byte, 1), 1);
	}
}

TEST(FileReader, FilePartReadsThroughItsParent)
{
	TempDir folder;
	auto bytes = Numbered(100);
	auto path = folder.write("data.bin", bytes);
	FileReader file;
	ASSERT_TRUE(file.OpenFile(path.c_str()));
	FileReader part;
	ASSERT_TRUE(part.OpenFilePart(file, 40, 10));
	EXPECT_EQ(part.GetLength(), 10);
	uint8_t buffer[20];
	EXPECT_EQ(part.Read(buffer, 4), 4);
	EXPECT_EQ(buffer[0], bytes[40]);
	EXPECT_EQ(part.Tell(), 4);
	EXPECT_EQ(part.Seek(2, SEEK_CUR), 0);
	EXPECT_EQ(part.Read(buffer, 20), 4);
	EXPECT_EQ(buffer[0], bytes[46]);
	EXPECT_EQ(part.Read(buffer, 20), 0);
}

TEST(FileReader, FilePartsOnOneParentReadAlternately)
{
	// Two lumps of one archive read in turns must not see each other's data.
	TempDir folder;
	auto bytes = Numbered(100);
	auto path = folder.write("data.bin", bytes);
	FileReader file;
	ASSERT_TRUE(file.OpenFile(path.c_str()));
	FileReader first, second;
	ASSERT_TRUE(first.OpenFilePart(file, 10, 20));
	ASSERT_TRUE(second.OpenFilePart(file, 60, 20));
	uint8_t buffer[8];
	ASSERT_EQ(first.Read(buffer, 4), 4);
	EXPECT_EQ(buffer[0], bytes[10]);
	ASSERT_EQ(second.Read(buffer, 4), 4);
	EXPECT_EQ(buffer[0], bytes[60]);
	ASSERT_EQ(first.Read(buffer, 4), 4);
	EXPECT_EQ(buffer[0], bytes[14]);
	EXPECT_EQ(second.Seek(2, SEEK_CUR), 0);
	ASSERT_EQ(second.Read(buffer, 1), 1);
	EXPECT_EQ(buffer[0], bytes[66]);
	char line[8];
	ASSERT_NE(first.Gets(line, 3), nullptr);
	EXPECT_EQ(uint8_t(line[0]), bytes[18]);
}

TEST(FileReader, FileGetsCutsAtTheWindowEnd)
{
	TempDir folder;
	auto path = folder.write("text.txt", std::string("first\nsecond line runs on\nthird\n"));
	FileReader file;
	ASSERT_TRUE(file.OpenFile(path.c_str(), 0, 12));
	EXPECT_EQ(AllLines(file, 64), (std::vector<std::string>{ "first\n", "second" }));

	FileReader whole;
	ASSERT_TRUE(whole.OpenFile(path.c_str()));
	FileReader part;
	part.OpenFilePart(whole, 6, 10);
	EXPECT_EQ(AllLines(part, 64), (std::vector<std::string>{ "second lin" }));
}

TEST(FileReader, FileReadsToAndFroAcrossItsReadAhead)
{
	// Small reads are served from a block read ahead; seeks back into it,
	// reads that leave it, large reads and lines across its end all give the
	// file's bytes.
	TempDir folder;
	auto bytes = Numbered(20000);
	for (size_t i = 4090; i < bytes.size(); i += 100) bytes[i] = '\n';
	auto path = folder.write("data.bin", bytes);
	FileReader file;
	ASSERT_TRUE(file.OpenFile(path.c_str(), 3, -1));
	struct Step
	{
		int64_t at;
		int64_t length;
	};
	const Step steps[] = { { 0, 8 }, { 0, 16 }, { 4000, 200 }, { 4080, 4 }, { 10, 12000 }, { 100, 5000 }, { 19990, 50 } };
	for (const Step& step : steps)
	{
		SCOPED_TRACE(step.at);
		ASSERT_EQ(file.Seek(step.at, SEEK_SET), 0);
		std::vector<uint8_t> got(size_t(step.length));
		const int64_t expected = std::min<int64_t>(step.length, 20000 - 3 - step.at);
		ASSERT_EQ(file.Read(got.data(), step.length), expected);
		EXPECT_EQ(std::memcmp(got.data(), bytes.data() + 3 + step.at, size_t(expected)), 0);
		EXPECT_EQ(file.Tell(), step.at + expected);
	}
	// The line runs from inside the block to the newline behind its end.
	ASSERT_EQ(file.Seek(4000, SEEK_SET), 0);
	char line[200];
	ASSERT_NE(file.Gets(line, sizeof(line)), nullptr);
	EXPECT_EQ(std::memcmp(line, bytes.data() + 4003, 88), 0);
	EXPECT_EQ(line[87], '\n');
	EXPECT_EQ(line[88], 0);
	EXPECT_EQ(file.Tell(), 4088);
}

TEST(FileReader, BufferedFileLoadsAsNeeded)
{
	TempDir folder;
	auto bytes = Numbered(5000);
	auto path = folder.write("data.bin", bytes);
	FileReader reader;
	ASSERT_TRUE(reader.OpenFile(path.c_str(), 0, -1, true));
	ASSERT_NE(reader.DirectBuffer(), nullptr);
	ASSERT_EQ(reader.Seek(4000, SEEK_SET), 0);
	uint8_t buffer[10];
	EXPECT_EQ(reader.Read(buffer, 10), 10);
	EXPECT_EQ(buffer[0], bytes[4000]);
	EXPECT_EQ(std::memcmp(reader.DirectBuffer(), bytes.data(), 4010), 0);
}

TEST(FileWriter, WritesFilesAndLongPrintf)
{
	TempDir folder;
	auto path = (folder.path() / "out.txt").string();
	std::unique_ptr<FileWriter> writer(FileWriter::Open(path.c_str()));
	ASSERT_NE(writer, nullptr);
	std::string longText(2000, 'q');
	EXPECT_EQ(writer->Printf("%s!", longText.c_str()), 2001u);
	EXPECT_EQ(writer->Tell(), 2001);
	writer->Close();
	EXPECT_EQ(writer->Write("x", 1), 0u);
	auto written = testsupport::readFile(path);
	EXPECT_EQ(std::string(written.begin(), written.end()), longText + "!");

	EXPECT_EQ(FileWriter::Open((folder.path() / "missing" / "x.txt").c_str()), nullptr);
}

TEST(BufferWriter, TellSeekAndOverwrite)
{
	BufferWriter writer;
	EXPECT_EQ(writer.Write("header--", 8), 8u);
	EXPECT_EQ(writer.Tell(), 8);
	writer.Write("body", 4);
	ASSERT_EQ(writer.Seek(6, SEEK_SET), 0);
	writer.Write("XY", 2);
	EXPECT_EQ(writer.Tell(), 8);
	ASSERT_EQ(writer.Seek(-1, SEEK_END), 0);
	writer.Write("ZZZ", 3); // overwrites one byte, then extends
	EXPECT_EQ(writer.Seek(1, SEEK_END), -1);
	EXPECT_EQ(writer.Seek(-1, SEEK_SET), -1);
	EXPECT_EQ(writer.Tell(), 14);
	auto bytes = writer.TakeBuffer();
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "headerXYbodZZZ");
	EXPECT_EQ(writer.GetBuffer()->size(), 0u);
}

TEST(FileSystemException, FormatsAndCutsAt1023)
{
	FileSystemException short_("value %d of %s", 7, "ten");
	EXPECT_STREQ(short_.what(), "value 7 of ten");
	std::string huge(3000, 'm');
	FileSystemException cut("%s", huge.c_str());
	EXPECT_EQ(std::strlen(cut.what()), 1023u);
}
