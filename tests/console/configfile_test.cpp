#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_entries.h"
#include "console/config_file.h"
#include "filesystem/files.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{

using testsupport::Entries;
using testsupport::FileText;
using testsupport::SectionEntries;
using testsupport::SectionNames;

// Gives tests the protected switches the program's configuration flips.
class TestConfig : public FConfigFile
{
public:
	using FConfigFile::FConfigFile;
	void SetMayWrite(bool allowed) { mayWrite = allowed; }
	void SetHadFile(bool had) { hadFile = had; }
};

bool ReadText(FConfigFile& config, const std::string& text)
{
	FileSys::FileReader reader;
	reader.OpenMemory(text.data(), int64_t(text.size()));
	return config.ReadConfig(&reader);
}

std::vector<std::string> FolderListing(const std::filesystem::path& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
	{
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

} // namespace

// ---------------------------------------------------------------------------
// Reading.

TEST(ConfigFileRead, LineForms)
{
	struct Case
	{
		const char* text;
		const char* section;
		Entries entries;
	} cases[] = {
		{"[s]\n  key =  value  \n", "s", {{"key", "value"}}},
		{"[x\nk=v\n", "x", {{"k", "v"}}},
		{"[a]b]\nk=v\n", "a]b", {{"k", "v"}}},
		{"  [Spaced Name]  \nk=v\n", "Spaced Name", {{"k", "v"}}},
		{"[s]\nx\n=\n=value\n  = also\nnoequals\nk=v\n", "s", {{"k", "v"}}},
		{"[s]\n# k=hidden\n// k=hidden\nk=v\n", "s", {{"k", "v"}}},
		{"[s]\r\nk=v\r\nw=a\rb\r\n", "s", {{"k", "v"}, {"w", "ab"}}},
		{"[s]\nk=\nj=a=b\n", "s", {{"k", ""}, {"j", "a=b"}}},
		{"[s]\nk=<<<\n", "s", {{"k", "<<<"}}},
		{"[s]\nk=v", "s", {{"k", "v"}}},
	};
	for (const auto& c : cases)
	{
		FConfigFile config;
		EXPECT_TRUE(ReadText(config, c.text)) << c.text;
		EXPECT_EQ(SectionEntries(config, c.section), c.entries) << c.text;
		EXPECT_EQ(SectionNames(config), std::vector<std::string>{c.section}) << c.text;
	}
}

TEST(ConfigFileRead, RepeatedKeysAndSectionsAccumulate)
{
	FConfigFile config;
	ReadText(config, "[A]\nk=1\nK=2\n[b]\nx=y\n[a]\nk=3\n");
	EXPECT_EQ(SectionNames(config), (std::vector<std::string>{"A", "b"}));
	EXPECT_EQ(SectionEntries(config, "a"), (Entries{{"k", "1"}, {"K", "2"}, {"k", "3"}}));
	config.SetSection("A");
	EXPECT_STREQ(config.GetValueForKey("K"), "1");
	config.SetValueForKey("k", "changed");
	config.SetValueForKey("k", "added", true);
	EXPECT_EQ(SectionEntries(config, "a"), (Entries{{"k", "changed"}, {"K", "2"}, {"k", "3"}, {"k", "added"}}));
}

TEST(ConfigFileRead, MultiLineValues)
{
	struct Case
	{
		const char* text;
		const char* value;
	} cases[] = {
		{"[s]\nk=<<<T\na\nb\n>>>T\nafter=1\n", "a\nb"},
		{"[s]\nk=<<<T\na\n\n>>>T\r\n", "a"},
		// Anything but line breaks after the tag keeps the value as collected.
		{"[s]\nk=<<<T\na\n>>>T.\n", "a\n"},
		// Lines inside are taken as they stand, blanks and all.
		{"[s]\nk=<<<T\n  [not a section]  \n>>>T\n", "  [not a section]  "},
		// The closing line only has to begin with the tag.
		{"[s]\nk=<<<T\nx\n>>>TX\n>>>T\n", "x\n"},
		// An unterminated value runs to the end of the file.
		{"[s]\nk=<<<T\nrest\nof file", "rest\nof file"},
	};
	for (const auto& c : cases)
	{
		FConfigFile config;
		ReadText(config, c.text);
		config.SetSection("s");
		ASSERT_NE(config.GetValueForKey("k"), nullptr) << c.text;
		EXPECT_STREQ(config.GetValueForKey("k"), c.value) << c.text;
	}
	FConfigFile config;
	ReadText(config, "[s]\nk=<<<T\na\n>>>T\nafter=1\n");
	EXPECT_EQ(SectionEntries(config, "s"), (Entries{{"k", "a"}, {"after", "1"}}));
}

TEST(ConfigFileRead, EntryBeforeFirstSectionIsSkippedAndReadingGoesOn)
{
	testsupport::TempDir folder;
	std::string original = "stray=1\n[s]\nk=v\n";
	auto path = folder.write("velmor.ini", original);

	PrintCapture capture;
	TestConfig config(path.c_str());
	EXPECT_TRUE(config.HadFile());
	EXPECT_EQ(SectionEntries(config, "s"), (Entries{{"k", "v"}}));
	EXPECT_NE(capture.Take().find("outside of any section"), std::string::npos);

	// An owner that has not finished loading may not replace the file, even
	// though it could not understand all of it.
	config.SetMayWrite(false);
	config.SetHadFile(false);
	EXPECT_TRUE(config.WriteConfigFile());
	EXPECT_EQ(FileText(path), original);
	config.SetMayWrite(true);
	EXPECT_TRUE(config.WriteConfigFile());
	EXPECT_EQ(FileText(path), "[s]\nk=v\n\n");
}

TEST(ConfigFileRead, EachEntryBeforeFirstSectionIsNamed)
{
	struct Case
	{
		const char* text;
		std::vector<std::pair<int, const char*>> skipped; // line, key
	};
	const Case cases[] = {
		{"stray=1\n[s]\nk=v\n", {{1, "stray"}}},
		{"a=1\n# note\n  b = 2\n\nc=\n[s]\nk=v\n", {{1, "a"}, {3, "b"}, {5, "c"}}},
		{"novalue\n=nokey\n[s]\nk=v\n", {}},
	};
	testsupport::TempDir folder;
	for (const Case& c : cases)
	{
		auto path = folder.write("velmor.ini", c.text);
		std::string expected;
		for (const auto& [line, key] : c.skipped)
		{
			expected += path.string() + ", line " + std::to_string(line) + ": entry \"" + key +
				"\" outside of any section ignored\n";
		}
		PrintCapture capture;
		TestConfig config(path.c_str());
		EXPECT_EQ(capture.Take(), expected) << c.text;
		EXPECT_EQ(SectionEntries(config, "s"), (Entries{{"k", "v"}})) << c.text;
	}
}

TEST(ConfigFileRead, DamagedFilesKeepTheirValidSections)
{
	// Random bytes with NULs between good sections.
	std::mt19937 random(12345);
	std::string junk;
	for (int i = 0; i < 4096; i++)
	{
		junk += char(random() % 7 == 0 ? 0 : random() & 0xFF);
	}
	std::string text = "[good]\nk=v\n" + junk + "\n[later]\nx=y\n";
	FConfigFile config;
	EXPECT_TRUE(ReadText(config, text));
	EXPECT_EQ(SectionEntries(config, "good").front(), (std::pair<std::string, std::string>{"k", "v"}));
	EXPECT_EQ(SectionEntries(config, "later"), (Entries{{"x", "y"}}));

	// A NUL ends its line; the rest of that line is not read as text.
	FConfigFile nul;
	ReadText(nul, std::string("[s]\nk=v\0x=hidden\nj=w\n", 20));
	EXPECT_EQ(SectionEntries(nul, "s"), (Entries{{"k", "v"}, {"j", "w"}}));

	// A 10 MB line.
	std::string big = "[s]\nhuge=" + std::string(10 * 1024 * 1024, 'a') + "\n[t]\nk=v\n";
	FConfigFile large;
	EXPECT_TRUE(ReadText(large, big));
	large.SetSection("s");
	EXPECT_EQ(strlen(large.GetValueForKey("huge")), size_t(10 * 1024 * 1024));
	EXPECT_EQ(SectionEntries(large, "t"), (Entries{{"k", "v"}}));
}

TEST(ConfigFileRead, MissingFile)
{
	testsupport::TempDir folder;
	FConfigFile config;
	config.ChangePathName((folder.path() / "absent.ini").c_str());
	config.LoadConfigFile();
	EXPECT_FALSE(config.HadFile());
	EXPECT_FALSE(config.SetFirstSection());
}

// ---------------------------------------------------------------------------
// Sections and entries.

TEST(ConfigFileSections, DeletingWhileWalkingMovesOn)
{
	for (const char* doomed : {"a", "b", "c"})
	{
		FConfigFile config;
		ReadText(config, "[a]\nk=1\n[b]\nk=2\n[c]\nk=3\n");
		std::vector<std::string> visited;
		for (bool more = config.SetFirstSection(); more;)
		{
			visited.push_back(config.GetCurrentSection());
			more = strcmp(config.GetCurrentSection(), doomed) == 0 ? config.DeleteCurrentSection() : config.SetNextSection();
		}
		EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "c"}));
		// Appending after a deletion must still land at the end.
		config.NewConfigSection("z");
		std::vector<std::string> expected;
		for (const char* name : {"a", "b", "c", "z"})
		{
			if (strcmp(name, doomed) != 0) expected.push_back(name);
		}
		EXPECT_EQ(SectionNames(config), expected) << doomed;
	}
}

