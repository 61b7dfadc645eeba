#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/cvar_callbacks.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "utility/system_hooks.h"
#include "console/colors.h"
#include "support/print_capture.h"

// Records declared the way engine code declares them. The flag and the mask
// come before their master on purpose: installation must still find it.
EXTERN_CVAR(Int, test_bits)
FLAGCVAR(test_bit6, test_bits, 0x40)
MASKCVAR(test_field, test_bits, 0x30)
CVAR(Int, test_bits, 0x101, Archived)
CVARD(Float, test_ratio, 0.25f, Archived, "A ratio")
CVAR(String, test_text, "hello", Archived | GlobalSection)
CVAR(Color, test_colour, 0x102030, Archived)

std::vector<std::string> declaredCallbackLog;
CUSTOM_CVAR(Int, test_watched, 3, Archived)
{
	declaredCallbackLog.push_back("watched=" + std::to_string(*self));
}
CUSTOM_CVAR(Bool, test_quiet, false, NoInitialCallback)
{
	declaredCallbackLog.push_back("quiet");
}

namespace
{

// What the game's hooks were asked, in order.
struct HookRecorder
{
	std::vector<std::string> calls;
	bool latch = false;
	bool takeServerInfo = false;
	// Answers of the flag hook in turn; true once they run out.
	std::vector<bool> flagAnswers;
	FBaseCVar* playerCopy = nullptr;
	int cheatBlocks = 0;
};

HookRecorder* recorder;

void RecordUserInfo(FBaseCVar* variable)
{
	recorder->calls.push_back(std::string("userinfo ") + variable->GetName());
}

bool RecordServerInfo(FBaseCVar* variable, UCVarValue value, ECVarType type)
{
	recorder->calls.push_back(std::string("serverinfo ") + variable->GetName() + " " +
		FBaseCVar::ToString(value, type));
	return recorder->takeServerInfo;
}

bool RecordServerFlag(FBaseCVar* master, int bit, bool set, bool silent)
{
	recorder->calls.push_back(std::string("flag ") + master->GetName() + " " + std::to_string(bit) +
		(set ? " on" : " off") + (silent ? " silent" : ""));
	if (recorder->flagAnswers.empty())
	{
		return true;
	}
	bool answer = recorder->flagAnswers.front();
	recorder->flagAnswers.erase(recorder->flagAnswers.begin());
	return answer;
}

FBaseCVar* RecordPlayerLookup(int player, const char* name)
{
	recorder->calls.push_back("player " + std::to_string(player) + " " + name);
	return recorder->playerCopy;
}

bool RecordLatchTest()
{
	return recorder->latch;
}

bool BlockCheats(bool printMessage, bool singlePlayerOnly)
{
	recorder->calls.push_back(std::string("cheat ") + (printMessage ? "print " : "") + (singlePlayerOnly ? "sp" : "any"));
	return recorder->cheatBlocks-- > 0;
}

ConsoleCallbacks recordingCallbacks = {RecordUserInfo, RecordServerInfo, RecordServerFlag, RecordPlayerLookup,
	RecordLatchTest};

void CapturePrint(void* context, int, const char* text)
{
	*static_cast<std::string*>(context) += text;
}

UCVarValue Text(const char* text)
{
	UCVarValue value;
	value.String = text;
	return value;
}

UCVarValue Int(int number)
{
	UCVarValue value;
	value.Int = number;
	return value;
}

class CVars : public ::testing::Test
{
protected:
	void SetUp() override
	{
		C_UninitCVars();
		recorder = &hooks;
		C_InstallHandlers(nullptr);
		FBaseCVar::m_UseCallback = false;
		FBaseCVar::m_DoNoSet = false;
		UnsafeContext = false;
		SystemHooks = {};
		declaredCallbackLog.clear();
		previousHook = SetPrintStringHook(CapturePrint, &printed);
		C_InitCVars(0);
	}

	void TearDown() override
	{
		SetPrintStringHook(previousHook.hook, previousHook.context);
		C_UninitCVars();
		C_InstallHandlers(nullptr);
		FBaseCVar::m_UseCallback = false;
		FBaseCVar::m_DoNoSet = false;
		UnsafeContext = false;
		SystemHooks = {};
		recorder = nullptr;
	}

	void InstallRecorder() { C_InstallHandlers(&recordingCallbacks); }

