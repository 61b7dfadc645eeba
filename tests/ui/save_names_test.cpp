// Savegame folder and names: which folder wins, how names become paths, and
// that a name stays a plain file name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/tempdir.h"
#include "console/cvars.h"
#include "ui/savegame/save_names.h"
#include "utility/arguments.h"

namespace
{

class SaveNames : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedArgs = Args;
		Args = &args;
		savedFolder = *save_dir;
		CommandLine(nullptr);
	}
	void TearDown() override
	{
		Args = savedArgs;
		save_dir = savedFolder.GetChars();
	}

	void CommandLine(const char* savedir)
	{
		const std::string option = savedir != nullptr ? savedir : "";
		const char* argv[] = { "velmor", "-savedir", option.c_str() };
		args.SetArgs(savedir != nullptr ? 3 : 1, argv);
	}

	std::string Folder(const char* relative) const { return (temp.path() / relative).string(); }

	testsupport::TempDir temp;
	FArgs args;
	FArgs* savedArgs = nullptr;
	FString savedFolder;
};

TEST_F(SaveNames, TheOptionWinsOverTheSettingAndTheFolderIsMade)
{
	save_dir = Folder("setting").c_str();
	EXPECT_EQ(std::string(G_GetSavegamesFolder().GetChars()), Folder("setting") + "/");
	EXPECT_TRUE(std::filesystem::is_directory(Folder("setting")));

	CommandLine((Folder("option") + "/").c_str());
	EXPECT_EQ(std::string(G_GetSavegamesFolder().GetChars()), Folder("option") + "/");
	EXPECT_TRUE(std::filesystem::is_directory(Folder("option")));
}

TEST_F(SaveNames, NamesBecomePathsInTheFolder)
{
	save_dir = Folder("saves").c_str();
	const std::string folder = Folder("saves") + "/";
	const struct
	{
		const char* name;
		std::string path;
	} cases[] = {
		{ "slot1", folder + "slot1.qvs" },
		{ "slot1.qvs", folder + "slot1.qvs" },
		{ "old.sav", folder + "old.sav" },
		{ "sub\\slot2", folder + "sub/slot2.qvs" },
		{ "dotted.dir/slot3", folder + "dotted.dir/slot3.qvs" },
		// A name from another node is a file name, never a variable.
		{ "$HOME", folder + "$HOME.qvs" },
		{ "~", folder + "~.qvs" },
	};
	for (const auto& entry : cases)
	{
		EXPECT_EQ(std::string(G_BuildSaveName(entry.name).GetChars()), entry.path) << entry.name;
	}
}

TEST_F(SaveNames, EachGameHasItsSubfolderUnlessTheCommandLineNamesOne)
{
	const FString savedSubfolder = SavegameSubfolder;
	save_dir = Folder("saves").c_str();
	const std::string folder = Folder("saves") + "/";
	const struct
	{
		const char* subfolder;
		std::string expected;
	} cases[] = {
		{ "doom.freedoom.phase2", folder + "doom.freedoom.phase2/" },
		{ "", folder },
		// A name from the game's data never leads out of the folder.
		{ "../escape", folder },
		{ "a/b", folder },
		{ "a\\b", folder },
		{ "$HOME", folder },
		{ "~", folder },
	};
	for (const auto& entry : cases)
	{
		SetSavegameSubfolder(entry.subfolder);
		EXPECT_EQ(std::string(G_GetSavegamesFolder().GetChars()), entry.expected) << entry.subfolder;
		EXPECT_TRUE(std::filesystem::is_directory(entry.expected)) << entry.subfolder;
	}

	// "-savedir a\b": separators turned, the folder made, no subfolder.
	SetSavegameSubfolder("doom.freedoom.phase2");
	const std::filesystem::path savedCurrent = std::filesystem::current_path();
	std::filesystem::current_path(temp.path());
	CommandLine("a\\b");
	EXPECT_EQ(std::string(G_GetSavegamesFolder().GetChars()), "a/b/");
	EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "a" / "b"));
	std::filesystem::current_path(savedCurrent);
	SavegameSubfolder = savedSubfolder;
}

} // namespace
