// if, switch, the three loops with break and continue, and return counts:
// small trees compiled whole and run in the VM.

#include <gtest/gtest.h>

#include <string>

#include "compiler_support.h"
#include "objects/class_registry.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/control_flow.h"
#include "scripting/compiler/for_each.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/multi_assignment.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/unary_operators.h"

using namespace fxtest;

namespace
{

FxExpression* Set(const char* name, FxExpression* value)
{
	return new FxAssign(Id(name), value);
}

FxExpression* Increment(const char* name)
{
	return new FxPreIncrDecr(Id(name), TK_Incr);
}

FxExpression* Add(const char* name, FxExpression* value)
{
	return Set(name, new FxAddSub('+', Id(name), value));
}

FxExpression* Less(FxExpression* left, FxExpression* right)
{
	return new FxCompareRel('<', left, right);
}

FxExpression* Case(FxExpression* label, int line = 1)
{
	return new FxCaseStatement(label, Pos(line));
}

FxExpression* Break(int line = 1)
{
	return new FxJumpStatement(TK_Break, Pos(line));
}

FxExpression* Continue(int line = 1)
{
	return new FxJumpStatement(TK_Continue, Pos(line));
}

FxExpression* Switch(FxExpression* cond, std::initializer_list<FxExpression*> body, int line = 1)
{
	TDeletingArray<FxExpression*> content;
	for (FxExpression* statement : body)
	{
		content.Push(statement);
	}
	return new FxSwitchStatement(cond, content, Pos(line));
}

FxExpression* While(FxExpression* cond, FxExpression* body, int line = 1)
{
	return new FxWhileLoop(cond, body, Pos(line));
}

FxExpression* DoWhile(FxExpression* cond, FxExpression* body, int line = 1)
{
	return new FxDoWhileLoop(cond, body, Pos(line));
}

FxExpression* For(FxExpression* init, FxExpression* cond, FxExpression* iteration, FxExpression* body, int line = 1)
{
	return new FxForLoop(init, cond, iteration, body, Pos(line));
}

class ControlFlow : public CompilerWorld
{
protected:
	// A static function of one int parameter c returning an int.
	VMScriptFunction* Compile(const char* name, std::initializer_list<FxExpression*> body,
		VersionInfo version = MakeVersion(4, 14))
	{
		PFunction* symbol = Declare(name, {BuiltinInt32}, {BuiltinInt32}, {"c"});
		return Queue(symbol, Block(body), nullptr, version);
	}

	std::string Build()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}
};

