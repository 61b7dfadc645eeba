#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "console/aliases.h"
#include "console/dispatch.h"
#include "command_recorder.h"
#include "config_entries.h"
#include "console/config_file.h"
#include "console/game_state.h"
#include "support/print_capture.h"

namespace
{

using Words = std::vector<std::string>;

class Aliases : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_LEVEL;
		KeyConfParsing = false;
		UnsafeContext = false;
	}
	void TearDown() override
	{
		C_ClearAliases();
		gamestate = savedState;
		KeyConfParsing = false;
		UnsafeContext = false;
	}

	std::string Run(const char* text)
	{
		output.Take();
		AddCommandString(text);
		return output.Take();
	}

	static FConsoleAlias* Find(const char* name)
	{
		FConsoleCommand* command = FConsoleCommand::FindByName(name);
		return command != nullptr && command->IsAlias() ? dynamic_cast<FConsoleAlias*>(command) : nullptr;
	}

	// The runs of "rec": its arguments, and whether each ran unsafe.
	std::vector<Words> Recorded() const
	{
		std::vector<Words> runs;
		for (const auto& run : recorder.runs)
		{
			runs.push_back(Words(run.args.begin() + 1, run.args.end()));
		}
		return runs;
	}

	gamestate_t savedState = GS_STARTUP;
	PrintCapture output;
	CommandRecorder recorder;
	CommandSpy spy{"rec", recorder};
};

struct SubstitutionCase
{
	const char* text;
	const char* line; // the alias's own command line
	const char* result;
};

class AliasSubstitution : public ::testing::TestWithParam<SubstitutionCase>
{
};

TEST_P(AliasSubstitution, ReplacesMarkersWithArguments)
{
	FCommandLine argv(GetParam().line);
	EXPECT_EQ(std::string(SubstituteAliasParams(GetParam().text, argv).GetChars()), GetParam().result);
}

const SubstitutionCase substitutionCases[] = {
	{"say %1", "al", "say "},
	{"say %1 %2", "al x y", "say x y"},
	{"say %2%1", "al x y", "say yx"},
	{"say %1", "al \"two words\"", "say two words"},
	{"say %%", "al x", "say %"},
	{"say %%1", "al x", "say %1"},
	{"say 50% off", "al x", "say 50% off"},
	{"say %{1}x", "al a", "say ax"},
	{"say %{}", "al a", "say al"},
	{"say %{1 rest", "al a", "say  rest"},
	{"say %{ 1}", "al a", "say  1}"},
	{"say %9", "al a", "say "},
	{"say %99999999999999999999999", "al a", "say "},
	{"say \"%1\" %1", "al a", "say \"%1\" a"},
	{"say \"a\\\"%1\" %1", "al b", "say \"a\\\"%1\" b"},
	{"say %\"%1 x\" %1", "al a", "say \"a x\" a"},
	{"say %\"%1%\" %1", "al a", "say \"a%\" a"},
	{"say \\\"%1", "al a", "say \\\"a"},
	{"say \"unterminated %1", "al a", "say \"unterminated %1"},
	{"%", "al a", "%"},
};
INSTANTIATE_TEST_SUITE_P(Cases, AliasSubstitution, ::testing::ValuesIn(substitutionCases));

TEST_F(Aliases, RunsItsTextWithTheArguments)
{
	EXPECT_EQ(Run("alias greet \"rec hello %1; rec again\""), "");
	Run("greet world");
	EXPECT_EQ(Recorded(), (std::vector<Words>{{"hello", "world"}, {"again"}}));
	ASSERT_NE(Find("greet"), nullptr);
	EXPECT_FALSE(recorder.runs[0].unsafeContext);
}

TEST_F(Aliases, SelfRecursionIsRefusedAndTheOuterRunGoesOn)
{
	Run("alias loop \"rec before; loop; rec after\"");
	EXPECT_EQ(Run("loop"), "Alias loop tried to recurse.\n");
	EXPECT_EQ(Recorded(), (std::vector<Words>{{"before"}, {"after"}}));

	Run("alias ping \"pong\"");
	Run("alias pong \"rec pong; ping\"");
	EXPECT_EQ(Run("ping"), "Alias ping tried to recurse.\n");
}

