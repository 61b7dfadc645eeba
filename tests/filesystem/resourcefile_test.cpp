#include "archive_test_helpers.h"
#include "support/fixtures.h"
#include "filesystem/md5.h"
#include "filesystem/resource_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

using namespace archivetest;
using FileSys::FResourceFile;
using FileSys::LumpFilterInfo;
using testsupport::TempDir;
using testsupport::WadBuilder;
using testsupport::ZipBuilder;

namespace
{

ArchivePtr OpenZip(const TempDir& dir, const std::vector<std::string>& members, LumpFilterInfo* filter,
	const std::string& name = "mymod.pk3")
{
	ZipBuilder builder;
	for (auto& member : members) builder.member(member, "content of " + member);
	return OpenBytes(dir, name, builder.build(), filter);
}

LumpFilterInfo DefinitionFilter()
{
	LumpFilterInfo filter;
	filter.definitionLumpNames = { "zovavivo", "mapinfo", "maps/" };
	filter.specialFolders = { "flats/", "sprites/" };
	return filter;
}

std::string HexDigest(const uint8_t* digest)
{
	char text[33];
	for (int i = 0; i < 16; i++) snprintf(text + i * 2, 3, "%02x", digest[i]);
	return text;
}

}

TEST(Md5, MatchesTheReferenceDigests)
{
	struct Case
	{
		std::string input;
		const char* digest;
	};
	const Case cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72" },
		{ "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
		{ "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
			"57edf4a22be3c955ac49da2e2107b67a" },
	};
	for (const Case& c : cases)
	{
		for (size_t piece : { size_t(1), size_t(7), size_t(64), size_t(1000) })
		{
			FileSys::md5::md5_state_s state;
			FileSys::md5::md5_init(&state);
			for (size_t at = 0; at < c.input.size(); at += piece)
			{
				size_t take = std::min(piece, c.input.size() - at);
				FileSys::md5::md5_append(&state, reinterpret_cast<const uint8_t*>(c.input.data() + at), take);
			}
			uint8_t digest[16];
			FileSys::md5::md5_finish(&state, digest);
			EXPECT_EQ(HexDigest(digest), c.digest) << c.input << " in pieces of " << piece;
		}
	}
}

TEST(ResourceFile, NormalizeFileName)
{
	struct Case
	{
		const char* input;
		int codePage;
		std::string expected;
	};
	const Case cases[] = {
		{ "CAF\x82.TXT", 0, "caf@.txt" },
		{ "CAF\x82.TXT", 437, "caf\xC3\xA9.txt" },
		{ "Maps\\MAP01.WAD", 0, "maps/map01.wad" },
		{ "Sprites/TROO\xC3\x80" "1.png", 0, "sprites/troo\xC3\xA0" "1.png" },
		{ "", 0, "" },
	};
	FResourceFile archive("names", nullptr);
	for (const Case& c : cases) EXPECT_EQ(archive.NormalizeFileName(c.input, c.codePage), c.expected) << c.input;
	EXPECT_STREQ(archive.NormalizeFileName(nullptr, 0), "");
}

TEST(ResourceFile, BackslashNamesInAZipBecomePaths)
{
	TempDir dir;
	auto zip = OpenZip(dir, { "Maps\\MAP01.WAD" }, nullptr);
	ASSERT_NE(zip, nullptr);
	EXPECT_STREQ(zip->entries[0].name, "maps/map01.wad");
	EXPECT_EQ(zip->FindEntry("MAPS/Map01.wad"), 0);
	EXPECT_EQ(zip->FindEntry("maps\\map01.wad"), -1);
	EXPECT_EQ(zip->FindEntry("bad\xFF"), -1);
}

TEST(ResourceFile, CommonRootFolderIsStrippedOnlyWithADefinitionLump)
{
	struct Case
	{
		const char* what;
		std::vector<std::string> members;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ "definition under the folder", { "mymod/sprites/a.png", "MyMod/ZOVAVIVO.txt", "mymod/readme.txt" },
			{ "readme.txt", "sprites/a.png", "zovavivo.txt" } },
		{ "no definition lump", { "mymod/sprites/a.png", "mymod/readme.txt" },
			{ "mymod/readme.txt", "mymod/sprites/a.png" } },
		{ "candidate falls back to the first folder", { "a/b/x.txt", "a/c/y.txt", "a/mapinfo.txt" },
			{ "b/x.txt", "c/y.txt", "mapinfo.txt" } },
		{ "deepest folder kept when all share it", { "a/b/x.txt", "a/b/mapinfo" }, { "mapinfo", "x.txt" } },
		{ "two root folders", { "one/mapinfo", "two/x.txt" }, { "one/mapinfo", "two/x.txt" } },
		{ "a file at the root", { "mapinfo", "mymod/x.txt" }, { "mapinfo", "mymod/x.txt" } },
		{ "special folder first", { "flats/", "flats/floor.png", "flats/mapinfo" },
			{ "flats/", "flats/floor.png", "flats/mapinfo" } },
	};
	TempDir dir;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		LumpFilterInfo filter = DefinitionFilter();
		std::vector<std::string> members = c.members;
		// A "flats/" record with a size, so that it survives as an entry.
		ZipBuilder builder;
		for (auto& member : members) builder.member(member, "x");
		auto zip = OpenBytes(dir, "mymod.pk3", builder.build(), &filter);
		ASSERT_NE(zip, nullptr);
		EXPECT_EQ(Names(*zip), c.expected);
	}
	// Without a filter the entries are only sorted.
	auto unfiltered = OpenZip(dir, { "mymod/zovavivo.txt", "mymod/a.txt" }, nullptr);
	ASSERT_NE(unfiltered, nullptr);
	EXPECT_EQ(Names(*unfiltered), (std::vector<std::string>{ "mymod/a.txt", "mymod/zovavivo.txt" }));
}

