#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/config_file.h"
#include "console/game_state.h"
#include "support/print_capture.h"
#include "scoped_cvar.h"
#include "utility/system_hooks.h"

namespace
{

class CVarCommands : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_LEVEL;
		UnsafeContext = false;
		savedHooks = SystemHooks;
		savedUseCallback = FBaseCVar::m_UseCallback;
	}
	void TearDown() override
	{
		gamestate = savedState;
		UnsafeContext = false;
		SystemHooks = savedHooks;
		FBaseCVar::m_UseCallback = savedUseCallback;
		if (FBaseCVar* leftover = FindCVar("ccfoo", nullptr))
		{
			delete leftover;
		}
	}

	std::string Run(const char* text)
	{
		output.Take();
		C_DoCommand(text);
		return output.Take();
	}

	gamestate_t savedState = GS_STARTUP;
	SystemCallbacks savedHooks{};
	bool savedUseCallback = false;
	PrintCapture output;
};

TEST_F(CVarCommands, SetMakesARemovableStringVariableThatUnsetDeletes)
{
	EXPECT_EQ(Run("set ccfoo 5"), "");
	FBaseCVar* made = FindCVar("ccfoo", nullptr);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->GetRealType(), ECVarType::String);
	EXPECT_EQ(made->GetFlags() & (CVarFlags::CreatedAtRunTime | CVarFlags::Removable),
		CVarFlags::CreatedAtRunTime | CVarFlags::Removable);
	EXPECT_EQ(Run("cvarlist ccfoo"), " C*   ccfoo = 5\n1 cvars\n");
	EXPECT_EQ(Run("get ccfoo"), "\"ccfoo\" is \"5\"\n");

	// A second set assigns the existing variable rather than making another.
	Run("set ccfoo hello");
	EXPECT_EQ(FindCVar("ccfoo", nullptr), made);
	EXPECT_STREQ(made->GetGenericRep(ECVarType::String).String, "hello");

	EXPECT_EQ(Run("unset ccfoo"), "");
	EXPECT_EQ(FindCVar("ccfoo", nullptr), nullptr);
	EXPECT_EQ(Run("get ccfoo"), "\"ccfoo\" is unset\n");
}

TEST_F(CVarCommands, UnsetRefusesADeclaredVariable)
{
	ScopedCVar<FIntCVar> declared("cc_declared", 3, CVarFlags::Archived);
	EXPECT_EQ(Run("unset cc_declared"), "Cannot unset cc_declared\n");
	EXPECT_EQ(FindCVar("cc_declared", nullptr), declared.get());
	EXPECT_EQ(Run("unset cc_nosuch"), "");
}

struct MessageCase
{
	const char* command;
	const char* printed;
};

class CVarCommandMessages : public CVarCommands, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(CVarCommandMessages, PrintsItsMessageAndChangesNothing)
{
	ScopedCVar<FIntCVar> existing("cc_existing", 7, CVarFlags::Archived);
	EXPECT_EQ(Run(GetParam().command), GetParam().printed);
	EXPECT_EQ(**existing, 7);
	EXPECT_EQ(FindCVar("cc_new", nullptr), nullptr);
}

const MessageCase messageCases[] = {
	{"set cc_new", "usage: set <variable> <value>\n"},
	{"set cc_new 1 2", "usage: set <variable> <value>\n"},
	{"set \"\" 4", "usage: set <variable> <value>\n"},
	{"unset", "usage: unset <variable>\n"},
	{"unset cc_existing extra", "usage: unset <variable>\n"},
	{"resetcvar", "usage: resetcvar <variable>\n"},
	{"resetcvar cc_new", "No such variable: cc_new\n"},
	{"get", "get: need variable name\n"},
	{"get nosuch", "\"nosuch\" is unset\n"},
	{"get cc_existing", "\"cc_existing\" is \"7\"\n"},
	{"archivecvar", "Usage: archivecvar <cvar>\n"},
	{"archivecvar cc_new", ""},
	{"toggle", ""},
	{"toggle cc_new", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, CVarCommandMessages, ::testing::ValuesIn(messageCases));

TEST_F(CVarCommands, ResetCVarRestoresTheDefaultAndLeavesADefaultAlone)
{
	static int callbacks;
	callbacks = 0;
	FBaseCVar::m_UseCallback = true;
	ScopedCVar<FIntCVar> variable("cc_reset", 4, CVarFlags::Archived, [](FBaseCVar&) { callbacks++; });
	Run("resetcvar cc_reset");
	EXPECT_EQ(callbacks, 0);

	Run("cc_reset 9");
	EXPECT_EQ(callbacks, 1);
	Run("resetcvar cc_reset");
	EXPECT_EQ(**variable, 4);
	EXPECT_EQ(callbacks, 2);
	EXPECT_TRUE(variable->GetFlags() & CVarFlags::AtDefault);
}

TEST_F(CVarCommands, ToggleFlipsAsABoolAndReportsTheNewValue)
{
	ScopedCVar<FIntCVar> number("cc_toggled", 5, 0);
	EXPECT_EQ(Run("toggle cc_toggled"), "\"cc_toggled\" = \"false\"\n");
	EXPECT_EQ(**number, 0);
	EXPECT_EQ(Run("toggle cc_toggled"), "\"cc_toggled\" = \"true\"\n");
	EXPECT_EQ(**number, 1);

	ScopedCVar<FBoolCVar> flag("cc_messaged", false, 0);
	flag->SetToggleMessages("Off now", "On now");
	output.Take();
	C_DoCommand("toggle cc_messaged");
	EXPECT_EQ(output.text, "On now\n");
	ASSERT_EQ(output.levels.size(), 1u);
	EXPECT_EQ(output.levels[0], 0x1000);
	EXPECT_TRUE(**flag);
}

struct CheatLog
{
	static inline int asked = 0;
	static inline bool refuse = true;
	static bool Check(bool printMessage, bool singlePlayerOnly)
	{
		EXPECT_TRUE(printMessage);
		EXPECT_FALSE(singlePlayerOnly);
		asked++;
		return refuse;
	}
};

TEST_F(CVarCommands, ToggleAsksTheCheatTestLikeAssignment)
{
	ScopedCVar<FBoolCVar> cheat("cc_cheat", false, CVarFlags::Cheat);
	SystemHooks.CheckCheatmode = &CheatLog::Check;
	CheatLog::asked = 0;
	CheatLog::refuse = true;
	EXPECT_EQ(Run("toggle cc_cheat"), "");
	EXPECT_FALSE(**cheat);
	EXPECT_EQ(CheatLog::asked, 1);

	CheatLog::refuse = false;
	EXPECT_EQ(Run("toggle cc_cheat"), "\"cc_cheat\" = \"true\"\n");
	EXPECT_TRUE(**cheat);
	EXPECT_EQ(CheatLog::asked, 2);
}

TEST_F(CVarCommands, ToggleUnderTheUnsafeContextIsNotTheUsersValue)
{
	ScopedCVar<FBoolCVar> saved("cc_savedflag", false, CVarFlags::Archived);
	Run("cc_savedflag true");
	UnsafeContext = true;
	Run("toggle cc_savedflag");
	UnsafeContext = false;
	EXPECT_FALSE(**saved);
	EXPECT_EQ(saved->GetArchivedText(), "true");
}

// The map's order is not fixed: compare the lines as a sorted list, the
// count line last.
std::vector<std::string> SortedLines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
		{
			end = text.size();
		}
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	std::sort(lines.begin(), lines.end() - (lines.empty() ? 0 : 1));
	return lines;
}