	HookRecorder hooks;
	std::string printed;
	PrintHookSlot previousHook;
};

// ---------------------------------------------------------------------------
// Conversions.

struct TextCase
{
	const char* text;
	int asInt;
	bool asBool;
};

TEST_F(CVars, TextAssignedToIntAndBoolVariables)
{
	const TextCase cases[] = {
		{"TRUE", 1, true}, {"False", 0, false}, {"1", 1, true}, {"0x10", 16, true}, {"017", 15, true},
		{" 5", 5, true}, {"-3", -3, true}, {"abc", 0, false}, {"0.5", 0, false}, {"", 0, false},
		// Only the low 32 bits of the number count for an int, all 64 for a bool.
		{"0x100000000", 0, true}, {"12abc", 12, true},
	};
	FIntCVar* number = static_cast<FIntCVar*>(C_CreateCVar("conv_int", ECVarType::Int, 0));
	FBoolCVar* flag = static_cast<FBoolCVar*>(C_CreateCVar("conv_bool", ECVarType::Bool, 0));
	for (const TextCase& c : cases)
	{
		SCOPED_TRACE(c.text);
		number->SetGenericRep(Text(c.text), ECVarType::String);
		flag->SetGenericRep(Text(c.text), ECVarType::String);
		EXPECT_EQ(**number, c.asInt);
		EXPECT_EQ(**flag, c.asBool);
	}
}

TEST_F(CVars, FloatTextsAndReadableForms)
{
	FFloatCVar* ratio = static_cast<FFloatCVar*>(C_CreateCVar("conv_float", ECVarType::Float, CVarFlags::Archived));
	ratio->SetGenericRep(Text("0.5"), ECVarType::String);
	EXPECT_EQ(**ratio, 0.5f);

	*ratio = 1.f / 3.f;
	EXPECT_STREQ(ratio->GetArchivedText().GetChars(), "0.333333");
	EXPECT_STREQ(ratio->GetHumanString(2).GetChars(), "0.33");
	EXPECT_EQ(ratio->GetHumanString(-1), ratio->GetHumanString(6));
	EXPECT_STREQ(ratio->GetHumanStringDefault(-1).GetChars(), "0");

	*ratio = 1.5e7f;
	EXPECT_STREQ(ratio->GetGenericRep(ECVarType::String).String, "1.5e+07");
}

struct RepCase
{
	ECVarType from;
	UCVarValue value;
	const char* asText;
	int asInt;
	bool asBool;
	float asFloat;
};

TEST_F(CVars, ConversionTable)
{
	UCVarValue yes, minusFloat, big, nothing;
	yes.Bool = true;
	minusFloat.Float = -2.75f;
	big.Float = 1e20f;
	nothing.String = nullptr;
	const RepCase cases[] = {
		{ECVarType::Bool, yes, "true", 1, true, 1.f},
		{ECVarType::Int, Int(-42), "-42", -42, true, -42.f},
		{ECVarType::Color, Int(0x10), "16", 16, true, 16.f},
		{ECVarType::Float, minusFloat, "-2.75", -2, true, -2.75f},
		// Out of range for an int: saturates instead of being undefined.
		{ECVarType::Float, big, "1e+20", INT32_MAX, true, 1e20f},
		{ECVarType::String, Text("2.5"), "2.5", 2, true, 2.5f},
		{ECVarType::String, nothing, "", 0, false, 0.f},
		{ECVarType::Flag, Int(1), "<huh?>", 0, false, 0.f},
	};
	for (const RepCase& c : cases)
	{
		SCOPED_TRACE(c.asText);
		EXPECT_STREQ(FBaseCVar::ToString(c.value, c.from), c.asText);
		EXPECT_EQ(FBaseCVar::ToInt(c.value, c.from), c.asInt);
		EXPECT_EQ(FBaseCVar::ToBool(c.value, c.from), c.asBool);
		EXPECT_EQ(FBaseCVar::ToFloat(c.value, c.from), c.asFloat);
	}

	EXPECT_STREQ(FBaseCVar::FromBool(false, ECVarType::String).String, "false");
	EXPECT_EQ(FBaseCVar::FromFloat(-2.9f, ECVarType::Int).Int, -2);
	EXPECT_TRUE(FBaseCVar::FromInt(7, ECVarType::Bool).Bool);
	EXPECT_EQ(FBaseCVar::FromString("0x20", ECVarType::Float).Float, 32.f);
	EXPECT_EQ(FBaseCVar::FromString("ff 00 00", ECVarType::Color).Int, 0);
	EXPECT_STREQ(FBaseCVar::FromInt(-7, ECVarType::String).String, "-7");
}

// Colour names come from the game data's list; see the colour-name tests.
TEST_F(CVars, ColourVariableReadsTripletsAndHex)
{
	FColorCVar* colour = static_cast<FColorCVar*>(C_CreateCVar("conv_colour", ECVarType::Color, CVarFlags::Archived));
	const struct
	{
		const char* text;
		int packed;
		const char* readBack;
	} cases[] = {
		{"0a 14 1e", 0x0A141E, "0a 14 1e"},
		{"ff 8 0", 0xFF8800, "ff 88 00"},
		{"#C0FFEE", 0xC0FFEE, "c0 ff ee"},
		{"#abc", 0xAABBCC, "aa bb cc"},
		{"no colour", 0, "00 00 00"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.text);
		colour->SetGenericRep(Text(c.text), ECVarType::String);
		EXPECT_EQ(**colour, c.packed);
		EXPECT_STREQ(colour->GetGenericRep(ECVarType::String).String, c.readBack);
		EXPECT_STREQ(colour->GetArchivedText().GetChars(), c.readBack);
	}
	EXPECT_EQ(colour->GetGenericRep(ECVarType::Color).Int, 0);
	*colour = 0x123456;
	EXPECT_EQ(colour->GetGenericRep(ECVarType::Color).Int, 0x123456);
	ECVarType favourite;
	EXPECT_EQ(colour->GetFavoriteRep(&favourite).Int, 0x123456);
	EXPECT_EQ(favourite, ECVarType::Int);
}

// ---------------------------------------------------------------------------
// Installation and declared variables.

TEST_F(CVars, InstallationMakesEveryDeclaredVariable)
{
	EXPECT_EQ(*test_bits, 0x101);
	EXPECT_FALSE(*test_bit6);
	EXPECT_EQ(*test_field, 0);
	EXPECT_EQ(test_bit6->GetMaster(), test_bits.get());
	EXPECT_EQ(test_field->GetShift(), 4);
	EXPECT_EQ(test_bit6->GetBitIndex(), 6);
	EXPECT_STREQ(test_ratio->GetDescription().GetChars(), "A ratio");
	EXPECT_STREQ(*test_text, "hello");
	EXPECT_EQ(*test_colour, 0x102030);
	EXPECT_EQ(FindCVar("TEST_BIT6", nullptr), test_bit6.get());
	EXPECT_EQ(test_text->GetFlags(), uint32_t(CVarFlags::Archived | CVarFlags::GlobalSection | CVarFlags::AtDefault));
	// Flag and mask variables never count as being at their default.
	EXPECT_EQ(test_bit6->GetFlags(), 0u);

	// Installing again keeps the variables that exist.
	FBaseCVar* before = test_bits.get();
	C_InitCVars(0);
	EXPECT_EQ(test_bits.get(), before);
}

TEST_F(CVars, VariablesDeclaredForOtherSubsystems)
{
	const struct
	{
		const char* name;
		ECVarType type;
		const char* value;
		uint32_t flags;
	} cases[] = {
		{"con_notablist", ECVarType::Bool, "false", CVarFlags::Archived},
		{"sv_cheats", ECVarType::Bool, "false", CVarFlags::ServerInfo},
		{"sv_unlimited_pickup", ECVarType::Bool, "false", CVarFlags::ServerInfo},
		{"cl_blockcheats", ECVarType::Int, "0", 0},
		{"show_obituaries", ECVarType::Bool, "true", CVarFlags::Archived},
		{"cl_spreaddecals", ECVarType::Bool, "true", CVarFlags::Archived},
		{"var_pushers", ECVarType::Bool, "true", CVarFlags::ServerInfo},
		{"gl_cachenodes", ECVarType::Bool, "true", CVarFlags::Archived | CVarFlags::GlobalSection},
		{"gl_cachetime", ECVarType::Float, "0.6", CVarFlags::Archived | CVarFlags::GlobalSection},
		{"alwaysapplydmflags", ECVarType::Bool, "false", CVarFlags::ServerInfo},
		{"var_friction", ECVarType::Bool, "true", CVarFlags::ServerInfo},
		{"cl_scaleweaponfov", ECVarType::Float, "1", CVarFlags::Archived | CVarFlags::GlobalSection},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		FBaseCVar* variable = FindCVar(c.name, nullptr);
		ASSERT_NE(variable, nullptr);
		EXPECT_EQ(variable->GetRealType(), c.type);
		EXPECT_STREQ(variable->GetGenericRep(ECVarType::String).String, c.value);
		EXPECT_EQ(variable->GetFlags(), c.flags | CVarFlags::AtDefault);
	}
}

TEST_F(CVars, HandleReadBeforeInstallationInstalls)
{
	C_UninitCVars();
	EXPECT_EQ(FindCVar("test_text", nullptr), nullptr);
	EXPECT_EQ(*test_bits, 0x101);
	EXPECT_NE(FindCVar("test_text", nullptr), nullptr);
}

TEST_F(CVars, LookupByNameAndPart)
{
	EXPECT_EQ(FindCVar(nullptr, nullptr), nullptr);
	EXPECT_EQ(FindCVar("", nullptr), nullptr);
	EXPECT_EQ(FindCVar("a_name_never_seen_anywhere", nullptr), nullptr);
	EXPECT_EQ(FindCVarSub("test_ratio 5", 10), test_ratio.get());
	EXPECT_EQ(FindCVarSub("test_ratio", 4), nullptr);
	EXPECT_EQ(FindCVarSub("test_ratio", 0), nullptr);
	EXPECT_EQ(cvar_set("test_ratio", "2"), test_ratio.get());
	EXPECT_EQ(*test_ratio, 2.f);
	EXPECT_EQ(cvar_set("no_such_variable", "2"), nullptr);
	EXPECT_EQ(cvar_forceset("test_text", "forced"), test_text.get());
	EXPECT_STREQ(*test_text, "forced");
}

TEST_F(CVars, GetCVarHidesIgnoredAndAsksForPlayerCopies)
{
	FBaseCVar* hidden = C_CreateCVar("hidden_one", ECVarType::Int, CVarFlags::Ignored);
	EXPECT_EQ(FindCVar("hidden_one", nullptr), hidden);
	EXPECT_EQ(GetCVar(0, "hidden_one"), nullptr);
	EXPECT_EQ(GetCVar(0, "no_such"), nullptr);
	EXPECT_EQ(GetCVar(3, "test_bits"), test_bits.get());

	FBaseCVar* name = C_CreateCVar("player_name", ECVarType::String, CVarFlags::UserInfo);
	EXPECT_EQ(GetCVar(1, "player_name"), name);
	InstallRecorder();
	const unsigned registered = cvarMap.CountUsed();
	FBaseCVar* copy = C_CreateCVar(nullptr, ECVarType::String, CVarFlags::UserInfo);
	// A nameless copy stays out of the map.
	EXPECT_EQ(cvarMap.CountUsed(), registered);
	hooks.playerCopy = copy;
	EXPECT_EQ(GetCVar(1, "player_name"), copy);
	EXPECT_EQ(hooks.calls, std::vector<std::string>{"player 1 player_name"});
	EXPECT_STREQ(copy->GetName(), "");
	delete copy;
}

// ---------------------------------------------------------------------------
// Creation at run time.

TEST_F(CVars, RunTimeCreation)
{
	const struct
	{
		ECVarType type;
		const char* value;
	} cases[] = {
		{ECVarType::Bool, "false"}, {ECVarType::Int, "0"}, {ECVarType::Float, "0"},
		{ECVarType::String, ""}, {ECVarType::Color, "00 00 00"},
	};
	int index = 0;
	for (const auto& c : cases)
	{
		std::string name = "made_" + std::to_string(index++);
		FBaseCVar* variable = C_CreateCVar(name.c_str(), c.type, CVarFlags::Archived);
		ASSERT_NE(variable, nullptr);
		EXPECT_EQ(variable->GetRealType(), c.type);
		EXPECT_STREQ(variable->GetGenericRep(ECVarType::String).String, c.value);
		EXPECT_EQ(variable->GetFlags(), uint32_t(CVarFlags::Archived | CVarFlags::CreatedAtRunTime | CVarFlags::AtDefault));
		EXPECT_EQ(FindCVar(name.c_str(), nullptr), variable);
	}
	EXPECT_EQ(C_CreateCVar("made_flag", ECVarType::Flag, 0), nullptr);
	EXPECT_EQ(C_CreateCVar("made_mask", ECVarType::Mask, 0), nullptr);
}

TEST_F(CVars, DeclaringOverAnExistingNameTakesItsValue)
{
	FBaseCVar* old = C_CreateCVar("taken", ECVarType::String, CVarFlags::Archived);
	old->SetGenericRep(Text("7"), ECVarType::String);

	FIntCVar* replacement = new FIntCVar("taken", 0, CVarFlags::Archived | CVarFlags::ModDefined);
	EXPECT_EQ(**replacement, 7);
	EXPECT_EQ(replacement->GetDefault(), 0);
	EXPECT_EQ(FindCVar("taken", nullptr), replacement);
	EXPECT_FALSE(replacement->GetFlags() & CVarFlags::AtDefault);
	EXPECT_STREQ(replacement->GetArchivedText().GetChars(), "7");

	// A colour takes a text over through its own conversion.
	C_CreateCVar("taken_colour", ECVarType::String, 0)->SetGenericRep(Text("0a 14 1e"), ECVarType::String);
	FColorCVar* colour = new FColorCVar("taken_colour", 0, 0);
	EXPECT_EQ(**colour, 0x0A141E);

	delete replacement;
	EXPECT_EQ(FindCVar("taken", nullptr), nullptr);
}

TEST_F(CVars, ServerInfoNameLengthLimit)
{
	std::string longest(MAX_SERVERINFO_NAME_LENGTH, 's');
	FBaseCVar* fits = new FBoolCVar(longest.c_str(), false, CVarFlags::ServerInfo);
	EXPECT_EQ(FindCVar(longest.c_str(), nullptr), fits);

	std::string tooLong(MAX_SERVERINFO_NAME_LENGTH + 1, 's');
	try
	{
		new FBoolCVar(tooLong.c_str(), false, CVarFlags::ServerInfo);
		ADD_FAILURE() << "an over-long server variable name was taken";
	}
	catch (const CFatalError& error)
	{
		std::string expected = "Name of the server console variable \"" + tooLong +
			"\" is too long.\nIts length should not exceed 63 characters.\n";
		EXPECT_EQ(std::string(error.what()), expected);
	}
	ConsoleOutputClosed = false;
	FatalErrorRaised = false;
	EXPECT_EQ(FindCVar(tooLong.c_str(), nullptr), nullptr);

	// Only server variables carry their name over the network.
	new FBoolCVar(tooLong.c_str(), false, 0);
	EXPECT_NE(FindCVar(tooLong.c_str(), nullptr), nullptr);

	// A name from outside is refused before it reaches the fatal error.
	std::string outside(MAX_SERVERINFO_NAME_LENGTH + 1, 'o');
	FBaseCVar* created = nullptr;
	EXPECT_NO_THROW(created = C_CreateCVar(outside.c_str(), ECVarType::String, CVarFlags::ServerInfo));
	ConsoleOutputClosed = false;
	FatalErrorRaised = false;
	EXPECT_EQ(created, nullptr);
	EXPECT_EQ(FindCVar(outside.c_str(), nullptr), nullptr);
	EXPECT_NE(C_CreateCVar(longest.c_str(), ECVarType::Int, CVarFlags::ServerInfo), nullptr);
}

TEST_F(CVars, DestroyFlaggedAndUninit)
{
	C_CreateCVar("mod_one", ECVarType::Int, CVarFlags::ModDefined);
	C_CreateCVar("mod_two", ECVarType::String, CVarFlags::ModDefined | CVarFlags::Archived);
	DestroyCVarsFlagged(CVarFlags::ModDefined);
	EXPECT_EQ(FindCVar("mod_one", nullptr), nullptr);
	EXPECT_EQ(FindCVar("mod_two", nullptr), nullptr);
	EXPECT_NE(FindCVar("test_bits", nullptr), nullptr);

	C_UninitCVars();
	EXPECT_EQ(FindCVar("test_bits", nullptr), nullptr);
	EXPECT_EQ(test_bits.slot, nullptr);
}

// ---------------------------------------------------------------------------
// Assignment paths.

TEST_F(CVars, LatchedChangesWaitForUnlatch)
{
	std::vector<int> seen;
	FIntCVar* skill = static_cast<FIntCVar*>(C_CreateCVar("latched_skill", ECVarType::Int, CVarFlags::Latched));
	skill->SetExtraDataPointer(&seen);
	skill->SetCallback([](FBaseCVar& variable) {
		static_cast<std::vector<int>*>(variable.GetExtraDataPointer())->push_back(*static_cast<FIntCVar&>(variable));
	});
	FBaseCVar::m_UseCallback = true;
	InstallRecorder();
	hooks.latch = true;

	char buffer[8];
	strcpy(buffer, "4");
	skill->SetGenericRep(Text(buffer), ECVarType::String);
	strcpy(buffer, "xx"); // the queued text is the variable's own copy
	*skill = 2;
	EXPECT_EQ(**skill, 0);
	EXPECT_TRUE(seen.empty());

	UnlatchCVars();
	EXPECT_EQ(**skill, 2);
	EXPECT_EQ(seen, (std::vector<int>{4, 2}));
	EXPECT_EQ(skill->GetFlags() & CVarFlags::Latched, uint32_t(CVarFlags::Latched));
	// A reset restores the default after a latched change was applied.
	hooks.latch = false;
	skill->ResetToDefault();
	EXPECT_EQ(**skill, 0);

	// Nothing is queued twice.
	UnlatchCVars();
	EXPECT_EQ(seen, (std::vector<int>{4, 2, 0}));

	// Outside the game (latch test false) the change is immediate.
	*skill = 9;
	EXPECT_EQ(**skill, 9);
}

TEST_F(CVars, DestroyedVariableLeavesNoPendingChange)
{
	InstallRecorder();
	hooks.latch = true;
	FBaseCVar* doomed = C_CreateCVar("latched_doomed", ECVarType::String, CVarFlags::Latched);
	doomed->SetGenericRep(Text("later"), ECVarType::String);
	delete doomed;
	// A new variable of the same name must not receive the dead one's change.
	FBaseCVar* successor = C_CreateCVar("latched_doomed", ECVarType::String, CVarFlags::Latched);
	UnlatchCVars();
	EXPECT_STREQ(successor->GetHumanString().GetChars(), "");
	delete successor;
}

TEST_F(CVars, ConsoleAssignmentMessages)
{
	const struct
	{
		uint32_t flags;
		bool latch;
		const char* message;
		const char* value;
	} cases[] = {
		{CVarFlags::NoSetInGame, false, "guarded is write protected.\n", "1"},
		{CVarFlags::NoSetInGame | CVarFlags::Latched, false, "guarded is write protected.\n", "1"},
		{CVarFlags::Latched, true, "guarded will be changed for next game.\n", "1"},
		// The message follows the flags even when the change was immediate.
		{CVarFlags::Latched, false, "guarded will be changed for next game.\n", "5"},
		{0, false, "", "5"},
	};
	FBaseCVar::EnableNoSet();
	InstallRecorder();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.message);
		FIntCVar* guarded = new FIntCVar("guarded", 1, c.flags);
		hooks.latch = c.latch;
		printed.clear();
		guarded->CmdSet("5");
		EXPECT_EQ(printed, c.message);
		EXPECT_STREQ(guarded->GetGenericRep(ECVarType::String).String, c.value);
		delete guarded;
	}
	UnlatchCVars();
}