TEST(ResourceFile, GameFiltersApplyFromGeneralToSpecific)
{
	TempDir dir;
	LumpFilterInfo filter = DefinitionFilter();
	filter.gameFilters = { "doom.id.doom2" };
	auto zip = OpenZip(dir,
		{ "filter/doom/a.txt", "filter/doom.id/b.txt", "filter/doom.id.doom2/c.txt", "filter/heretic/d.txt", "plain.txt" },
		&filter);
	ASSERT_NE(zip, nullptr);
	EXPECT_EQ(Names(*zip), (std::vector<std::string>{ "", "plain.txt", "a.txt", "b.txt", "c.txt" }));
	EXPECT_EQ(Text(zip->Read(4)), "content of filter/doom.id.doom2/c.txt");
}

TEST(ResourceFile, RootFilterFolderStopsFolderStripping)
{
	TempDir dir;
	LumpFilterInfo filter = DefinitionFilter();
	filter.gameFilters = { "heretic" };
	// Were "filter/doom/" taken for a common root, Doom's content would
	// survive in a Heretic game.
	auto zip = OpenZip(dir, { "filter/doom/zovavivo.txt", "filter/doom/x.txt" }, &filter);
	ASSERT_NE(zip, nullptr);
	EXPECT_EQ(Names(*zip), (std::vector<std::string>{ "", "" }));
}

TEST(ResourceFile, RejectedNamesAreDropped)
{
	TempDir dir;
	LumpFilterInfo filter;
	filter.rejectPatterns = { "*.exe", "*/__macosx/*", "[0123456789]*" };
	auto zip = OpenZip(dir, { "setup.exe", "mod/__MACOSX/x.png", "1st.txt", "keep.txt" }, &filter);
	ASSERT_NE(zip, nullptr);
	EXPECT_EQ(Names(*zip), (std::vector<std::string>{ "", "", "", "keep.txt" }));
}

TEST(ResourceFile, NestedArchivesAreMarked)
{
	struct Case
	{
		const char* name;
		bool nested;
	};
	const Case cases[] = {
		{ "e1m1.wad", true },
		{ "mymod/e1m1.wad", true },
		{ "maps/e1m1.wad", false },
		{ "e1m1.wad.bak", false },
		{ "extras/bonus.dat", true },
	};
	TempDir dir;
	LumpFilterInfo filter;
	filter.embeddedWadNames = { "Extras/Bonus.dat" };
	std::vector<std::string> members;
	for (const Case& c : cases) members.push_back(c.name);
	auto zip = OpenZip(dir, members, &filter, "mymod.pk3");
	ASSERT_NE(zip, nullptr);
	for (const Case& c : cases)
	{
		int entry = zip->FindEntry(c.name);
		ASSERT_GE(entry, 0) << c.name;
		EXPECT_EQ((zip->entries[entry].flags & FileSys::ENTRYF_NESTEDARCHIVE) != 0, c.nested) << c.name;
	}
	EXPECT_TRUE(zip->IsFileInFolder("MyMod/E1M1.wad"));
	EXPECT_FALSE(zip->IsFileInFolder("other/e1m1.wad"));
}

TEST(ResourceFile, BadEntryNumbersGiveNothing)
{
	FileSys::SetMainThread();
	TempDir dir;
	auto wad = OpenBytes(dir, "bad.wad", WadBuilder().lump("A", "data").marker("EMPTY").build());
	auto zip = OpenBytes(dir, "bad.pk3", ZipBuilder().member("a.txt", "data").member("empty.txt", "").build());
	for (FResourceFile* archive : { wad.get(), zip.get() })
	{
		ASSERT_NE(archive, nullptr);
		SCOPED_TRACE(archive->archivePath);
		for (uint32_t entry : { archive->entryCount, archive->entryCount + 100, 0xFFFFFFFFu })
		{
			for (int kind : { 0, 1, 2 }) EXPECT_FALSE(archive->GetEntryReader(entry, kind, 0).isOpen());
			EXPECT_TRUE(archive->Read(entry).empty());
			auto raw = archive->GetRawData(entry);
			EXPECT_EQ(raw.mBuffer, nullptr);
			EXPECT_EQ(raw.mSize, 0u);
		}
		int empty = archive->FindEntry(archive == wad.get() ? "empty" : "empty.txt");
		ASSERT_GE(empty, 0);
		// An empty memory block opens nothing.
		EXPECT_FALSE(archive->GetEntryReader(uint32_t(empty), FileSys::READERKIND_MEMORY, 0).isOpen());
		EXPECT_TRUE(archive->GetEntryReader(uint32_t(empty), FileSys::READERKIND_WINDOW, 0).isOpen());
		EXPECT_TRUE(archive->Read(uint32_t(empty)).empty());
	}
}

