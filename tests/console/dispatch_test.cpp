#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

#include "console/buttons.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "command_recorder.h"
#include "console/game_state.h"
#include "support/print_capture.h"
#include "utility/superfasthash.h"

namespace
{
using Words = std::vector<std::string>;

class Dispatch : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_LEVEL;
		KeyConfParsing = false;
		UnsafeContext = false;
		PendingWarpCommand = "";
		C_ClearDelayedCommands();
	}
	void TearDown() override
	{
		gamestate = savedState;
		KeyConfParsing = false;
		UnsafeContext = false;
		PendingWarpCommand = "";
		C_ClearDelayedCommands();
	}

	gamestate_t savedState = GS_STARTUP;
	PrintCapture output;
	CommandRecorder recorder;
};

//==========================================================================
// Splitting a text into commands
//==========================================================================

struct DispatchTextCase
{
	const char* text;
	std::vector<Words> runs;
	const char* printed;
};

const DispatchTextCase textCases[] = {
	{ "dtrec a b", { { "dtrec", "a", "b" } }, "" },
	{ "  dtrec", { { "dtrec" } }, "" },
	{ ";; ;\t; ", {}, "" },
	{ "", {}, "" },
	{ "dtrec 1;dtrec 2", { { "dtrec", "1" }, { "dtrec", "2" } }, "" },
	{ "dtrec \"a;b\";dtrec c", { { "dtrec", "a;b" }, { "dtrec", "c" } }, "" },
	{ "dtrec \"a\\\";b\"", { { "dtrec", "a\";b" } }, "" },
	{ "DTREC upper", { { "dtrec", "upper" } }, "" },
	{ "\"dtrec\"x", { { "dtrec", "x" } }, "" },
	{ "\"dtrec\" x", { { "dtrec", " x" } }, "" },
	{ "foo", {}, "Unknown command \"foo\"\n" },
	{ "foo bar;dtrec", { { "dtrec" } }, "Unknown command \"foo\"\n" },
	{ "waitx", {}, "Unknown command \"waitx\"\n" },
	{ "dtrec\xff\xfe tail", {}, "Unknown command \"dtrec\xc3\xbf\xc3\xbe\"\n" },
};

class DispatchText : public Dispatch, public ::testing::WithParamInterface<DispatchTextCase>
{
};

