// 7z archives from the fixtures that make_7z_fixtures.sh builds with 7zz.

#include "archive_test_helpers.h"
#include "filesystem/decompress.h"
#include "filesystem/sevenzip_archive.h"
#include "filesystem/resource_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <thread>

using namespace archivetest;
using FileSys::F7ZFile;
using FileSys::FResourceFile;
using testsupport::TempDir;

namespace
{

ArchivePtr OpenFixture(const std::string& name)
{
	return ArchivePtr(FResourceFile::OpenResourceFile(DataPath(name).c_str(), true, nullptr, RecordMessage));
}

F7ZFile* As7z(const ArchivePtr& archive)
{
	return dynamic_cast<F7ZFile*>(archive.get());
}

// A solid 7z archive of the members, in order, written by libarchive.
std::vector<uint8_t> SolidArchive(const std::vector<std::pair<std::string, std::string>>& members)
{
	struct archive* writer = archive_write_new();
	archive_write_set_format_7zip(writer);
	archive_write_set_format_option(writer, "7zip", "compression", "lzma1");
	std::vector<uint8_t> bytes(size_t(1) << 20);
	size_t used = 0;
	archive_write_open_memory(writer, bytes.data(), bytes.size(), &used);
	for (const auto& [name, data] : members)
	{
		struct archive_entry* entry = archive_entry_new();
		archive_entry_set_pathname(entry, name.c_str());
		archive_entry_set_size(entry, la_int64_t(data.size()));
		archive_entry_set_filetype(entry, AE_IFREG);
		archive_entry_set_perm(entry, 0644);
		archive_write_header(writer, entry);
		archive_write_data(writer, data.data(), data.size());
		archive_entry_free(entry);
	}
	archive_write_close(writer);
	archive_write_free(writer);
	bytes.resize(used);
	return bytes;
}

std::string SolidText(const std::string& name)
{
	std::string text;
	for (int i = 1; i <= 40; i++) text += name + " line " + std::to_string(i) + "\n";
	return text;
}

}

TEST(SevenZip, FoldersGiveNoEntriesAndPathsKeepThem)
{
	MessageLog log;
	auto archive = OpenFixture("7z_tree.7z");
	ASSERT_TRUE(archive);
	ASSERT_NE(As7z(archive), nullptr);
	ASSERT_EQ(archive->entryCount, 4u);
	const char* names[] = { "empty.txt", "readme.txt", "sounds/dspistol.lmp", "sprites/trooa1.png" };
	for (uint32_t i = 0; i < 4; i++)
	{
		const auto& entry = archive->entries[i];
		EXPECT_STREQ(entry.name, names[i]);
		EXPECT_EQ(entry.flags, FileSys::ENTRYF_PACKED | FileSys::ENTRYF_PATHNAME);
		EXPECT_EQ(entry.method, FileSys::Method7z);
		EXPECT_EQ(entry.resourceId, -1);
	}
	EXPECT_EQ(Text(archive->Read(1)), "root text");
	EXPECT_EQ(Text(archive->Read(2)), "pistol sound");
	EXPECT_EQ(Text(archive->Read(3)), "troo frame");
	EXPECT_NE(archive->GetHash()[0], 0);
	EXPECT_EQ(log.all().size(), 0u);
}

TEST(SevenZip, EmptyMemberReadsAsNothing)
{
	auto archive = OpenFixture("7z_tree.7z");
	ASSERT_TRUE(archive);
	ASSERT_STREQ(archive->entries[0].name, "empty.txt");
	EXPECT_EQ(archive->entries[0].length, 0u);
	EXPECT_TRUE(archive->Read(0).empty());
	EXPECT_FALSE(archive->GetEntryReader(0, FileSys::READERKIND_MEMORY, 0).isOpen());
	// Out of range is no different.
	EXPECT_TRUE(archive->Read(archive->entryCount).empty());
}

TEST(SevenZip, EntryReaderDeliversTheMemberFromMemory)
{
	auto archive = OpenFixture("7z_tree.7z");
	ASSERT_TRUE(archive);
	for (int kind : { FileSys::READERKIND_WINDOW, FileSys::READERKIND_OWNHANDLE, FileSys::READERKIND_MEMORY })
	{
		auto reader = archive->GetEntryReader(2, kind, 0);
		ASSERT_TRUE(reader.isOpen());
		EXPECT_NE(reader.DirectBuffer(), nullptr);
		EXPECT_EQ(Text(reader.Read(uint64_t(reader.GetLength()))), "pistol sound");
	}
	auto raw = archive->GetRawData(3);
	ASSERT_NE(raw.mBuffer, nullptr);
	EXPECT_EQ(std::string(raw.mBuffer, raw.mSize), "troo frame");
	raw.Clean();
}

TEST(SevenZip, ArchiveOfFoldersOpensEmptyWithoutTestExtraction)
{
	auto archive = OpenFixture("7z_folders.7z");
	ASSERT_TRUE(archive);
	EXPECT_EQ(archive->entryCount, 0u);
	// Only the listing ran.
	EXPECT_EQ(As7z(archive)->StreamStarts(), 1u);
}

