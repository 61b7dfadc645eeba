#include "archive_test_helpers.h"
#include "support/fixtures.h"
#include "filesystem/resource_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

using namespace archivetest;
using FileSys::FResourceFile;
using testsupport::TempDir;
using testsupport::ZipBuilder;

namespace
{

const std::string ZipName = "test.pk3";

std::string ZipPath(const TempDir& dir, const std::string& name = ZipName)
{
	return (dir.path() / name).string();
}

uint32_t Crc(const std::vector<uint8_t>& data)
{
	return uint32_t(crc32(0, data.data(), uInt(data.size())));
}

std::vector<uint8_t> LoadData(const std::string& name)
{
	auto bytes = testsupport::readFile(DataPath(name));
	if (bytes.empty()) ADD_FAILURE() << "missing fixture " << name;
	return bytes;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
	bytes[at] = uint8_t(value);
	bytes[at + 1] = uint8_t(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
	for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Offset of the end record of an archive without a comment.
size_t EndRecord(const std::vector<uint8_t>& zip)
{
	return zip.size() - 22;
}

std::string ReadAll(FileSys::FileReader& reader, size_t size)
{
	std::string text(size, 0);
	int64_t count = reader.Read(text.data(), int64_t(size));
	text.resize(count > 0 ? size_t(count) : 0);
	return text;
}

}

TEST(ZipFile, MembersReadWithEveryReaderKind)
{
	FileSys::SetMainThread();
	std::string longText;
	for (int i = 0; i < 400; i++) longText += "line " + std::to_string(i) + " of a deflated member\n";
	auto bytes = ZipBuilder().member("Stored.TXT", "stored text").member("deflated.txt", longText, ZipBuilder::Deflated).build();
	TempDir dir;
	for (bool inMemory : { false, true })
	{
		SCOPED_TRACE(inMemory ? "memory" : "file");
		MessageLog log;
		auto zip = inMemory ? OpenMemory(ZipName, bytes) : OpenBytes(dir, ZipName, bytes);
		ASSERT_NE(zip, nullptr);
		ASSERT_EQ(zip->entryCount, 2u);
		int stored = zip->FindEntry("STORED.txt");
		int deflated = zip->FindEntry("deflated.txt");
		ASSERT_GE(stored, 0);
		ASSERT_GE(deflated, 0);
		EXPECT_EQ(zip->entries[deflated].method, FileSys::MethodDeflate);
		EXPECT_EQ(zip->entries[deflated].flags & ~FileSys::ENTRYF_UNRESOLVED,
			FileSys::ENTRYF_PATHNAME | FileSys::ENTRYF_PACKED);
		for (int kind : { 0, 1, 2 })
		{
			for (int flags : { 0, int(FileSys::READERFLAG_RANDOMACCESS) })
			{
				SCOPED_TRACE(kind * 10 + flags);
				auto storedReader = zip->GetEntryReader(stored, kind, flags);
				EXPECT_EQ(ReadAll(storedReader, 100), "stored text");
				auto deflatedReader = zip->GetEntryReader(deflated, kind, flags);
				EXPECT_EQ(ReadAll(deflatedReader, longText.size()), longText);
			}
		}
		EXPECT_EQ(Text(zip->Read(deflated)), longText);
		auto storedBlock = zip->Read(stored);
		EXPECT_EQ(Text(storedBlock), "stored text");
		EXPECT_EQ(storedBlock.isOwned(), !inMemory);
		EXPECT_TRUE(log.all().empty());
	}
}

TEST(ZipFile, ArchiverFixturesRead)
{
	struct Case
	{
		const char* file;
		int method;
	};
	// Written by zip and 7zz from one text.
	const Case cases[] = { { "deflate.zip", 8 }, { "bzip2.zip", 12 }, { "lzma.zip", 14 } };
	TempDir dir;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.file);
		MessageLog log;
		auto zip = OpenBytes(dir, c.file, LoadData(c.file));
		ASSERT_NE(zip, nullptr);
		ASSERT_EQ(zip->entryCount, 1u);
		EXPECT_EQ(zip->entries[0].method, c.method);
		auto data = zip->Read(0);
		ASSERT_EQ(data.size(), zip->entries[0].length);
		EXPECT_EQ(uint32_t(crc32(0, data.bytes(), uInt(data.size()))), zip->entries[0].crc32);
	}
}

