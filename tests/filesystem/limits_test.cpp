// What an archive may claim, across the formats: the entries of one
// directory and the inflated size of a packed member. The limits are lowered
// so that the fixtures stay small.

#include "archive_test_helpers.h"
#include "filesystem/decompress.h"
#include "filesystem/resource_file.h"
#include "support/fixtures.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace archivetest;
using testsupport::putLE32;
using testsupport::TempDir;
using testsupport::WadBuilder;
using testsupport::ZipBuilder;

namespace
{

std::string MemberName(int i)
{
	return "M" + std::to_string(i) + ".LMP";
}

// `count` empty members.
std::vector<ArchiveMember> Members(int count)
{
	std::vector<ArchiveMember> members;
	for (int i = 0; i < count; i++) members.push_back({ MemberName(i), {} });
	return members;
}

// `count` directory records: a name field, then zeroed 32-bit numbers.
void PutRecords(Bytes_t& out, int count, size_t nameField, int numbers)
{
	for (int i = 0; i < count; i++)
	{
		PutText(out, MemberName(i), nameField);
		for (int n = 0; n < numbers; n++) putLE32(out, 0);
	}
}

// Each format with `count` empty members, the least that makes it valid.
Bytes_t Wad(int count)
{
	WadBuilder wad;
	for (int i = 0; i < count; i++) wad.lump("M" + std::to_string(i), "");
	return wad.build();
}

Bytes_t Zip(int count)
{
	ZipBuilder zip;
	for (int i = 0; i < count; i++) zip.member(MemberName(i), "x");
	return zip.build();
}

Bytes_t Pak(int count)
{
	return BuildPak(Members(count));
}

Bytes_t Grp(int count)
{
	return BuildGrp(Members(count));
}

Bytes_t Rff(int count)
{
	Bytes_t out = { 'R', 'F', 'F', 0x1a, 0, 0, 0, 0 };
	putLE32(out, 16);
	putLE32(out, uint32_t(count));
	Bytes_t directory(size_t(count) * 48, 0);
	for (int i = 0; i < count; i++) directory[size_t(i) * 48 + 36] = uint8_t('A' + i);
	FileSys::BloodCrypt(directory.data(), 16, int(directory.size()));
	out.insert(out.end(), directory.begin(), directory.end());
	return out;
}

// Every member is offered under two names.
Bytes_t Ssi(int count)
{
	return BuildSsi(1, Members(count), -1, INT32_MIN, "");
}

Bytes_t Hog(int count)
{
	Bytes_t out = Bytes("DHF");
	PutRecords(out, count, 13, 1);
	return out;
}

Bytes_t Mvl(int count)
{
	Bytes_t out = Bytes("DMVL");
	putLE32(out, uint32_t(count));
	PutRecords(out, count, 13, 1);
	return out;
}

FileSys::ResourceLimits Limits(uint32_t entries, uint64_t packedSize)
{
	FileSys::ResourceLimits limits;
	limits.archiveEntries = entries;
	limits.packedMemberSize = packedSize;
	return limits;
}

std::string CountMessage(const std::string& path, int count, int limit)
{
	return path + ": Its directory counts " + std::to_string(count) + " entries, more than the " +
		std::to_string(limit) + " one archive may hold.\n";
}

}

// A directory's counts size allocations before a single entry is read: a
// few KB of a download could claim millions of entries.
TEST(ResourceLimits, DirectoriesCountingMoreEntriesThanAnArchiveMayHoldAreRefused)
{
	const struct
	{
		const char* name;
		std::function<Bytes_t(int)> build;
		int entriesPerMember;
	} formats[] = {
		{ "mod.wad", Wad, 1 }, { "mod.pk3", Zip, 1 }, { "mod.pak", Pak, 1 }, { "mod.grp", Grp, 1 },
		{ "mod.rff", Rff, 1 }, { "mod.ssi", Ssi, 2 }, { "mod.hog", Hog, 1 }, { "mod.mvl", Mvl, 1 },
	};
	constexpr int limit = 4;
	ScopedLimits lowered(Limits(limit, UINT64_MAX));
	for (const auto& format : formats)
	{
		SCOPED_TRACE(format.name);
		TempDir dir;
		const int fitting = limit / format.entriesPerMember;
		{
			MessageLog log;
			auto archive = OpenBytes(dir, format.name, format.build(fitting));
			ASSERT_TRUE(archive);
			EXPECT_EQ(archive->entryCount, uint32_t(limit));
			EXPECT_EQ(log.countLevel(1), 0);
		}
		MessageLog log;
		EXPECT_FALSE(OpenBytes(dir, format.name, format.build(fitting + 1)));
		const std::string path = (dir.path() / format.name).string();
		EXPECT_EQ(log.count(1, CountMessage(path, (fitting + 1) * format.entriesPerMember, limit)), 1);
	}

	// The four members of a 7z archive.
	const std::string solid = DataPath("7z_solid.7z").string();
	{
		ScopedLimits three(Limits(3, UINT64_MAX));
		MessageLog log;
		EXPECT_EQ(ArchivePtr(FileSys::FResourceFile::OpenResourceFile(solid.c_str(), true, nullptr, RecordMessage)),
			nullptr);
		EXPECT_EQ(log.count(1, CountMessage(solid, 4, 3)), 1);
	}
	ArchivePtr archive(FileSys::FResourceFile::OpenResourceFile(solid.c_str(), true, nullptr, RecordMessage));
	ASSERT_TRUE(archive);
	EXPECT_EQ(archive->entryCount, 4u);
}

