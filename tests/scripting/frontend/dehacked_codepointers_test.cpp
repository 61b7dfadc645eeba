// DeHackEd code pointers: the Pointer block, [CODEPTR], the parameter
// functions of MBF aliases and the MBF21 flag natives.

#include "dehacked_fixture.h"

#include <filesystem>

#include "level/level_locals.h"
#include "utility/arguments.h"

namespace
{

using dehtest::DehackedWorld;
using dehtest::Log;

VMFunction* Implementation(const char* name)
{
	PFunction* function = DehFindCodePointer(FName(name));
	return function != nullptr ? function->Variants[0].Implementation : nullptr;
}

TEST_F(DehackedWorld, CodePtrSectionBindsByName)
{
	EXPECT_EQ(Apply("[CODEPTR]\nFrame 12 = Explode\nFrame 13 = A_CPosAttack\nFrame 14 = a_Look\n"
		"Frame 15 = Nowhere\nFrame 16 = NeedsArgument\nFrame 17 = ConsumeAmmo\nFrame 999 = Look\nFrames 3 = Look\n"), 1);
	EXPECT_EQ(monsterStates[11].ActionFunc, Implementation("A_Explode"));
	EXPECT_EQ(monsterStates[12].ActionFunc, Implementation("A_CPosAttackDehacked"));
	EXPECT_EQ(monsterStates[13].ActionFunc, Implementation("A_Look"));
	EXPECT_EQ(monsterStates[14].ActionFunc, nullptr);
	EXPECT_EQ(monsterStates[15].ActionFunc, nullptr);
	EXPECT_TRUE(monsterStates[16].StateFlags & STF_CONSUMEAMMO);
	EXPECT_NE(printed.find("\x1c" "GFrame 15: Unknown code pointer 'Nowhere'\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("\x1c" "GFrame 16: Incompatible code pointer 'NeedsArgument'\n"), std::string::npos);
	EXPECT_NE(printed.find("Frame 999 out of range\n"), std::string::npos);

	EXPECT_EQ(Apply("[CODEPTR]\nFrame 12 = NULL\n"), 1);
	EXPECT_EQ(monsterStates[11].ActionFunc, nullptr);
}

TEST_F(DehackedWorld, PointerBlockByNumberOrFrame)
{
	// CodePConv is { 1, 12, 34, 41 }; ActionList entry 2 is Explode.
	EXPECT_EQ(Apply("Pointer 0 (Frame 34)\nCodep Frame = 2\nPointer 1 (Frame 12)\nCodep Frame = 3\n"
		"Pointer 3\nCodep Frame = 99\nPointer -1\nCodep Frame = 2\nPointer 0 (Frame 77)\nCodep Frame = 2\n"), 1);
	EXPECT_EQ(monsterStates[33].ActionFunc, Implementation("A_Explode"));
	EXPECT_EQ(monsterStates[11].ActionFunc, Implementation("A_CPosAttackDehacked"));
	EXPECT_EQ(pistolStates[0].ActionFunc, nullptr);
	EXPECT_NE(printed.find("Pointer -1 out of range.\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Pointer 4 out of range.\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Unknown key Codep Frame encountered in Pointer -1.\n"), std::string::npos);
	// A negative index used to read before the action list.
	EXPECT_EQ(Apply("Pointer 2\nCodep Frame = -3\n"), 1);
	EXPECT_EQ(monsterStates[33].ActionFunc, nullptr);
}

class DehackedParams : public DehackedWorld
{
protected:
	// Runs the state's action on a fresh actor; the arguments after the
	// implicit ones land in Log.
	int Run(FState* state)
	{
		Log = dehtest::ActionLog();
		if (state->ActionFunc == nullptr)
		{
			ADD_FAILURE() << "the state has no action";
			return 0;
		}
		AActor* self = static_cast<AActor*>(monster->CreateNew());
		VMValue params[3] = {VMValue(static_cast<void*>(self)), VMValue(static_cast<void*>(self)), VMValue(static_cast<void*>(nullptr))};
		void* result = nullptr;
		VMReturn ret(&result);
		const int implicit = state->ActionFunc->ImplicitArgs;
		return VMCall(state->ActionFunc, params, implicit, &ret, 1);
	}
};

TEST_F(DehackedParams, AliasTargetsGetFunctionsForTheirMiscValues)
{
	EXPECT_EQ(Apply("Frame 5\nUnknown 1 = 3\nUnknown 2 = 7\n[CODEPTR]\nFrame 5 = Alias7\n"), 1) << printed;
	EXPECT_EQ(monsterStates[4].ActionFunc, Implementation("A_MiscPair"));
	Finish();
	VMFunction* generated = monsterStates[4].ActionFunc;
	ASSERT_NE(generated, nullptr);
	EXPECT_STREQ(generated->DisplayName, "Dehacked.A_MiscPair.3.7");
	Run(&monsterStates[4]);
	EXPECT_EQ(Log.calls, 1);
	ASSERT_EQ(Log.arguments.size(), 3u);
	EXPECT_EQ(Log.arguments[1].i, 3);
	EXPECT_EQ(Log.arguments[2].i, 7);
}

TEST_F(DehackedParams, GeneratedFunctionsGoToTheDisassemblyDumpWhenAsked)
{
	EXPECT_EQ(Apply("Frame 5\nUnknown 1 = 4\nUnknown 2 = 2\n[CODEPTR]\nFrame 5 = Alias7\n"), 1);
	FArgs* savedArgs = Args;
	FArgs arguments;
	arguments.AppendArg("velmor");
	arguments.AppendArg("-dumpdisasm");
	Args = &arguments;
	const auto savedPath = std::filesystem::current_path();
	std::filesystem::current_path(dir.path());
	Finish();
	std::filesystem::current_path(savedPath);
	Args = savedArgs;
	const std::vector<uint8_t> dump = testsupport::readFile(dir.path() / "disasm.txt");
	const std::string text(dump.begin(), dump.end());
	EXPECT_NE(text.find("Dehacked.A_MiscPair.4.2"), std::string::npos) << text;
}

TEST_F(DehackedParams, MBF21ArgumentsWithDefaultsSoundsAndFixedValues)
{
	EXPECT_EQ(Apply("Frame 6\nArgs1 = 5\nArgs3 = 2\nArgs4 = 98304\nArgs5 = 1\n[CODEPTR]\nFrame 6 = A_MonsterMeleeAttack\n"),
		1);
	const std::string finished = Finish();
	EXPECT_NE(finished.find("Too many args for A_MonsterMeleeAttack\n"), std::string::npos) << finished;
	Run(&monsterStates[5]);
	ASSERT_EQ(Log.arguments.size(), 5u);
	EXPECT_EQ(Log.arguments[1].i, 5);
	EXPECT_EQ(Log.arguments[2].i, 8);
	EXPECT_EQ(Log.arguments[3].i, GlobalSoundEngine->FindSound("misc/pain").index());
	EXPECT_EQ(Log.arguments[4].f, 1.5);
}

TEST_F(DehackedParams, JumpBuilderPassesALabelAndReturnsTheState)
{
	EXPECT_EQ(Apply("Frame 7\nUnknown 1 = 9\nUnknown 2 = 50\n[CODEPTR]\nFrame 7 = Alias6\n"), 1);
	Finish();
	Log.returned = &monsterStates[1];
	AActor* self = static_cast<AActor*>(monster->CreateNew());
	VMValue params[1] = {VMValue(static_cast<void*>(self))};
	void* result = nullptr;
	VMReturn ret(&result);
	dehtest::Log.calls = 0;
	Log.returned = &monsterStates[1];
	ASSERT_NE(monsterStates[6].ActionFunc, nullptr);
	EXPECT_EQ(VMCall(monsterStates[6].ActionFunc, params, 1, &ret, 1), 1);
	EXPECT_EQ(result, &monsterStates[1]);
	ASSERT_EQ(Log.arguments.size(), 3u);
	EXPECT_EQ(Log.arguments[1].i, 50);
	EXPECT_EQ(StateLabels.GetState(Log.arguments[2].i, monster), &monsterStates[8]);
}

TEST_F(DehackedParams, MissingSpawnClassClearsTheFrameInsteadOfEndingStartUp)
{
	EXPECT_EQ(Apply("Frame 8\nUnknown 1 = 500\n[CODEPTR]\nFrame 8 = Alias1\n"), 1);
	std::string finished;
	EXPECT_NO_THROW(finished = Finish());
	EXPECT_NE(finished.find("No class found for dehackednum 501!\n"), std::string::npos) << finished;
	EXPECT_EQ(monsterStates[7].ActionFunc, nullptr);
}

class MBF21Flags : public DehackedWorld
{
protected:
	AActor* Spawn()
	{
		auto* self = static_cast<AActor*>(monster->CreateNew());
		self->Level = &level;
		return self;
	}
	FLevelLocals level;
};

TEST_F(MBF21Flags, RemovingCountkillLowersTheMonsterTotal)
{
	AActor* self = Spawn();
	self->health = 20;
	level.total_monsters = 5;
	MBF21_RemoveFlags(self, 1 << 22, 0);
	EXPECT_EQ(level.total_monsters, 4);
	EXPECT_FALSE(self->flags & MF_COUNTKILL);
	MBF21_AddFlags(self, 1 << 22, 0);
	EXPECT_EQ(level.total_monsters, 5);
	MBF21_AddFlags(self, 1 << 23, 1 << 9);
	EXPECT_EQ(level.total_items, 1);
	EXPECT_TRUE(self->flags2 & MF2_BOSS);
	EXPECT_TRUE(self->flags3 & MF3_NORADIUSDMG);
	MBF21_AddFlags(self, 1 << 26, 0);
	EXPECT_EQ(self->Translation, 0x30000u);
	MBF21_AddFlags(self, 1 << 27, 0);
	EXPECT_EQ(self->Translation, 0x30002u);
}

TEST_F(MBF21Flags, JumpTestsEveryNamedFlagAndIgnoresEmptyEntries)
{
	AActor* self = Spawn();
	self->flags = MF_SOLID | MF_SHOOTABLE;
	self->flags2 |= MF2_BOSS;
	MBF21_JumpIfFlagsSet(self, &monsterStates[3], MF_SOLID | MF_COUNTITEM, 0);
	EXPECT_NE(self->curstate, &monsterStates[3]);
	// flags2 bit 25 is entry 57, which has no test.
	MBF21_JumpIfFlagsSet(self, &monsterStates[3], MF_SOLID | MF_SHOOTABLE, (1 << 9) | (1 << 25));
	EXPECT_EQ(self->curstate, &monsterStates[3]);
}

TEST_F(MBF21Flags, NativesRefuseANullSelf)
{
	const auto* record = actortest::FindNativeRecord("AActor", "MBF21_AddFlags");
	ASSERT_NE(record, nullptr);
	VMValue params[3] = {VMValue(static_cast<void*>(nullptr)), VMValue(1), VMValue(0)};
	EXPECT_THROW(record->Entry(params, 3, nullptr, 0), CVMAbortException);
}

}
