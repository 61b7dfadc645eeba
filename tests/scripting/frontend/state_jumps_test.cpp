// Jumps to states by index: fixed ones become pointers to the class's own
// states, computed ones keep the current state's record for the run.

#include <gtest/gtest.h>

#include <string>

#include "actor_world.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/frontend/game_nodes.h"
#include "scripting/vm/symbols.h"
#include "world/label_lists.h"
#include "simulation/actors/states/label_storage.h"
#include "support/print_capture.h"

namespace
{

FScriptPosition At() { return FScriptPosition("jumps.fnx", 3); }

// An integer whose value is known only at run time.
class RuntimeInt : public FxExpression
{
public:
	RuntimeInt() : FxExpression(EFX_Constant, At()) {}
	FxExpression* Resolve(FCompileContext&) override
	{
		ValueType = BuiltinInt32;
		return this;
	}
};

class StateJumps : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		saved = GameHooks;
		SetDoomCompileEnvironment();
		jumper = Derive("Jumper");
		NewClassType(jumper);
		SetOwnedStates(jumper, states, 4);
		function = new PFunction(jumper->ScriptType, "JumpFromState");
		StateLabels.Clear();
	}

	void TearDown() override
	{
		ClearOwnedStates();
		StateLabels.Clear();
		GameHooks = saved;
		ActorWorld::TearDown();
	}

	// A cast of operand to a state label, resolved in a function serving
	// stateCount states from stateIndex on; the printed text goes to printed.
	FxExpression* Cast(FxExpression* operand, int stateIndex, int stateCount = 1)
	{
		FCompileContext ctx(nullptr, function, nullptr, false, stateIndex, stateCount, -1, MakeVersion(4, 14));
		PrintCapture capture;
		FxExpression* result = (new FxTypeCast(operand, BuiltinStateLabel, false, true))->Resolve(ctx);
		printed = capture.Take();
		return result;
	}

	static int Value(FxExpression* constant) { return static_cast<FxConstant*>(constant)->GetValue().GetInt(); }

	FxGameHooks saved;
	FState states[4] = {};
	PClassActor* jumper = nullptr;
	PFunction* function = nullptr;
	std::string printed;
};

TEST_F(StateJumps, ConstantIndexIsTheStateThatManyAhead)
{
	FxExpression* jump = Cast(new FxConstant(2, At()), 1);
	ASSERT_NE(jump, nullptr) << printed;
	ASSERT_TRUE(jump->isConstant());
	EXPECT_EQ(jump->ValueType, BuiltinStateLabel);
	EXPECT_EQ(StateLabels.GetState(Value(jump), jumper), &states[3]);
	delete jump;

	FxExpression* none = Cast(new FxConstant(BuiltinNullPointer, nullptr, At()), -1);
	ASSERT_NE(none, nullptr);
	EXPECT_EQ(Value(none), 0);
	delete none;
}

TEST_F(StateJumps, DefaultInAnActorMethodIsTheReadOnlyDefaults)
{
	auto* method = new PFunction(jumper->ScriptType, "ReadDefaults");
	TArray<PType*> args;
	args.Push(NewPointer(jumper->ScriptType));
	TArray<uint32_t> flags;
	flags.Push(VARF_Implicit);
	TArray<FName> names;
	names.Push("self");
	method->AddVariant(NewPrototype(TArray<PType*>(), args), flags, names, nullptr, VARF_Method, 0);
	FCompileContext ctx(nullptr, method, nullptr, false, -1, 0, -1, MakeVersion(4, 14));
	FxExpression* defaults = (new FxIdentifier("Default", At()))->Resolve(ctx);
	ASSERT_NE(defaults, nullptr);
	EXPECT_EQ(defaults->ExprType, EFX_ClassDefaults);
	ASSERT_TRUE(defaults->ValueType->isPointer());
	EXPECT_TRUE(static_cast<PPointer*>(defaults->ValueType)->ReadOnly);
	EXPECT_EQ(static_cast<PPointer*>(defaults->ValueType)->PointeeType, jumper->ScriptType);
	delete defaults;
}