TEST_F(ControlFlow, IfRunsTheBranchOfItsCondition)
{
	VMScriptFunction* choose = Compile("Choose", {If(Id("c"), Return(Int(10)), Return(Int(20))), });
	VMScriptFunction* onlyElse = Compile("OnlyElse",
		{Local(BuiltinInt32, "x", Int(1)), If(Less(Id("c"), Int(5)), nullptr, Set("x", Int(7))), Return(Id("x"))});
	VMScriptFunction* folded = Compile("Folded",
		{Local(BuiltinInt32, "x", Int(1)), If(new FxConstant(true, Pos()), Set("x", Int(2))),
			If(new FxConstant(false, Pos()), Set("x", Int(3))), Return(Id("x"))});
	VMScriptFunction* empty = Compile("Empty", {If(Id("c"), nullptr, nullptr, 4), Return(Int(0))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	EXPECT_EQ(CallInt(choose, {VMValue(1)}), 10);
	EXPECT_EQ(CallInt(choose, {VMValue(0)}), 20);
	EXPECT_EQ(Listing(choose).find("jmp"), Listing(choose).rfind("jmp")) << "the only jmp is the condition's:\n"
		<< Listing(choose);
	EXPECT_EQ(CallInt(onlyElse, {VMValue(3)}), 1);
	EXPECT_EQ(CallInt(onlyElse, {VMValue(9)}), 7);
	EXPECT_EQ(CallInt(folded, {VMValue(0)}), 2);
	EXPECT_EQ(Listing(folded).find("jmp"), std::string::npos) << "constant conditions leave no test";
	EXPECT_EQ(CallInt(empty, {VMValue(1)}), 0);
	EXPECT_NE(printed.find("line 4:\n\x1c" "Iempty if statement"), std::string::npos) << printed;
}

TEST_F(ControlFlow, SwitchJumpsThroughItsCaseTable)
{
	// 65535 is the last value the immediate test holds; 65536 and -65536
	// need the pool compare, -65535 the negated test.
	VMScriptFunction* table = Compile("Table",
		{Local(BuiltinInt32, "x", Int(0)),
			Switch(Id("c"),
				{Case(Int(1)), Set("x", Int(10)), Case(Int(2)), Add("x", Int(1)), Break(), Case(Int(65535)),
					Set("x", Int(3)), Break(), Case(Int(65536)), Set("x", Int(4)), Break(), Case(Int(-65535)),
					Set("x", Int(5)), Break(), Case(Int(-65536)), Set("x", Int(6)), Break(), Case(nullptr),
					Set("x", Int(99))}),
			Return(Id("x"))});
	VMScriptFunction* twice = Compile("Twice",
		{Local(BuiltinInt32, "x", Int(0)),
			Switch(Id("c"), {Case(Int(1)), Set("x", Int(1)), Case(Int(1)), Add("x", Int(10)), Break()}),
			Return(Id("x"))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	const struct
	{
		int value;
		int expected;
	} cases[] = {{1, 11}, {2, 1}, {65535, 3}, {65536, 4}, {-65535, 5}, {-65536, 6}, {7, 99}};
	for (const auto& entry : cases)
	{
		EXPECT_EQ(CallInt(table, {VMValue(entry.value)}), entry.expected) << entry.value;
	}
	const std::string listing = Listing(table);
	EXPECT_NE(listing.find("5a00ffff test "), std::string::npos) << listing;
	EXPECT_NE(listing.find("5b00ffff testn "), std::string::npos) << listing;
	EXPECT_EQ(CallInt(twice, {VMValue(1)}), 10) << "the later label of one value takes the match";
}

TEST_F(ControlFlow, ConstantSwitchesFold)
{
	VMScriptFunction* matching = Compile("Matching",
		{Local(BuiltinInt32, "x", Int(0)),
			Switch(Int(2), {Case(Int(1)), Add("x", Int(1)), Case(Int(2)), Add("x", Int(10)), Case(Int(3)),
							   Add("x", Int(100)), Break(), Case(Int(4)), Add("x", Int(1000))}),
			Return(Id("x"))});
	VMScriptFunction* fallback = Compile("Fallback",
		{Local(BuiltinInt32, "x", Int(0)),
			Switch(Int(9), {Case(Int(1)), Set("x", Int(1)), Break(), Case(nullptr), Set("x", Int(5)), Break()}),
			Return(Id("x"))});
	VMScriptFunction* none = Compile("None",
		{Local(BuiltinInt32, "x", Int(0)), Switch(Int(9), {Case(Int(1)), Set("x", Int(1))}), Return(Id("x"))});
	// A break nested in the taken statements must still leave them.
	VMScriptFunction* nested = Compile("Nested",
		{Local(BuiltinInt32, "x", Int(0)),
			Switch(Int(2), {Case(Int(2)), If(Id("c"), Break()), Set("x", Int(1)), Break(), Case(Int(3)),
							   Set("x", Int(2))}),
			Return(Id("x"))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_NE(printed.find("Case expression is constant"), std::string::npos);

	EXPECT_EQ(CallInt(matching, {VMValue(0)}), 110) << "falls through the later label up to its break";
	EXPECT_EQ(Listing(matching).find("jmp"), std::string::npos) << Listing(matching);
	EXPECT_EQ(CallInt(fallback, {VMValue(0)}), 5);
	EXPECT_EQ(CallInt(none, {VMValue(0)}), 0);
	EXPECT_EQ(CallInt(nested, {VMValue(1)}), 0);
	EXPECT_EQ(CallInt(nested, {VMValue(0)}), 1);
}

TEST_F(ControlFlow, SwitchesWithABreakDoNotEndTheFunction)
{
	// Without the final return the build adds, c = 1 would run past the
	// end of the code.
	PFunction* symbol = Declare("Leaves", {}, {BuiltinInt32}, {"c"});
	VMScriptFunction* leaves =
		Queue(symbol, Block({Switch(Id("c"), {Case(nullptr), If(Id("c"), Break()), Return()})}));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	VMCall(leaves, std::vector<VMValue>{VMValue(1)}.data(), 1, nullptr, 0);
	VMCall(leaves, std::vector<VMValue>{VMValue(0)}.data(), 1, nullptr, 0);
	const std::string listing = Listing(leaves);
	EXPECT_EQ(listing.substr(listing.rfind('\n', listing.size() - 2) + 1).find("ret"), 19u) << listing;
}

TEST_F(ControlFlow, SwitchErrors)
{
	PFunction* callee = Declare("Counter", {BuiltinInt32});
	VMScriptFunction* counterBody = Queue(callee, Block({Return(Int(3))}));
	VMScriptFunction* emptySwitch =
		Compile("EmptySwitch", {Switch(Call(counterBody, BuiltinInt32, {}), {}, 3), Return(Int(1))});
	VMScriptFunction* badLabel =
		Compile("BadLabel", {Switch(Id("c"), {Case(Id("c"), 5), Return(Int(1))}), Return(Int(0))});
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 1) << printed;
	EXPECT_NE(printed.find("line 5:\n\x1cGCase label must be a constant value"), std::string::npos) << printed;
	EXPECT_NE(printed.find("line 3:\n\x1c" "IEmpty switch statement"), std::string::npos) << printed;
	EXPECT_NE(Listing(emptySwitch).find("call"), std::string::npos) << "the call stays:\n" << Listing(emptySwitch);
	EXPECT_EQ(badLabel->InstructionCount, 0);
}

TEST_F(ControlFlow, LoopsRunAndJump)
{
	// sum of 0..c-1, skipping 3 with continue, leaving at 6 with break.
	VMScriptFunction* whileLoop = Compile("WhileLoop",
		{Local(BuiltinInt32, "i", Int(0)), Local(BuiltinInt32, "sum", Int(0)),
			While(Less(Id("i"), Id("c")),
				Block({Increment("i"), If(new FxCompareEq(TK_Eq, Id("i"), Int(3)), Continue()),
					If(new FxCompareEq(TK_Eq, Id("i"), Int(6)), Break()), Add("sum", Id("i"))})),
			Return(Id("sum"))});
	VMScriptFunction* forLoop = Compile("ForLoop",
		{Local(BuiltinInt32, "sum", Int(0)),
			For(Local(BuiltinInt32, "i", Int(0)), Less(Id("i"), Id("c")), Increment("i"),
				Block({If(new FxCompareEq(TK_Eq, Id("i"), Int(3)), Continue()),
					If(new FxCompareEq(TK_Eq, Id("i"), Int(6)), Break()), Add("sum", Id("i"))})),
			Return(Id("sum"))});
	VMScriptFunction* doLoop = Compile("DoLoop",
		{Local(BuiltinInt32, "n", Int(0)),
			DoWhile(Less(Id("n"), Id("c")),
				Block({Increment("n"), If(new FxCompareEq(TK_Eq, Id("n"), Int(2)), Continue()), Increment("n")})),
			Return(Id("n"))});
	// continue inside a switch goes to the loop, break only leaves the switch.
	VMScriptFunction* switchInLoop = Compile("SwitchInLoop",
		{Local(BuiltinInt32, "sum", Int(0)),
			For(Local(BuiltinInt32, "i", Int(0)), Less(Id("i"), Int(5)), Increment("i"),
				Block({Switch(Id("i"), {Case(Int(1)), Continue(), Case(Int(2)), Break()}), Add("sum", Id("i"))})),
			Return(Id("sum"))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	EXPECT_EQ(CallInt(whileLoop, {VMValue(10)}), 1 + 2 + 4 + 5);
	EXPECT_EQ(CallInt(whileLoop, {VMValue(0)}), 0);
	EXPECT_EQ(CallInt(forLoop, {VMValue(10)}), 1 + 2 + 4 + 5);
	EXPECT_EQ(CallInt(forLoop, {VMValue(3)}), 0 + 1 + 2);
	EXPECT_EQ(CallInt(doLoop, {VMValue(0)}), 2) << "the body runs before the first test";
	EXPECT_EQ(CallInt(doLoop, {VMValue(5)}), 6) << "continue goes to the condition";
	EXPECT_EQ(CallInt(switchInLoop, {VMValue(0)}), 0 + 2 + 3 + 4);
}

TEST_F(ControlFlow, ConstantLoopsFold)
{
	VMScriptFunction* never = Compile("Never",
		{While(new FxConstant(false, Pos()), Block({Return(Int(5))})),
			For(nullptr, new FxConstant(false, Pos()), nullptr, Block({Return(Int(6))})), Return(Int(1))});
	VMScriptFunction* once = Compile("Once",
		{Local(BuiltinInt32, "x", Int(0)), DoWhile(new FxConstant(false, Pos()), Block({Increment("x")})),
			Return(Id("x"))});
	VMScriptFunction* onceWithBreak = Compile("OnceWithBreak",
		{Local(BuiltinInt32, "x", Int(0)),
			DoWhile(new FxConstant(false, Pos()), Block({Increment("x"), If(Id("c"), Break()), Increment("x")})),
			Return(Id("x"))});
	PFunction* spinSymbol = Declare("Spin", {});
	VMScriptFunction* spin = Queue(spinSymbol,
		Block({While(new FxConstant(true, Pos()), nullptr, 2), For(nullptr, nullptr, nullptr, nullptr, 3)}));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	EXPECT_EQ(Listing(never),
		"00000000: 65800400 ret     1                            ;128,4,0\n")
		<< "nothing but the return";
	EXPECT_EQ(CallInt(once, {VMValue(0)}), 1);
	EXPECT_EQ(Listing(once).find("jmp"), std::string::npos) << Listing(once);
	EXPECT_EQ(CallInt(onceWithBreak, {VMValue(1)}), 1);
	EXPECT_EQ(CallInt(onceWithBreak, {VMValue(0)}), 2);
	EXPECT_NE(printed.find("line 2:\n\x1c" "IInfinite empty loop"), std::string::npos) << printed;
	EXPECT_NE(printed.find("line 3:\n\x1c" "IInfinite empty loop"), std::string::npos) << printed;
	EXPECT_NE(Listing(spin).find("jmp"), std::string::npos);
}

TEST_F(ControlFlow, JumpsOutsideLoopsAreRefused)
{
	VMScriptFunction* stray = Compile("Stray", {Break(2), Return(Int(0))});
	VMScriptFunction* inSwitch =
		Compile("InSwitch", {Switch(Id("c"), {Case(Int(1)), Continue(3)}), Return(Int(0))});
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 2) << printed;
	EXPECT_NE(printed.find("line 2:\n\x1cG'break' outside of a loop"), std::string::npos) << printed;
	EXPECT_NE(printed.find("line 3:\n\x1cG'continue' outside of a loop"), std::string::npos) << printed;
	EXPECT_EQ(stray->InstructionCount, 0);
	EXPECT_EQ(inSwitch->InstructionCount, 0);
}

TEST_F(ControlFlow, ReturnCountsFollowTheScriptVersion)
{
	VMScriptFunction* old = Queue(Declare("VoidOld", {}), Block({Return(Int(1), 2)}), nullptr, MakeVersion(3, 6));
	VMScriptFunction* strict = Queue(Declare("VoidNew", {}), Block({Return(Int(1), 3)}), nullptr, MakeVersion(3, 7));
	TDeletingArray<FxExpression*> three;
	three.Push(Int(1));
	three.Push(Int(2));
	three.Push(Int(3));
	VMScriptFunction* tooMany = Queue(Declare("TooMany", {BuiltinInt32, BuiltinInt32}),
		Block({new FxReturnStatement(three, Pos(4))}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 2) << printed;
	EXPECT_NE(printed.find("line 2:\n\x1c" "IIncorrect number of return values. Got 1, but expected 0"), std::string::npos)
		<< printed;
	EXPECT_NE(printed.find("line 3:\n\x1cGIncorrect number of return values. Got 1, but expected 0"), std::string::npos)
		<< printed;
	EXPECT_NE(printed.find("line 4:\n\x1cGIncorrect number of return values. Got 3, but expected 2"), std::string::npos)
		<< printed;
	EXPECT_EQ(CallInt(old), -12345) << "the value is dropped, the function returns nothing";
	EXPECT_EQ(strict->InstructionCount, 0);
	EXPECT_EQ(tooMany->InstructionCount, 0);
}

TEST_F(ControlFlow, SeveralValuesReturnInOrder)
{
	TDeletingArray<FxExpression*> pair;
	pair.Push(Int(4));
	pair.Push(Float(2.5));
	VMScriptFunction* declared =
		Queue(Declare("Pair", {BuiltinInt32, BuiltinFloat64}), Block({new FxReturnStatement(pair, Pos())}));
	// Without a declared prototype, the values' types become the results.
	TDeletingArray<FxExpression*> again;
	again.Push(Int(7));
	again.Push(Float(0.5));
	VMScriptFunction* anonymous = Queue(Anonymous("Undeclared"), Block({new FxReturnStatement(again, Pos())}));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	for (VMScriptFunction* function : {declared, anonymous})
	{
		int first = 0;
		double second = 0;
		VMReturn returns[2] = {VMReturn(&first), VMReturn(&second)};
		VMCall(function, nullptr, 0, returns, 2);
		EXPECT_EQ(first, function == declared ? 4 : 7);
		EXPECT_EQ(second, function == declared ? 2.5 : 0.5);
	}
	ASSERT_NE(anonymous->Prototype, nullptr);
	ASSERT_EQ(anonymous->Prototype->ResultTypes.Size(), 2u);
	EXPECT_EQ(anonymous->Prototype->ResultTypes[1], BuiltinFloat64);
}

}

namespace
{

class MultiAssignment : public ControlFlow
{
protected:
	// Static int function Three returning 1, 2 and 3 (or one int with single).
	PFunction* Three(bool single = false)
	{
		PFunction* symbol = single ? Declare("One", {BuiltinInt32}) : Declare("Three", {BuiltinInt32, BuiltinFloat64, BuiltinInt32});
		TDeletingArray<FxExpression*> values;
		values.Push(Int(1));
		if (!single)
		{
			values.Push(Float(2.5));
			values.Push(Int(3));
		}
		Queue(symbol, Block({new FxReturnStatement(values, Pos())}));
		return symbol;
	}

	static FxExpression* CallOf(PFunction* function, int line = 1)
	{
		TDeletingArray<FxExpression*> none;
		return new FxVMFunctionCall(nullptr, function, none, Pos(line), false);
	}

	static TDeletingArray<FxExpression*> Names(std::initializer_list<const char*> names, int line = 1)
	{
		TDeletingArray<FxExpression*> list;
		for (const char* name : names)
		{
			list.Push(Id(name, line));
		}
		return list;
	}
};

TEST_F(MultiAssignment, AssignsTheFirstResults)
{
	PFunction* three = Three();
	TDeletingArray<FxExpression*> destinations = Names({"a", "b"});
	VMScriptFunction* existing = Compile("Existing",
		{Local(BuiltinInt32, "a"), Local(BuiltinInt32, "b"), new FxMultiAssign(destinations, CallOf(three), Pos()),
			Return(new FxAddSub('+', new FxMulDiv('*', Id("a"), Int(10)), Id("b")))});
	TDeletingArray<FxExpression*> declared = Names({"x", "y"});
	VMScriptFunction* declaring = Queue(Declare("Declaring", {BuiltinFloat64}),
		Block({new FxMultiAssignDecl(declared, CallOf(three), Pos()), Return(new FxAddSub('+', Id("x"), Id("y")))}));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(existing, {VMValue(0)}), 12) << "b takes 2.5 converted";
	EXPECT_EQ(CallFloat(declaring), 3.5) << "y is declared a double from the second result";
}

TEST_F(MultiAssignment, BadRightSidesAreRefused)
{
	PFunction* one = Three(true);
	PFunction* three = Three();
	TDeletingArray<FxExpression*> pair = Names({"a", "b"});
	TDeletingArray<FxExpression*> single = Names({"a"});
	TDeletingArray<FxExpression*> notCall = Names({"a", "b"});
	VMScriptFunction* insufficient = Compile("Insufficient",
		{Local(BuiltinInt32, "a"), Local(BuiltinInt32, "b"), new FxMultiAssign(pair, CallOf(one, 2), Pos()),
			Return(Int(0))});
	VMScriptFunction* lonely = Compile("Lonely",
		{Local(BuiltinInt32, "a"), new FxMultiAssign(single, CallOf(three, 3), Pos()), Return(Int(0))});
	VMScriptFunction* constant = Compile("Constant",
		{Local(BuiltinInt32, "a"), Local(BuiltinInt32, "b"), new FxMultiAssign(notCall, Int(4, 4), Pos()),
			Return(Int(0))});
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 3) << printed;
	EXPECT_NE(printed.find("line 2:\n\x1cGInsufficient returns in function One"), std::string::npos) << printed;
	EXPECT_NE(printed.find("line 3:\n\x1cGMulti-assignment with only one element in function Three"), std::string::npos)
		<< printed;
	EXPECT_NE(printed.find("line 4:\n\x1cGFunction call expected on right side of multi-assigment"), std::string::npos)
		<< printed;
	for (VMScriptFunction* function : {insufficient, lonely, constant})
	{
		EXPECT_EQ(function->InstructionCount, 0);
	}
}

}

namespace
{

TEST_F(ControlFlow, ForEachVisitsEachElementOfAFixedArray)
{
	auto values = [] {
		TDeletingArray<FxExpression*> list;
		list.Push(Int(4));
		list.Push(Int(5));
		list.Push(Int(6));
		return list;
	};
	auto loop = [](FxExpression* body) {
		return new FxForEachLoop("e", Id("a"), Id("a"), Id("a"), Id("a"), body, Pos());
	};
	// Array methods resolve in the code of a class.
	PClass* owner = RUNTIME_CLASS(DObject)->CreateDerivedClass("FxEachOwner", sizeof(DObject));
	owner->ScriptType = NewClassType(owner);
	auto method = [&](const char* name, std::initializer_list<FxExpression*> body) {
		auto* function = new PFunction(owner->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		argFlags.Push(0);
		names.Push("c");
		function->AddVariant(NewPrototype(Types({BuiltinInt32}), Types({BuiltinInt32})), argFlags, names, nullptr,
			VARF_Static, 0);
		return Queue(function, Block(body));
	};
	TDeletingArray<FxExpression*> first = values();
	// sum = 4 + 5 + 6 and the count of runs in the tens.
	VMScriptFunction* all = method("All",
		{new FxLocalArrayDeclaration(NewArray(BuiltinInt32, 3), "a", first, 0, Pos()), Local(BuiltinInt32, "sum", Int(0)),
			loop(Block({Add("sum", Id("e")), Add("sum", Int(10))})), Return(Id("sum"))});
	TDeletingArray<FxExpression*> second = values();
	// continue skips 5, break leaves at 6.
	VMScriptFunction* jumps = method("Jumps",
		{new FxLocalArrayDeclaration(NewArray(BuiltinInt32, 3), "a", second, 0, Pos()), Local(BuiltinInt32, "sum", Int(0)),
			loop(Block({If(new FxCompareEq(TK_Eq, Id("e"), Int(5)), Continue()),
				If(new FxCompareEq(TK_Eq, Id("e"), Int(6)), Break()), Add("sum", Id("e")), Add("sum", Int(100))})),
			Return(Id("sum"))});
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(all, {VMValue(0)}), 45);
	EXPECT_EQ(CallInt(jumps, {VMValue(0)}), 104);
	// The size is read once: the element read keeps its bounds check for a
	// body that shrinks the array.
	EXPECT_NE(Listing(all).find("bound"), std::string::npos) << Listing(all);
}

}

namespace
{

TEST_F(ControlFlow, SwitchesOnNamesCompareNameIndices)
{
	PFunction* symbol = Declare("OnName", {BuiltinInt32}, {BuiltinName}, {"n"});
	VMScriptFunction* onName = Queue(symbol,
		Block({Switch(Id("n"), {Case(new FxConstant(FName("Alpha"), Pos())), Return(Int(1)),
								  Case(new FxConstant(FName("Beta"), Pos())), Return(Int(2)), Case(nullptr), Return(Int(0))}),
			Return(Int(-1))}));
	VMScriptFunction* mismatch = Compile("Mismatch",
		{Switch(Int(1), {Case(new FxConstant(FName("Alpha"), Pos()), 6), Return(Int(1))}), Return(Int(0))});
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 1) << printed;
	EXPECT_EQ(CallInt(onName, {VMValue(int(FName("Beta").GetIndex()))}), 2);
	EXPECT_EQ(CallInt(onName, {VMValue(int(FName("Alpha").GetIndex()))}), 1);
	EXPECT_EQ(CallInt(onName, {VMValue(int(FName("Gamma").GetIndex()))}), 0);
	EXPECT_NE(printed.find("line 6:\n\x1cGType mismatch in case statement"), std::string::npos) << printed;
	EXPECT_EQ(mismatch->InstructionCount, 0);
}

}
