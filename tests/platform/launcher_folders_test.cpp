#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/launcher_folders.h"
#include "support/tempdir.h"

namespace
{

// Steam lives in the application-support folder of a home of the test's own.
class SteamFolders : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* oldHome = getenv("VELMOR_HOME");
		hadHome = oldHome != nullptr;
		if (hadHome) savedHome = oldHome;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		support = home.path().string() + "/.local/share";
	}

	void TearDown() override
	{
		if (hadHome)
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
	}

	void WriteConfig(const std::string& text) const { home.write(".local/share/Steam/config/config.vdf", text); }

	// Makes a game folder below a library and returns its path.
	std::string Game(const std::string& library, const std::string& folder) const
	{
		const std::string path = library + "/steamapps/common/" + folder;
		std::filesystem::create_directories(path);
		return path;
	}

	static std::vector<std::string> Result()
	{
		std::vector<std::string> result;
		for (const FString& path : I_GetSteamPath()) result.emplace_back(path.GetChars());
		return result;
	}

	testsupport::TempDir home;
	testsupport::TempDir libraries;
	std::string support;
	bool hadHome = false;
	std::string savedHome;
};

std::string Config(const std::string& steamBlock)
{
	return "\"InstallConfigStore\"\n{\n\t\"Other\" { \"a\" \"b\" }\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n"
		   "\t\t\t\"Steam\"\n\t\t\t{\n" +
		steamBlock + "\t\t\t}\n\t\t}\n\t}\n}\n";
}

} // namespace

TEST_F(SteamFolders, NothingWithoutSteam)
{
	EXPECT_TRUE(Result().empty());
	EXPECT_TRUE(I_GetGogPaths().Size() == 0);
}

TEST_F(SteamFolders, DefaultLibraryKeepsTheTableOrder)
{
	const std::string library = support + "/Steam";
	const std::string strife = Game(library, "Strife");
	const std::string doom2 = Game(library, "Doom 2/base");
	std::filesystem::create_directories(library + "/steamapps/common/Unrelated");
	EXPECT_EQ(Result(), (std::vector<std::string>{doom2, strife}));
}

TEST_F(SteamFolders, LibrariesFromTheConfigurationComeFirst)
{
	const std::string first = (libraries.path() / "one").string();
	const std::string second = (libraries.path() / "two").string();
	const std::string ignored = (libraries.path() / "three").string();
	const std::string inFirst = Game(first, "Hexen/base");
	const std::string inSecond = Game(second, "Ultimate Doom/base");
	Game(ignored, "Hexen/base");
	const std::string inDefault = Game(support + "/Steam", "Doom 2/base");
	WriteConfig(Config("\t\t\t\t\"BaseInstallFolder_1\" \"" + first + "\"\n"
					   "\t\t\t\t\"Nested\" { \"x\" { \"y\" \"z\" } }\n"
					   "\t\t\t\t\"BaseInstallFolder\" \"" + ignored + "\"\n"
					   "\t\t\t\t\"baseinstallfolder_2\" \"" + second + "\"\n"));
	EXPECT_EQ(Result(), (std::vector<std::string>{inFirst, inSecond, inDefault}));
}

TEST_F(SteamFolders, DamagedOrIncompleteConfiguration)
{
	const std::string library = (libraries.path() / "one").string();
	Game(library, "Hexen/base");
	const std::string inDefault = Game(support + "/Steam", "Doom 2/base");

	// Cut off inside the Steam block: nothing at all, not even the default.
	const std::string full = Config("\t\t\t\t\"BaseInstallFolder_1\" \"" + library + "\"\n");
	WriteConfig(full.substr(0, full.find("\t\t\t}")));
	EXPECT_TRUE(Result().empty());

	WriteConfig("\"InstallConfigStore\" { \"Software\" { \"Valve\" { \"BaseInstallFolder_1\" { } } } }\n");
	EXPECT_EQ(Result(), (std::vector<std::string>{inDefault})) << "no Steam block: the default library only";

	WriteConfig("\"InstallConfigStore\" { \"Software\" { \"Valve\" { \"Steam\" { 12 } } } }\n");
	EXPECT_TRUE(Result().empty()) << "a key that is no string";
}