TEST_F(StateJumps, IndexErrors)
{
	struct Case
	{
		int value;
		int stateIndex;
		int stateCount;
		const char* message;
	};
	const Case cases[] = {
		{0, 1, 1, "State index must be positive"},
		{-1, 1, 1, "State index must be positive"},
		{1, 1, 2, "State jumps with index cannot be used on multistate definitions"},
		{1, -1, 0, "State jumps with index can only be used in anonymous state functions."},
		{3, 1, 1, "Attempt to jump to non existing state index 4"},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Cast(new FxConstant(c.value, At()), c.stateIndex, c.stateCount), nullptr) << c.message;
		EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
	}
}

TEST_F(StateJumps, RuntimeIndexKeepsTheCurrentStateRecord)
{
	FxExpression* jump = Cast(new RuntimeInt(), 2);
	ASSERT_NE(jump, nullptr) << printed;
	ASSERT_EQ(jump->ExprType, EFX_RuntimeStateIndex);
	const int position = static_cast<FxRuntimeStateIndex*>(jump)->symlabel;
	// The decoder's form of the emitted value, an offset of 1 from state 2.
	EXPECT_EQ(StateLabels.GetState(int(0x80000000u | (1u << 16) | unsigned(position)), jumper), &states[3]);
	delete jump;
}

TEST_F(StateJumps, RuntimeIndexRefusesAStorageBeyondSixteenBits)
{
	TArray<FName> path;
	path.Push("Spawn");
	path.Push("Loop");
	// Three words per path: enough to push the next record past 0xFFFF.
	while (StateLabels.Size() / 4 < 0x10000)
	{
		StateLabels.AddNames(path);
	}
	EXPECT_EQ(Cast(new RuntimeInt(), 1), nullptr);
	EXPECT_NE(printed.find("State label storage too large for a run-time state index"), std::string::npos) << printed;
}

}

namespace
{

class LabelJumps : public StateJumps
{
protected:
	void SetUp() override
	{
		StateJumps::SetUp();
		child = Derive("JumperChild", jumper);
		NewClassType(child);
		childFunction = new PFunction(child->ScriptType, "JumpFromChild");
		FStateLabels* labels = FStateLabels::Allocate(1);
		labels->Entries()[0] = FStateLabel{FName("See"), &states[2], nullptr};
		SetStateLabelList(jumper, labels);
	}

	void TearDown() override
	{
		ReleaseStateLabelLists();
		FScriptPosition::OptionalErrorsAreErrors = false;
		StateJumps::TearDown();
	}

	FxExpression* Label(const char* text)
	{
		FCompileContext ctx(nullptr, childFunction, nullptr, false, -1, 0, -1, MakeVersion(4, 14));
		PrintCapture capture;
		FxExpression* result = (new FxTypeCast(new FxConstant(text, At()), BuiltinStateLabel, false, true))->Resolve(ctx);
		printed = capture.Take();
		return result;
	}

	PClassActor* child = nullptr;
	PFunction* childFunction = nullptr;
};

TEST_F(LabelJumps, ScopedAndPlainLabels)
{
	FxExpression* super = Label("Super::See");
	ASSERT_NE(super, nullptr) << printed;
	EXPECT_EQ(StateLabels.GetState(Value(super), child), &states[2]);
	delete super;

	FxExpression* plain = Label("See");
	ASSERT_NE(plain, nullptr) << printed;
	EXPECT_EQ(Value(plain), 0x10000000 + FName("See").GetIndex());
	delete plain;

	EXPECT_EQ(Label("Nope::See"), nullptr);
	EXPECT_NE(printed.find("Unknown class 'Nope' in state label"), std::string::npos) << printed;
	EXPECT_EQ(Label(""), nullptr);
	EXPECT_NE(printed.find("State jump to empty label."), std::string::npos) << printed;
}

TEST_F(LabelJumps, UnknownDestinationIsNoStateWhenOnlyWarned)
{
	FxExpression* missing = Label("Super::Nowhere");
	ASSERT_NE(missing, nullptr) << printed;
	EXPECT_NE(printed.find("Unknown state jump destination"), std::string::npos) << printed;
	ASSERT_TRUE(missing->isConstant());
	EXPECT_EQ(missing->ValueType, BuiltinStateLabel);
	EXPECT_EQ(Value(missing), 0);
	delete missing;

	FScriptPosition::OptionalErrorsAreErrors = true;
	EXPECT_EQ(Label("Super::Nowhere"), nullptr);
	EXPECT_NE(printed.find("Unknown state jump destination"), std::string::npos) << printed;
}

}
