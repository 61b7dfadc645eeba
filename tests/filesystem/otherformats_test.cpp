// PAK, GRP, RFF, SSI, HOG, MVL, WH and single files, built byte by byte here.

#include "archive_test_helpers.h"
#include "filesystem/decompress.h"
#include "support/fixtures.h"
#include "filesystem/resource_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace archivetest;
using FileSys::ArchiveEntry;
using FileSys::FResourceFile;
using testsupport::putLE32;
using testsupport::TempDir;

namespace
{

Bytes_t Ascending(size_t size, uint8_t first)
{
	Bytes_t data(size);
	for (size_t i = 0; i < size; i++) data[i] = uint8_t(first + i);
	return data;
}

}

TEST(OtherFormats, PakEntriesComeFromTheDirectory)
{
	TempDir dir;
	// A directory length of 100 holds one whole 64-byte record.
	auto archive = OpenBytes(dir, "id1.pak", BuildPak({ { "Maps/E1M1.BSP", Bytes("map data") } }, 100));
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 1u);
	EXPECT_STREQ(archive->entries[0].name, "maps/e1m1.bsp");
	EXPECT_EQ(archive->entries[0].flags, FileSys::ENTRYF_PATHNAME);
	EXPECT_EQ(archive->entries[0].resourceId, -1);
	EXPECT_EQ(Text(archive->Read(0)), "map data");
	EXPECT_NE(archive->GetHash()[0], 0);
}

TEST(OtherFormats, PakIsSortedAndFiltered)
{
	TempDir dir;
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "doom" };
	auto archive = OpenBytes(dir, "mod.pak",
		BuildPak({ { "zz.txt", Bytes("z") }, { "filter/doom/a.txt", Bytes("doom") }, { "filter/heretic/b.txt", Bytes("h") } }),
		&filter);
	ASSERT_TRUE(archive);
	auto names = Names(*archive);
	ASSERT_EQ(names.size(), 3u);
	EXPECT_EQ(names[0], "");
	EXPECT_EQ(names[1], "zz.txt");
	EXPECT_EQ(names[2], "a.txt");
	EXPECT_EQ(Text(archive->Read(2)), "doom");
}

TEST(OtherFormats, GrpMembersFollowTheDirectory)
{
	TempDir dir;
	auto archive = OpenBytes(dir, "duke3d.grp",
		BuildGrp({ { "ABCDEFGHIJKL", Ascending(10, 1) }, { "EMPTY.MAP", {} }, { "LAST.VOC", Ascending(5, 100) } }));
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 3u);
	// A 12-character name fills its field without a terminator.
	EXPECT_STREQ(archive->entries[0].name, "abcdefghijkl");
	const uint64_t positions[] = { 64, 74, 74 };
	const uint64_t lengths[] = { 10, 0, 5 };
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(archive->entries[i].position, positions[i]) << i;
		EXPECT_EQ(archive->entries[i].length, lengths[i]) << i;
		EXPECT_EQ(archive->entries[i].compressedLength, lengths[i]) << i;
	}
	auto last = archive->Read(2);
	EXPECT_EQ(Bytes_t(last.bytes(), last.bytes() + last.size()), Ascending(5, 100));
}

TEST(OtherFormats, RffDirectoryIsUnscrambledAndFlaggedMembersDecrypted)
{
	const Bytes_t plain = Ascending(300, 7);
	Bytes_t scrambled = plain;
	for (size_t i = 0; i < 256; i++) scrambled[i] ^= uint8_t(i >> 1);

	Bytes_t out = { 'R', 'F', 'F', 0x1a, 0, 0, 0, 0 };
	const uint32_t directoryOffset = 16 + 300 + 300;
	putLE32(out, directoryOffset);
	putLE32(out, 2);
	Append(out, scrambled);
	Append(out, plain);
	Bytes_t directory;
	auto record = [&](uint32_t position, uint8_t flags, const std::string& extension, const std::string& name,
					  uint32_t id) {
		PutText(directory, "", 16);
		putLE32(directory, position);
		putLE32(directory, 300);
		PutText(directory, "", 8);
		directory.push_back(flags);
		PutText(directory, extension, 3);
		PutText(directory, name, 8);
		putLE32(directory, id);
	};
	record(16, 0x10, "RAW", "SOUND", 42);
	record(316, 0, "MAP", "E1M1", 7);
	FileSys::BloodCrypt(directory.data(), int(directoryOffset), int(directory.size()));
	Append(out, directory);

	TempDir dir;
	auto archive = OpenBytes(dir, "blood.rff", out);
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 2u);
	EXPECT_STREQ(archive->entries[0].name, "sound.raw");
	EXPECT_EQ(archive->entries[0].resourceId, 42);
	EXPECT_EQ(archive->entries[0].method, FileSys::MethodRffCrypt);
	EXPECT_EQ(archive->entries[0].flags, FileSys::ENTRYF_PACKED);
	EXPECT_STREQ(archive->entries[1].name, "e1m1.map");
	EXPECT_EQ(archive->entries[1].method, FileSys::MethodStored);
	for (uint32_t i = 0; i < 2; i++)
	{
		auto data = archive->Read(i);
		EXPECT_EQ(Bytes_t(data.bytes(), data.bytes() + data.size()), plain) << i;
	}
}

