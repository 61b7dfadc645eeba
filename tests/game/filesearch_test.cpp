#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utility/cmdlib.h"
#include "console/config_file.h"
#include "game/configuration/data_file_search.h"
#include "console/printf.h"
#include "support/tempdir.h"

namespace
{

using List = std::vector<std::string>;

class FileSearch : public ::testing::Test
{
protected:
	void SetUp() override
	{
		root = folder.path().string();
		previousHook = SetPrintStringHook(
			[](void* context, int, const char* text) { *static_cast<std::string*>(context) += text; }, &printed);
		savedProgdir = progdir;
	}

	void TearDown() override
	{
		SetPrintStringHook(previousHook.hook, previousHook.context);
		progdir = savedProgdir;
	}

	// A configuration whose "FileSearch.Directories" lists the given folders.
	void SearchIn(std::initializer_list<std::string> folders)
	{
		config.SetSection("FileSearch.Directories", true);
		for (const auto& path : folders)
		{
			config.SetValueForKey("Path", path.c_str(), true);
		}
	}

	testsupport::TempDir folder;
	std::string root;
	FConfigFile config;
	std::string printed;
	PrintHookSlot previousHook;
	FString savedProgdir;
};

// Runs a test body with the current folder switched, and back.
class CurrentFolder
{
public:
	explicit CurrentFolder(const std::filesystem::path& path) : saved(std::filesystem::current_path())
	{
		std::filesystem::current_path(path);
	}
	~CurrentFolder() { std::filesystem::current_path(saved); }

private:
	std::filesystem::path saved;
};

} // namespace

TEST_F(FileSearch, AddFileFindsNamesInTheSearchFolders)
{
	folder.write("first/other.wad", "x");
	folder.write("second/MyMod.wad", "x");
	folder.write("second/MyMod.pk3", "x");
	SearchIn({"", root + "/first/", root + "/second"});
	config.SetSection("FileSearch.Directories");
	config.SetValueForKey("Key", (root + "/first").c_str(), true);

	List list;
	EXPECT_TRUE(D_AddFile(list, "MyMod", true, -1, &config));
	EXPECT_TRUE(D_AddFile(list, "MyMod.pk3", true, -1, &config));
	EXPECT_TRUE(D_AddFile(list, "other", true, 0, &config));
	EXPECT_EQ(list, (List{root + "/first/other.wad", root + "/second/MyMod.wad", root + "/second/MyMod.pk3"}));
	EXPECT_EQ(printed, "");

	// The search leaves the configuration in the search section.
	EXPECT_STREQ(config.GetCurrentSection(), "FileSearch.Directories");
}

TEST_F(FileSearch, AddFileStoresPathsAsGiven)
{
	folder.write("mods/extra.pk3", "x");
	std::filesystem::create_directories(folder.path() / "adir");
	List list;
	EXPECT_TRUE(D_AddFile(list, "mods\\extra.pk3", false));
	EXPECT_TRUE(D_AddFile(list, (root + "\\mods\\extra.pk3").c_str(), true));
	EXPECT_TRUE(D_AddFile(list, (root + "/adir").c_str(), true));
	EXPECT_TRUE(D_AddFile(list, "front.wad", false, 0));
	EXPECT_TRUE(D_AddFile(list, "second.wad", false, 1));
	EXPECT_TRUE(D_AddFile(list, "last.wad", false, 99));
	EXPECT_EQ(list, (List{"front.wad", "second.wad", "mods/extra.pk3", root + "/mods/extra.pk3", root + "/adir",
		"last.wad"}));
}

TEST_F(FileSearch, MissingFilesAreReportedAndLeftOut)
{
	List list;
	EXPECT_FALSE(D_AddFile(list, (root + "/x").c_str(), true));
	EXPECT_EQ(printed, "Can't find '" + root + "/x'\n");
	printed.clear();
	EXPECT_FALSE(D_AddFile(list, "", true));
	EXPECT_FALSE(D_AddFile(list, nullptr, true));
	D_AddWildFile(list, (root + "/nothing/*.pk3").c_str());
	D_AddWildFile(list, "");
	D_AddConfigFiles(list, "No.Such.Section", nullptr, &config);
	D_AddConfigFiles(list, "Global.Autoload", nullptr, nullptr);
	D_AddDirectory(list, (root + "/absent").c_str());
	EXPECT_TRUE(list.empty());
	EXPECT_EQ(printed, "");
	EXPECT_EQ(BaseFileSearch(nullptr, ".wad"), nullptr);
	EXPECT_EQ(BaseFileSearch("", ".wad"), nullptr);
}