// 7zz stores the solid members sorted by name, the same order as the
// entries: four, one, three, two.
TEST(SevenZip, ReadsInOrderContinueOneStream)
{
	auto archive = OpenFixture("7z_solid.7z");
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 4u);
	auto sevenZip = As7z(archive);
	sevenZip->SetMemberCacheLimit(0);
	const uint32_t afterOpen = sevenZip->StreamStarts();
	const char* stored[] = { "four", "one", "three", "two" };
	for (uint32_t i = 0; i < 4; i++)
	{
		EXPECT_STREQ(archive->entries[i].name, (std::string(stored[i]) + ".txt").c_str());
		// The first member was decoded by the test extraction and is not
		// cached, so only it needs a new stream.
		if (i == 1)
		{
			EXPECT_EQ(sevenZip->StreamStarts(), afterOpen + 1);
		}
		EXPECT_EQ(Text(archive->Read(i)), SolidText(stored[i]));
	}
	EXPECT_EQ(sevenZip->StreamStarts(), afterOpen + 1);
}

TEST(SevenZip, EarlierUncachedMemberRestartsTheStream)
{
	auto archive = OpenFixture("7z_solid.7z");
	ASSERT_TRUE(archive);
	auto sevenZip = As7z(archive);
	sevenZip->SetMemberCacheLimit(0);

	const uint32_t before = sevenZip->StreamStarts();
	EXPECT_EQ(Text(archive->Read(3)), SolidText("two"));
	EXPECT_EQ(sevenZip->StreamStarts(), before);
	EXPECT_EQ(Text(archive->Read(1)), SolidText("one"));
	EXPECT_EQ(sevenZip->StreamStarts(), before + 1);
	EXPECT_EQ(Text(archive->Read(2)), SolidText("three"));
	EXPECT_EQ(sevenZip->StreamStarts(), before + 1);
}

TEST(SevenZip, DecodedMembersAreCached)
{
	auto archive = OpenFixture("7z_solid.7z");
	ASSERT_TRUE(archive);
	auto sevenZip = As7z(archive);
	const uint32_t before = sevenZip->StreamStarts();
	// Member 0 comes from the test extraction, 1 and 2 were passed on the
	// way to 3.
	EXPECT_EQ(Text(archive->Read(3)), SolidText("two"));
	EXPECT_EQ(Text(archive->Read(1)), SolidText("one"));
	EXPECT_EQ(Text(archive->Read(2)), SolidText("three"));
	EXPECT_EQ(Text(archive->Read(0)), SolidText("four"));
	EXPECT_EQ(sevenZip->StreamStarts(), before);
}

TEST(SevenZip, ConcurrentReadsAreSerialised)
{
	auto archive = OpenFixture("7z_solid.7z");
	ASSERT_TRUE(archive);
	As7z(archive)->SetMemberCacheLimit(0);
	const std::string names[] = { "one", "two", "three", "four" };
	bool allGood[2] = { true, true };
	auto work = [&](int thread) {
		for (int round = 0; round < 10; round++)
		{
			const std::string& name = names[(round + thread) % 4];
			int entry = archive->FindEntry((name + ".txt").c_str());
			if (Text(archive->Read(uint32_t(entry))) != SolidText(name)) allGood[thread] = false;
		}
	};
	std::thread first(work, 0), second(work, 1);
	first.join();
	second.join();
	EXPECT_TRUE(allGood[0]);
	EXPECT_TRUE(allGood[1]);
}

TEST(SevenZip, OpensFromMemory)
{
	auto bytes = testsupport::readFile(DataPath("7z_tree.7z"));
	auto archive = OpenMemory("tree.7z", bytes);
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 4u);
	EXPECT_EQ(Text(archive->Read(3)), "troo frame");
}

TEST(SevenZip, UndecodableFirstMemberIsRefused)
{
	MessageLog log;
	auto path = DataPath("7z_encrypted.7z");
	EXPECT_FALSE(OpenFixture("7z_encrypted.7z"));
	EXPECT_EQ(log.count(1, path.string() + ": unsupported 7z/LZMA file!\n"), 1) << (log.all().empty() ? "" : log.all()[0].text);
}

TEST(SevenZip, DamagedArchivesAreRefusedWithAMessage)
{
	auto bytes = testsupport::readFile(DataPath("7z_tree.7z"));
	std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 40);
	std::vector<uint8_t> badHeader = bytes;
	badHeader[bytes.size() - 10] ^= 0x55;
	for (const auto& damaged : { truncated, badHeader })
	{
		TempDir dir;
		MessageLog log;
		EXPECT_FALSE(OpenBytes(dir, "damaged.7z", damaged));
		EXPECT_EQ(log.countLevel(1), 1);
		// The probe loop goes on and the file ends as a single lump.
		auto path = dir.write("damaged.7z", damaged);
		ArchivePtr lump(FResourceFile::OpenResourceFile(path.c_str()));
		ASSERT_TRUE(lump);
		EXPECT_EQ(lump->entryCount, 1u);
	}
}

