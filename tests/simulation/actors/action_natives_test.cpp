// Item state chains, A_Jump, the typing functions, the named generators and
// the shared conventions of the action natives.

#include "scripting/frontend/actor_world.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "scripting/vm/functions.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/natives/action_conventions.h"
#include "simulation/actors/natives/random_generators.h"
#include "simulation/actors/natives/state_chain.h"
#include "world/label_lists.h"
#include "simulation/actors/states/label_storage.h"
#include "support/print_capture.h"
#include "utility/dmath.h"

using actortest::ActorWorld;

namespace
{

// What the chained actions do, by state index; the default succeeds.
struct ChainScript
{
	std::function<void(int index, VMValue* params, int numparams, VMReturn* ret, int numret)> body;
	std::vector<int> ran;
	std::vector<int> paramCounts;
};
ChainScript Script;
FState* ChainBlock = nullptr;

int ChainAction(VMValue* params, int numparams, VMReturn* ret, int numret)
{
	auto* info = static_cast<FStateParamInfo*>(params[2].a);
	const int index = int(info->mCallingState - ChainBlock);
	Script.ran.push_back(index);
	Script.paramCounts.push_back(numparams);
	EXPECT_EQ(info->mStateType, STATE_StateChain);
	EXPECT_EQ(info->mPSPIndex, 1);
	if (Script.body)
	{
		Script.body(index, params, numparams, ret, numret);
	}
	return numret;
}

class ActionNativesTest : public ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		Script = ChainScript();
		item = Derive("ChainItem");
		user = Derive("ChainUser");
		for (int i = 0; i < StateCount; i++)
		{
			states[i] = FState{};
			states[i].UseFlags = SUF_ITEM;
			states[i].NextState = i + 1 < StateCount ? &states[i + 1] : nullptr;
		}
		ChainBlock = states;
		SetOwnedStates(item, states, StateCount);
		itemActor = static_cast<AActor*>(item->CreateNew());
		userActor = static_cast<AActor*>(user->CreateNew());
	}

	void TearDown() override
	{
		ReleaseStateLabelLists();
		ClearOwnedStates();
		StateLabels.Clear();
		ActorWorld::TearDown();
	}

	// An action with the given results: "sb" state and bool, "s" state
	// only, "b" bool only, "" none.
	VMNativeFunction* MakeAction(const char* results, unsigned defaults = 0)
	{
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		auto* function = ::new (memory) VMNativeFunction(&ChainAction, FName("ChainItem.A_Chain"));
		function->DisplayName = "ChainItem.A_Chain";
		function->VarFlags |= VARF_Native | VARF_Action;
		function->ImplicitArgs = 3;
		TArray<PType*> resultTypes;
		for (const char* c = results; *c != 0; c++)
		{
			resultTypes.Push(*c == 's' ? static_cast<PType*>(BuiltinStatePointer) : static_cast<PType*>(BuiltinBool));
		}
		TArray<PType*> arguments;
		arguments.Push(NewPointer(actor));
		arguments.Push(NewPointer(actor));
		arguments.Push(BuiltinVoidPointer);
		function->Prototype = NewPrototype(resultTypes, arguments);
		for (unsigned i = 0; i < defaults; i++)
		{
			VMDefaultValue value;
			value.Value = VMValue(int(100 + i));
			function->DefaultValues.Push(value);
		}
		return function;
	}

	void Chain(int count, VMFunction* function)
	{
		for (int i = 0; i < count; i++)
		{
			states[i].ActionFunc = function;
			states[i].NextState = i + 1 < count ? &states[i + 1] : nullptr;
		}
	}

	static void Succeed(VMReturn* ret, int numret, FState* jump, int success)
	{
		if (numret == 2)
		{
			ret[0].SetPointer(jump);
			ret[1].SetInt(success);
		}
		else if (numret == 1)
		{
			ret[0].SetInt(success);
		}
	}

	static constexpr int StateCount = 8;
	FState states[StateCount];
	PClassActor* item = nullptr;
	PClassActor* user = nullptr;
	AActor* itemActor = nullptr;
	AActor* userActor = nullptr;
};

