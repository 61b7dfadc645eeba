#include "archive_test_helpers.h"
#include "support/fixtures.h"
#include "filesystem/resource_file.h"
#include "support/tempdir.h"
#include "support/wad_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace archivetest;
using FileSys::ArchiveEntry;
using FileSys::FResourceFile;
using testsupport::TempDir;
using testsupport::WadBuilder;

namespace
{

std::vector<uint8_t> Filled(size_t size, uint8_t value = 0x55)
{
	return std::vector<uint8_t>(size, value);
}

std::string Name(const FResourceFile& wad, uint32_t entry)
{
	return wad.entries[entry].name;
}

void SwapDirectoryRecords(std::vector<uint8_t>& wad, uint32_t first, uint32_t second)
{
	uint32_t directory = uint32_t(wad[8] | (wad[9] << 8) | (wad[10] << 16) | (wad[11] << 24));
	for (int i = 0; i < 16; i++) std::swap(wad[directory + first * 16 + i], wad[directory + second * 16 + i]);
}

const std::string WadName = "test.wad";

// Messages name the archive by the path it was opened under.
std::string WadPath(const TempDir& dir, const std::string& name = WadName)
{
	return (dir.path() / name).string();
}

}

TEST(WadFile, FreedoomSpritesAndFlatsGetTheirNamespaces)
{
	std::filesystem::path path = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (!std::filesystem::exists(path)) GTEST_SKIP() << "freedoom is not installed";
	MessageLog log;
	ArchivePtr wad(FResourceFile::OpenResourceFile(path.c_str(), true, nullptr, RecordMessage));
	ASSERT_NE(wad, nullptr);
	// Where the markers stand comes from the file's own directory, so a new
	// release of the package does not break the test.
	const auto directory = testsupport::ReadWadDirectory(path);
	ASSERT_EQ(wad->entryCount, directory.size());
	const int spritesStart = testsupport::FindWadEntry(directory, "S_START");
	const int spritesEnd = testsupport::FindWadEntry(directory, "S_END");
	const int flatsStart = testsupport::FindWadEntry(directory, "F_START");
	const int flatsEnd = testsupport::FindWadEntry(directory, "F_END");
	ASSERT_LT(spritesStart, spritesEnd);
	ASSERT_LT(flatsStart, flatsEnd);
	ASSERT_GE(spritesStart, 0);
	ASSERT_GE(flatsStart, 0);
	EXPECT_EQ(Name(*wad, uint32_t(spritesStart)), "s_start");
	EXPECT_EQ(Name(*wad, uint32_t(spritesEnd)), "s_end");
	EXPECT_EQ(Name(*wad, uint32_t(flatsEnd)), "f_end");
	for (int marker : { spritesStart, spritesEnd, flatsStart, flatsEnd }) EXPECT_EQ(wad->entries[marker].ns, 0) << marker;
	for (int i = spritesStart + 1; i < spritesEnd; i++) ASSERT_EQ(wad->entries[i].ns, FileSys::ns_sprites) << i;
	for (int i = flatsStart + 1; i < flatsEnd; i++) ASSERT_EQ(wad->entries[i].ns, FileSys::ns_flats) << i;
	EXPECT_EQ(wad->entries[0].ns, 0);
	EXPECT_EQ(wad->entries[0].flags, FileSys::ENTRYF_WADNAME);
	EXPECT_EQ(log.countLevel(1) + log.countLevel(2), 0);
}

TEST(WadFile, LittleAndBigEndianWadsReadAlike)
{
	TempDir dir;
	for (bool bigEndian : { false, true })
	{
		SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
		MessageLog log;
		auto bytes = WadBuilder().bigEndian(bigEndian).lump("PLAYPAL", "palette bytes").lump("E1M1", "").lump("things", "t").build();
		auto wad = OpenBytes(dir, "endian.wad", bytes);
		ASSERT_NE(wad, nullptr);
		ASSERT_EQ(wad->entryCount, 3u);
		EXPECT_EQ(Name(*wad, 0), "playpal");
		EXPECT_EQ(wad->entries[0].position, 12u);
		EXPECT_EQ(Text(wad->Read(0)), "palette bytes");
		EXPECT_EQ(Text(wad->Read(2)), "t");
		EXPECT_EQ(wad->entries[1].length, 0u);
		EXPECT_TRUE(log.all().empty());
	}
}

TEST(WadFile, DirectoryEndingExactlyAtFileEndIsLittleEndian)
{
	TempDir dir;
	auto bytes = WadBuilder().lump("A", "0123456789").build();
	// The directory is the last thing in the file: count*16 + offset == length.
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(Text(wad->Read(0)), "0123456789");
}