// Deflate packs about 1,032 bytes into one, so a member's claim that its data
// could back may still be gigabytes; stored members are bounded by the file.
TEST(ResourceLimits, PackedMembersInflatingBeyondTheLimitAreLeftOut)
{
	constexpr uint64_t limit = 64;
	const std::string text(100, 't');
	ScopedLimits lowered(Limits(UINT32_MAX, limit));
	TempDir dir;
	MessageLog log;
	auto zip = OpenBytes(dir, "mod.pk3",
		ZipBuilder()
			.member("big.txt", text, ZipBuilder::Deflated)
			.member("stored.txt", text)
			.member("small.txt", text.substr(0, limit), ZipBuilder::Deflated)
			.build());
	ASSERT_TRUE(zip);
	EXPECT_EQ(Names(*zip), (std::vector<std::string>{ "small.txt", "stored.txt" }));
	EXPECT_EQ(Text(zip->Read(0)), text.substr(0, limit));
	const std::string path = (dir.path() / "mod.pk3").string();
	EXPECT_EQ(
		log.count(1, path + ": 'big.txt' would inflate to 100 bytes, more than the 64 a packed member may hold.\n"), 1);

	// Every member of a 7z archive is packed; each of these holds hundreds
	// of bytes.
	const std::string solid = DataPath("7z_solid.7z").string();
	ArchivePtr sevenZip(FileSys::FResourceFile::OpenResourceFile(solid.c_str(), true, nullptr, RecordMessage));
	ASSERT_TRUE(sevenZip);
	EXPECT_EQ(sevenZip->entryCount, 0u);
	int leftOut = 0;
	for (const Message& message : log.all())
	{
		leftOut += message.level == 1 && message.text.find(solid + ": '") == 0 &&
			message.text.find("more than the 64 a packed member may hold.\n") != std::string::npos;
	}
	EXPECT_EQ(leftOut, 4);

	// A WAD's LZSS lump is refused when it is read, before anything is
	// unpacked: its 12 bytes, running to the file's end, could back the 90
	// its directory claims.
	auto bytes = WadBuilder().lump("\xC3OLORMAP", Bytes_t(12, 0)).build();
	const uint32_t directory = Get32(bytes, 8);
	bytes[directory + 4] = 90;
	auto wad = OpenBytes(dir, "lzss.wad", bytes);
	ASSERT_TRUE(wad);
	for (int kind : { FileSys::READERKIND_WINDOW, FileSys::READERKIND_MEMORY })
	{
		try
		{
			wad->GetEntryReader(0, kind, 0);
			ADD_FAILURE() << "the oversized lump opened as kind " << kind;
		}
		catch (const FileSys::FileSystemException& error)
		{
			EXPECT_STREQ(error.what(), "Declared size of 90 bytes is more than the 64 a packed member may hold");
		}
	}
}

// Embedded WADs that are packed are inflated into memory of their own and
// kept while they are loaded; together they may hold only so much (eight of
// 1023 MiB took 5.2 GB). What passes the budget is left out by name.
TEST(ResourceLimits, NestedArchivesHeldInMemoryShareOneBudget)
{
	const Bytes_t wad = WadBuilder().lump("TEXT", std::string(1000, 'w')).build();
	TempDir dir;
	const std::string path = dir.write("mod.pk3", ZipBuilder()
													  .member("a.wad", wad, ZipBuilder::Deflated)
													  .member("b.wad", wad, ZipBuilder::Deflated)
													  .member("c.wad", wad, ZipBuilder::Deflated)
													  .build())
								 .string();
	FileSys::ResourceLimits lowered;
	lowered.memoryArchivesSize = 2 * wad.size() + 10;
	ScopedLimits limits(lowered);
	MessageLog log;
	FileSys::FileSystem lumps;
	FileSys::LumpFilterInfo filter;
	std::vector<std::string> files{ path };
	ASSERT_TRUE(lumps.InitMultipleFiles(files, &filter, RecordMessage));
	EXPECT_EQ(lumps.GetNumFiles(), 3) << "the archive and two of its WADs";
	EXPECT_EQ(log.count(1, path + ":c.wad: not opened: its " + std::to_string(wad.size()) +
		" bytes would take the archives held in memory past the " + std::to_string(lowered.memoryArchivesSize) +
		" they may hold\n"), 1);

	// A new load starts with the whole budget again.
	MessageLog again;
	ASSERT_TRUE(lumps.InitMultipleFiles(files, &filter, RecordMessage));
	EXPECT_EQ(lumps.GetNumFiles(), 3);
}