TEST_F(ActionNativesTest, ChainResultsAndStops)
{
	// Two succeeding states, the second not flagged for item chains.
	Chain(2, MakeAction("b"));
	states[1].UseFlags = SUF_ACTOR;
	itemActor->curstate = &states[7];
	{
		PrintCapture capture;
		EXPECT_FALSE(CallStateChain(itemActor, userActor, &states[0]));
		EXPECT_EQ(capture.Take(), "\x1cGState ChainItem.1 not flagged for use in CustomInventory state chains.\n");
	}
	EXPECT_EQ(Script.ran, std::vector<int>{ 0 });
	EXPECT_EQ(itemActor->curstate, &states[7]) << "the item's state is put back";
	states[1].UseFlags = SUF_ITEM;

	// A function with only a state result: null counts nothing...
	Script = ChainScript();
	Chain(1, MakeAction("s"));
	Script.body = [&](int, VMValue*, int, VMReturn* ret, int numret) {
		ASSERT_EQ(numret, 1);
		ret[0].SetPointer(nullptr);
	};
	EXPECT_FALSE(CallStateChain(itemActor, userActor, &states[0]));
	// ...and a state continues there; the state at 5 has a bool function.
	states[5].ActionFunc = MakeAction("b");
	states[5].NextState = nullptr;
	Script.body = [&](int index, VMValue*, int, VMReturn* ret, int numret) {
		if (index == 0)
		{
			ret[0].SetPointer(&states[5]);
		}
		else
		{
			Succeed(ret, numret, nullptr, 1);
		}
	};
	Script.ran.clear();
	EXPECT_TRUE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_EQ(Script.ran, (std::vector<int>{ 0, 5 }));

	// A state looping to itself ends the chain with false, whatever came before.
	Script = ChainScript();
	Chain(3, MakeAction("sb"));
	Script.body = [](int, VMValue*, int, VMReturn* ret, int numret) { Succeed(ret, numret, nullptr, 1); };
	states[2].NextState = &states[2];
	EXPECT_FALSE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_EQ(Script.ran, (std::vector<int>{ 0, 1, 2 }));
	// Two results: a jump counts nothing, success 0 counts nothing.
	states[2].NextState = nullptr;
	Script.body = [&](int index, VMValue*, int, VMReturn* ret, int numret) {
		Succeed(ret, numret, index == 0 ? &states[2] : nullptr, index == 2 ? 0 : 1);
	};
	EXPECT_FALSE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_FALSE(CallStateChain(itemActor, userActor, nullptr));
	// A function without results cannot fail.
	Chain(2, MakeAction(""));
	Script.body = [](int, VMValue*, int, VMReturn*, int numret) { EXPECT_EQ(numret, 0); };
	EXPECT_TRUE(CallStateChain(itemActor, userActor, &states[0]));
}

TEST_F(ActionNativesTest, LongChainsStopAfterTenThousandStates)
{
	// The chain jumps from state to state for ever through the returned state.
	Chain(2, MakeAction("sb"));
	int calls = 0;
	Script.body = [&](int index, VMValue*, int, VMReturn* ret, int numret) {
		calls++;
		Succeed(ret, numret, &states[1 - index], 1);
	};
	EXPECT_FALSE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_EQ(calls, 10000);
}

TEST_F(ActionNativesTest, UnsafeFunctionsAreRemovedOnce)
{
	VMNativeFunction* unsafe = MakeAction("b");
	unsafe->Unsafe = true;
	Chain(1, unsafe);
	PrintCapture capture;
	EXPECT_FALSE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_EQ(capture.Take(), "\x1cGUnsafe state call in state ChainItem.0 to ChainItem.A_Chain which accesses user "
							  "variables. The action function has been removed from this state\n");
	EXPECT_EQ(states[0].ActionFunc, nullptr);
	EXPECT_FALSE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_EQ(capture.Take(), "");
	EXPECT_TRUE(Script.ran.empty());
}