using Lines = std::vector<std::string>;

TEST_F(CVarCommands, ListingsMatchNamesOrDescriptions)
{
	ScopedCVar<FIntCVar> music("cc_snd_musicvol", 3, CVarFlags::Archived | CVarFlags::ServerInfo, nullptr,
		"Music volume");
	ScopedCVar<FFloatCVar> mouse("cc_mouse", 1.5f, CVarFlags::UserInfo | CVarFlags::Latched, nullptr,
		"Mouse speed");
	ScopedCVar<FStringCVar> device("cc_snd_device", "x",
		CVarFlags::NoSetInGame | CVarFlags::ModDefined | CVarFlags::Ignored);

	EXPECT_EQ(SortedLines(Run("cvarlist cc_snd_*")),
		(Lines{"  -MX cc_snd_device = x", "AS    cc_snd_musicvol = 3", "2 cvars"}));
	EXPECT_EQ(SortedLines(Run("cvarlist cc_mouse")), (Lines{" UL   cc_mouse = 1.5", "1 cvars"}));
	// A pattern for the name alone finds nothing in the descriptions.
	EXPECT_EQ(Run("cvarlist *volume*"), "0 cvars\n");
	EXPECT_EQ(Run("cvarsearch volume"), "AS    cc_snd_musicvol = 3 // \"Music volume\"\n1 cvars\n");
	EXPECT_EQ(SortedLines(Run("cvarsearch cc_snd")),
		(Lines{"  -MX cc_snd_device = x", "AS    cc_snd_musicvol = 3 // \"Music volume\"", "2 cvars"}));
}

TEST_F(CVarCommands, PlainListingLeavesOutRemovableVariables)
{
	ScopedCVar<FIntCVar> kept("cc_plainkept", 2, 0);
	Run("set ccfoo 1");
	const std::string listing = Run("cvarlistplain");
	EXPECT_NE(listing.find("cc_plainkept : 2\n"), std::string::npos);
	EXPECT_EQ(listing.find("ccfoo"), std::string::npos);
	const std::string full = Run("cvarlist");
	EXPECT_NE(full.find(" C*   ccfoo = 1\n"), std::string::npos);
	int registered = 0;
	for (auto& pair : cvarMap)
	{
		registered += pair.Value != nullptr;
	}
	EXPECT_EQ(full.substr(full.rfind('\n', full.size() - 2) + 1), std::to_string(registered) + " cvars\n");
}

TEST_F(CVarCommands, ArchivecvarSavesARunTimeVariableWithItsValue)
{
	ScopedCVar<FIntCVar> declared("cc_notruntime", 2, 0);
	Run("set ccfoo 5");
	Run("archivecvar ccfoo");
	Run("archivecvar cc_notruntime");
	EXPECT_TRUE(FindCVar("ccfoo", nullptr)->GetFlags() & CVarFlags::Archived);
	EXPECT_FALSE(declared->GetFlags() & CVarFlags::Archived);

	FConfigFile config;
	config.SetSection("RunTime", true);
	C_ArchiveCVars(&config, CVarFlags::Archived | CVarFlags::CreatedAtRunTime);
	ASSERT_NE(config.GetValueForKey("ccfoo"), nullptr);
	EXPECT_STREQ(config.GetValueForKey("ccfoo"), "5");
}

TEST_F(CVarCommands, VariablesWithoutDescriptionAreListed)
{
	ScopedCVar<FIntCVar> bare("cc_bare", 2, 0);
	ScopedCVar<FIntCVar> described("cc_described", 2, 0, nullptr, "Has one");
	const std::string listing = Run("listcvarswithoutdescription");
	EXPECT_NE(listing.find("cc_bare\n"), std::string::npos);
	EXPECT_EQ(listing.find("cc_described"), std::string::npos);
}

}