TEST(ZipFile, FolderRecordsAreDroppedSilently)
{
	TempDir dir;
	MessageLog log;
	auto zip = OpenBytes(dir, "zip_folder.zip", LoadData("zip_folder.zip"));
	ASSERT_NE(zip, nullptr);
	ASSERT_EQ(zip->entryCount, 2u);
	EXPECT_STREQ(zip->entries[0].name, "maps/map01.wad");
	EXPECT_STREQ(zip->entries[1].name, "plain.txt");
	EXPECT_EQ(Text(zip->Read(0)), "PWAD map data for the folder fixture\n");
	EXPECT_TRUE(log.all().empty());

	// A "folder" with contents is an ordinary member.
	ZipBuilder::RawMember folderWithData;
	folderWithData.name = "maps/";
	folderWithData.stored = { 'x' };
	folderWithData.size = 1;
	auto kept = OpenBytes(dir, ZipName, ZipBuilder().raw(folderWithData).member("a.txt", "a").build());
	ASSERT_NE(kept, nullptr);
	EXPECT_EQ(kept->entryCount, 2u);
	EXPECT_GE(kept->FindEntry("maps/"), 0);
}

TEST(ZipFile, UnusableMembersAreLeftOutWithTheirMessages)
{
	TempDir dir;
	{
		MessageLog log;
		auto zip = OpenBytes(dir, "zip_encrypted.zip", LoadData("zip_encrypted.zip"));
		ASSERT_NE(zip, nullptr);
		EXPECT_EQ(zip->entryCount, 2u);
		EXPECT_EQ(log.count(1, ZipPath(dir, "zip_encrypted.zip") +
			": 'secret.txt' is encrypted. Encryption is not supported.\n"), 1);
		EXPECT_EQ(zip->FindEntry("secret.txt"), -1);
		EXPECT_EQ(Text(zip->Read(zip->FindEntry("plain.txt"))), "plain text that every archiver keeps\n");
		EXPECT_EQ(zip->Read(zip->FindEntry("long.txt")).size(), 200u * 44u);
	}
	{
		MessageLog log;
		auto zip = OpenBytes(dir, "zip_deflate64.zip", LoadData("zip_deflate64.zip"));
		ASSERT_NE(zip, nullptr);
		EXPECT_EQ(zip->entryCount, 1u);
		EXPECT_EQ(log.count(1, ZipPath(dir, "zip_deflate64.zip") +
			": 'long.txt' uses an unsupported compression algorithm (#9).\n"), 1);
		EXPECT_STREQ(zip->entries[0].name, "plain.txt");
	}
}

TEST(ZipFile, LegacyMethodsGetTheirCodes)
{
	auto original = LoadData("legacy_original.txt");
	ZipBuilder::RawMember imploded;
	imploded.name = "imploded.txt";
	imploded.stored = LoadData("implode_flags6.bin");
	imploded.method = 6;
	imploded.flags = 6;
	imploded.size = uint32_t(original.size());
	imploded.crc = Crc(original);
	auto shrunkOriginal = LoadData("shrink_original.txt");
	ZipBuilder::RawMember shrunk;
	shrunk.name = "shrunk.txt";
	shrunk.stored = LoadData("shrink.bin");
	shrunk.method = 1;
	shrunk.size = uint32_t(shrunkOriginal.size());
	shrunk.crc = Crc(shrunkOriginal);

	TempDir dir;
	MessageLog log;
	auto zip = OpenBytes(dir, ZipName, ZipBuilder().raw(imploded).raw(shrunk).build());
	ASSERT_NE(zip, nullptr);
	EXPECT_EQ(zip->entries[0].method, 1006);
	EXPECT_EQ(zip->entries[1].method, FileSys::MethodShrink);
	auto unpacked = zip->Read(0);
	EXPECT_EQ(std::vector<uint8_t>(unpacked.bytes(), unpacked.bytes() + unpacked.size()), original);
	auto unshrunk = zip->Read(1);
	EXPECT_EQ(std::vector<uint8_t>(unshrunk.bytes(), unshrunk.bytes() + unshrunk.size()), shrunkOriginal);
}