TEST(OtherFormats, BloodCryptIsItsOwnInverse)
{
	Bytes_t data = Ascending(40, 3);
	const Bytes_t original = data;
	FileSys::BloodCrypt(data.data(), 0x1234, int(data.size()));
	// Key 0x34 for bytes 0 and 1, then 0x35: the key is taken as a byte.
	EXPECT_EQ(data[0], uint8_t(original[0] ^ 0x34));
	EXPECT_EQ(data[2], uint8_t(original[2] ^ 0x35));
	FileSys::BloodCrypt(data.data(), 0x1234, int(data.size()));
	EXPECT_EQ(data, original);
}

TEST(OtherFormats, SsiOffersReversedExtensions)
{
	for (int version : { 1, 2 })
	{
		SCOPED_TRACE(version);
		TempDir dir;
		auto archive = OpenBytes(dir, "addon.ssi",
			BuildSsi(version, { { "AB.NOC", Bytes("con text") }, { "CD.TAD", Bytes("dat") }, { "EF.PRG", Bytes("grp") } }));
		ASSERT_TRUE(archive);
		EXPECT_EQ(Names(*archive), (std::vector<std::string>{ "ab.noc", "ab.con", "cd.tad", "cd.dat", "ef.prg", "ef.grp" }));
		const uint64_t dataStart = (version == 2 ? 267 : 254) + 3 * 121;
		EXPECT_EQ(archive->entries[0].position, dataStart);
		EXPECT_EQ(archive->entries[1].position, dataStart);
		EXPECT_EQ(archive->entries[2].position, dataStart + 8);
		EXPECT_EQ(Text(archive->Read(1)), "con text");
		EXPECT_EQ(Text(archive->Read(3)), "dat");
		EXPECT_EQ(archive->entries[4].flags & FileSys::ENTRYF_NESTEDARCHIVE, 0);
		EXPECT_EQ(archive->entries[5].flags & FileSys::ENTRYF_NESTEDARCHIVE, FileSys::ENTRYF_NESTEDARCHIVE);
	}
}

TEST(OtherFormats, MalformedSsiHeadersAreNotSsi)
{
	struct Case
	{
		const char* what;
		Bytes_t bytes;
	};
	Bytes_t badVersion = BuildSsi(1, { { "AB.CON", Bytes("x") } });
	badVersion[0] = 3;
	Bytes_t paddingNotZero = BuildSsi(1, { { "AB.CON", Bytes("x") } });
	paddingNotZero[8 + 1 + 20] = 'x';
	const Case cases[] = {
		{ "title length byte 5, text of 6", BuildSsi(1, { { "AB.CON", Bytes("x") } }, 5, INT32_MIN, "Title6") },
		{ "title length byte above 32", BuildSsi(1, { { "AB.CON", Bytes("x") } }, 33) },
		{ "version 3", badVersion },
		{ "bytes behind the title", paddingNotZero },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.what);
		TempDir dir;
		MessageLog log;
		EXPECT_FALSE(OpenBytes(dir, "addon.ssi", test.bytes));
		EXPECT_EQ(log.countLevel(1), 0);
	}
}

