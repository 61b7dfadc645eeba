#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "utility/cmdlib.h"
#include "support/tempdir.h"
#include "support/fstring_text.h"

namespace
{

using testsupport::Text;

TEST(CmdlibPaths, ExtractFilePathAndBase)
{
	struct Case { const char* path; bool backslash; const char* dir; const char* base; const char* baseWithExtension; };
	const Case cases[] = {
		{ "a/b/c.wad", false, "a/b/", "c", "c.wad" },
		{ "a\\b\\c.wad", true, "a\\b\\", "c", "c.wad" },
		{ "a\\b\\c.wad", false, "", "a\\b\\c", "a\\b\\c.wad" },
		{ "x/abc/", false, "x/", "abc/", "abc/" },
		{ "/b", false, "/", "b", "b" },
		{ "abc", false, "", "abc", "abc" },
		{ "/", false, "", "/", "/" },
		{ "", false, "", "", "" },
		{ "dir/a.b.c", false, "dir/", "a.b", "a.b.c" },
		{ ".cfg", false, "", "", ".cfg" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Text(ExtractFilePath(c.path, c.backslash)), c.dir) << c.path;
		EXPECT_EQ(Text(ExtractFileBase(c.path, false, c.backslash)), c.base) << c.path;
		EXPECT_EQ(Text(ExtractFileBase(c.path, true, c.backslash)), c.baseWithExtension) << c.path;
	}
	EXPECT_EQ(Text(ExtractFilePath(nullptr)), "");
	EXPECT_EQ(Text(ExtractFileBase(nullptr)), "");
}

TEST(CmdlibPaths, SplitPath)
{
	struct Case { const char* path; const char* dir; const char* base; const char* extension; };
	const Case cases[] = {
		{ "a/b/c.wad", "a/b/", "c", "wad" },
		{ "a/b/c", "a/b/", "c", "" },
		{ "c.tar.gz", "", "c.tar", "gz" },
		{ "", "", "", "" },
	};
	for (const Case& c : cases)
	{
		FString dir = "junk", base = "junk", extension = "junk";
		SplitPath(c.path, dir, base, extension);
		EXPECT_EQ(Text(dir), c.dir) << c.path;
		EXPECT_EQ(Text(base), c.base) << c.path;
		EXPECT_EQ(Text(extension), c.extension) << c.path;
	}
}

TEST(CmdlibPaths, StripAndDefaultExtension)
{
	struct StripCase { const char* path; const char* expected; };
	const StripCase strips[] = {
		{ "a/b.txt", "a/b" }, { "a/.rc", "a/.rc" }, { ".rc", ".rc" }, { "a.b/c", "a.b/c" },
		{ "x.tar.gz", "x.tar" }, { "", "" }, { "noext", "noext" },
	};
	for (const StripCase& c : strips)
	{
		EXPECT_EQ(Text(StripExtension(c.path)), c.expected) << c.path;
	}

	struct DefaultCase { const char* path; bool backslash; const char* expected; };
	const DefaultCase defaults[] = {
		{ "autoexec", false, "autoexec.cfg" },
		{ "dir.d/file", false, "dir.d/file.cfg" },
		{ "file.txt", false, "file.txt" },
		{ "a/.rc", false, "a/.rc" },
		{ ".cfg", false, ".cfg.cfg" },
		{ "", false, ".cfg" },
		{ "dir.d\\file", true, "dir.d\\file.cfg" },
		{ "dir.d\\file", false, "dir.d\\file" },
	};
	for (const DefaultCase& c : defaults)
	{
		FString path(c.path);
		DefaultExtension(path, ".cfg", c.backslash);
		EXPECT_EQ(Text(path), c.expected) << c.path;
	}
}

TEST(CmdlibPaths, SeparatorsAndNormalising)
{
	char raw[] = "a\\b\\c";
	FixPathSeperator(raw);
	EXPECT_STREQ(raw, "a/b/c");
	FString fixed("x\\y");
	const FString shared = fixed;
	FixPathSeperator(fixed);
	EXPECT_EQ(Text(fixed), "x/y");
	EXPECT_EQ(Text(shared), "x\\y");

	struct Case { const char* path; const char* expected; };
	const Case cases[] = {
		{ "a/b/../../c", "c" }, { "a/../../b", "../b" }, { "a/./b", "a/b" },
		{ "/a/b/..", "/a" }, { "a\\b\\..\\c", "a/c" }, { "a//b", "a//b" }, { "../x", "../x" },
	};
	for (const Case& c : cases)
	{
		FString path(c.path);
		NormalizeFileName(path);
		EXPECT_EQ(Text(path), c.expected) << c.path;
	}
	EXPECT_TRUE(IsAbsPath("/x"));
	EXPECT_FALSE(IsAbsPath("x/"));
	EXPECT_FALSE(IsAbsPath(""));
	EXPECT_FALSE(IsAbsPath(nullptr));
}

TEST(CmdlibFiles, ExistenceAndInformation)
{
	testsupport::TempDir temp;
	const std::string file = temp.write("sub/data.bin", std::string(123, 'x')).string();
	const std::string dir = (temp.path() / "sub").string();
	const std::string missing = (temp.path() / "missing").string();

	EXPECT_TRUE(FileExists(file.c_str()));
	EXPECT_FALSE(FileExists(dir.c_str()));
	EXPECT_FALSE(FileExists(missing.c_str()));
	EXPECT_TRUE(DirExists(dir.c_str()));
	EXPECT_FALSE(DirExists(file.c_str()));
	EXPECT_TRUE(FileExists(FString(file.c_str())));
	EXPECT_TRUE(DirExists(FString(dir.c_str())));

	bool isdir = true;
	EXPECT_TRUE(DirEntryExists(file.c_str(), &isdir));
	EXPECT_FALSE(isdir);
	EXPECT_TRUE(DirEntryExists(dir.c_str(), &isdir));
	EXPECT_TRUE(isdir);
	EXPECT_FALSE(DirEntryExists(missing.c_str(), &isdir));
	EXPECT_FALSE(isdir);
	isdir = true;
	EXPECT_FALSE(DirEntryExists("", &isdir));
	EXPECT_FALSE(isdir);

	for (const char* empty : { static_cast<const char*>(nullptr), "" })
	{
		EXPECT_FALSE(FileExists(empty));
		EXPECT_FALSE(DirExists(empty));
		EXPECT_FALSE(FileReadable(empty));
		EXPECT_FALSE(GetFileInfo(empty));
	}
	EXPECT_TRUE(FileReadable(file.c_str()));
	EXPECT_FALSE(FileReadable(missing.c_str()));

	size_t size = 0;
	time_t modified = 0;
	EXPECT_TRUE(GetFileInfo(file.c_str(), &size, &modified));
	EXPECT_EQ(size, 123u);
	struct stat info;
	ASSERT_EQ(stat(file.c_str(), &info), 0);
	EXPECT_EQ(modified, info.st_mtime);
	EXPECT_TRUE(GetFileInfo(file.c_str()));
	EXPECT_FALSE(GetFileInfo(dir.c_str(), &size));
	EXPECT_FALSE(GetFileInfo(missing.c_str(), &size));
}

TEST(CmdlibFiles, CreateAndRemove)
{
	testsupport::TempDir temp;
	const std::string deep = (temp.path() / "a" / "b" / "c").string();
	EXPECT_EQ(CreatePath(deep.c_str()), 0);
	EXPECT_TRUE(DirExists(deep.c_str()));
	EXPECT_EQ(CreatePath((deep + "/").c_str()), 0);
	EXPECT_TRUE(DirExists(deep.c_str()));

	// A file in the way stops the walk without creating anything beyond it,
	// and so does a file standing where the last folder should be.
	const std::string blocker = temp.write("file", "x").string();
	EXPECT_EQ(CreatePath((blocker + "/below/more").c_str()), ENOTDIR);
	EXPECT_FALSE(DirEntryExists((blocker + "/below").c_str()));
	EXPECT_EQ(CreatePath(blocker.c_str()), ENOTDIR);
	EXPECT_EQ(CreatePath(""), ENOENT);
	EXPECT_EQ(CreatePath("/"), 0);

	EXPECT_EQ(RemoveDir(deep.c_str()), 0);
	EXPECT_FALSE(DirExists(deep.c_str()));
	EXPECT_NE(RemoveDir(deep.c_str()), 0);
	EXPECT_EQ(RemoveFile(blocker.c_str()), 0);
	EXPECT_FALSE(FileExists(blocker.c_str()));
	EXPECT_NE(RemoveFile(blocker.c_str()), 0);
}

class CmdlibEnvironment : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedProgdir = progdir;
		progdir = "/opt/prog";
		setenv("VELMOR_TEST_VAR", "value", 1);
		unsetenv("VELMOR_TEST_UNSET");
	}
	void TearDown() override
	{
		progdir = savedProgdir;
		unsetenv("VELMOR_TEST_VAR");
	}
	FString savedProgdir;
};