TEST(ConfigFileSections, Ordering)
{
	FConfigFile config;
	ReadText(config, "[a]\n[b]\n[c]\n");
	config.MoveSectionToStart("c");
	config.NewConfigSection("d");
	config.CreateSectionAtStart("e");
	config.CreateSectionAtStart("B");
	config.MoveSectionToStart("missing");
	EXPECT_EQ(SectionNames(config), (std::vector<std::string>{"b", "e", "c", "a", "d"}));
	config.RenameSection("E", "renamed");
	EXPECT_NE(config.FindSection("renamed"), nullptr);
	EXPECT_EQ(config.FindSection("e"), nullptr);
	config.SetSection("a");
	EXPECT_FALSE(config.SetSection("missing"));
	EXPECT_STREQ(config.GetCurrentSection(), "a");
	EXPECT_TRUE(config.SetSection("missing", true));
	EXPECT_TRUE(config.SectionIsEmpty());
}

TEST(ConfigFileSections, EntryEditing)
{
	FConfigFile config;
	ReadText(config, "[s]\na=1\nb=2\nc=3\n");
	config.SetSection("s");
	const char* key;
	const char* value;
	ASSERT_TRUE(config.NextInSection(key, value));
	// The cursor now stands on b; removing it moves the cursor on.
	config.ClearKey("B");
	ASSERT_TRUE(config.NextInSection(key, value));
	EXPECT_STREQ(key, "c");
	config.ClearKey("c");
	config.SetValueForKey("d", "4");
	EXPECT_EQ(SectionEntries(config, "s"), (Entries{{"a", "1"}, {"d", "4"}}));

	FConfigFile::Position position;
	config.SetSection("s");
	config.GetPosition(position);
	config.SetSection("other", true);
	config.SetPosition(position);
	EXPECT_STREQ(config.GetCurrentSection(), "s");

	config.ClearCurrentSection();
	EXPECT_TRUE(config.SectionIsEmpty());
	config.SetValueForKey("e", "5");
	EXPECT_EQ(SectionEntries(config, "s"), (Entries{{"e", "5"}}));
}