TEST(ResourceFile, RawDataOfAStoredLump)
{
	TempDir dir;
	auto wad = OpenBytes(dir, "raw.wad", WadBuilder().lump("A", "stored bytes").build());
	ASSERT_NE(wad, nullptr);
	auto raw = wad->GetRawData(0);
	ASSERT_NE(raw.mBuffer, nullptr);
	EXPECT_EQ(raw.mMethod, FileSys::MethodStored);
	EXPECT_EQ(raw.mSize, 12u);
	EXPECT_EQ(raw.mCompressedSize, 12u);
	EXPECT_EQ(std::string(raw.mBuffer, 12), "stored bytes");
	EXPECT_EQ(raw.mCRC32, uint32_t(crc32(0, reinterpret_cast<const Bytef*>("stored bytes"), 12)));
	raw.Clean();
}

TEST(ResourceFile, FilesNoProbeTakesOpenNothing)
{
	TempDir dir;
	MessageLog log;
	auto path = dir.write("notes.txt", std::string("just some text, no archive at all"));
	ArchivePtr archive(FResourceFile::OpenResourceFile(path.c_str(), true, nullptr, nullptr));
	EXPECT_EQ(archive, nullptr);
	// Without containerOnly the last probe takes any file as one lump.
	ArchivePtr lump(FResourceFile::OpenResourceFile(path.c_str(), false, nullptr, nullptr));
	ASSERT_NE(lump, nullptr);
	EXPECT_EQ(lump->entryCount, 1u);
	EXPECT_EQ(FResourceFile::OpenResourceFile((dir.path() / "missing.wad").c_str()), nullptr);
	FileSys::FileReader closed;
	EXPECT_EQ(FResourceFile::OpenResourceFile("closed", closed, true), nullptr);
	EXPECT_TRUE(log.all().empty());
}

TEST(ResourceFile, ArchivesShareAGivenPool)
{
	TempDir dir;
	FileSys::StringPool pool(10240, true);
	auto bytes = WadBuilder().lump("A", "a").build();
	auto path = dir.write("pooled.wad", bytes);
	{
		ArchivePtr wad(FResourceFile::OpenResourceFile(path.c_str(), true, nullptr, nullptr, &pool));
		ASSERT_NE(wad, nullptr);
		EXPECT_EQ(wad->namePool, &pool);
	}
	// The pool outlives the archive and still hands out memory.
	EXPECT_NE(pool.Strdup("still usable"), nullptr);
}

// A container that is refused says why in words a player can act on: a WAD
// or ZIP cut short says so and where, a missing file the system's reason,
// and a file no format knows nothing (it is simply something else).
TEST(ResourceFile, ARefusedContainerGivesTheReason)
{
	TempDir dir;
	const auto wad = WadBuilder().lump("A", std::string(100, 'a')).lump("B", "b").build();
	const auto zip = ZipBuilder().member("info.json", "{}").member("globals.json", "{}").build();
	auto cut = [](std::vector<uint8_t> bytes, size_t length) {
		bytes.resize(length);
		return bytes;
	};
	struct Case
	{
		const char* name;
		std::vector<uint8_t> bytes;
		bool opens;
		std::string reason;
	};
	const Case cases[] = {
		{"whole.wad", wad, true, ""},
		{"half.wad", cut(wad, wad.size() / 2), false,
			"The file is damaged or cut short: its directory of 2 lumps at byte 113 would end at byte 145, but the "
			"file ends at byte " + std::to_string(wad.size() / 2) + "."},
		{"header.wad", cut(wad, 8), false, "The file is cut short: its 12-byte header ends at byte 8."},
		{"half.zip", cut(zip, zip.size() / 2), false,
			"The file is damaged or cut short: the end of its directory is missing."},
		{"text.wad", std::vector<uint8_t>{'n', 'o', ' ', 'w', 'a', 'd'}, false, ""},
	};
	for (const Case& c : cases)
	{
		std::string reason = "stale";
		const auto path = dir.write(c.name, c.bytes);
		ArchivePtr archive(FResourceFile::OpenContainer(path.c_str(), reason));
		EXPECT_EQ(archive != nullptr, c.opens) << c.name;
		EXPECT_EQ(reason, c.reason) << c.name;
	}
	std::string reason;
	EXPECT_EQ(FResourceFile::OpenContainer((dir.path() / "missing.wad").c_str(), reason), nullptr);
	EXPECT_EQ(reason, strerror(ENOENT));
}