TEST_F(CVars, CheatVariablesAskThePermissionTest)
{
	FIntCVar* god = new FIntCVar("cheaty", 0, CVarFlags::Cheat);
	god->CmdSet("1");
	EXPECT_EQ(**god, 1); // no test installed

	SystemHooks.CheckCheatmode = BlockCheats;
	hooks.cheatBlocks = 1;
	god->CmdSet("2");
	EXPECT_EQ(**god, 1);
	god->CmdSet("3");
	EXPECT_EQ(**god, 3);
	EXPECT_EQ(hooks.calls, (std::vector<std::string>{"cheat print any", "cheat print any"}));
	// Other paths are not cheats from the console.
	*god = 4;
	EXPECT_EQ(hooks.calls.size(), 2u);
}

TEST_F(CVars, ServerAndUserInfoHooks)
{
	InstallRecorder();
	FIntCVar* limit = new FIntCVar("server_limit", 1, CVarFlags::ServerInfo);
	hooks.takeServerInfo = true;
	*limit = 5;
	EXPECT_EQ(**limit, 1);
	limit->ForceSet(Int(6), ECVarType::Int); // what the network command does
	EXPECT_EQ(**limit, 6);
	hooks.takeServerInfo = false;
	limit->SetGenericRep(Text("7"), ECVarType::String);
	EXPECT_EQ(**limit, 7);

	FBaseCVar* colourName = C_CreateCVar("user_colour", ECVarType::Color, CVarFlags::UserInfo);
	colourName->SetGenericRep(Text("red"), ECVarType::String);
	colourName->ForceSet(Text("blue"), ECVarType::String, true);
	FBaseCVar* ignored = C_CreateCVar("user_ignored", ECVarType::Int, CVarFlags::UserInfo | CVarFlags::Ignored);
	ignored->SetGenericRep(Int(1), ECVarType::Int);

	EXPECT_EQ(hooks.calls, (std::vector<std::string>{"serverinfo server_limit 5", "serverinfo server_limit 7",
		"userinfo user_colour"}));
}

