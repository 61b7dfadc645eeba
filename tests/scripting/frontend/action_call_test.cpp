#include "actor_world.h"

#include <new>
#include <string>

#include "scripting/vm/vm.h"
#include "utility/stats.h"
#include "world/states.h"

using actortest::ActorWorld;

namespace
{

struct CallLog
{
	int calls = 0;
	int argumentCount = 0;
	VMValue arguments[6];
	bool abort = false;
	FState* returned = nullptr;
};
CallLog Calls;

int RecordingAction(VMValue* params, int numparams, VMReturn* ret, int numret)
{
	Calls.calls++;
	Calls.argumentCount = numparams;
	for (int i = 0; i < numparams && i < 6; i++)
	{
		Calls.arguments[i] = params[i];
	}
	if (Calls.abort)
	{
		ThrowAbortException(X_OTHER, "action failed");
	}
	if (numret > 0)
	{
		ret[0].SetPointer(Calls.returned);
		return 1;
	}
	return 0;
}

class ActionCallTest : public ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		Calls = CallLog();
		weaponLike = Derive("CallW");
		other = Derive("CallK");
		SetOwnedStates(other, states, 2);
	}

	void TearDown() override
	{
		ClearOwnedStates();
		ActionArgumentBuffer.Clear();
		ActorWorld::TearDown();
	}

	// An action of implicitCount implicit arguments whose self is declared
	// as selfClass; it returns a state when returnsState is set.
	VMNativeFunction* MakeAction(const char* name, int implicitCount, PClass* selfClass, bool returnsState = false)
	{
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		auto* function = ::new (memory) VMNativeFunction(&RecordingAction, FName(name));
		function->DisplayName = name;
		function->VarFlags |= VARF_Native | VARF_Action;
		function->ImplicitArgs = uint8_t(implicitCount);
		TArray<PType*> results;
		if (returnsState)
		{
			results.Push(BuiltinStatePointer);
		}
		TArray<PType*> arguments;
		arguments.Push(NewPointer(selfClass));
		if (implicitCount == 3)
		{
			arguments.Push(NewPointer(actor));
			arguments.Push(BuiltinVoidPointer);
		}
		function->Prototype = NewPrototype(results, arguments);
		return function;
	}

	AActor* Spawn(PClassActor* cls) { return static_cast<AActor*>(cls->CreateNew()); }

	std::string AbortOf(FState& state, AActor* self, AActor* owner, FStateParamInfo* info = nullptr)
	{
		CVMAbortException::stacktrace = "";
		PrintCapture capture;
		try
		{
			state.CallAction(self, owner, info, nullptr);
		}
		catch (CVMAbortException& error)
		{
			return capture.Take() + "|" + CVMAbortException::stacktrace.GetChars();
		}
		return "no abort";
	}

	PClassActor* weaponLike = nullptr;
	PClassActor* other = nullptr;
	FState states[2];
};

TEST_F(ActionCallTest, StateWithoutActionReturnsFalse)
{
	EXPECT_FALSE(states[0].CallAction(nullptr, nullptr, nullptr, nullptr));
	EXPECT_EQ(Calls.calls, 0);
}

TEST_F(ActionCallTest, CallPassesTheImplicitArgumentsAndTheReturnedState)
{
	AActor* self = Spawn(weaponLike);
	AActor* owner = Spawn(other);
	FStateParamInfo info;
	states[0].ActionFunc = MakeAction("CallW.A_Fire", 3, weaponLike, true);
	Calls.returned = &states[1];
	FState* next = &states[0];
	ASSERT_TRUE(states[0].CallAction(self, owner, &info, &next));
	EXPECT_EQ(next, &states[1]);
	ASSERT_EQ(Calls.argumentCount, 3);
	EXPECT_EQ(Calls.arguments[0].a, self);
	EXPECT_EQ(Calls.arguments[1].a, owner);
	EXPECT_EQ(Calls.arguments[2].a, &info);

	// A function that returns no state leaves the caller's slot cleared.
	states[1].ActionFunc = MakeAction("CallW.A_Plain", 1, weaponLike);
	next = &states[0];
	ASSERT_TRUE(states[1].CallAction(self, nullptr, nullptr, &next));
	EXPECT_EQ(next, nullptr);
	EXPECT_EQ(Calls.argumentCount, 1);
}

TEST_F(ActionCallTest, ActionsAreTimedOnlyWhileTheirStatisticsPageIsUp)
{
	struct Page : FStat
	{
		Page() : FStat("actiontimingtest") {}
		FString GetStats() override { return ""; }
	} page;
	FStat* const saved = ActionStatisticsPage;
	ActionStatisticsPage = &page;
	AActor* self = Spawn(weaponLike);
	states[0].ActionFunc = MakeAction("CallW.A_Timed", 1, weaponLike);
	const auto callTwenty = [&] {
		for (int i = 0; i < 20; i++)
		{
			ASSERT_TRUE(states[0].CallAction(self, nullptr, nullptr, nullptr));
		}
	};
	ActionCycles.Reset();
	callTwenty();
	EXPECT_EQ(ActionCycles.GetRawCounter(), 0);
	page.ToggleStat();
	callTwenty();
	EXPECT_GT(ActionCycles.GetRawCounter(), 0);
	EXPECT_EQ(Calls.calls, 40);
	ActionStatisticsPage = saved;
	ActionCycles.Reset();
}