TEST(WadFile, DirectoryFittingNeitherByteOrderIsRefused)
{
	TempDir dir;
	MessageLog log;
	auto bytes = WadBuilder().lump("A", "data").build();
	bytes[4] = 0x10; // count 0x10000001 in either order overruns the file
	bytes[7] = 0x10;
	auto path = dir.write(WadName, bytes);
	FileSys::FileReader reader;
	ASSERT_TRUE(reader.OpenFile(path.c_str()));
	ArchivePtr wad(FResourceFile::DoOpenResourceFile(WadName.c_str(), reader, true, nullptr, RecordMessage, nullptr));
	EXPECT_EQ(wad, nullptr);
	const uint32_t directory = uint32_t(bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (bytes[11] << 24));
	const uint64_t end = uint64_t(0x10000010) * 16 + directory;
	EXPECT_EQ(log.count(1, WadName + ": The file is damaged or cut short: its directory of 268435472 lumps at byte " +
								std::to_string(directory) + " would end at byte " + std::to_string(end) +
								", but the file ends at byte " + std::to_string(bytes.size()) + ".\n"),
		1) << (log.all().empty() ? "" : log.all()[0].text);
	// Refused after the magic matched, the reader still goes back to the caller.
	EXPECT_TRUE(reader.isOpen());
	EXPECT_EQ(reader.GetLength(), int64_t(bytes.size()));

	// Without a callback nothing breaks either.
	ArchivePtr quiet(FResourceFile::DoOpenResourceFile(WadName.c_str(), reader, true, nullptr, nullptr, nullptr));
	EXPECT_EQ(quiet, nullptr);
}

TEST(WadFile, TooShortOrWrongMagicIsNoWad)
{
	TempDir dir;
	MessageLog log;
	auto wrongMagic = WadBuilder().lump("A", "data").build();
	wrongMagic[0] = 'X';
	EXPECT_EQ(OpenBytes(dir, "magic.wad", wrongMagic), nullptr);
	EXPECT_TRUE(log.all().empty());
	// A WAD's signature on a file too short for its header is a WAD cut short.
	std::vector<uint8_t> shortFile = { 'P', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0 };
	EXPECT_EQ(OpenBytes(dir, "short.wad", shortFile), nullptr);
	EXPECT_EQ(log.count(1, WadPath(dir, "short.wad") + ": The file is cut short: its 12-byte header ends at byte 11.\n"), 1);
}

TEST(WadFile, WadOverFourGigabytesIsJudgedOnItsFullLength)
{
	TempDir dir;
	// A sparse file just over 4 GiB whose directory lies past the file
	// length's low 32 bits.
	auto bytes = WadBuilder().lump("A", "data").build();
	auto path = dir.write("big.wad", bytes);
	std::error_code error;
	std::filesystem::resize_file(path, (uint64_t(1) << 32) + 8, error);
	if (error) GTEST_SKIP() << "no sparse files here";
	MessageLog log;
	ArchivePtr wad(FResourceFile::OpenResourceFile(path.c_str(), true, nullptr, RecordMessage));
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(Text(wad->Read(0)), "data");
	EXPECT_EQ(log.countLevel(1), 0);
}

TEST(WadFile, DuplicateStartMarkerStaysGlobal)
{
	TempDir dir;
	MessageLog log;
	auto bytes = WadBuilder().marker("S_START").marker("S_START").lump("A", Filled(8)).lump("B", Filled(16)).marker("S_END").build();
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(log.count(2, WadPath(dir) + ": duplicate s_start marker found.\n"), 1);
	EXPECT_EQ(log.countLevel(2), 1);
	EXPECT_EQ(log.count(5, WadPath(dir) + ": Skipped empty sprite s_start (lump 1)\n"), 1);
	EXPECT_EQ(log.count(6, WadPath(dir) + ": Found s_start block at (0-4)\n"), 1);
	const int16_t expected[] = { 0, 0, 1, 1, 0 };
	for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(wad->entries[i].ns, expected[i]) << i;
}

TEST(WadFile, DuplicateEndMarkerExtendsTheBlock)
{
	TempDir dir;
	MessageLog log;
	auto bytes = WadBuilder().marker("S_START").lump("A", Filled(8)).marker("S_END").lump("B", Filled(8)).marker("S_END").build();
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(log.count(2, WadPath(dir) + ": duplicate s_end marker found.\n"), 1);
	EXPECT_EQ(log.countLevel(2), 1);
	EXPECT_EQ(log.count(6, WadPath(dir) + ": Found s_start block at (0-4)\n"), 1);
	EXPECT_EQ(wad->entries[1].ns, FileSys::ns_sprites);
	EXPECT_EQ(wad->entries[3].ns, FileSys::ns_sprites);
	// The first S_END lies inside the block; being too short it stays global.
	EXPECT_EQ(wad->entries[2].ns, 0);
}