TEST_F(ActionNativesTest, AbortsGetTheChainLineAndDefaultsStack)
{
	// With defaults, the implicit arguments replace the first three values.
	Chain(1, MakeAction("b", 5));
	std::vector<int> seen;
	Script.body = [&](int, VMValue* params, int numparams, VMReturn* ret, int numret) {
		EXPECT_EQ(params[0].a, userActor);
		EXPECT_EQ(params[1].a, itemActor);
		for (int i = 3; i < numparams; i++)
		{
			seen.push_back(params[i].i);
		}
		Succeed(ret, numret, nullptr, 1);
	};
	EXPECT_TRUE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_EQ(seen, (std::vector<int>{ 103, 104 }));
	EXPECT_EQ(Script.paramCounts, std::vector<int>{ 5 });
	EXPECT_EQ(ActionArgumentBuffer.Size(), 0u);

	// A nested chain inside the call grows the shared array far enough to
	// move it; the running call still reads its own arguments.
	states[4].ActionFunc = MakeAction("b", 200);
	states[4].NextState = nullptr;
	seen.clear();
	Script.body = [&](int index, VMValue* params, int numparams, VMReturn* ret, int numret) {
		if (index == 0)
		{
			EXPECT_TRUE(CallStateChain(itemActor, userActor, &states[4]));
			EXPECT_EQ(ActionArgumentBuffer.Size(), 5u);
			for (int i = 3; i < numparams; i++)
			{
				seen.push_back(params[i].i);
			}
		}
		Succeed(ret, numret, nullptr, 1);
	};
	EXPECT_TRUE(CallStateChain(itemActor, userActor, &states[0]));
	EXPECT_EQ(seen, (std::vector<int>{ 103, 104 }));
	EXPECT_EQ(ActionArgumentBuffer.Size(), 0u);

	// An abort passes with the chain's line added and the array cut back.
	Script.body = [](int, VMValue*, int, VMReturn*, int) { ThrowAbortException(X_OTHER, "boom"); };
	try
	{
		PrintCapture capture;
		CallStateChain(itemActor, userActor, &states[0]);
		ADD_FAILURE();
	}
	catch (CVMAbortException&)
	{
		EXPECT_NE(CVMAbortException::stacktrace.IndexOf("Called from state ChainItem.0 in inventory state chain in ChainItem\n"), -1)
			<< CVMAbortException::stacktrace.GetChars();
	}
	EXPECT_EQ(ActionArgumentBuffer.Size(), 0u);
	EXPECT_EQ(itemActor->curstate, nullptr);
}

TEST_F(ActionNativesTest, CallerTypesAreChecked)
{
	VMNativeFunction* function = MakeAction("b");
	TArray<PType*> results;
	results.Push(BuiltinBool);
	TArray<PType*> arguments;
	arguments.Push(NewPointer(item));
	arguments.Push(NewPointer(actor));
	arguments.Push(BuiltinVoidPointer);
	function->Prototype = NewPrototype(results, arguments);
	Chain(1, function);
	EXPECT_THROW(CallStateChain(itemActor, userActor, &states[0]), CVMAbortException);
	EXPECT_TRUE(Script.ran.empty());
}

TEST_F(ActionNativesTest, NativesAbortOnNullSelf)
{
	const char* natives[][2] = { { "AActor", "A_Jump" }, { "ACustomInventory", "CallStateChain" },
		{ "AActor", "FindStateByString" }, { "AActor", "GetPointer" } };
	for (auto& native : natives)
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord(native[0], native[1]);
		ASSERT_NE(record, nullptr) << native[1];
		VMValue args[6] = {};
		try
		{
			record->Entry(args, 6, nullptr, 0);
			ADD_FAILURE() << native[1];
		}
		catch (CVMAbortException& error)
		{
			EXPECT_NE(std::string(error.GetMessage()).find("tried to read from address zero. In function parameter \"self\""),
				std::string::npos)
				<< error.GetMessage();
		}
	}
	const NativeFunctionRecord* chain = actortest::FindNativeRecord("ACustomInventory", "CallStateChain");
	EXPECT_NE(chain->DirectEntry, nullptr);
}

TEST_F(ActionNativesTest, JumpChances)
{
	FState target{};
	const int label = StateLabels.AddPointer(&target);
	const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", "A_Jump");
	ASSERT_NE(record, nullptr);
	auto jump = [&](int chance) {
		void* result = &target;
		VMReturn ret(&result);
		VMValue args[5] = { VMValue(static_cast<DObject*>(userActor)), VMValue(static_cast<DObject*>(userActor)),
			VMValue(static_cast<void*>(nullptr)), VMValue(chance), VMValue(label) };
		EXPECT_EQ(record->Entry(args, 5, &ret, 1), 1);
		return result;
	};
	int sawByte255 = 0;
	for (int i = 0; i < 3000; i++)
	{
		EXPECT_EQ(jump(0), nullptr);
		FRandom predict = pr_cajump;
		const int next = int(predict.GenRand32() & 255);
		sawByte255 += next == 255;
		EXPECT_EQ(jump(255), next == 255 ? nullptr : &target);
		FRandom before = pr_cajump;
		EXPECT_EQ(jump(256), &target);
		EXPECT_EQ(before.GenRand32(), pr_cajump.GenRand32()) << "256 draws nothing";
	}
	EXPECT_GT(sawByte255, 0);
}