TEST_F(Aliases, RealiasingWhileRunningKeepsTheNewText)
{
	Run("alias once \"rec first; alias once \\\"rec later\\\"\"");
	Run("once");
	Run("once");
	EXPECT_EQ(Recorded(), (std::vector<Words>{{"first"}, {"later"}}));

	Run("alias steady \"rec same\"");
	Run("steady");
	Run("steady");
	EXPECT_EQ(Find("steady")->GetText(0), "rec same");
}

TEST_F(Aliases, RemovingItselfWaitsForTheEndOfTheRun)
{
	Run("alias gone \"rec 1; alias gone; rec 2\"");
	Run("gone");
	EXPECT_EQ(Recorded(), (std::vector<Words>{{"1"}, {"2"}}));
	EXPECT_EQ(Find("gone"), nullptr);
	EXPECT_EQ(FConsoleCommand::FindByName("gone"), nullptr);

	// Defining it again while the removal is pending keeps it.
	Run("alias back \"alias back; alias back \\\"rec new\\\"\"");
	Run("back");
	ASSERT_NE(Find("back"), nullptr);
	Run("back");
	EXPECT_EQ(Recorded().back(), Words{"new"});
}

TEST_F(Aliases, NormalCommandsCannotBeAliasedOrRemoved)
{
	EXPECT_EQ(Run("alias alias x"), "alias is a normal command\n");
	EXPECT_EQ(Run("alias rec"), "rec is a normal command\n");
	EXPECT_EQ(Run("alias nosuchalias"), "");
	C_SetAlias("rec", "say x");
	EXPECT_EQ(Find("rec"), nullptr);
	EXPECT_EQ(FConsoleCommand::FindByName("alias")->IsAlias(), false);
}

TEST_F(Aliases, ListingShowsSavedAndUnsavedTexts)
{
	Run("alias mine \"rec a\"");
	KeyConfParsing = true;
	Run("alias modded \"rec b\"");
	KeyConfParsing = false;
	const std::string listing = Run("alias");
	EXPECT_EQ(listing.rfind("Current alias commands:\n", 0), 0u);
	EXPECT_NE(listing.find("\x1cKmine : rec a\n"), std::string::npos);
	EXPECT_NE(listing.find("\x1cImodded : rec b\n"), std::string::npos);
}

TEST_F(Aliases, KeyConfAliasesRunUnsafeAndAreNotSaved)
{
	FUnsafeConsoleCommand guarded("al_guarded", recorder.Handler());
	KeyConfParsing = true;
	Run("alias modded \"al_guarded; rec x\"");
	KeyConfParsing = false;
	ASSERT_NE(Find("modded"), nullptr);
	EXPECT_NE(dynamic_cast<FUnsafeConsoleAlias*>(Find("modded")), nullptr);

	EXPECT_EQ(Run("modded"), "\x1cGCannot execute unsafe command \x1c" "Fal_guarded\n");
	ASSERT_EQ(recorder.runs.size(), 1u);
	EXPECT_TRUE(recorder.runs[0].unsafeContext);
	EXPECT_FALSE(UnsafeContext);

	FConfigFile config;
	config.SetSection("ConsoleAliases", true);
	C_ArchiveAliases(&config);
	EXPECT_EQ(config.GetValueForKey("Name"), nullptr);
}

TEST_F(Aliases, UntrustedRealiasOfAUserAliasRunsUnsafeAndLeavesTheSavedText)
{
	struct Case
	{
		bool keyConf;
		bool unsafe;
	};
	for (const Case c : {Case{true, false}, Case{false, true}})
	{
		SCOPED_TRACE(c.keyConf ? "KEYCONF" : "unsafe context");
		recorder.runs.clear();
		Run("alias shared \"rec user\"");
		KeyConfParsing = c.keyConf;
		UnsafeContext = c.unsafe;
		Run("alias shared \"rec mod\"");
		KeyConfParsing = false;
		UnsafeContext = false;

		FConsoleAlias* alias = Find("shared");
		ASSERT_NE(alias, nullptr);
		EXPECT_EQ(alias->GetText(0), "rec user");
		EXPECT_EQ(alias->GetText(1), "rec mod");
		EXPECT_TRUE(alias->IsUnsafeText(1));

		Run("shared");
		ASSERT_EQ(recorder.runs.size(), 1u);
		EXPECT_EQ(recorder.runs[0].args, (Words{"rec", "mod"}));
		EXPECT_TRUE(recorder.runs[0].unsafeContext);
		EXPECT_FALSE(UnsafeContext);
		// The run puts the untrusted text back where it was, still marked.
		EXPECT_TRUE(alias->IsUnsafeText(1));

		FConfigFile config;
		config.SetSection("ConsoleAliases", true);
		C_ArchiveAliases(&config);
		EXPECT_STREQ(config.GetValueForKey("Command"), "rec user");
		Run("alias shared");
	}
}