TEST(WadFile, UnmatchedMarkersAreReported)
{
	TempDir dir;
	MessageLog log;
	auto bytes = WadBuilder().lump("FLAT1", Filled(4096)).lump("OTHER", Filled(100)).lump("FLAT2", Filled(4096))
		.marker("F_END").lump("AFTER", Filled(4096)).marker("S_START").lump("SPR", Filled(8)).build();
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(log.count(2, WadPath(dir) + ": f_end marker without corresponding f_start found.\n"), 1);
	EXPECT_EQ(log.count(6, WadPath(dir) + ": Marking flat1 as potential flat\n"), 1);
	EXPECT_EQ(log.count(6, WadPath(dir) + ": Marking flat2 as potential flat\n"), 1);
	EXPECT_EQ(wad->entries[0].flags & FileSys::ENTRYF_POSSIBLEFLAT, FileSys::ENTRYF_POSSIBLEFLAT);
	EXPECT_EQ(wad->entries[1].flags & FileSys::ENTRYF_POSSIBLEFLAT, 0);
	EXPECT_EQ(wad->entries[2].flags & FileSys::ENTRYF_POSSIBLEFLAT, FileSys::ENTRYF_POSSIBLEFLAT);
	EXPECT_EQ(wad->entries[4].flags & FileSys::ENTRYF_POSSIBLEFLAT, 0);
	for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(wad->entries[i].ns, 0);
	// A start marker without an end runs to the last lump.
	EXPECT_EQ(log.count(2, WadPath(dir) + ": s_start marker without corresponding s_end found.\n"), 1);
	EXPECT_EQ(wad->entries[6].ns, FileSys::ns_sprites);
}

TEST(WadFile, MarkerSpellings)
{
	struct Case
	{
		const char* start;
		const char* end;
		int16_t expected;
	};
	const Case cases[] = {
		{ "F_START", "F_END", FileSys::ns_flats },
		{ "FF_START", "FF_END", FileSys::ns_flats },
		{ "ss_start", "SS_END", FileSys::ns_sprites },
		{ "TX_START", "TX_END", FileSys::ns_textures },
		{ "TTX_START", "TX_END", 0 },
		{ "HI_START", "HI_END", FileSys::ns_hires },
		{ "VX_START", "VX_END", FileSys::ns_voxels },
		{ "C_START", "C_END", FileSys::ns_colormaps },
		{ "A_START", "A_END", FileSys::ns_acs },
		{ "V_START", "V_END", FileSys::ns_voices },
	};
	TempDir dir;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.start);
		MessageLog log;
		auto bytes = WadBuilder().marker(c.start).lump("INSIDE", Filled(64)).marker(c.end).build();
		auto wad = OpenBytes(dir, WadName, bytes);
		ASSERT_NE(wad, nullptr);
		EXPECT_EQ(wad->entries[1].ns, c.expected);
		EXPECT_EQ(wad->entries[0].ns, 0);
		EXPECT_EQ(wad->entries[2].ns, 0);
	}
}

TEST(WadFile, OverlappingBlocksKeepTheFirstNamespace)
{
	TempDir dir;
	MessageLog log;
	auto bytes = WadBuilder().marker("F_START").marker("S_START").lump("A", Filled(8)).lump("B", Filled(8))
		.marker("S_END").lump("C", Filled(4096)).marker("F_END").build();
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(wad->entries[2].ns, FileSys::ns_sprites);
	EXPECT_EQ(wad->entries[3].ns, FileSys::ns_sprites);
	EXPECT_EQ(wad->entries[5].ns, FileSys::ns_flats);
	EXPECT_EQ(log.count(2, WadPath(dir) + ": Overlapping namespaces found (lump 2)\n"), 1);
	EXPECT_EQ(log.countLevel(2), 1);
}

