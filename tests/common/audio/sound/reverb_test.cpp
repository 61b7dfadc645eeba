// Reverb environments: the built-in list, REVERBS definitions and their
// errors, free ids and names, exporting, and the editor's commands with their
// unsafe inputs refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/audio/sound/reverb.h"
#include "console/cvars.h"
#include "support/console_commands.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "utility/user_paths.h"

namespace
{

// The documents folder in a home of its own, the list back to the built-ins
// afterwards, and the message boxes recorded.
class Reverbs : public testing::Test
{
protected:
	void SetUp() override
	{
		if (const char* old = getenv("VELMOR_HOME")) savedHome = old;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		Messages().clear();
		ReverbMenus.StartMessage = [](const char* text) { Messages().push_back(text); };
	}
	void TearDown() override
	{
		ReverbMenus.StartMessage = nullptr;
		S_UnloadReverbDef();
		if (savedHome.empty())
			unsetenv("VELMOR_HOME");
		else
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
	}
	static std::vector<std::string>& Messages()
	{
		static std::vector<std::string> messages;
		return messages;
	}
	static void Read(const char* text)
	{
		FScanner sc;
		sc.OpenString("REVERBS", text);
		S_ReadReverbDef(sc);
	}
	static std::string ReadError(const char* text)
	{
		try
		{
			Read(text);
		}
		catch (const CRecoverableError& error)
		{
			return error.what();
		}
		return "";
	}
	std::filesystem::path Documents() const { return M_GetDocumentsPath().GetChars(); }

	testsupport::TempDir home;
	std::string savedHome;
};

int Count()
{
	int count = 0;
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next) count++;
	return count;
}

}

TEST_F(Reverbs, BuiltInsInIdOrder)
{
	EXPECT_EQ(Count(), 30);
	EXPECT_STREQ(Environments->Name, "Off");
	int last = -1;
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		EXPECT_GT(int(environment->ID), last) << environment->Name;
		last = environment->ID;
		EXPECT_TRUE(environment->Builtin);
	}
	for (int number = 0; number < 26; number++)
	{
		EXPECT_EQ(DefaultEnvironments[number]->Properties.Environment, number);
		EXPECT_EQ(DefaultEnvironments[number]->ID, number << 8);
	}
	EXPECT_EQ(S_FindEnvironment(0x0001), S_FindEnvironment("generic"));
	EXPECT_TRUE(S_FindEnvironment(0xFFFF)->SoftwareWater);
	EXPECT_FLOAT_EQ(S_FindEnvironment("Dizzy")->Properties.ModulationTime, 0.81f);
	EXPECT_EQ(S_FindEnvironment(nullptr), nullptr);
}

TEST_F(Reverbs, DefinitionsFillFromTheirBaseAndReplaceOnlyTheirOwn)
{
	Read("\"Wet Hall\" 40 1 { Environment 21 DecayTime 30 Room -20000 bDecayHFLimit false }\n"
		 "Drop 22 0 { Environment 1 }\n"
		 "\"Later\" 40 1 { Environment 2 ReflectionsPanX 1.5 }\n");
	ReverbContainer* hall = S_FindEnvironment(40 << 8 | 1);
	ASSERT_NE(hall, nullptr);
	EXPECT_STREQ(hall->Name, "Later") << "the later definition of an id replaces the earlier";
	EXPECT_EQ(hall->Properties.Environment, 2);
	EXPECT_FLOAT_EQ(hall->Properties.ReflectionsPan[0], 1.5f);
	EXPECT_FLOAT_EQ(hall->Properties.DecayTime, 0.4f) << "from the base preset";
	EXPECT_STREQ(S_FindEnvironment(0x1600)->Name, "Underwater") << "a built-in id is not replaced";
	EXPECT_EQ(S_FindEnvironment("Drop"), nullptr);

	Read("\"Clamped\" 41 0 { Environment 21 DecayTime 30 Room -20000 bDecayHFLimit FALSE }");
	const ReverbProperties& clamped = S_FindEnvironment("Clamped")->Properties;
	EXPECT_FLOAT_EQ(clamped.DecayTime, 20.0f);
	EXPECT_EQ(clamped.Room, -10000);
	EXPECT_EQ(clamped.Flags, 0x3Fu & ~REVERB_DecayHFLimit);
	EXPECT_FLOAT_EQ(clamped.EnvironmentSize, 1.7f);
}

TEST_F(Reverbs, DefinitionErrors)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	for (const Case& test : {
			 Case { "x 50 0 { Environment 26 }", "The Environment field is out of range." },
			 Case { "x 50 0 { DecayTime 2 }", "Sound x is missing an Environment field." },
			 Case { "x 50 0 { Environment 1 Loudness 3 }", "Unknown keyword 'Loudness'" },
			 Case { "x 50 0 { Environment 1 bEchoTimeScale maybe }", "Unknown keyword 'maybe'" },
			 Case { "x 50 0 { Environment 1", "" },
		 })
	{
		const std::string error = ReadError(test.text);
		EXPECT_FALSE(error.empty()) << test.text;
		EXPECT_NE(error.find(test.message), std::string::npos) << error;
	}
}