TEST(ConfigFileSections, CopiesAreDeep)
{
	FConfigFile original;
	ReadText(original, "[s]\nk=v\nk=w\n[t]\n");
	original.SetSectionNote("s", "# note\n");
	FConfigFile copy(original);
	original.SetSection("s");
	original.SetValueForKey("k", "changed");
	EXPECT_EQ(SectionEntries(copy, "s"), (Entries{{"k", "v"}, {"k", "w"}}));
	EXPECT_EQ(SectionNames(copy), (std::vector<std::string>{"s", "t"}));
	FConfigFile assigned;
	ReadText(assigned, "[old]\n");
	assigned = original;
	EXPECT_EQ(SectionNames(assigned), (std::vector<std::string>{"s", "t"}));
	EXPECT_EQ(SectionEntries(assigned, "s"), (Entries{{"k", "changed"}, {"k", "w"}}));
}

// ---------------------------------------------------------------------------
// Writing.

TEST(ConfigFileWrite, ValuesReadBackUnchanged)
{
	const char* values[] = {"plain", "", "a\nb", "a\n", "a\n\n", "\nstarts", " leading", "trailing\t", "<<<tag",
		"multi\nline\nwith >>> inside\n", "x = y"};
	testsupport::TempDir folder;
	auto path = folder.path() / "round.ini";
	FConfigFile config;
	config.ChangePathName(path.c_str());
	config.SetSection("s", true);
	for (size_t i = 0; i < std::size(values); i++)
	{
		config.SetValueForKey(("k" + std::to_string(i)).c_str(), values[i]);
	}
	config.SetSectionNote("s", "# A note\n");
	ASSERT_TRUE(config.WriteConfigFile());

	std::string text = FileText(path);
	EXPECT_EQ(text.rfind("# A note\n[s]\nk0=plain\nk1=\n", 0), 0u) << text;
	FConfigFile reread(path.c_str());
	for (size_t i = 0; i < std::size(values); i++)
	{
		reread.SetSection("s");
		EXPECT_STREQ(reread.GetValueForKey(("k" + std::to_string(i)).c_str()), values[i]) << i;
	}
}