TEST_F(CVars, CallbackReentry)
{
	struct Case
	{
		uint32_t flags;
		int expectedCalls;
	};
	for (Case c : {Case{0, 2}, Case{CVarFlags::NoCallbackReentry, 1}})
	{
		SCOPED_TRACE(c.flags);
		static int calls;
		calls = 0;
		// The callback clamps its own variable, which assigns it again.
		FIntCVar* clamped = new FIntCVar("clamped", 0, c.flags, [](FBaseCVar& variable) {
			calls++;
			FIntCVar& self = static_cast<FIntCVar&>(variable);
			if (*self > 10)
			{
				self = 10;
			}
		});
		FBaseCVar::m_UseCallback = true;
		*clamped = 50;
		EXPECT_EQ(**clamped, 10);
		EXPECT_EQ(calls, c.expectedCalls);
		FBaseCVar::m_UseCallback = false;
		delete clamped;
	}
}

TEST_F(CVars, CallbacksWaitForTheSwitch)
{
	test_watched = 4;
	EXPECT_TRUE(declaredCallbackLog.empty());

	FBaseCVar::EnableCallbacks();
	// Every callback runs once, except for the NoInitialCallback one.
	EXPECT_EQ(declaredCallbackLog, std::vector<std::string>{"watched=4"});

	test_quiet = true;
	test_watched = 5;
	EXPECT_EQ(declaredCallbackLog, (std::vector<std::string>{"watched=4", "quiet", "watched=5"}));

	FBaseCVar::DisableCallbacks();
	test_watched = 6;
	EXPECT_EQ(declaredCallbackLog.size(), 3u);
}