TEST(ZipFile, DataOffsetIsResolvedFromTheLocalHeader)
{
	ZipBuilder::RawMember member;
	member.name = "second.txt";
	member.stored = { 'd', 'a', 't', 'a' };
	member.size = 4;
	member.crc = Crc(member.stored);
	member.localExtra = { 0x99, 0x99, 3, 0, 1, 2, 3 }; // the central record has no extra field
	ZipBuilder builder;
	builder.member("first.txt", "first").raw(member);
	auto bytes = builder.build();
	uint32_t localOffset = builder.localOffsets()[1];

	TempDir dir;
	auto zip = OpenBytes(dir, ZipName, bytes);
	ASSERT_NE(zip, nullptr);
	int entry = zip->FindEntry("second.txt");
	ASSERT_GE(entry, 0);
	EXPECT_EQ(zip->entries[entry].position, localOffset);
	EXPECT_TRUE(zip->entries[entry].flags & FileSys::ENTRYF_UNRESOLVED);
	zip->SetEntryAddress(uint32_t(entry));
	EXPECT_EQ(zip->entries[entry].position, localOffset + 30u + 10u + 7u);
	EXPECT_FALSE(zip->entries[entry].flags & FileSys::ENTRYF_UNRESOLVED);
	EXPECT_EQ(Text(zip->Read(uint32_t(entry))), "data");
}

TEST(ZipFile, RawDataOfADeflatedMember)
{
	std::vector<uint8_t> text;
	for (int i = 0; i < 2000; i++) text.push_back(uint8_t("raw data repeats "[i % 17]));
	TempDir dir;
	auto zip = OpenBytes(dir, ZipName, ZipBuilder().member("raw.bin", text, ZipBuilder::Deflated).build());
	ASSERT_NE(zip, nullptr);
	auto raw = zip->GetRawData(0);
	auto expected = testsupport::rawDeflate(text);
	EXPECT_EQ(raw.mMethod, FileSys::MethodDeflate);
	EXPECT_EQ(raw.mSize, text.size());
	EXPECT_EQ(raw.mCompressedSize, expected.size());
	EXPECT_EQ(raw.mCRC32, Crc(text));
	EXPECT_EQ(raw.filename, nullptr);
	ASSERT_NE(raw.mBuffer, nullptr);
	EXPECT_EQ(std::vector<uint8_t>(raw.mBuffer, raw.mBuffer + raw.mCompressedSize), expected);
	std::vector<char> unpacked(text.size());
	EXPECT_TRUE(raw.Decompress(unpacked.data()));
	EXPECT_EQ(std::vector<uint8_t>(unpacked.begin(), unpacked.end()), text);
	raw.Clean();

	auto none = zip->GetRawData(zip->entryCount);
	EXPECT_EQ(none.mBuffer, nullptr);
	EXPECT_EQ(none.mSize, 0u);
}

TEST(ZipFile, EndRecordBehindALongComment)
{
	struct Case
	{
		size_t commentLength;
		bool opens;
	};
	const Case cases[] = { { 0, true }, { 65000, true }, { 65535 - 22, true }, { 65535 - 21, false }, { 65535, false } };
	TempDir dir;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.commentLength);
		MessageLog log;
		auto bytes = ZipBuilder().member("a.txt", "a").comment(std::vector<uint8_t>(c.commentLength, 'c')).build();
		auto zip = OpenBytes(dir, ZipName, bytes);
		EXPECT_EQ(zip != nullptr, c.opens);
		if (zip)
		{
			EXPECT_EQ(Text(zip->Read(0)), "a");
		}
		EXPECT_EQ(log.count(1, ZipPath(dir) + ": The file is damaged or cut short: the end of its directory is missing.\n"), c.opens ? 0 : 1);
	}
}