TEST_F(CmdlibEnvironment, ExpandEnvVars)
{
	struct Case { const char* text; const char* expected; };
	const Case cases[] = {
		{ "$PROGDIR/x", "/opt/prog/x" },
		{ "$progdir", "/opt/prog" },
		{ "100$", "100$" },
		{ "$VELMOR_TEST_VAR$", "value$" },
		{ "a$VELMOR_TEST_VAR.b", "avalue.b" },
		{ "[$VELMOR_TEST_UNSET]", "[]" },
		{ "$ $", "$ $" },
		{ "plain", "plain" },
		{ "", "" },
		{ "$VELMOR_TEST_VARx", "" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Text(ExpandEnvVars(c.text)), c.expected) << c.text;
	}
	EXPECT_EQ(Text(ExpandEnvVars(nullptr)), "");
}

TEST_F(CmdlibEnvironment, NicePathExpandsHomeFolders)
{
	const passwd* entry = getpwuid(getuid());
	ASSERT_NE(entry, nullptr);
	const std::string home = entry->pw_dir;
	EXPECT_EQ(Text(NicePath("~")), home);
	EXPECT_EQ(Text(NicePath("~/save")), home + "/save");
	EXPECT_EQ(Text(NicePath("~/$VELMOR_TEST_VAR")), home + "/value");
	const std::string named = std::string("~") + entry->pw_name + "/x";
	EXPECT_EQ(Text(NicePath(named.c_str())), home + "/x");
	EXPECT_EQ(Text(NicePath("~velmor_no_such_user/$VELMOR_TEST_VAR")), "~velmor_no_such_user/value");
	EXPECT_EQ(Text(NicePath("$PROGDIR")), "/opt/prog");
	EXPECT_EQ(Text(NicePath("")), "");
	EXPECT_EQ(Text(NicePath(nullptr)), "");
}