// The configuration file's values are set before the remembering starts and
// keep the start-up rule; the command line's, after it, reach their callbacks
// once callbacks come on, each once, NoInitialCallback or not.
TEST_F(CVars, ChangesMadeWhileCallbacksAreOffReachTheirCallbacks)
{
	FBaseCVar::DisableCallbacks();
	test_quiet = true; // from the configuration file
	FBaseCVar::RememberChangesForCallbacks();
	test_watched = 7; // from the command line
	test_quiet = false;
	test_quiet = true;
	EXPECT_TRUE(declaredCallbackLog.empty());

	FBaseCVar::EnableCallbacks();
	EXPECT_EQ(declaredCallbackLog, (std::vector<std::string>{"watched=7", "quiet"}));

	// Remembering ends with the switch: a later start-up without command-line
	// settings runs no NoInitialCallback callback.
	declaredCallbackLog.clear();
	FBaseCVar::DisableCallbacks();
	test_quiet = false;
	FBaseCVar::EnableCallbacks();
	EXPECT_EQ(declaredCallbackLog, std::vector<std::string>{"watched=7"});
	FBaseCVar::DisableCallbacks();
}

TEST_F(CVars, DefaultsFollowedWhileUnchanged)
{
	FBaseCVar* fresh = C_CreateCVar("fresh", ECVarType::Int, CVarFlags::Archived);
	FBaseCVar* touched = C_CreateCVar("touched", ECVarType::Int, CVarFlags::Archived);
	touched->SetGenericRep(Int(3), ECVarType::Int);

	fresh->SetGenericRepDefault(Text("8"), ECVarType::String);
	touched->SetGenericRepDefault(Text("8"), ECVarType::String);
	EXPECT_EQ(fresh->GetGenericRep(ECVarType::Int).Int, 8);
	EXPECT_TRUE(fresh->GetFlags() & CVarFlags::AtDefault);
	EXPECT_EQ(touched->GetGenericRep(ECVarType::Int).Int, 3);

	touched->ResetToDefault();
	EXPECT_EQ(touched->GetGenericRep(ECVarType::Int).Int, 8);
	EXPECT_TRUE(touched->GetFlags() & CVarFlags::AtDefault);

	test_text = "changed";
	test_ratio = 3.f;
	C_SetCVarsToDefaults();
	EXPECT_STREQ(*test_text, "hello");
	EXPECT_EQ(*test_ratio, 0.25f);
}

