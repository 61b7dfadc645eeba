#include <gtest/gtest.h>

#include <string>

#include "compiler_support.h"
#include "utility/printf.h"

using namespace fxtest;

namespace
{

class Statements : public CompilerWorld
{
protected:
	std::string Build()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}
};

TEST_F(Statements, InnerBlocksHideOuterVariables)
{
	PFunction* symbol = Declare("Shadow", {BuiltinInt32});
	VMScriptFunction* function = Queue(symbol,
		Block({Local(BuiltinInt32, "x", Int(1)), Block({Local(BuiltinInt32, "x", Int(2), 3)}, 3), Return(Var("x", 4), 4)}));
	Build();
	EXPECT_EQ(Errors(), 0);
	EXPECT_EQ(CallInt(function), 1);
}

TEST_F(Statements, DuplicateNamesInOneBlockAreRefused)
{
	PFunction* symbol = Declare("Twice", {});
	VMScriptFunction* function =
		Queue(symbol, Block({Local(BuiltinInt32, "duplicated", nullptr, 2), Local(BuiltinFloat64, "duplicated", nullptr, 3)}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 2);
	EXPECT_NE(printed.find("line 3:\n\x1cGLocal variable duplicated already defined"), std::string::npos) << printed;
	EXPECT_NE(printed.find("line 2:\n\x1cGOriginal definition is here \n"), std::string::npos) << printed;
	EXPECT_EQ(function->InstructionCount, 0);
}

TEST_F(Statements, ReusedRegistersAreClearedForUninitialisedLocals)
{
	// Script messages read the level the developer variable publishes.
	struct Level
	{
		Level() { DeveloperLevel = 3; }
		~Level() { DeveloperLevel = 0; }
	} level;
	PFunction* symbol = Declare("Reuse", {BuiltinInt32});
	VMScriptFunction* function = Queue(symbol,
		Block({Block({Local(BuiltinInt32, "a", Loaded(Int(5)))}, 2), Local(BuiltinInt32, "b", nullptr, 3),
			Local(BuiltinInt32, "c", nullptr, 4), Return(Var("b"), 5)}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 0);
	EXPECT_EQ(CallInt(function), 0) << "b takes a's register and must not see its 5";
	EXPECT_NE(printed.find("Implicit initialization of variable b"), std::string::npos) << printed;
	EXPECT_EQ(printed.find("Implicit initialization of variable c"), std::string::npos) << "a fresh register";
	EXPECT_EQ(Listing(function),
		"00000000: 02000000 lk      d0,5                         ;0,0,0\n"
		"00000004: 01000000 li      d0,0                         ;0,0,0\n"
		"00000008: 65800000 ret     d0                           ;128,0,0\n");
}

TEST_F(Statements, DeclarationsNeedABlock)
{
	FCompileContext ctx(nullptr, nullptr, nullptr, false, -1, 0, -1, MakeVersion(4, 14));
	symtest::TextCapture capture;
	EXPECT_EQ(Local(BuiltinInt32, "x")->Resolve(ctx), nullptr);
	EXPECT_NE(capture.Text().find("Variable declaration outside compound statement"), std::string::npos);

	FxSequence* sequence = Sequence({new FxTestFailing(2), Return(Int(1))});
	EXPECT_EQ(sequence->Resolve(ctx), nullptr) << "one failing statement fails the sequence";
	EXPECT_EQ(Errors(), 2);

	FxSequence* ends = Sequence({new FxNop(Pos()), Return()});
	EXPECT_TRUE(ends->CheckReturn());
	FxSequence* open = Sequence({Return(), new FxNop(Pos())});
	EXPECT_FALSE(open->CheckReturn()) << "only the last statement counts";
	FxSequence* empty = Sequence({});
	EXPECT_FALSE(empty->CheckReturn());
	delete ends;
	delete open;
	delete empty;
}

}