TEST_F(Reverbs, AScannerThatOnlyReportsSkipsUnknownWordsToTheBlocksEnd)
{
	// Reading the field of no known kind ran before the field table (the
	// sanitizers report it); each unknown word is reported and skipped.
	FScanner sc;
	sc.OpenString("REVERBS", "\"Reported\" 42 0 { Environment 1 Loudness 3 DecayTime 2 }");
	sc.SetNoFatalErrors(true);
	S_ReadReverbDef(sc);
	const ReverbContainer* reported = S_FindEnvironment(42 << 8);
	ASSERT_NE(reported, nullptr);
	EXPECT_STREQ(reported->Name, "Reported");
	EXPECT_EQ(reported->Properties.Environment, 1);
	EXPECT_FLOAT_EQ(reported->Properties.DecayTime, 2.0f);
}

TEST_F(Reverbs, FreeIdsAndNames)
{
	EXPECT_EQ(FirstFreeID(S_FindEnvironment("Sewer Pipe")->ID, true), 30 << 8);
	EXPECT_EQ(FirstFreeID(21 << 8, false), 21 << 8 | 1);
	EXPECT_EQ(SuggestNewName(S_FindEnvironment("Sewer Pipe")), "Sewer Pipe 1");
	EXPECT_EQ(SuggestNewName(S_FindEnvironment("Sewer Pipe 2")), "Sewer Pipe 4");

	// A full primary number has no free id, and the last secondary number
	// does not roll over into the next primary number.
	std::string text;
	for (int secondary = 0; secondary <= 255; secondary++)
		text += "e" + std::to_string(secondary) + " 30 " + std::to_string(secondary) + " { Environment 21 }\n";
	Read(text.c_str());
	EXPECT_EQ(FirstFreeID(30 << 8 | 5, false), -1);
	EXPECT_EQ(FirstFreeID(0, true), 31 << 8);

	SelectEnvironment("e5");
	const int before = Count();
	testsupport::RunCommand("createenvironment");
	EXPECT_EQ(Messages(), std::vector<std::string> { "No free environment ID" });
	EXPECT_EQ(Count(), before);
}

TEST_F(Reverbs, CreateAndSave)
{
	SelectEnvironment("Sewer Pipe");
	EXPECT_STREQ(*reverbedit_name, "Sewer Pipe 1");
	EXPECT_EQ(int(reverbedit_id1), 30);
	EXPECT_EQ(int(reverbedit_id2), 0);
	testsupport::RunCommand("createenvironment");
	ReverbContainer* created = S_FindEnvironment("Sewer Pipe 1");
	ASSERT_NE(created, nullptr);
	EXPECT_EQ(created->ID, 30 << 8);
	EXPECT_FALSE(created->Builtin);

	// The same name again is refused.
	reverbedit_name = "Sewer Pipe 1";
	testsupport::RunCommand("createenvironment");
	EXPECT_EQ(Messages(), std::vector<std::string> { "An environment with the name 'Sewer Pipe 1' already exists" });
	Messages().clear();

	ReverbEditFillSaveList();
	ReverbEditToggleSaveSelection(0);
	EXPECT_TRUE(ReverbEditGetSaveSelection(0));
	EXPECT_FALSE(ReverbEditGetSaveSelection(7));
	reverbsavename = "r.txt";
	testsupport::RunCommand("savereverbs");
	EXPECT_TRUE(Messages().empty());
	const std::vector<uint8_t> written = testsupport::readFile(Documents() / "r.txt");
	EXPECT_EQ(std::string(written.begin(), written.end()), "\"Sewer Pipe 1\" 30 0\n{\n\tEnvironment 21\n}\n\n");

	// Changed values are written against the base preset.
	SelectEnvironment("Sewer Pipe 1");
	EXPECT_DOUBLE_EQ(ReverbEditSetValue(23, -0.25), -0.25);
	EXPECT_DOUBLE_EQ(ReverbEditSetValue(6, 99), 20.0);
	EXPECT_DOUBLE_EQ(ReverbEditSetValue(34, 0), 0.0);
	EXPECT_TRUE(created->Modified);
	const ReverbContainer* list[] = { created };
	ASSERT_TRUE(ExportEnvironments("s.txt", 1, list));
	const std::vector<uint8_t> changed = testsupport::readFile(Documents() / "s.txt");
	EXPECT_EQ(std::string(changed.begin(), changed.end()),
		"\"Sewer Pipe 1\" 30 0\n{\n\tEnvironment 21\n\tDecayTime 20.000\n\tAirAbsorptionHF -0.250\n"
		"\tbDecayHFLimit false\n}\n\n");
	testsupport::RunCommand("revertenvironment");
	EXPECT_DOUBLE_EQ(ReverbEditGetValue(6), double(2.81f));
}

TEST_F(Reverbs, SaveNamesStayInTheDocumentsFolder)
{
	Read("\"Mine\" 40 0 { Environment 3 }");
	for (const char* name : { "../x.txt", "a/b.txt", ".rc", "", "a\\b.txt", "x\ty" })
	{
		Messages().clear();
		ReverbEditFillSaveList();
		ReverbEditToggleSaveSelection(0);
		reverbsavename = name;
		testsupport::RunCommand("savereverbs");
		EXPECT_EQ(Messages(), std::vector<std::string> { "Save failed" }) << name;
	}
	EXPECT_FALSE(std::filesystem::exists(Documents().parent_path() / "x.txt"));
	EXPECT_TRUE(std::filesystem::is_empty(Documents()));
}
