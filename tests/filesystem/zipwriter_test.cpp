// Writing ZIP archives from members that are already compressed.

#include "archive_test_helpers.h"
#include "filesystem/decompress.h"
#include "support/fixtures.h"
#include "filesystem/resource_file.h"
#include "filesystem/zip_writer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <zlib.h>

using namespace archivetest;
using FileSys::FCompressedBuffer;
using testsupport::TempDir;

namespace
{

uint16_t Get16(const std::vector<uint8_t>& bytes, size_t at)
{
	return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t Crc(const std::string& text)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// A member as the savegame code hands it over; the bytes live in `stored`.
FCompressedBuffer Member(const char* name, std::vector<uint8_t>& stored, const std::string& original, int method)
{
	FCompressedBuffer buffer;
	buffer.filename = name;
	buffer.mMethod = method;
	buffer.mSize = original.size();
	buffer.mCompressedSize = stored.size();
	buffer.mCRC32 = Crc(original);
	buffer.mBuffer = reinterpret_cast<char*>(stored.data());
	return buffer;
}

}

TEST(ZipWriter, SavegameMembersReadBackUnchanged)
{
	const std::string picture = "\x89PNG picture bytes that are stored as they are";
	std::string json = "{\"level\":\"MAP01\",\"time\":1234,";
	for (int i = 0; i < 50; i++) json += "\"key" + std::to_string(i) + "\":\"value\",";
	json += "\"end\":true}";
	std::vector<uint8_t> storedPicture(picture.begin(), picture.end());
	std::vector<uint8_t> deflated = testsupport::rawDeflate(Bytes(json));
	const FCompressedBuffer members[] = {
		Member("savepic.png", storedPicture, picture, FileSys::MethodStored),
		Member("info.json", deflated, json, FileSys::MethodDeflate),
	};

	TempDir dir;
	const auto path = dir.path() / "save.zds";
	ASSERT_TRUE(FileSys::WriteZip(path.c_str(), members, 2));
	auto bytes = testsupport::readFile(path);

	// Local headers: stored with flags 0, deflated with flags 2.
	EXPECT_EQ(Get16(bytes, 6), 0);
	EXPECT_EQ(Get16(bytes, 8), 0);
	const size_t second = 30 + 11 + picture.size();
	EXPECT_EQ(Get32(bytes, second), 0x04034b50u);
	EXPECT_EQ(Get16(bytes, second + 6), 2);
	EXPECT_EQ(Get16(bytes, second + 8), 8);
	EXPECT_EQ(Get32(bytes, second + 18), deflated.size());
	EXPECT_EQ(Get32(bytes, second + 22), json.size());

	// The end record and the central records it points at.
	const size_t end = bytes.size() - 22;
	EXPECT_EQ(Get32(bytes, end), 0x06054b50u);
	EXPECT_EQ(Get16(bytes, end + 8), 2);
	EXPECT_EQ(Get16(bytes, end + 10), 2);
	const size_t directory = Get32(bytes, end + 16);
	EXPECT_EQ(Get32(bytes, end + 12), end - directory);
	EXPECT_EQ(Get32(bytes, directory), 0x02014b50u);
	EXPECT_EQ(Get32(bytes, directory + 42), 0u);
	const size_t secondRecord = directory + 46 + 11;
	EXPECT_EQ(Get16(bytes, secondRecord + 8), 2);
	EXPECT_EQ(Get16(bytes, secondRecord + 10), 8);
	EXPECT_EQ(Get32(bytes, secondRecord + 42), second);

	const std::string command = "unzip -tqq '" + path.string() + "' >/dev/null 2>&1";
	EXPECT_EQ(std::system(command.c_str()), 0);

	ArchivePtr archive(FileSys::FResourceFile::OpenResourceFile(path.c_str(), true));
	ASSERT_TRUE(archive);
	int pictureEntry = archive->FindEntry("savepic.png");
	int jsonEntry = archive->FindEntry("info.json");
	ASSERT_GE(pictureEntry, 0);
	ASSERT_GE(jsonEntry, 0);
	EXPECT_EQ(Text(archive->Read(uint32_t(pictureEntry))), picture);
	EXPECT_EQ(Text(archive->Read(uint32_t(jsonEntry))), json);
}

TEST(ZipWriter, TimeAndDateFollowTheDosLayout)
{
	std::vector<uint8_t> stored = Bytes("x");
	const FCompressedBuffer member = Member("a.txt", stored, "x", FileSys::MethodStored);
	TempDir dir;
	const auto path = dir.path() / "time.zip";
	time_t before = time(nullptr);
	ASSERT_TRUE(FileSys::WriteZip(path.c_str(), &member, 1));
	time_t after = time(nullptr);
	auto bytes = testsupport::readFile(path);

	auto dosPair = [](time_t moment) {
		struct tm local;
		localtime_r(&moment, &local);
		return std::make_pair(uint16_t(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2),
			uint16_t((local.tm_year - 80) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday));
	};
	const auto written = std::make_pair(Get16(bytes, 10), Get16(bytes, 12));
	EXPECT_TRUE(written == dosPair(before) || written == dosPair(after));
	// The central record carries the same pair.
	const size_t directory = Get32(bytes, bytes.size() - 22 + 16);
	EXPECT_EQ(Get16(bytes, directory + 12), written.first);
	EXPECT_EQ(Get16(bytes, directory + 14), written.second);
}

TEST(ZipWriter, NoMembersGiveOnlyTheEndRecord)
{
	TempDir dir;
	const auto path = dir.path() / "empty.zip";
	ASSERT_TRUE(FileSys::WriteZip(path.c_str(), nullptr, 0));
	auto bytes = testsupport::readFile(path);
	const std::vector<uint8_t> expected = { 0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(bytes, expected);
}

TEST(ZipWriter, ImplodeMethodsCarryTheirParametersAsFlags)
{
	std::vector<uint8_t> stored = Bytes("not really imploded");
	const FCompressedBuffer member = Member("old.dat", stored, "xx", FileSys::MethodImplode + 6);
	TempDir dir;
	const auto path = dir.path() / "implode.zip";
	ASSERT_TRUE(FileSys::WriteZip(path.c_str(), &member, 1));
	auto bytes = testsupport::readFile(path);
	EXPECT_EQ(Get16(bytes, 6), 6);
	EXPECT_EQ(Get16(bytes, 8), 6);
}

TEST(ZipWriter, UnwritableInputLeavesNoFile)
{
	std::vector<uint8_t> stored = Bytes("data");
	const FCompressedBuffer good = Member("good.txt", stored, "data", FileSys::MethodStored);
	FCompressedBuffer lzss = Member("bad.lzs", stored, "data", FileSys::MethodLzss);
	FCompressedBuffer huge = Member("huge.bin", stored, "data", FileSys::MethodDeflate);
	huge.mSize = uint64_t(1) << 32;
	FCompressedBuffer unnamed = Member("x", stored, "data", FileSys::MethodStored);
	unnamed.filename = nullptr;
	std::vector<FCompressedBuffer> tooMany(65536, good);

	// errno says why, for the message the player sees.
	const struct
	{
		const char* what;
		std::vector<FCompressedBuffer> members;
		int error;
	} cases[] = {
		{ "method 1337 after a good member", { good, lzss }, EINVAL },
		{ "a member of 4 GiB", { good, huge }, EINVAL },
		{ "a member without a name", { unnamed }, EINVAL },
		{ "65536 members", tooMany, EFBIG },
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.what);
		TempDir dir;
		const auto path = dir.path() / "refused.zip";
		errno = 0;
		EXPECT_FALSE(FileSys::WriteZip(path.c_str(), test.members.data(), test.members.size()));
		EXPECT_EQ(errno, test.error);
		EXPECT_FALSE(std::filesystem::exists(path));
	}

	TempDir dir;
	errno = 0;
	EXPECT_FALSE(FileSys::WriteZip((dir.path() / "no/such/folder/x.zip").c_str(), &good, 1));
	EXPECT_EQ(errno, ENOENT);
}

TEST(ZipWriter, CentralRecordForAnUnwritableMethodFails)
{
	std::vector<uint8_t> stored = Bytes("data");
	FCompressedBuffer member = Member("a.txt", stored, "data", FileSys::MethodRffCrypt);
	FileSys::BufferWriter writer;
	std::pair<uint16_t, uint16_t> dostime = { 0x1234, 0x5678 };
	EXPECT_EQ(FileSys::AppendCentralDirectory(&writer, member, dostime, 99), -1);
	member.mMethod = FileSys::MethodBzip2;
	ASSERT_EQ(FileSys::AppendCentralDirectory(&writer, member, dostime, 99), 0);
	const auto& bytes = *writer.GetBuffer();
	ASSERT_EQ(bytes.size(), 46u + 5u);
	EXPECT_EQ(Get16(bytes, 10), 12);
	EXPECT_EQ(Get16(bytes, 12), 0x1234);
	EXPECT_EQ(Get16(bytes, 14), 0x5678);
	EXPECT_EQ(Get32(bytes, 42), 99u);
	EXPECT_EQ(std::string(bytes.begin() + 46, bytes.end()), "a.txt");
}

TEST(ZipWriter, AFailedFinalFlushIsAFailure)
{
	// The device that is always full accepts buffered writes and fails only
	// when the file is closed: the savegame must not be reported as written.
	if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
	TempDir folder;
	auto link = folder.path() / "save.qvs";
	std::filesystem::create_symlink("/dev/full", link);
	const std::string text = "small enough to stay in the stdio buffer";
	std::vector<uint8_t> stored(text.begin(), text.end());
	FCompressedBuffer member = Member("info.json", stored, text, 0);
	errno = 0;
	EXPECT_FALSE(FileSys::WriteZip(link.c_str(), &member, 1));
	EXPECT_EQ(errno, ENOSPC) << "the reason survives removing the file";
	EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}