TEST_F(ActionNativesTest, TypingFunctionsAndGenerators)
{
	auto callInt = [](const char* name, VMValue value) {
		const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", name);
		EXPECT_NE(record, nullptr) << name;
		int result = -1;
		VMReturn ret(&result);
		record->Entry(&value, 1, &ret, 1);
		return result;
	};
	EXPECT_EQ(callInt("__zovavivo_internal_int__", VMValue(-7)), -7);
	EXPECT_EQ(callInt("__zovavivo_internal_bool__", VMValue(42)), 1);
	EXPECT_EQ(callInt("__zovavivo_internal_bool__", VMValue(0)), 0);
	const NativeFunctionRecord* floats = actortest::FindNativeRecord("AActor", "__zovavivo_internal_float__");
	ASSERT_NE(floats, nullptr);
	double result = 0;
	VMReturn ret(&result);
	VMValue value(2.5);
	EXPECT_EQ(floats->Entry(&value, 1, &ret, 1), 1);
	EXPECT_EQ(result, 2.5);
	EXPECT_EQ(floats->Entry(&value, 1, &ret, 0), 0) << "no slot, no result";

	struct Named
	{
		const char* name;
		FRandom* generator;
	};
	const Named generators[] = { { "CustomActorfire", &pr_camissile }, { "CustomBullet", &pr_cwbullet },
		{ "CustomWpJump", &pr_cwjump }, { "CustomWpPunch", &pr_cwpunch }, { "ThrowGrenade", &pr_grenade },
		{ "CustomRailgun", &pr_crailgun }, { "SpawnDebris", &pr_spawndebris }, { "SpawnItemEx", &pr_spawnitemex },
		{ "Burst", &pr_burst }, { "MonsterRefire", &pr_monsterrefire }, { "A_Teleport", &pr_teleport },
		{ "BFGSelfDamage", &pr_bfgselfdamage }, { "CustomJump", &pr_cajump }, { "SeekerMissile", &pr_seekermissile },
		{ "VerticalShadowAim", &pr_shadowaimz } };
	for (const Named& named : generators)
	{
		EXPECT_EQ(FRandom::StaticFindRNG(named.name, false), named.generator) << named.name;
	}
}

TEST_F(ActionNativesTest, AnglesRandomAndBob)
{
	EXPECT_EQ(ActionAngle(90), 0x40000000u);
	EXPECT_EQ(ActionAngle(-90), 0xC0000000u);
	EXPECT_EQ(ActionAngle(360.0 / 4294967296.0 * 0.6), 1u) << "rounded to nearest";
	EXPECT_EQ(ActionAngle(360.0 / 4294967296.0 * 0.4), 0u);
	EXPECT_EQ(ActionSin(30), fasttrig.sin(DegreesToBAM(30)));
	EXPECT_EQ(ActionCos(30), fasttrig.cos(DegreesToBAM(30)));

	FRandom first("ConventionProbe");
	FRandom second = first;
	const int a = int(second.GenRand32() & 255);
	const int b = int(second.GenRand32() & 255);
	EXPECT_EQ(ActionRandomDifference(first), a - b);

	userActor->flags2 = 0;
	userActor->FloatBobPhase = 10;
	userActor->FloatBobFactor = 1;
	userActor->FloatBobStrength = 2;
	EXPECT_EQ(GetBobOffset(userActor, 6), 0.0);
	userActor->flags2 = 0x80000;
	EXPECT_DOUBLE_EQ(GetBobOffset(userActor, 6), ActionSin(16 * 360.0 / 64) * 16);
	EXPECT_NEAR(GetBobOffset(userActor, 6), 16.0, 1e-6) << "a quarter turn: the full height";
}

}