TEST(CmdlibText, CopyString)
{
	char* copy = copystring("abc");
	EXPECT_STREQ(copy, "abc");
	delete[] copy;
	char* empty = copystring(nullptr);
	EXPECT_STREQ(empty, "");
	delete[] empty;
}

TEST(CmdlibText, Escapes)
{
	struct Case { const char* text; std::string expected; };
	const Case cases[] = {
		{ "a\\x41\\101\\n", "aAA\n" },
		{ "\\q", "q" },
		{ "\\xg", std::string("\0g", 2) },
		{ "\\a\\b\\c\\f\\r\\t\\v", "\a\b\x1c\f\r\t\v" },
		{ "\\\\\\\"\\?", "\\\"?" },
		{ "line\\\nnext", "linenext" },
		{ "end\\", "end" },
		{ "\\777", "\xFF" },
		{ "\\1234", "S4" },
		{ "\\XfFz", "\xFFz" },
		{ "\\x123", "\x12" "3" },
		{ "", "" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Text(strbin1(c.text)), c.expected) << c.text;
		char buffer[64];
		strcpy(buffer, c.text);
		const int length = strbin(buffer);
		EXPECT_EQ(std::string(buffer, size_t(length)), c.expected) << c.text;
		EXPECT_EQ(buffer[length], '\0');
	}
	EXPECT_EQ(Text(strbin1(nullptr)), "");
}