TEST(WadFile, SkinMovesEveryLumpToItsOwnNamespace)
{
	TempDir dir;
	MessageLog log;
	auto skinWad = WadBuilder().lump("S_SKIN1", "name = marine").lump("MAP01", "").lump("DSPAIN", Filled(20)).build();
	auto first = OpenBytes(dir, "skin1.wad", skinWad);
	auto second = OpenBytes(dir, "skin2.wad", WadBuilder().lump("S_SKIN", "name = other").build());
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_STREQ(first->entries[0].name, "S_SKIN");
	int16_t skinSpace = first->entries[0].ns;
	EXPECT_GE(skinSpace, FileSys::ns_firstskin);
	for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(first->entries[i].ns, skinSpace);
	EXPECT_EQ(second->entries[0].ns, skinSpace + 1);
	EXPECT_EQ(log.count(3, WadPath(dir, "skin1.wad") + ": The maps will not be loaded because it has a skin.\n"), 1);
	EXPECT_EQ(log.count(3, "You should remove the skin from the wad to play these maps.\n"), 1);
	EXPECT_EQ(log.count(3, WadPath(dir, "skin2.wad") + ": The maps will not be loaded because it has a skin.\n"), 0);
}

TEST(WadFile, LzssLumpsAreUnpackedOnRead)
{
	// "ABC", a back reference repeating it twice, "X", then the end mark.
	const std::vector<uint8_t> packed = { 0x28, 'A', 'B', 'C', 0x00, 0x25, 'X', 0x00, 0x00 };
	TempDir dir;
	MessageLog log;
	auto bytes = WadBuilder().lump("\xC3OLORMAP", packed).lump("PLAIN", "plain").build();
	// The packed lump's directory record claims the unpacked size.
	uint32_t directory = uint32_t(bytes[8] | (bytes[9] << 8));
	bytes[directory + 4] = 10;
	// List the packed lump second, so the next record's offset is not the end
	// of its data.
	SwapDirectoryRecords(bytes, 0, 1);
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	const ArchiveEntry& entry = wad->entries[1];
	EXPECT_STREQ(entry.name, "colormap");
	EXPECT_EQ(entry.method, FileSys::MethodLzss);
	EXPECT_EQ(entry.flags, 0x18);
	EXPECT_EQ(entry.length, 10u);
	EXPECT_EQ(entry.compressedLength, packed.size());
	EXPECT_EQ(Text(wad->Read(1)), "ABCABCABCX");
	EXPECT_EQ(Text(wad->Read(0)), "plain");
	for (int kind : { 0, 1, 2 })
	{
		auto reader = wad->GetEntryReader(1, kind, FileSys::READERFLAG_RANDOMACCESS);
		char buffer[16] = {};
		ASSERT_EQ(reader.Read(buffer, 10), 10) << kind;
		EXPECT_EQ(std::string(buffer, 10), "ABCABCABCX");
	}
	EXPECT_EQ(log.countLevel(2), 0);
}

TEST(WadFile, LastLzssLumpRunsToTheFileEnd)
{
	const std::vector<uint8_t> packed = { 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 0x00, 0x00 };
	TempDir dir;
	auto bytes = WadBuilder().lump("PLAIN", "plain").lump("\xD0" "ACKED", packed).build();
	uint32_t directory = uint32_t(bytes[8] | (bytes[9] << 8));
	bytes[directory + 16 + 4] = 8;
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(wad->entries[1].compressedLength, bytes.size() - wad->entries[1].position);
	EXPECT_EQ(Text(wad->Read(1)), "abcdefgh");
}

TEST(WadFile, LzssLumpDeclaringMoreThanItsDataCanHoldIsRefused)
{
	// 4 packed bytes cannot unpack to 3.75 GiB; the read must not ask for it.
	TempDir dir;
	auto bytes = WadBuilder().lump("\xC3OLORMAP", std::vector<uint8_t>{ 0x00, 'a', 'b', 'c' }).build();
	ASSERT_EQ(bytes.size(), 32u);
	uint32_t directory = uint32_t(bytes[8] | (bytes[9] << 8));
	const uint8_t declared[] = { 0x00, 0x00, 0x00, 0xF0 };
	std::copy(std::begin(declared), std::end(declared), bytes.begin() + directory + 4);
	auto wad = OpenBytes(dir, WadName, bytes);
	ASSERT_NE(wad, nullptr);
	ASSERT_EQ(wad->entries[0].length, 0xF0000000u);
	try
	{
		wad->Read(0);
		ADD_FAILURE() << "the read succeeded";
	}
	catch (const FileSys::FileSystemException& error)
	{
		// The last packed lump's data runs to the file's end: 4 bytes and the directory.
		EXPECT_STREQ(error.what(), "Declared size of 4026531840 bytes is more than 20 compressed bytes can produce");
	}
}