TEST(OtherFormats, ImpossibleDirectoryCountsAreRefusedAtTheProbe)
{
	Bytes_t hugeGrp = Bytes("KenSilverman");
	putLE32(hugeGrp, 0x7FFFFFFF);
	hugeGrp.resize(100, 0);

	Bytes_t negativeMvl = Bytes("DMVL");
	putLE32(negativeMvl, 0xFFFFFFFF);
	negativeMvl.resize(100, 0);

	Bytes_t pastEndPak = Bytes("PACK");
	putLE32(pastEndPak, 12);
	putLE32(pastEndPak, 64 * 1000);
	pastEndPak.resize(100, 0);

	Bytes_t pastEndRff = { 'R', 'F', 'F', 0x1a, 0, 0, 0, 0 };
	putLE32(pastEndRff, 16);
	putLE32(pastEndRff, 0x10000000);
	pastEndRff.resize(100, 0);

	// A member size of -1 would make a length of 2^64 - 1.
	Bytes_t negativeSizeSsi = BuildSsi(1, { { "AB.CON", Bytes_t(4, 0) } });
	for (int i = 0; i < 4; i++) negativeSizeSsi[254 + 13 + i] = 0xff;

	const struct
	{
		const char* name;
		Bytes_t bytes;
	} cases[] = {
		{ "huge.grp", hugeGrp },
		{ "negative.mvl", negativeMvl },
		{ "pastend.pak", pastEndPak },
		{ "pastend.rff", pastEndRff },
		{ "negative.ssi", BuildSsi(1, {}, -1, -2) },
		{ "pastend.ssi", BuildSsi(1, { { "AB.CON", Bytes("x") } }, -1, 1000) },
		{ "negativesize.ssi", negativeSizeSsi },
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.name);
		TempDir dir;
		{
			MessageLog log;
			EXPECT_FALSE(OpenBytes(dir, test.name, test.bytes));
			ASSERT_EQ(log.countLevel(1), 1);
			EXPECT_NE(log.all()[0].text.find(test.name), std::string::npos) << log.all()[0].text;
		}
		// The probe loop goes on: the last probe takes the file as one lump.
		auto path = dir.write(test.name, test.bytes);
		ArchivePtr lump(FResourceFile::OpenResourceFile(path.c_str(), false, nullptr, RecordMessage));
		ASSERT_TRUE(lump);
		ASSERT_EQ(lump->entryCount, 1u);
		EXPECT_EQ(lump->entries[0].length, test.bytes.size());
	}
}

TEST(OtherFormats, HogListsEveryMemberToTheEnd)
{
	Bytes_t out = Bytes("DHF");
	const std::vector<ArchiveMember> members = { { "DESCENT.TXB", Bytes("briefing") }, { "EMPTY.PIG", {} },
		{ "TWELVECHARS1", Bytes("last member") } };
	for (auto& member : members)
	{
		PutText(out, member.name, 13);
		putLE32(out, uint32_t(member.data.size()));
		Append(out, member.data);
	}
	TempDir dir;
	auto archive = OpenBytes(dir, "descent.hog", out);
	ASSERT_TRUE(archive);
	EXPECT_EQ(Names(*archive), (std::vector<std::string>{ "descent.txb", "empty.pig", "twelvechars1" }));
	EXPECT_EQ(archive->entries[0].position, 3u + 17u);
	EXPECT_EQ(Text(archive->Read(0)), "briefing");
	EXPECT_EQ(Text(archive->Read(2)), "last member");
}

TEST(OtherFormats, HogMemberPassingTheEndEndsTheChain)
{
	Bytes_t out = Bytes("DHF");
	PutText(out, "FIRST.TXT", 13);
	putLE32(out, 5);
	Append(out, Bytes("first"));
	PutText(out, "CUT.TXT", 13);
	putLE32(out, 1000);
	Append(out, Bytes("only a part"));
	TempDir dir;
	auto archive = OpenBytes(dir, "cut.hog", out);
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 2u);
	EXPECT_EQ(Text(archive->Read(0)), "first");
	EXPECT_FALSE(archive->GetEntryReader(1, FileSys::READERKIND_WINDOW, 0).isOpen());
}

TEST(OtherFormats, MvlMembersFollowTheDirectory)
{
	Bytes_t out = Bytes("DMVL");
	putLE32(out, 2);
	PutText(out, "INTRO.MVE", 13);
	putLE32(out, 6);
	PutText(out, "OUTRO.MVE", 13);
	putLE32(out, 3);
	Append(out, Bytes("intro!end"));
	TempDir dir;
	auto archive = OpenBytes(dir, "movies.mvl", out);
	ASSERT_TRUE(archive);
	EXPECT_EQ(Names(*archive), (std::vector<std::string>{ "intro.mve", "outro.mve" }));
	EXPECT_EQ(archive->entries[0].position, 8u + 34u);
	EXPECT_EQ(archive->entries[1].position, 8u + 34u + 6u);
	EXPECT_EQ(Text(archive->Read(1)), "end");
	EXPECT_EQ(archive->GetHash()[0], 0);
}