TEST(SevenZip, MemberOf2GiBIsLeftOut)
{
	MessageLog log;
	auto archive = OpenFixture("7z_large.7z");
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 1u);
	EXPECT_STREQ(archive->entries[0].name, "b.txt");
	EXPECT_EQ(Text(archive->Read(0)), "bbbbbbb");
	EXPECT_EQ(log.count(2, DataPath("7z_large.7z").string() + ": 'a.bin' is too large.\n"), 1);
}

// The two-member archive with its first member declared as 2^31 - 16 bytes,
// just inside the 2 GiB limit: the decoder runs dry after a few bytes. The
// test extraction of the first member fails, and must fail without having
// asked for the declared two gigabytes first. (The lower limit on what a
// packed member may hold would leave it out at once; it is lifted here.)
TEST(SevenZip, AMemberLongerThanItsDataFailsWithoutTheDeclaredAllocation)
{
	FileSys::ResourceLimits lifted;
	lifted.packedMemberSize = UINT64_MAX;
	ScopedLimits limits(lifted);
	MessageLog log;
	bool opened = true;
	const int64_t largest = LargestAllocationDuring([&] { opened = bool(OpenFixture("7z_declares_too_much.7z")); });
	EXPECT_FALSE(opened);
	EXPECT_EQ(log.count(1, DataPath("7z_declares_too_much.7z").string() + ": unsupported 7z/LZMA file!\n"), 1);
	if (largest < 0) GTEST_SKIP() << "allocation sizes are watched in the sanitized build only";
	EXPECT_LT(largest, int64_t(64) << 20);
}

// Opening tests the first member; one larger than the cache passes through a
// small buffer, and so does any member passed on the way to another: a
// first member of 1 GiB before MAPINFO cost 1.08 GB.
TEST(SevenZip, ALargeFirstMemberPassesThroughASmallBuffer)
{
	constexpr size_t Large = size_t(24) << 20;
	TempDir dir;
	const auto bytes = SolidArchive({ { "big.bin", std::string(Large, 'b') }, { "mapinfo.txt", "map MAP01 {}" } });
	ASSERT_LT(bytes.size(), size_t(1) << 20);
	const std::string path = dir.write("solid.7z", bytes).string();
	ArchivePtr archive;
	const int64_t opening = LargestAllocationDuring(
		[&] { archive.reset(FResourceFile::OpenResourceFile(path.c_str(), true, nullptr, RecordMessage)); });
	ASSERT_NE(archive, nullptr);
	ASSERT_EQ(Names(*archive), (std::vector<std::string>{ "big.bin", "mapinfo.txt" }));
	FileSys::FileData text;
	const int64_t reading = LargestAllocationDuring([&] { text = archive->Read(1); });
	EXPECT_EQ(Text(text), "map MAP01 {}");
	if (opening < 0) GTEST_SKIP() << "allocation sizes are watched in the sanitized build only";
	EXPECT_LT(opening, int64_t(Large / 2));
	EXPECT_LT(reading, int64_t(Large / 2));
	EXPECT_EQ(archive->Read(0).size(), Large) << "the large member still reads whole";
}

TEST(SevenZip, NamesBeyondAsciiArriveAsUtf8)
{
	auto archive = OpenFixture("7z_unicode.7z");
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 1u);
	EXPECT_STREQ(archive->entries[0].name, "\xc3\xbcn\xc3\xaf" "code.txt");
	EXPECT_EQ(Text(archive->Read(0)), "umlaut");
}

// Fuzzing finds: 148 bytes whose header counts 67 million folders, which
// libarchive would size a 7 GB table for before noticing the header ends; the
// same header cut short by the end of the file, and one whose start header
// declares a next header of half a terabyte. libarchive parses a header as it
// reads it and checks its CRC last, so each reached a huge allocation.
TEST(SevenZip, HeadersAskingForMoreThanTheFileHoldsAreRefusedBeforeDecoding)
{
	const struct
	{
		const char* name;
		const char* message;
	} cases[] = {
		{ "7z_counts_too_many.7z", "7z header counts more items than it holds" },
		{ "7z_counts_too_many_cut_short.7z", "7z header lies beyond the end of the file" },
		{ "7z_header_size_too_large.7z", "7z header lies beyond the end of the file" },
	};
	for (const auto& c : cases)
	{
		MessageLog log;
		const auto path = DataPath(c.name);
		EXPECT_FALSE(OpenFixture(c.name));
		EXPECT_EQ(log.count(1, path.string() + ": " + c.message + "\n"), 1) << c.name;
	}

	// The checks leave every well-formed fixture alone.
	for (const char* name : { "7z_tree.7z", "7z_folders.7z", "7z_solid.7z", "7z_large.7z", "7z_unicode.7z" })
	{
		EXPECT_TRUE(OpenFixture(name)) << name;
	}
}