TEST(ZipFile, EndRecordNearestTheEndWins)
{
	ZipBuilder builder;
	builder.member("a.txt", "a").member("b.txt", "b");
	auto plain = builder.build();
	size_t end = EndRecord(plain);
	// A second end record in the comment describes only the first member.
	std::vector<uint8_t> decoy(plain.begin() + long(end), plain.end());
	Put16(decoy, 8, 1);
	Put16(decoy, 10, 1);
	Put32(decoy, 12, 46 + 5);
	auto bytes = builder.comment(decoy).build();

	TempDir dir;
	auto zip = OpenBytes(dir, ZipName, bytes);
	ASSERT_NE(zip, nullptr);
	ASSERT_EQ(zip->entryCount, 1u);
	EXPECT_STREQ(zip->entries[0].name, "a.txt");
}

TEST(ZipFile, Zip64RecordsAreUsed)
{
	TempDir dir;
	MessageLog log;
	auto zip = OpenBytes(dir, ZipName, ZipBuilder().zip64().member("one.txt", "first").member("two.txt", "second", ZipBuilder::Deflated).build());
	ASSERT_NE(zip, nullptr);
	ASSERT_EQ(zip->entryCount, 2u);
	EXPECT_EQ(Text(zip->Read(0)), "first");
	EXPECT_EQ(Text(zip->Read(1)), "second");
	EXPECT_EQ(zip->entries[1].length, 6u);
	EXPECT_TRUE(log.all().empty());
}

TEST(ZipFile, Zip64SizesOfTwoGigabytesAreTooLarge)
{
	ZipBuilder::RawMember huge;
	huge.name = "huge.bin";
	huge.stored = { 1, 2, 3 };
	huge.size = 3;
	huge.centralExtra = testsupport::zip64Extra(uint64_t(3) << 30, 3, 0);
	TempDir dir;
	MessageLog log;
	auto zip = OpenBytes(dir, ZipName, ZipBuilder().member("before.txt", "b").raw(huge).member("after.txt", "after").build());
	ASSERT_NE(zip, nullptr);
	EXPECT_EQ(zip->entryCount, 2u);
	EXPECT_EQ(log.count(2, ZipPath(dir) + ": 'huge.bin' is too large.\n"), 1);
	EXPECT_EQ(Text(zip->Read(uint32_t(zip->FindEntry("after.txt")))), "after");
}

TEST(ZipFile, DamagedDirectoriesAreRefused)
{
	auto good = ZipBuilder().member("a.txt", "alpha").member("b.txt", "beta").build();
	const size_t end = EndRecord(good);
	const uint32_t directoryOffset = Get32(good, end + 16);
	struct Case
	{
		const char* what;
		size_t at;
		int width;
		uint32_t value;
		const char* message;
	};
	const Case cases[] = {
		{ "directory past the end", end + 16, 4, uint32_t(good.size() - 10), ": Central directory corrupted." },
		{ "huge directory size", end + 12, 4, 0xFFFFFFF0u, ": Central directory corrupted." },
		{ "more records than fit", end + 8, 2, 60000, nullptr },
		{ "name runs past the directory", directoryOffset + 28, 2, 0xFFFF, ": Central directory corrupted." },
		{ "comment runs past the directory", directoryOffset + 46 + 5 + 32, 2, 0x100, ": Central directory corrupted." },
		{ "second disk", end + 4, 2, 1, ": Multipart Zip files are not supported.\n" },
	};
	TempDir dir;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		MessageLog log;
		auto bytes = good;
		if (c.at == end + 8)
		{
			Put16(bytes, end + 8, uint16_t(c.value));
			Put16(bytes, end + 10, uint16_t(c.value));
		}
		else if (c.width == 2)
		{
			Put16(bytes, c.at, uint16_t(c.value));
		}
		else
		{
			Put32(bytes, c.at, c.value);
		}
		EXPECT_EQ(OpenBytes(dir, ZipName, bytes), nullptr);
		std::string message = c.message ? c.message : ": Central directory corrupted.";
		EXPECT_EQ(log.count(1, ZipPath(dir) + message), 1);
	}
}

TEST(ZipFile, TruncatedArchivesAreRefused)
{
	std::string text;
	for (int i = 0; i < 300; i++) text += "truncation ";
	auto good = ZipBuilder().member("a.txt", text, ZipBuilder::Deflated).member("b.txt", "tail").build();
	TempDir dir;
	for (size_t length : { size_t(40), good.size() / 2, good.size() - 30, good.size() - 1 })
	{
		SCOPED_TRACE(length);
		MessageLog log;
		std::vector<uint8_t> cut(good.begin(), good.begin() + long(length));
		EXPECT_EQ(OpenBytes(dir, ZipName, cut), nullptr);
		EXPECT_EQ(log.countLevel(1), 1);
		EXPECT_EQ(OpenMemory(ZipName, cut), nullptr);
	}
}