TEST_F(CVars, ResetColorsKeepsValues)
{
	test_colour = 0xABCDEF;
	FBaseCVar::ResetColors();
	EXPECT_EQ(*test_colour, 0xABCDEF);
}

// ---------------------------------------------------------------------------
// Flags and masks.

TEST_F(CVars, FlagVariableChangesOneBitOfItsMaster)
{
	test_bit6 = true;
	EXPECT_EQ(*test_bits, 0x141);
	EXPECT_TRUE(*test_bit6);
	test_bit6->SetGenericRep(Text("false"), ECVarType::String);
	EXPECT_EQ(*test_bits, 0x101);
	EXPECT_STREQ(test_bits->GetArchivedText().GetChars(), "257");

	test_bit6->SetGenericRepDefault(Text("1"), ECVarType::String);
	EXPECT_EQ(test_bits->GetDefault(), 0x141);
	ECVarType type;
	EXPECT_TRUE(test_bit6->GetFavoriteRepDefault(&type).Bool);
	EXPECT_EQ(type, ECVarType::Bool);
}

TEST_F(CVars, MaskValueStaysInsideTheMask)
{
	const struct
	{
		const char* text;
		int master;
		int read;
	} cases[] = {
		{"1", 0x111, 1},
		{"3", 0x131, 3},
		{"0xFF", 0x131, 3},   // wider than the mask: only the mask's bits
		{"-1", 0x131, 3},
		{"4", 0x101, 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.text);
		test_field->SetGenericRep(Text(c.text), ECVarType::String);
		EXPECT_EQ(*test_bits, c.master);
		EXPECT_EQ(*test_field, c.read);
	}
	test_field->SetGenericRepDefault(Int(0x7F), ECVarType::Int);
	EXPECT_EQ(test_bits->GetDefault(), 0x131);
	EXPECT_EQ(test_field->GetGenericRepDefault(ECVarType::Int).Int, 3);
}