TEST_F(Aliases, AliasMadeUnderTheUnsafeContextIsUnsafe)
{
	UnsafeContext = true;
	Run("alias sneaky \"rec x\"");
	UnsafeContext = false;
	ASSERT_NE(dynamic_cast<FUnsafeConsoleAlias*>(Find("sneaky")), nullptr);
	Run("sneaky");
	ASSERT_EQ(recorder.runs.size(), 1u);
	EXPECT_TRUE(recorder.runs[0].unsafeContext);

	// The user's own re-alias of it is not saved either.
	Run("alias sneaky \"rec y\"");
	EXPECT_TRUE(Find("sneaky")->GetText(0).IsEmpty());
	EXPECT_EQ(Find("sneaky")->GetText(1), "rec y");
}

TEST_F(Aliases, ArchiveWritesNameAndCommandPairs)
{
	Run("alias first \"rec 1\"");
	Run("alias second \"rec 2\"");
	FConfigFile config;
	config.SetSection("ConsoleAliases", true);
	C_ArchiveAliases(&config);
	const testsupport::Entries entries = testsupport::SectionEntries(config, "ConsoleAliases");
	ASSERT_EQ(entries.size(), 4u);
	for (size_t i = 0; i < entries.size(); i += 2)
	{
		EXPECT_EQ(entries[i].first, "Name");
		EXPECT_EQ(entries[i + 1].first, "Command");
		const std::string expected = entries[i].second == "first" ? "rec 1" : "rec 2";
		EXPECT_EQ(entries[i + 1].second, expected);
	}
}

TEST_F(Aliases, SetAliasReplacesAndClearAliasesRemovesAll)
{
	C_SetAlias("fromconfig", "rec one");
	FConsoleAlias* before = Find("fromconfig");
	ASSERT_NE(before, nullptr);
	KeyConfParsing = true;
	Run("alias fromconfig \"rec mod\"");
	KeyConfParsing = false;
	C_SetAlias("fromconfig", "rec two");
	ASSERT_NE(Find("fromconfig"), nullptr);
	EXPECT_EQ(Find("fromconfig")->GetText(0), "rec two");
	EXPECT_TRUE(Find("fromconfig")->GetText(1).IsEmpty());

	Run("alias other x");
	Run("clearaliases");
	EXPECT_EQ(Find("fromconfig"), nullptr);
	EXPECT_EQ(Find("other"), nullptr);
}

TEST_F(Aliases, SetAliasOfARunningAliasTakesEffectAfterTheRun)
{
	FConsoleCommand reload("al_reload", [](FCommandLine&, int) { C_SetAlias("busy", "rec replaced"); });
	Run("alias busy \"rec old; al_reload; rec still\"");
	Run("busy");
	Run("busy");
	EXPECT_EQ(Recorded(), (std::vector<Words>{{"old"}, {"still"}, {"replaced"}}));
}

TEST_F(Aliases, AnErrorInsideTheTextLeavesTheAliasUsable)
{
	FConsoleCommand failing("al_fail", [](FCommandLine&, int) { throw std::runtime_error("boom"); });
	Run("alias fragile \"rec a; al_fail\"");
	UnsafeContext = false;
	EXPECT_THROW(AddCommandString("fragile"), std::runtime_error);
	ASSERT_NE(Find("fragile"), nullptr);
	EXPECT_EQ(Find("fragile")->GetText(0), "rec a; al_fail");
	EXPECT_FALSE(Find("fragile")->IsRunning());
}

}