TEST(WadFile, InvalidNameCharactersAreReportedAndStored)
{
	TempDir dir;
	MessageLog log;
	auto wad = OpenBytes(dir, WadName, WadBuilder().lump("A\xC2" "C", "data").build());
	ASSERT_NE(wad, nullptr);
	EXPECT_EQ(log.count(2, WadPath(dir) + ": Lump name A\xC2" "C contains invalid characters\n"), 1);
	EXPECT_EQ(wad->entries[0].method, 0);
	EXPECT_EQ(wad->entries[0].flags, FileSys::ENTRYF_WADNAME);
	EXPECT_STREQ(wad->entries[0].name, "a\xC2" "c");
}

TEST(WadFile, LumpOutsideTheFileIsKeptButUnreadable)
{
	auto bytes = WadBuilder().lump("GOOD", "good").lump("BAD", "bad!").lump("LAST", "last").build();
	uint32_t directory = uint32_t(bytes[8] | (bytes[9] << 8));
	// BAD claims 1000 bytes: far past the end of the file.
	bytes[directory + 16 + 4] = 0xE8;
	bytes[directory + 16 + 5] = 0x03;
	TempDir dir;
	for (bool inMemory : { false, true })
	{
		SCOPED_TRACE(inMemory ? "memory" : "file");
		MessageLog log;
		auto wad = inMemory ? OpenMemory(WadName, bytes) : OpenBytes(dir, WadName, bytes);
		ASSERT_NE(wad, nullptr);
		ASSERT_EQ(wad->entryCount, 3u);
		EXPECT_EQ(log.countLevel(2), 1);
		EXPECT_EQ(Text(wad->Read(0)), "good");
		EXPECT_EQ(Text(wad->Read(2)), "last");
		EXPECT_TRUE(wad->Read(1).empty());
		for (int kind : { 0, 1, 2 }) EXPECT_FALSE(wad->GetEntryReader(1, kind, 0).isOpen()) << kind;
		auto raw = wad->GetRawData(1);
		EXPECT_EQ(raw.mBuffer, nullptr);
		EXPECT_EQ(raw.mSize, 0u);
	}
}

TEST(WadFile, MemoryBackedWadLendsItsBytes)
{
	auto bytes = WadBuilder().lump("ONE", "first").lump("TWO", "second").build();
	auto wad = OpenMemory(WadName, bytes);
	ASSERT_NE(wad, nullptr);
	auto data = wad->Read(1);
	EXPECT_FALSE(data.isOwned());
	EXPECT_EQ(Text(data), "second");
	EXPECT_EQ(data.string(), wad->reader.DirectBuffer() + wad->entries[1].position);
}

TEST(WadFile, OtherThreadsDoNotDisturbTheMainThreadsWindow)
{
	FileSys::SetMainThread();
	ASSERT_TRUE(FileSys::mainThread);
	std::string first, second;
	for (int i = 0; i < 3000; i++) first += char('a' + i % 26);
	for (int i = 0; i < 3000; i++) second += char('0' + i % 10);
	TempDir dir;
	auto wad = OpenBytes(dir, WadName, WadBuilder().lump("A", first).lump("B", second).build());
	ASSERT_NE(wad, nullptr);

	auto window = wad->GetEntryReader(0, FileSys::READERKIND_WINDOW, 0);
	std::string readBack(3000, 0);
	ASSERT_EQ(window.Read(readBack.data(), 1500), 1500);

	std::string otherThread;
	bool otherWasMain = true;
	std::thread worker([&] {
		otherWasMain = FileSys::mainThread;
		FileSys::SetMainThread(); // too late: the test thread already is the main thread
		auto copy = wad->GetEntryReader(1, FileSys::READERKIND_MEMORY, 0);
		otherThread.resize(3000);
		if (copy.Read(otherThread.data(), 3000) != 3000) otherThread.clear();
		otherWasMain = otherWasMain || FileSys::mainThread;
	});
	worker.join();
	EXPECT_FALSE(otherWasMain);
	EXPECT_EQ(otherThread, second);

	ASSERT_EQ(window.Read(readBack.data() + 1500, 1500), 1500);
	EXPECT_EQ(readBack, first);
}

TEST(WadFile, HashIdentifiesSizeCountAndDirectory)
{
	TempDir dir;
	auto wad = OpenBytes(dir, WadName, WadBuilder().lump("PLAYPAL", "abc").lump("E1M1", "").build());
	ASSERT_NE(wad, nullptr);
	// Length 47 (0x2F), 2 entries, then MD5 of "playpal\0" 03 00.. "e1m1\0" 00 00..,
	// worked out with an independent MD5.
	EXPECT_STREQ(wad->GetHash(), "0000002F-0002-F77708D6DD892744D43DD705D0DE559D");
}