// Directory records that point at one local header, or into another
// member's data, let a small file inflate to many times its size.
TEST(ZipFile, MembersThatShareTheirDataAreRefused)
{
	ZipBuilder builder;
	builder.member("a.txt", std::string(200, 'a'), ZipBuilder::Deflated).member("b.txt", "beta").member("c.txt", "gamma");
	const auto good = builder.build();
	const uint32_t directoryOffset = Get32(good, EndRecord(good) + 16);
	const size_t secondRecord = directoryOffset + 46 + 5;
	TempDir dir;
	for (uint32_t offset : { builder.localOffsets()[0], builder.localOffsets()[0] + 20 })
	{
		SCOPED_TRACE(offset);
		MessageLog log;
		auto bytes = good;
		Put32(bytes, secondRecord + 42, offset);
		EXPECT_EQ(OpenBytes(dir, ZipName, bytes), nullptr);
		EXPECT_EQ(log.count(1, ZipPath(dir) + ": The archive is damaged: the members 'a.txt' and 'b.txt' share their data.\n"), 1);
		EXPECT_EQ(OpenMemory(ZipName, bytes), nullptr);
	}
	ASSERT_NE(OpenBytes(dir, ZipName, good), nullptr) << "members that follow one another stand apart";
}

TEST(ZipFile, MembersOutsideTheFileAreKeptButUnreadable)
{
	ZipBuilder builder;
	builder.member("a.txt", "alpha").member("b.txt", "beta").member("c.txt", "gamma");
	auto bytes = builder.build();
	const uint32_t directoryOffset = Get32(bytes, EndRecord(bytes) + 16);
	const size_t secondRecord = directoryOffset + 46 + 5;
	// b.txt's local header lies past the file; c.txt's local header claims a
	// huge extra field, which only shows once its address is resolved.
	Put32(bytes, secondRecord + 42, uint32_t(bytes.size() + 100));
	Put16(bytes, builder.localOffsets()[2] + 28, 0xFFFF);

	TempDir dir;
	for (bool inMemory : { false, true })
	{
		SCOPED_TRACE(inMemory ? "memory" : "file");
		MessageLog log;
		auto zip = inMemory ? OpenMemory(ZipName, bytes) : OpenBytes(dir, ZipName, bytes);
		ASSERT_NE(zip, nullptr);
		ASSERT_EQ(zip->entryCount, 3u);
		EXPECT_EQ(log.countLevel(2), 1);
		EXPECT_EQ(Text(zip->Read(0)), "alpha");
		for (uint32_t entry : { 1u, 2u })
		{
			SCOPED_TRACE(entry);
			EXPECT_TRUE(zip->Read(entry).empty());
			for (int kind : { 0, 1, 2 }) EXPECT_FALSE(zip->GetEntryReader(entry, kind, 0).isOpen());
			EXPECT_EQ(zip->GetRawData(entry).mBuffer, nullptr);
		}
	}
}

// A member whose data the decoder rejects: the read fails, and the block
// sized for the declared length goes with it (the leak checker sees it if not).
TEST(ZipFile, DamagedMemberFailsToReadAndFreesItsBlock)
{
	struct Case
	{
		const char* name;
		uint16_t method;
		std::vector<uint8_t> stored;
	};
	const Case cases[] = {
		// Block type 3 does not exist in deflate.
		{ "bad.deflate", 8, std::vector<uint8_t>(16, 0xFF) },
		{ "bad.bz2", 12, Bytes("BZh9 not a block at all") },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ZipBuilder::RawMember member;
		member.name = c.name;
		member.stored = c.stored;
		member.method = c.method;
		member.size = 100;
		TempDir dir;
		auto zip = OpenBytes(dir, ZipName, ZipBuilder().raw(member).build());
		ASSERT_NE(zip, nullptr);
		EXPECT_THROW(zip->Read(0), FileSys::FileSystemException);
	}
}
