// The user's folders under VELMOR_HOME, HOME and the XDG variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "utility/user_paths.h"
#include "support/tempdir.h"

namespace
{

// Sets environment variables for one test and puts the old values back.
class Environment
{
public:
	~Environment()
	{
		for (const auto& [name, value] : saved)
		{
			if (value) setenv(name.c_str(), value->c_str(), 1);
			else unsetenv(name.c_str());
		}
	}
	void Set(const char* name, const char* value)
	{
		if (saved.find(name) == saved.end())
		{
			const char* old = getenv(name);
			saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
		}
		if (value) setenv(name, value, 1);
		else unsetenv(name);
	}

private:
	std::map<std::string, std::optional<std::string>> saved;
};

std::string Str(const FString& text)
{
	return text.GetChars();
}

TEST(UserPaths, VelmorHomeOverridesHomeAndXdg)
{
	testsupport::TempDir home;
	const std::string root = home.path().string();
	Environment environment;
	environment.Set("VELMOR_HOME", root.c_str());
	environment.Set("XDG_CONFIG_HOME", "/nonexistent/config");
	environment.Set("XDG_DATA_HOME", "/nonexistent/data");
	environment.Set("XDG_CACHE_HOME", "/nonexistent/cache");

	EXPECT_EQ(Str(M_GetConfigPath(false)), root + "/.config/velmor/velmor.ini");
	EXPECT_TRUE(std::filesystem::is_directory(root + "/.config/velmor"));
	const std::string data = root + "/.local/share/velmor";
	EXPECT_EQ(Str(M_GetDocumentsPath()), data + "/");
	EXPECT_TRUE(std::filesystem::is_directory(data));
	EXPECT_EQ(Str(M_GetAutoexecPath()), data + "/autoexec.cfg");
	EXPECT_EQ(Str(M_GetSavegamesPath()), data + "/Savegames/");
	EXPECT_EQ(Str(M_GetDemoPath()), data + "/Demos/");
	EXPECT_FALSE(std::filesystem::exists(data + "/Savegames")) << "not created here";
	EXPECT_EQ(Str(M_GetScreenshotsPath()), data + "/Screenshots/");
	EXPECT_TRUE(std::filesystem::is_directory(data + "/Screenshots"));
	EXPECT_EQ(Str(M_GetAppDataPath(false)), data);
	EXPECT_EQ(Str(M_GetCachePath(true)), root + "/.cache/velmor");
	EXPECT_TRUE(std::filesystem::is_directory(root + "/.cache/velmor"));
	EXPECT_EQ(Str(M_GetMacAppSupportPath(false)), root + "/.local/share");

	FString documents, shared, local;
	M_GetMacSearchDirectories(documents, shared, local);
	EXPECT_EQ(Str(documents), data);
	EXPECT_EQ(Str(shared), "/usr/share/games/doom");
	EXPECT_EQ(Str(local), "/usr/local/share/games/doom");
}

TEST(UserPaths, XdgFoldersUnderHome)
{
	testsupport::TempDir home;
	testsupport::TempDir xdg;
	const std::string root = home.path().string();
	Environment environment;
	environment.Set("VELMOR_HOME", "");
	environment.Set("HOME", (root + "/").c_str());
	environment.Set("XDG_CONFIG_HOME", (xdg.path() / "conf").c_str());
	environment.Set("XDG_DATA_HOME", "relative/data");
	environment.Set("XDG_CACHE_HOME", nullptr);

	EXPECT_EQ(Str(M_GetConfigPath(true)), (xdg.path() / "conf" / "velmor" / "velmor.ini").string());
	EXPECT_EQ(Str(M_GetSavegamesPath()), root + "/.local/share/velmor/Savegames/")
		<< "a relative XDG folder does not count";
	EXPECT_EQ(Str(M_GetCachePath(false)), root + "/.cache/velmor");
}

TEST(UserPaths, WithoutAHomeTheCurrentFolderServes)
{
	Environment environment;
	environment.Set("VELMOR_HOME", nullptr);
	environment.Set("HOME", nullptr);
	environment.Set("XDG_CONFIG_HOME", nullptr);
	environment.Set("XDG_DATA_HOME", nullptr);
	environment.Set("XDG_CACHE_HOME", nullptr);

	EXPECT_EQ(Str(M_GetConfigPath(false)), "velmor.ini");
	EXPECT_EQ(Str(M_GetSavegamesPath()), "");
	EXPECT_EQ(Str(M_GetDemoPath()), "");
	EXPECT_EQ(Str(M_GetDocumentsPath()), "");
	EXPECT_EQ(Str(M_GetAutoexecPath()), "");
	EXPECT_EQ(Str(M_GetScreenshotsPath()), "~/");
	const std::string appData = Str(M_GetAppDataPath(false));
	EXPECT_TRUE(appData.size() > 7 && appData.compare(appData.size() - 7, 7, "/velmor") == 0) << appData;
}

// A home that names a file (VELMOR_HOME=/etc/passwd/x) makes none of the
// folders: each is named with the system's reason, with where the settings
// go instead. A home that serves, or none at all, says nothing.
TEST(UserPaths, UnusableFoldersAreNamedWithTheReason)
{
	testsupport::TempDir folder;
	const std::string file = (folder.path() / "passwd").string();
	FILE* made = fopen(file.c_str(), "w");
	ASSERT_NE(made, nullptr);
	fclose(made);
	Environment environment;
	environment.Set("XDG_CONFIG_HOME", nullptr);
	environment.Set("XDG_DATA_HOME", nullptr);
	environment.Set("XDG_CACHE_HOME", nullptr);

	const std::string home = file + "/x";
	environment.Set("VELMOR_HOME", home.c_str());
	const std::string current = std::filesystem::current_path().string();
	EXPECT_EQ(Str(M_UnusableUserFolders()),
		"Cannot use the configuration folder " + home + "/.config/velmor: Not a directory\n"
		"The settings are kept in " + current + " instead\n"
		"Cannot use the data folder " + home + "/.local/share/velmor: Not a directory\n"
		"Cannot use the cache folder " + home + "/.cache/velmor: Not a directory\n");

	const std::string usable = (folder.path() / "home").string();
	environment.Set("VELMOR_HOME", usable.c_str());
	EXPECT_EQ(Str(M_UnusableUserFolders()), "");
	EXPECT_TRUE(std::filesystem::is_directory(usable + "/.local/share/velmor")) << "made on the way";

	environment.Set("VELMOR_HOME", nullptr);
	environment.Set("HOME", nullptr);
	EXPECT_EQ(Str(M_UnusableUserFolders()), "");
}

TEST(UserPaths, NormalizedPathFindsTheDisksLetterCase)
{
	testsupport::TempDir folder;
	folder.write("Data/Doom2.WAD", "x");
	const std::string root = folder.path().string();
	EXPECT_EQ(Str(M_GetNormalizedPath((root + "/data/DOOM2.wad").c_str())), root + "/Data/Doom2.WAD");
	EXPECT_EQ(Str(M_GetNormalizedPath((root + "/Data/Doom2.WAD").c_str())), root + "/Data/Doom2.WAD");
	EXPECT_EQ(Str(M_GetNormalizedPath((root + "/data/missing.wad").c_str())), root + "/data/missing.wad");
}

}