TEST_P(DispatchText, RunsEachPiece)
{
	const DispatchTextCase& c = GetParam();
	FConsoleCommand command("dtrec", recorder.Handler());
	AddCommandString(c.text, 0);
	std::vector<Words> runs;
	for (const auto& run : recorder.runs)
	{
		runs.push_back(run.args);
	}
	// The command word is matched without regard to case but the arguments
	// keep the text as typed.
	for (Words& args : runs)
	{
		for (char& ch : args[0])
		{
			ch = char(tolower(static_cast<unsigned char>(ch)));
		}
	}
	EXPECT_EQ(runs, c.runs) << c.text;
	EXPECT_EQ(output.Take(), c.printed) << c.text;
	EXPECT_TRUE(DelayedCommands.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DispatchText, ::testing::ValuesIn(textCases));

TEST_F(Dispatch, KeyIsPassedToEveryCommandOfTheText)
{
	FConsoleCommand command("dtrec", recorder.Handler());
	AddCommandString("dtrec;dtrec", 77);
	ASSERT_EQ(recorder.runs.size(), 2u);
	EXPECT_EQ(recorder.runs[0].key, 77);
	EXPECT_EQ(recorder.runs[1].key, 77);
}

TEST_F(Dispatch, CallersTextIsNotChanged)
{
	FConsoleCommand command("dtrec", recorder.Handler());
	char text[] = "dtrec a;dtrec b";
	AddCommandString(text, 0);
	EXPECT_STREQ(text, "dtrec a;dtrec b");
}

TEST_F(Dispatch, HandlerErrorStopsTheRestOfTheText)
{
	FConsoleCommand failing("dtfail", [](FCommandLine&, int) { throw std::runtime_error("handler failed"); });
	FConsoleCommand command("dtrec", recorder.Handler());
	EXPECT_THROW(AddCommandString("dtrec 1;dtfail;dtrec 2", 0), std::runtime_error);
	ASSERT_EQ(recorder.runs.size(), 1u);
}

//==========================================================================
// Buttons
//==========================================================================

int pressCalls;
int releaseCalls;

TEST_F(Dispatch, PlusAndMinusPressAndReleaseButtons)
{
	const char* names[] = { "dtjump", "dtfire" };
	buttonMap.SetButtons(names, 2);
	FButtonStatus* fire = buttonMap.GetButton(1);
	pressCalls = releaseCalls = 0;
	fire->OnPress = [] { pressCalls++; };
	fire->OnRelease = [] { releaseCalls++; };

	C_DoCommand("+DTFire", 42);
	EXPECT_TRUE(fire->IsDown);
	EXPECT_EQ(fire->HeldKeys[0], 42);
	EXPECT_EQ(pressCalls, 1);
	EXPECT_FALSE(buttonMap.GetButton(0)->IsDown);

	C_DoCommand("-dtfire", 42);
	EXPECT_FALSE(fire->IsDown);
	EXPECT_TRUE(fire->WentUp);
	EXPECT_EQ(releaseCalls, 1);
	EXPECT_EQ(output.Take(), "");

	buttonMap.SetButtons(names, 0);
}

TEST_F(Dispatch, SignedWordThatIsNoButtonIsLookedUpWhole)
{
	const char* names[] = { "dtjump" };
	buttonMap.SetButtons(names, 1);
	FakeAlias alias("+dtlook", recorder.Handler());

	C_DoCommand("+dtlook arg", 3);
	ASSERT_EQ(recorder.runs.size(), 1u);
	EXPECT_EQ(recorder.runs[0].args, (Words{ "+dtlook", "arg" }));

	C_DoCommand("-dtlook", 3);
	EXPECT_EQ(output.Take(), "Unknown command \"-dtlook\"\n");
	C_DoCommand("+", 3);
	EXPECT_EQ(output.Take(), "Unknown command \"+\"\n");
	buttonMap.SetButtons(names, 0);
}

//==========================================================================
// Console variables
//==========================================================================

TEST_F(Dispatch, VariableNameAloneShowsItsValue)
{
	FIntCVar plain("dtvar", 3, 0);
	FIntCVar described("dtdescribed", 5, 0, nullptr, "Some help");
	FIntCVar labelled("dtlabelled", 1, 0, nullptr, "$DT_LABEL");

	C_DoCommand("dtvar", 0);
	EXPECT_EQ(output.Take(), "\"dtvar\" is \"3\" (default: \"3\")\n");
	C_DoCommand("DTDESCRIBED", 0);
	EXPECT_EQ(output.Take(), "Some help\n\"dtdescribed\" is \"5\" (default: \"5\")\n");
	C_DoCommand("dtlabelled", 0);
	EXPECT_EQ(output.Take(), "DT_LABEL\n\"dtlabelled\" is \"1\" (default: \"1\")\n");
}

TEST_F(Dispatch, VariableNameWithValueSetsIt)
{
	FIntCVar variable("dtvar", 3, 0);
	C_DoCommand("dtvar 7 ignored", 0);
	EXPECT_EQ(*variable, 7);
	C_DoCommand("dtvar", 0);
	EXPECT_EQ(output.Take(), "\"dtvar\" is \"7\" (default: \"3\")\n");

	gamestate = GS_STARTUP;
	C_DoCommand("dtvar 9", 0);
	EXPECT_EQ(*variable, 9);
	EXPECT_TRUE(DelayedCommands.IsEmpty());
}

TEST_F(Dispatch, CommandWinsOverVariableOfTheSameName)
{
	FIntCVar variable("dtboth", 3, 0);
	FConsoleCommand command("dtboth", recorder.Handler());
	C_DoCommand("dtboth 8", 0);
	EXPECT_EQ(*variable, 3);
	EXPECT_EQ(recorder.runs.size(), 1u);
}

//==========================================================================
// Start-up
//==========================================================================

TEST_F(Dispatch, StartUpRunsConfigurationCommandsAndParksTheRest)
{
	CommandRecorder bindRecorder, setRecorder, warpRecorder;
	CommandSpy bind("bind", bindRecorder);
	CommandSpy set("set", setRecorder);
	CommandSpy warp("warp", warpRecorder);
	FConsoleCommand later("dtrec", recorder.Handler());

	gamestate = GS_STARTUP;
	AddCommandString("bind x y; set dtv 1; dtrec a b; warp 1 2; dtrec c", 5);
	EXPECT_EQ(bindRecorder.runs.size(), 1u);
	EXPECT_EQ(setRecorder.runs.size(), 1u);
	EXPECT_TRUE(recorder.runs.empty());
	EXPECT_TRUE(warpRecorder.runs.empty());
	EXPECT_STREQ(PendingWarpCommand.GetChars(), "warp 1 2");
	EXPECT_EQ(DelayedCommands.Size(), 2u);

	gamestate = GS_FULLCONSOLE;
	C_RunDelayedCommands();
	ASSERT_EQ(recorder.runs.size(), 2u);
	EXPECT_EQ(recorder.runs[0].args, (Words{ "dtrec", "a", "b" }));
	EXPECT_EQ(recorder.runs[0].key, 0);
	EXPECT_EQ(recorder.runs[1].args, (Words{ "dtrec", "c" }));
	EXPECT_TRUE(DelayedCommands.IsEmpty());
}

TEST_F(Dispatch, ParkedCommandLooksItsWordUpAgain)
{
	gamestate = GS_STARTUP;
	{
		FakeAlias gone("dtgone", recorder.Handler());
		C_DoCommand("dtgone now", 0);
	}
	CommandRecorder replacementRecorder;
	{
		FakeAlias replaced("dtreplaced", recorder.Handler());
		C_DoCommand("dtreplaced x", 0);
	}
	FConsoleCommand replacement("dtreplaced", replacementRecorder.Handler());
	ASSERT_EQ(DelayedCommands.Size(), 2u);

	C_RunDelayedCommands();
	EXPECT_TRUE(recorder.runs.empty());
	EXPECT_EQ(output.Take(), "Unknown command \"dtgone\"\n");
	ASSERT_EQ(replacementRecorder.runs.size(), 1u);
	EXPECT_EQ(replacementRecorder.runs[0].args, (Words{ "dtreplaced", "x" }));
}

TEST_F(Dispatch, ParkedCommandMayClearTheDelayedCommands)
{
	FConsoleCommand clearing("dtclear", [](FCommandLine&, int) { C_ClearDelayedCommands(); });
	FConsoleCommand command("dtrec", recorder.Handler());
	gamestate = GS_STARTUP;
	AddCommandString("dtclear;dtrec", 0);
	ASSERT_EQ(DelayedCommands.Size(), 2u);
	C_RunDelayedCommands();
	EXPECT_TRUE(DelayedCommands.IsEmpty());
	EXPECT_TRUE(recorder.runs.empty());
}

TEST_F(Dispatch, ParkedCommandThatFailsIsNotRunAgain)
{
	int failures = 0;
	FConsoleCommand failing("dtfail", [&failures](FCommandLine&, int) {
		failures++;
		throw std::runtime_error("handler failed");
	});
	FConsoleCommand command("dtrec", recorder.Handler());
	gamestate = GS_STARTUP;
	AddCommandString("dtfail;dtrec", 0);
	gamestate = GS_LEVEL;
	EXPECT_THROW(C_RunDelayedCommands(), std::runtime_error);
	EXPECT_EQ(DelayedCommands.Size(), 1u);
	C_RunDelayedCommands();
	EXPECT_EQ(failures, 1);
	EXPECT_EQ(recorder.runs.size(), 1u);
	EXPECT_TRUE(DelayedCommands.IsEmpty());
}

//==========================================================================
// KEYCONF and the unsafe context
//==========================================================================

TEST_F(Dispatch, KeyConfAllowsOnlyItsCommands)
{
	CommandRecorder aliasRecorder;
	CommandSpy alias("alias", aliasRecorder);
	CommandSpy echo("echo", recorder);
	KeyConfParsing = true;
	gamestate = GS_STARTUP;

	AddCommandString("echo hi there;alias a b;wait 2;wait", 0);
	EXPECT_EQ(output.Take(),
		"Invalid command for KEYCONF: echo hi there\n"
		"Invalid command for KEYCONF: wait 2\n"
		"Invalid command for KEYCONF: wait\n");
	EXPECT_TRUE(recorder.runs.empty());
	// Start-up does not park KEYCONF commands.
	EXPECT_EQ(aliasRecorder.runs.size(), 1u);
	EXPECT_TRUE(DelayedCommands.IsEmpty());
}

TEST_F(Dispatch, UnsafeCommandRefusesUnderTheUnsafeContext)
{
	FUnsafeConsoleCommand unsafe("z", recorder.Handler());
	UnsafeContext = true;
	C_DoCommand("z arg", 0);
	EXPECT_EQ(output.Take(), "\x1cGCannot execute unsafe command \x1c" "Fz\n");
	EXPECT_TRUE(recorder.runs.empty());

	UnsafeContext = false;
	C_DoCommand("z arg", 0);
	EXPECT_EQ(recorder.runs.size(), 1u);
}

TEST_F(Dispatch, AssignmentUnderTheUnsafeContextIsNotKeptAsTheUsersOwn)
{
	FIntCVar variable("dtunsafe", 1, CVarFlags::Archived);
	C_DoCommand("dtunsafe 2", 0);
	ASSERT_STREQ(variable.GetArchivedText().GetChars(), "2");

	UnsafeContext = true;
	AddCommandString("dtunsafe 4", 0);
	UnsafeContext = false;
	EXPECT_EQ(*variable, 4);
	EXPECT_STREQ(variable.GetArchivedText().GetChars(), "2");

	C_DoCommand("dtunsafe 5", 0);
	EXPECT_STREQ(variable.GetArchivedText().GetChars(), "5");
}

//==========================================================================
// Waits
//==========================================================================

struct WaitCase
{
	const char* text;
	// Runs of dtrec right away and after each of the following passes.
	std::vector<int> runsAfterPass;
	const char* printed;
};

const WaitCase waitCases[] = {
	{ "wait 0;dtrec", { 1, 1, 1, 1 }, "" },
	{ "wait -1;dtrec", { 1, 1, 1, 1 }, "" },
	{ "wait ;dtrec", { 1, 1, 1, 1 }, "" },
	{ "dtrec;wait", { 1, 1, 1, 1 }, "" },
	{ "wait;dtrec", { 0, 0, 1, 1 }, "" },
	{ "wait 1;dtrec", { 0, 0, 1, 1 }, "" },
	{ "wait 2;dtrec", { 0, 0, 0, 1 }, "" },
	{ "wait 0x2;dtrec", { 0, 0, 0, 1 }, "" },
	{ "dtrec;wait 1;dtrec;wait 1;dtrec", { 1, 1, 2, 3 }, "" },
	{ "wait 1;dtrec;wait 0;dtrec", { 0, 0, 2, 2 }, "" },
	{ "wait\t1;dtrec", { 1, 1, 1, 1 }, "Unknown command \"wait\"\n" },
	{ "WAIT 1;dtrec", { 1, 1, 1, 1 }, "Unknown command \"WAIT\"\n" },
	{ "wait 99999999999999999999;dtrec", { 0, 0, 0, 0 }, "" },
};

class DispatchWait : public Dispatch, public ::testing::WithParamInterface<WaitCase>
{
};

TEST_P(DispatchWait, RunsTheRestAfterItsTics)
{
	const WaitCase& c = GetParam();
	FConsoleCommand command("dtrec", recorder.Handler());
	AddCommandString(c.text, 0);
	std::vector<int> runs{ int(recorder.runs.size()) };
	for (size_t pass = 1; pass < c.runsAfterPass.size(); pass++)
	{
		C_RunDelayedCommands();
		runs.push_back(int(recorder.runs.size()));
	}
	EXPECT_EQ(runs, c.runsAfterPass) << c.text;
	EXPECT_EQ(output.Take(), c.printed) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DispatchWait, ::testing::ValuesIn(waitCases));

TEST_F(Dispatch, WaitInsideAPassRunsItsRestNPassesLater)
{
	FConsoleCommand command("dtrec", recorder.Handler());
	AddCommandString("wait 1;dtrec;wait 2;dtrec", 0);
	std::vector<int> runs;
	for (int pass = 0; pass < 6; pass++)
	{
		C_RunDelayedCommands();
		runs.push_back(int(recorder.runs.size()));
	}
	EXPECT_EQ(runs, (std::vector<int>{ 0, 1, 1, 2, 2, 2 }));
}

TEST_F(Dispatch, TextParkedByAWaitKeepsItsUnsafeContext)
{
	FUnsafeConsoleCommand unsafe("z", recorder.Handler());
	FConsoleCommand safe("dtrec", recorder.Handler());
	UnsafeContext = true;
	AddCommandString("wait;dtrec;z", 7);
	UnsafeContext = false;
	C_RunDelayedCommands();
	C_RunDelayedCommands();
	ASSERT_EQ(recorder.runs.size(), 1u);
	EXPECT_TRUE(recorder.runs[0].unsafeContext);
	EXPECT_EQ(recorder.runs[0].key, 0);
	EXPECT_EQ(output.Take(), "\x1cGCannot execute unsafe command \x1c" "Fz\n");
	EXPECT_FALSE(UnsafeContext);

	AddCommandString("wait;dtrec", 0);
	UnsafeContext = true;
	C_RunDelayedCommands();
	C_RunDelayedCommands();
	EXPECT_FALSE(recorder.runs.back().unsafeContext);
	EXPECT_TRUE(UnsafeContext);
}

//==========================================================================
// The registry
//==========================================================================

TEST_F(Dispatch, SecondRegistrationIsRefusedAndTheFirstStays)
{
	FConsoleCommand first("dtdup", recorder.Handler());
	CommandRecorder secondRecorder;
	{
		FConsoleCommand second("DTDUP", secondRecorder.Handler());
		EXPECT_EQ(output.Take(), "Adding CCMD DTDUP twice.\n");
		EXPECT_FALSE(second.IsRegistered());
		EXPECT_EQ(FConsoleCommand::FindByName("dtdup"), &first);
	}
	EXPECT_EQ(FConsoleCommand::FindByName("dtdup"), &first);
	C_DoCommand("dtdup", 0);
	EXPECT_EQ(recorder.runs.size(), 1u);
	EXPECT_TRUE(secondRecorder.runs.empty());
}

TEST_F(Dispatch, LookupFindsWholeNamesOnlyWhateverTheOrderOfRegistration)
{
	// Names that begin with one another, registered in both orders, and
	// enough names that buckets hold chains.
	std::vector<std::string> names{ "dtab", "dtabc", "dta", "dtabcd", "dtb" };
	for (int i = 0; i < 600; i++)
	{
		names.push_back("dtmany" + std::to_string(i));
	}
	std::vector<std::unique_ptr<FConsoleCommand>> commands;
	for (const std::string& name : names)
	{
		commands.push_back(std::make_unique<FConsoleCommand>(name.c_str(), nullptr));
	}
	EXPECT_EQ(output.Take(), "");
	for (size_t i = 0; i < names.size(); i++)
	{
		EXPECT_EQ(FConsoleCommand::FindByName(names[i].c_str()), commands[i].get()) << names[i];
	}
	EXPECT_EQ(FConsoleCommand::FindByName("DTABC"), commands[1].get());
	EXPECT_EQ(FConsoleCommand::FindByName("dtabcde"), nullptr);
	EXPECT_EQ(FConsoleCommand::FindByName("dtabcd", 4), commands[0].get());
	EXPECT_EQ(FConsoleCommand::FindByName(nullptr), nullptr);

	// Unlinking from the middle of chains keeps the others reachable.
	for (size_t i = 0; i < commands.size(); i += 2)
	{
		commands[i].reset();
	}
	for (size_t i = 0; i < names.size(); i++)
	{
		EXPECT_EQ(FConsoleCommand::FindByName(names[i].c_str()), commands[i].get()) << names[i];
	}
}

TEST_F(Dispatch, CommandsOfUnreferencedSourceFilesAreRegistered)
{
	// Defined by static initialisers in the console library; nothing here
	// names their objects.
	EXPECT_NE(FConsoleCommand::FindByName("cmdlist"), nullptr);
	EXPECT_NE(FConsoleCommand::FindByName("key"), nullptr);
}

//==========================================================================
// Commands registered at run time
//==========================================================================

struct DynamicCall
{
	int numArgs = -1;
	std::string name;
	Words args;
	std::string cmdline;
	int answer = 0;
};
DynamicCall dynamicCall;

int RecordDynamicCall(const CCmdFuncParm* parm)
{
	dynamicCall.numArgs = parm->numArgs;
	dynamicCall.name = parm->cmdName;
	dynamicCall.args.assign(parm->args, parm->args + parm->numArgs);
	dynamicCall.cmdline = parm->cmdline;
	return dynamicCall.answer;
}

TEST_F(Dispatch, DynamicCommandsGetTheirArgumentsAndPrintHelpOnFailure)
{
	EXPECT_EQ(C_RegisterFunction("dtdyn", "usage: dtdyn <x>", RecordDynamicCall), 0);
	EXPECT_EQ(C_RegisterFunction("dtquiet", nullptr, RecordDynamicCall), 0);

	dynamicCall = {};
	C_DoCommand("dtdyn a \"b c\"", 0);
	EXPECT_EQ(dynamicCall.numArgs, 2);
	EXPECT_EQ(dynamicCall.name, "dtdyn");
	EXPECT_EQ(dynamicCall.args, (Words{ "a", "b c" }));
	EXPECT_EQ(dynamicCall.cmdline, "dtdyn a \"b c\"");
	EXPECT_EQ(output.Take(), "");

	dynamicCall = {};
	dynamicCall.answer = 1;
	C_DoCommand("dtdyn", 0);
	EXPECT_EQ(dynamicCall.numArgs, 0);
	EXPECT_EQ(output.Take(), "usage: dtdyn <x>\n");
	C_DoCommand("dtquiet", 0);
	EXPECT_EQ(output.Take(), "");

	C_ClearDynCCmds();
	C_DoCommand("dtdyn", 0);
	EXPECT_EQ(output.Take(), "Unknown command \"dtdyn\"\n");
}

//==========================================================================
// "cmdlist" and "key"
//==========================================================================

TEST_F(Dispatch, CmdlistListsButtonsAndCommandsButNotAliases)
{
	const char* names[] = { "dtlzbutton", "other" };
	buttonMap.SetButtons(names, 2);
	FConsoleCommand command("dtlzcommand", nullptr);
	FakeAlias alias("dtlzalias", nullptr);

	C_DoCommand("cmdlist *dtlz*", 0);
	EXPECT_EQ(output.Take(), "+dtlzbutton\n-dtlzbutton\ndtlzcommand\n3 commands\n");
	C_DoCommand("cmdlist -dtlz*", 0);
	EXPECT_EQ(output.Take(), "-dtlzbutton\n1 commands\n");

	C_DoCommand("cmdlist", 0);
	const std::string all = output.Take();
	EXPECT_NE(all.find("\ndtlzcommand\n"), std::string::npos);
	EXPECT_NE(all.find("\ncmdlist\n"), std::string::npos);
	EXPECT_EQ(all.find("dtlzalias"), std::string::npos);
	buttonMap.SetButtons(names, 0);
}

TEST_F(Dispatch, KeyPrintsTheCaseBlindHashOfEachWord)
{
	C_DoCommand("key abc ABC", 0);
	char expected[32];
	snprintf(expected, sizeof(expected), " 0x%08x\n", SuperFastHashI("abc", 3));
	EXPECT_EQ(output.Take(), std::string(expected) + expected);
	C_DoCommand("key", 0);
	EXPECT_EQ(output.Take(), "");
}

//==========================================================================
// Bad input
//==========================================================================

TEST_F(Dispatch, MegabyteOfQuotesBackslashesAndHighBytesIsHandled)
{
	FConsoleCommand command("dtrec", recorder.Handler());
	std::mt19937 generator(1234);
	const char alphabet[] = { '"', '\\', '\xff', ';', ' ', 'c', '$', 'd', '\x80' };
	std::string text = "dtrec ";
	text.reserve(1 << 20);
	while (text.size() < (1u << 20))
	{
		text += alphabet[generator() % sizeof(alphabet)];
	}

	FCommandLine argv(text.c_str());
	size_t bytes = 0;
	for (int i = 0; i < argv.argc(); i++)
	{
		bytes += strlen(argv[i]);
	}
	EXPECT_GT(argv.argc(), 1);
	EXPECT_LE(bytes, text.size());

	AddCommandString(text.c_str(), 0);
	EXPECT_FALSE(recorder.runs.empty());
	C_DoCommand(text.c_str(), 0);
}
}