namespace
{

// Members packed block by block, the directory in the last 4096 bytes.
Bytes_t BuildWh(const std::vector<uint32_t>& sizes, const std::vector<std::array<uint32_t, 2>>& overrides = {})
{
	Bytes_t out;
	Bytes_t directory;
	uint32_t block = 0;
	for (size_t i = 0; i < sizes.size(); i++)
	{
		Bytes_t data = Ascending(sizes[i], uint8_t(i));
		data.resize((sizes[i] + 4095) / 4096 * 4096, 0);
		Append(out, data);
		putLE32(directory, i < overrides.size() ? overrides[i][0] : block);
		putLE32(directory, i < overrides.size() ? overrides[i][1] : sizes[i]);
		putLE32(directory, 0);
		block += (sizes[i] + 4095) / 4096;
	}
	directory.resize(4096, 0);
	Append(out, directory);
	return out;
}

}

TEST(OtherFormats, WhMembersAreNamedAfterTheFile)
{
	std::vector<uint32_t> sizes(13, 10);
	sizes[1] = 5000;
	TempDir dir;
	auto archive = OpenBytes(dir, "Monsters.res", BuildWh(sizes));
	ASSERT_TRUE(archive);
	ASSERT_EQ(archive->entryCount, 13u);
	EXPECT_STREQ(archive->entries[12].name, "monsters/0012");
	EXPECT_EQ(archive->entries[12].flags, FileSys::ENTRYF_PATHNAME);
	EXPECT_EQ(archive->entries[1].position, 4096u);
	EXPECT_EQ(archive->entries[2].position, 3u * 4096u);
	EXPECT_EQ(archive->entries[1].length, 5000u);
	auto data = archive->Read(2);
	EXPECT_EQ(Bytes_t(data.bytes(), data.bytes() + data.size()), Ascending(10, 2));
	EXPECT_EQ(archive->GetHash()[0], 0);
}

TEST(OtherFormats, FilesThatOnlyLookLikeWhAreSingleLumps)
{
	const struct
	{
		const char* what;
		Bytes_t bytes;
	} cases[] = {
		// Eight zero bytes at the start of the last block describe no member.
		{ "zeros in the last block", Bytes_t(8192 + 100, 0) },
		// 1 block + 5000 bytes pass the 8192 bytes in front of the directory;
		// adding the block number to the size as it stands would not notice.
		{ "member past the data", BuildWh({ 4096, 4000 }, { { { 0, 4096 } }, { { 1, 5000 } } }) },
		{ "member out of sequence", BuildWh({ 10, 10 }, { { { 0, 10 } }, { { 2, 10 } } }) },
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.what);
		TempDir dir;
		EXPECT_FALSE(OpenBytes(dir, "data.res", test.bytes));
		auto path = dir.write("data.res", test.bytes);
		ArchivePtr lump(FResourceFile::OpenResourceFile(path.c_str()));
		ASSERT_TRUE(lump);
		ASSERT_EQ(lump->entryCount, 1u);
		EXPECT_STREQ(lump->entries[0].name, "data.res");
	}
}

TEST(OtherFormats, UnknownFileBecomesOneEntryUnlessContainersOnly)
{
	TempDir dir;
	auto path = dir.write("Mods/PATCH.Deh", "Patch File for DeHackEd v3.0\n");
	ArchivePtr lump(FResourceFile::OpenResourceFile(path.c_str()));
	ASSERT_TRUE(lump);
	ASSERT_EQ(lump->entryCount, 1u);
	EXPECT_STREQ(lump->entries[0].name, "patch.deh");
	EXPECT_EQ(lump->entries[0].position, 0u);
	EXPECT_EQ(lump->entries[0].flags, 0);
	EXPECT_EQ(Text(lump->Read(0)), "Patch File for DeHackEd v3.0\n");
	EXPECT_EQ(lump->GetHash()[0], 0);

	EXPECT_FALSE(ArchivePtr(FResourceFile::OpenResourceFile(path.c_str(), true)));
}

TEST(OtherFormats, EmptyFileIsAnEmptyLump)
{
	TempDir dir;
	auto path = dir.write("empty.txt", "");
	ArchivePtr lump(FResourceFile::OpenResourceFile(path.c_str()));
	ASSERT_TRUE(lump);
	ASSERT_EQ(lump->entryCount, 1u);
	EXPECT_EQ(lump->entries[0].length, 0u);
	EXPECT_TRUE(lump->Read(0).empty());
}