TEST_F(CVars, ServerMasterBitsGoThroughTheFlagHook)
{
	FIntCVar* dmflags = new FIntCVar("dmflags_test", 0, CVarFlags::ServerInfo);
	FFlagCVar* noMonsters = new FFlagCVar("flag_test", *dmflags, 0x8);
	FMaskCVar* field = new FMaskCVar("mask_test", *dmflags, 0x60);
	InstallRecorder();

	*noMonsters = true;
	EXPECT_EQ(**dmflags, 0);
	field->SetGenericRep(Int(2), ECVarType::Int);
	EXPECT_EQ(**dmflags, 0);
	EXPECT_EQ(hooks.calls,
		(std::vector<std::string>{"flag dmflags_test 3 on", "flag dmflags_test 5 off", "flag dmflags_test 6 on silent"}));

	// A refusal of the hook falls back to the direct assignment.
	hooks.calls.clear();
	hooks.flagAnswers = {true, false};
	field->SetGenericRep(Int(0x7), ECVarType::Int);
	EXPECT_EQ(**dmflags, 0x60);
	EXPECT_EQ(hooks.calls, (std::vector<std::string>{"flag dmflags_test 5 on", "flag dmflags_test 6 on silent",
		"serverinfo dmflags_test 96"}));

	hooks.calls.clear();
	hooks.flagAnswers = {false};
	*noMonsters = true;
	EXPECT_EQ(**dmflags, 0x68);
	delete noMonsters;
	delete field;
	delete dmflags;
}

TEST(CVarTypes, EmptyMaskIsRefused)
{
	FIntCVar master(nullptr, 0, 0);
	EXPECT_THROW(FMaskCVar(nullptr, master, 0), CFatalError);
	ConsoleOutputClosed = false;
	FatalErrorRaised = false;
}

// ---------------------------------------------------------------------------
// Values from untrusted text.