TEST(CmdlibText, NumbersAndWildcards)
{
	struct NumCase { const char* text; bool expected; };
	const NumCase nums[] = { { "-12", true }, { "", true }, { "1.5", false }, { "12a", false }, { "--", true } };
	for (const NumCase& c : nums)
	{
		EXPECT_EQ(IsNum(c.text), c.expected) << c.text;
	}

	struct WildCase { const char* pattern; const char* text; bool expected; };
	const WildCase wilds[] = {
		{ "*.WAD", "doom2.wad", true },
		{ "d?om", "doom", true },
		{ "d?om", "dom", false },
		{ "*", "", true },
		{ "", "", true },
		{ "", "x", false },
		{ "abc", "ABC", true },
		{ "a*c", "abcbc", true },
		{ "a*c", "abcb", false },
		{ "*x", "abc", false },
		{ "?", "", false },
		{ "a?", "a", false },
		{ "ab*", "ab", true },
		{ "*?", "a?", true },        // a wildcard after a star is compared literally
		{ "*?", "ab", false },
		{ "map*", "MAP01", true },
		// A run of stars matches what one star matches.
		{ "**", "doom2.wad", true },
		{ "**", "", true },
		{ "***.wad", "DOOM.WAD", true },
		{ "a**c", "abbc", true },
		{ "a**c", "abcd", false },
		{ "**?", "a?", true },
	};
	for (const WildCase& c : wilds)
	{
		EXPECT_EQ(CheckWildcards(c.pattern, c.text), c.expected) << c.pattern << " vs " << c.text;
	}
	EXPECT_TRUE(CheckWildcards(nullptr, "x"));
	EXPECT_TRUE(CheckWildcards("x", nullptr));
}

TEST(CmdlibText, UppercopyFillsEightBytes)
{
	char name[10];
	memset(name, '#', sizeof(name));
	uppercopy(name, "map01");
	EXPECT_EQ(std::string(name, 8), std::string("MAP01\0\0\0", 8));
	EXPECT_EQ(name[8], '#');
	uppercopy(name, "verylongname");
	EXPECT_EQ(std::string(name, 8), "VERYLONG");
	EXPECT_EQ(name[8], '#');
}

TEST(CmdlibText, Formatters)
{
	const _GUID guid = { 0x12345678, 0x9abc, 0xdef0, { 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef } };
	char buffer[64];
	FormatGUID(buffer, sizeof(buffer), guid);
	EXPECT_STREQ(buffer, "{12345678-9abc-def0-0123-456789abcdef}");
	char small[6];
	FormatGUID(small, sizeof(small), guid);
	EXPECT_STREQ(small, "{1234");

	const std::string stamp = myasctime();
	ASSERT_EQ(stamp.size(), 19u) << stamp;
	EXPECT_EQ(stamp[4], '-');
	EXPECT_EQ(stamp[10], ' ');
	EXPECT_EQ(stamp[13], ':');

	struct ZCase { int code; const char* text; };
	const ZCase codes[] = {
		{ 0, "OK" }, { 2, "OK" }, { -1, "Errno" }, { -2, "Stream Error" }, { -3, "Data Error" },
		{ -4, "Memory Error" }, { -5, "Buffer Error" }, { -6, "Version Error" }, { -7, "-7" }, { -100, "-100" },
	};
	for (const ZCase& c : codes)
	{
		EXPECT_EQ(Text(M_ZLibError(c.code)), c.text) << c.code;
	}
}

}