TEST(ConfigFileWrite, MultiLineFormAndEndTags)
{
	testsupport::TempDir folder;
	auto path = folder.path() / "tags.ini";
	FConfigFile config;
	config.ChangePathName(path.c_str());
	config.SetSection("s", true);
	config.SetValueForKey("key", "a\nb");
	ASSERT_TRUE(config.WriteConfigFile());
	std::string text = FileText(path);
	const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
	ASSERT_EQ(text.rfind("[s]\nkey=<<<EOV-", 0), 0u) << text;
	std::string tag = text.substr(11, 24);
	ASSERT_EQ(tag.size(), 24u);
	for (char c : tag.substr(4))
	{
		EXPECT_NE(alphabet.find(c), std::string::npos) << tag;
	}
	EXPECT_EQ(text, "[s]\nkey=<<<" + tag + "\na\nb\n>>>" + tag + "\n\n");

	// A tag is never one the value contains: seed, take the first tag, put it
	// into a value and ask again from the same seed.
	FConfigFile::SeedEndTagGenerator(77);
	std::string first = FConfigFile::GenerateEndTag("");
	FConfigFile::SeedEndTagGenerator(77);
	EXPECT_EQ(FConfigFile::GenerateEndTag(""), first);
	std::string blocking = "x" + first + "y";
	FConfigFile::SeedEndTagGenerator(77);
	std::string second = FConfigFile::GenerateEndTag(blocking.c_str());
	EXPECT_NE(second, first);
	EXPECT_EQ(blocking.find(second), std::string::npos);
}

TEST(ConfigFileWrite, ReplacesTheFileWhole)
{
	testsupport::TempDir folder;
	auto path = folder.write("cfg/velmor.ini", "[old]\nk=v\n");
	chmod(path.c_str(), 0640);
	std::filesystem::create_symlink(path, folder.path() / "link.ini");

	FConfigFile config((folder.path() / "link.ini").c_str());
	config.SetSection("new", true);
	config.SetValueForKey("a", "b");
	ASSERT_TRUE(config.WriteConfigFile());
	// The link still points at the file, which holds the new text, keeps its
	// permissions, and has no temporary file left beside it.
	EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.ini"));
	EXPECT_EQ(FileText(path), "[old]\nk=v\n\n[new]\na=b\n\n");
	struct stat info;
	ASSERT_EQ(stat(path.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0640u);
	EXPECT_EQ(FolderListing(path.parent_path()), std::vector<std::string>{"velmor.ini"});
}

TEST(ConfigFileWrite, FailureKeepsWhatWasThere)
{
	testsupport::TempDir folder;
	FConfigFile config;
	config.SetSection("s", true);

	config.ChangePathName((folder.path() / "no" / "such" / "folder.ini").c_str());
	errno = 0;
	EXPECT_FALSE(config.WriteConfigFile());
	EXPECT_EQ(errno, ENOENT);

	// A folder where the file should be cannot be replaced by a file.
	std::filesystem::create_directories(folder.path() / "taken.ini" / "inside");
	config.ChangePathName((folder.path() / "taken.ini").c_str());
	EXPECT_FALSE(config.WriteConfigFile());
	EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken.ini" / "inside"));
	EXPECT_EQ(FolderListing(folder.path()), std::vector<std::string>{"taken.ini"});
}

TEST(ConfigFileWrite, EmptyConfigurationWritesNothing)
{
	testsupport::TempDir folder;
	auto path = folder.path() / "empty.ini";
	FConfigFile config;
	config.ChangePathName(path.c_str());
	ASSERT_TRUE(config.WriteConfigFile());
	EXPECT_EQ(FileText(path), "");
}