TEST_F(FileSearch, WildcardsAddEveryMatchInNameOrder)
{
	folder.write("addons/b.pk3", "x");
	folder.write("addons/a.pk3", "x");
	folder.write("addons/c.wad", "x");
	folder.write("addons/.hidden.pk3", "x");
	folder.write("addons/sub.pk3/inner.txt", "x");
	List list;
	D_AddWildFile(list, (root + "/addons/*.pk3").c_str());
	EXPECT_EQ(list, (List{root + "/addons/a.pk3", root + "/addons/b.pk3", root + "/addons/sub.pk3"}));

	// A name that exists is taken as it is, even with wildcard characters.
	folder.write("odd/[x].wad", "x");
	List exact;
	D_AddWildFile(exact, (root + "/odd/[x].wad").c_str());
	EXPECT_EQ(exact, (List{root + "/odd/[x].wad"}));

	// Relative patterns are read from the current folder.
	CurrentFolder inside(folder.path());
	List relative;
	D_AddWildFile(relative, "addons/*.pk3");
	EXPECT_EQ(relative, (List{"addons/a.pk3", "addons/b.pk3", "addons/sub.pk3"}));
	List here;
	D_AddWildFile(here, "*.nomatch");
	EXPECT_TRUE(here.empty());
}

TEST_F(FileSearch, ConfigSectionsAddEachPathInOrder)
{
	folder.write("addons/b.pk3", "x");
	folder.write("addons/a.pk3", "x");
	folder.write("search/base.wad", "x");
	setenv("VELMOR_SEARCH_TEST", root.c_str(), 1);
	SearchIn({root + "/search"});
	config.SetSection("doom.Autoload", true);
	config.SetValueForKey("Path", "$VELMOR_SEARCH_TEST/addons/*.pk3", true);
	config.SetValueForKey("Other", "base", true);
	config.SetValueForKey("Path", "base", true);
	config.SetValueForKey("Path", "missing", true);

	List list;
	D_AddConfigFiles(list, "doom.Autoload", ".wad", &config);
	unsetenv("VELMOR_SEARCH_TEST");
	EXPECT_EQ(list, (List{root + "/addons/a.pk3", root + "/addons/b.pk3", root + "/search/base.wad"}));
	EXPECT_EQ(printed, "");
}

TEST_F(FileSearch, DirectoriesAddTheirWadFiles)
{
	folder.write("wads/b.wad", "x");
	folder.write("wads/A.WAD", "x");
	folder.write("wads/a.wad", "x");
	folder.write("wads/c.pk3", "x");
	folder.write("wads/.h.wad", "x");
	std::filesystem::create_directories(folder.path() / "wads" / "d.wad");
	List list;
	D_AddDirectory(list, (root + "/wads").c_str(), "*.wad");
	EXPECT_EQ(list, (List{root + "/wads/a.wad", root + "/wads/b.wad"}));
}

TEST_F(FileSearch, ProgramFolderComesFirstWhenAsked)
{
	folder.write("prog/support.pk3", "program");
	folder.write("work/support.pk3", "work");
	CurrentFolder inside(folder.path() / "work");
	for (const char* separator : {"/", ""})
	{
		progdir = (root + "/prog" + separator).c_str();
		const char* found = BaseFileSearch("support.pk3", nullptr, true, nullptr);
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(std::string(found), root + "/prog/support.pk3");
	}
	EXPECT_STREQ(BaseFileSearch("support.pk3", nullptr, false, nullptr), "support.pk3");
	EXPECT_STREQ(BaseFileSearch("support", ".pk3", false, nullptr), "support.pk3");
	EXPECT_EQ(BaseFileSearch("support", nullptr, false, nullptr), nullptr);
}
