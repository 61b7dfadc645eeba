#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/bindings.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"

namespace
{

using testsupport::TempDir;
using testsupport::ZipBuilder;

// The command word of each command of a binding: "+forward; slot 1" gives
// "forward" and "slot".
std::vector<std::string> CommandWords(const FString& binding)
{
	std::vector<std::string> words;
	std::stringstream text(binding.GetChars());
	std::string command;
	while (std::getline(text, command, ';'))
	{
		std::stringstream parts(command);
		std::string word;
		if (parts >> word)
		{
			if (word[0] == '+' || word[0] == '-')
			{
				word.erase(0, 1);
			}
			words.push_back(word);
		}
	}
	return words;
}

class EngineBindingFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZipBuilder engine;
		for (const char* file : {"commonbinds.txt", "defbinds.txt", "leftbinds.txt", "origbinds.txt"})
		{
			std::ifstream stream(std::filesystem::path(VELMOR_SOURCE_DIR) / "data/velmor/engine" / file);
			ASSERT_TRUE(stream) << file;
			std::stringstream text;
			text << stream.rdbuf();
			engine.member(std::string("engine/") + file, text.str());
		}
		std::vector<std::string> names = {folder.write("velmor.pk3", engine.build()).string()};
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		fileSystem.lastIwadFile = 0;
	}

	void TearDown() override
	{
		C_UnbindAll();
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(nullptr);
		fileSystem.lastIwadFile = savedLastIwad;
		cl_defaultconfiguration = 0;
	}

	TempDir folder;
	int savedLastIwad = fileSystem.lastIwadFile;
};

} // namespace

// A key press runs its binding with the rights of the user at the keyboard,
// so the shipped defaults must not put a command that untrusted text may not
// run (a file writer, a shell of the file system, the unbinder) under a key.
TEST_F(EngineBindingFiles, BindNoUnsafeCommand)
{
	FConsoleCommand* exec = FConsoleCommand::FindByName("exec");
	ASSERT_NE(exec, nullptr);
	ASSERT_NE(dynamic_cast<FUnsafeConsoleCommand*>(exec), nullptr) << "the check below would see no unsafe command";

	FKeyBindings* const tables[] = {&Bindings, &DoubleBindings, &AutomapBindings};
	for (int preset = 0; preset <= 2; preset++)
	{
		cl_defaultconfiguration = preset;
		C_SetDefaultBindings();
		int bound = 0;
		for (FKeyBindings* table : tables)
		{
			for (int key = 1; key < NUM_KEYS; key++)
			{
				const FString& binding = table->GetBinding(key);
				for (const std::string& word : CommandWords(binding))
				{
					bound++;
					FConsoleCommand* command = FConsoleCommand::FindByName(word.c_str());
					EXPECT_EQ(dynamic_cast<FUnsafeConsoleCommand*>(command), nullptr)
						<< "preset " << preset << ", key " << KeyName(key) << ": " << binding.GetChars();
				}
			}
		}
		EXPECT_GT(bound, 50) << preset;
	}
}