TEST_F(CVars, EveryAssignmentUnderUnsafeContextIsMarked)
{
	using Assign = void (*)(FStringCVar& variable);
	const struct
	{
		const char* path;
		Assign assign;
	} paths[] = {
		{"SetGenericRep", [](FStringCVar& v) { v.SetGenericRep(Text("evil"), ECVarType::String); }},
		{"ForceSet", [](FStringCVar& v) { v.ForceSet(Text("evil"), ECVarType::String); }},
		{"CmdSet", [](FStringCVar& v) { v.CmdSet("evil"); }},
		{"cvar_set", [](FStringCVar& v) { cvar_set(v.GetName(), "evil"); }},
		{"operator=", [](FStringCVar& v) { v = "evil"; }},
	};
	for (const auto& p : paths)
	{
		SCOPED_TRACE(p.path);
		FStringCVar* path = new FStringCVar("unsafe_target", "", CVarFlags::Archived);
		FStringCVar* modVariable = new FStringCVar("unsafe_mod", "", CVarFlags::Archived | CVarFlags::ModDefined);
		*path = "mine";
		*modVariable = "mine";

		UnsafeContext = true;
		p.assign(*path);
		p.assign(*modVariable);
		UnsafeContext = false;

		// The game uses the new value; the configuration keeps the user's.
		EXPECT_STREQ(**path, "evil");
		EXPECT_STREQ(path->GetArchivedText().GetChars(), "mine");
		EXPECT_FALSE(path->GetFlags() & CVarFlags::UnsafeValue);
		// A mod's own variable is the mod's to set.
		EXPECT_STREQ(modVariable->GetArchivedText().GetChars(), "evil");

		*path = "again";
		EXPECT_STREQ(path->GetArchivedText().GetChars(), "again");
		delete path;
		delete modVariable;
	}
}

TEST_F(CVars, LatchedUnsafeValueStaysUnsafe)
{
	InstallRecorder();
	hooks.latch = true;
	FStringCVar* map = new FStringCVar("latched_map", "", CVarFlags::Archived | CVarFlags::Latched);
	UnsafeContext = true;
	*map = "evil";
	UnsafeContext = false;
	*map = "safe";
	UnlatchCVars();
	EXPECT_STREQ(**map, "safe");
	EXPECT_STREQ(map->GetArchivedText().GetChars(), "safe");

	hooks.latch = true;
	*map = "safe2";
	UnsafeContext = true;
	*map = "evil2";
	UnsafeContext = false;
	UnlatchCVars();
	EXPECT_STREQ(**map, "evil2");
	EXPECT_STREQ(map->GetArchivedText().GetChars(), "safe2");
	delete map;
}

// ---------------------------------------------------------------------------
// Colour texts on their own.

TEST(ColourTexts, Parsing)
{
	const struct
	{
		const char* text;
		int packed;
	} cases[] = {
		{"ff 80 00", 0xFF8000}, {"ff 8 0", 0xFF8800}, {"  1 2 3  ", 0x112233}, {"100 0 0", 0x100000},
		{"#102030", 0x102030}, {"#FfF", 0xFFFFFF}, {"#f0a", 0xFF00AA}, {"a0b0c0", 0xA0B0C0},
		{"123456", 0x123456}, {"12345g", 0x120000}, {"#12345", 0}, {"ff 00", 0xFF0000},
		{"ff 00 00 00", 0xFF0000}, {"", 0}, {nullptr, 0}, {"#", 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
		EXPECT_EQ(V_GetColorFromString(c.text, nullptr), c.packed);
	}
	// A character that is no hexadecimal digit is reported and counts as 0.
	PrintCapture capture;
	EXPECT_EQ(V_GetColorFromString("gg 10 20", nullptr), 0x001020);
	EXPECT_NE(capture.Take().find("Bad hex number: gg"), std::string::npos);
}

}

TEST(CVarsAtExit, VariablesMadeAtRunTimeAreFreed)
{
	// The child ends through exit() without any tear-down, as the engine
	// does; whatever it made at run time must not be left to the leak check.
	const std::string style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const char* previous = getenv("ASAN_OPTIONS");
	const std::string options = previous != nullptr ? previous : "";
	setenv("ASAN_OPTIONS", (options + (options.empty() ? "" : ":") + "detect_leaks=1").c_str(), 1);
	const char* const commands[] = {
		"set kt_exit_text some_text",
		"set kt_exit_gone 1; unset kt_exit_gone",
		"set kt_exit_first 1; set kt_exit_second 2; set kt_exit_first 3",
	};
	for (const char* command : commands)
	{
		EXPECT_EXIT(
			{
				C_InitCVars(0);
				AddCommandString(command);
				C_CreateCVar("kt_exit_number", ECVarType::Int, CVarFlags::Archived | CVarFlags::ServerInfo);
				std::exit(0);
			},
			::testing::ExitedWithCode(0), "")
			<< command;
	}
	setenv("ASAN_OPTIONS", options.c_str(), 1);
	GTEST_FLAG_SET(death_test_style, style);
}