TEST_F(ActionCallTest, WrongOrMissingCallerAbortsWithTheStateInTheTrace)
{
	states[1].ActionFunc = MakeAction("CallW.A_Check", 3, weaponLike);
	AActor* wrong = Spawn(other);
	struct Case
	{
		AActor* self;
		bool psprite;
		const char* expected;
	};
	const Case cases[] = {
		{ wrong, false,
			"\034GVM execution aborted: Invalid class CallK in function call to CallW.A_Check. CallW expected\n"
			"|Called from state CallK.1 in CallK\n" },
		{ nullptr, false,
			"\034GVM execution aborted: CallW.A_Check called without valid caller. CallW expected\n"
			"|Called from state CallK.1 in CallK\n" },
		{ nullptr, true,
			"\034GVM execution aborted: CallW.A_Check called without valid caller. CallW expected\n"
			"|Called from overlay state CallK.1 in CallK\n" },
	};
	for (const Case& test : cases)
	{
		FStateParamInfo info;
		info.mStateType = test.psprite ? STATE_Psprite : STATE_Actor;
		EXPECT_EQ(AbortOf(states[1], test.self, wrong, &info), test.expected);
	}
	EXPECT_EQ(Calls.calls, 0);

	// Without an owner the trace names only the state.
	EXPECT_EQ(AbortOf(states[1], wrong, nullptr),
		"\034GVM execution aborted: Invalid class CallK in function call to CallW.A_Check. CallW expected\n"
		"|Called from state CallK.1\n");

	// A DeHackEd state may run any class's action.
	states[1].StateFlags |= STF_DEHACKED;
	EXPECT_TRUE(states[1].CallAction(wrong, wrong, nullptr, nullptr));
	EXPECT_EQ(Calls.calls, 1);
}

TEST_F(ActionCallTest, DefaultArgumentsFillTheBufferWhichShrinksBackEvenAfterAnAbort)
{
	VMNativeFunction* action = MakeAction("CallW.A_Defaults", 1, weaponLike);
	VMDefaultValue defaults[3];
	defaults[0].Value = VMValue(static_cast<void*>(nullptr));
	defaults[1].Value = VMValue(42);
	defaults[2].Value = VMValue(2.5);
	for (const VMDefaultValue& value : defaults)
	{
		action->DefaultValues.Push(value);
	}
	states[0].ActionFunc = action;
	AActor* self = Spawn(weaponLike);
	ActionArgumentBuffer.Push(VMValue(-7));

	ASSERT_TRUE(states[0].CallAction(self, nullptr, nullptr, nullptr));
	ASSERT_EQ(Calls.argumentCount, 3);
	EXPECT_EQ(Calls.arguments[0].a, self);
	EXPECT_EQ(Calls.arguments[1].i, 42);
	EXPECT_EQ(Calls.arguments[2].f, 2.5);
	EXPECT_EQ(ActionArgumentBuffer.Size(), 1u);

	Calls.abort = true;
	EXPECT_NE(AbortOf(states[0], self, self), "no abort");
	EXPECT_EQ(ActionArgumentBuffer.Size(), 1u);
	EXPECT_EQ(ActionArgumentBuffer[0].i, -7);
}

TEST_F(ActionCallTest, BadPrototypeAborts)
{
	VMNativeFunction* action = MakeAction("CallW.A_Bad", 1, weaponLike);
	TArray<PType*> results;
	TArray<PType*> arguments;
	arguments.Push(BuiltinInt32);
	action->Prototype = NewPrototype(results, arguments);
	states[0].ActionFunc = action;
	EXPECT_EQ(AbortOf(states[0], Spawn(weaponLike), nullptr),
		"\034GVM execution aborted: Bad function prototype in function call to CallW.A_Bad\n|Called from state CallK.0\n");
}

TEST_F(ActionCallTest, SetActionBindsTheRootClassFunctionByName)
{
	VMNativeFunction* look = MakeAction("Actor.A_Look", 1, actor);
	auto* symbol = new PFunction(actor->ScriptType, FName("A_Look"));
	TArray<uint32_t> flags;
	TArray<FName> names;
	symbol->AddVariant(look->Prototype, flags, names, look, VARF_Method | VARF_Action | VARF_Native, 0);
	ASSERT_NE(actor->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);

	states[0].SetAction("a_look");
	EXPECT_EQ(states[0].ActionFunc, look);
	states[0].SetAction("A_NoSuchAction");
	EXPECT_EQ(states[0].ActionFunc, nullptr);
}

}
