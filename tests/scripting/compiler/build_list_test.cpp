#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "compiler_support.h"
#include "scripting/compiler/build_list.h"
#include "support/tempdir.h"
#include "utility/arguments.h"

using namespace fxtest;

namespace
{

class BuildList : public CompilerWorld
{
protected:
	void TearDown() override
	{
		strictzovavivo = false;
		CompilerWorld::TearDown();
	}

	std::string Build()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}
};

// Reports an optional error while resolving and then stands for nothing.
class FxTestOptional : public FxExpression
{
public:
	FxTestOptional() : FxExpression(EFX_Expression, Pos(4)) {}
	FxExpression* Resolve(FCompileContext&) override
	{
		ScriptPosition.Message(SevOptionalError, "Optional complaint");
		FxExpression* nop = new FxNop(ScriptPosition);
		delete this;
		return nop;
	}
};

TEST_F(BuildList, VoidBodiesGetAnImplicitReturnAndRun)
{
	PFunction* symbol = Declare("Fallthrough", {});
	VMScriptFunction* function = Queue(symbol, Block({Local(BuiltinInt32, "x", Int(3))}));
	ASSERT_NE(function, nullptr);
	EXPECT_EQ(symbol->Variants[0].Implementation, function);
	EXPECT_EQ(FunctionBuildList.Size(), 1u);
	Build();
	EXPECT_EQ(Errors(), 0);
	EXPECT_EQ(FunctionBuildList.Size(), 0u);
	EXPECT_FALSE(FxAlloc.HoldsBlocks()) << "every node is gone after the build";
	ASSERT_GT(function->InstructionCount, 0);
	EXPECT_EQ(VM_OP(function->Instructions[function->InstructionCount - 1]), OP_RET);
	EXPECT_EQ(VM_B(function->Instructions[function->InstructionCount - 1]), REGT_NIL);
	EXPECT_EQ(VMCall(function, nullptr, 0, nullptr, 0), 0);
	EXPECT_EQ(function->SourceFile, "test.fnx");
}

TEST_F(BuildList, ValueBodiesMustReturnOnEveryPath)
{
	PFunction* missing = Declare("NoReturn", {BuiltinInt32});
	VMScriptFunction* broken = Queue(missing, Block({Local(BuiltinInt32, "x", Int(3))}), "Test.NoReturn");
	PFunction* good = Declare("Answer", {BuiltinInt32});
	VMScriptFunction* answer = Queue(good, Block({Return(Int(42))}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 1);
	EXPECT_NE(printed.find("Missing return statement in Test.NoReturn"), std::string::npos) << printed;
	EXPECT_EQ(broken->InstructionCount, 0) << "not emitted";
	EXPECT_EQ(CallInt(answer), 42) << "the build goes on with the next item";
}

TEST_F(BuildList, ParametersTakeTheLowestRegisters)
{
	PFunction* symbol = Declare("Second", {BuiltinFloat64}, {BuiltinInt32, BuiltinFloat64, BuiltinFloat64},
		{"a", "b", "c"});
	VMScriptFunction* function = Queue(symbol, Block({Return(Var("c"))}));
	Build();
	EXPECT_EQ(Errors(), 0);
	EXPECT_EQ(function->ArgCount, 3);
	EXPECT_DOUBLE_EQ(CallFloat(function, {VMValue(1), VMValue(2.0), VMValue(3.5)}), 3.5);
	EXPECT_EQ(Listing(function), "00000000: 65800101 ret     f1                           ;128,1,1\n");
}

TEST_F(BuildList, ForwardingBodiesAndAbstractFunctionsAreNotCompiled)
{
	VMFunctionBuilder other(0);
	other.EmitRetInt(0, true, 9);
	VMScriptFunction* target = Finish(other, "Other", NewPrototype(Types({BuiltinInt32}), Types({})));
	PFunction* forwarder = Declare("Forwarder", {BuiltinInt32});
	FxTestCall* call = Call(target, BuiltinInt32, {});
	call->Forwards = true;
	EXPECT_EQ(Queue(forwarder, Block({Return(call)})), target);
	EXPECT_EQ(forwarder->Variants[0].Implementation, target);
	EXPECT_EQ(FunctionBuildList.Size(), 0u) << "nothing queued";

	PFunction* abstract = Declare("Abstract", {BuiltinInt32});
	VMScriptFunction* function = Queue(abstract, Block({new FxTestFailing(2)}));
	function->VarFlags |= VARF_Abstract;
	Build();
	EXPECT_EQ(Errors(), 0) << "the body of an abstract function is not even resolved";
	EXPECT_EQ(function->InstructionCount, 0);
}

TEST_F(BuildList, AnonymousFunctionsTakeTheirPrototypeFromTheirReturns)
{
	PFunction* valued = Declare("None", {});
	valued->Variants[0].Prototype = nullptr;
	VMScriptFunction* returnsInt = Queue(valued, Block({Return(Int(7))}), "Actor.State 1");
	PFunction* plain = Declare("None", {});
	plain->Variants[0].Prototype = nullptr;
	VMScriptFunction* returnsNothing = Queue(plain, Block({Local(BuiltinInt32, "x")}), "Actor.State 2");
	EXPECT_EQ(returnsInt->Prototype, nullptr);
	Build();
	EXPECT_EQ(Errors(), 0);
	ASSERT_NE(returnsInt->Prototype, nullptr);
	ASSERT_EQ(returnsInt->Prototype->ResultTypes.Size(), 1u);
	EXPECT_EQ(returnsInt->Prototype->ResultTypes[0], BuiltinInt32);
	ASSERT_NE(returnsNothing->Prototype, nullptr);
	EXPECT_EQ(returnsNothing->Prototype->ResultTypes.Size(), 0u);
	EXPECT_EQ(CallInt(returnsInt), 7);
}

TEST_F(BuildList, FailuresAbandonOnlyTheirFunction)
{
	PFunction* unresolved = Declare("Unresolved", {});
	VMScriptFunction* first = Queue(unresolved, Block({new FxTestFailing(2)}));
	PFunction* unencodable = Declare("Unencodable", {}, {BuiltinInt32}, {"a"});
	VMScriptFunction* second = Queue(unencodable, Block({new FxTestUnencodable(3)}), "Test.Unencodable");
	PFunction* fine = Declare("Fine", {BuiltinInt32});
	VMScriptFunction* third = Queue(fine, Block({Return(Int(5))}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 2);
	EXPECT_EQ(first->InstructionCount, 0);
	EXPECT_NE(printed.find("Register limit exceeded in Test.Unencodable"), std::string::npos) << printed;

	// The abandoned function keeps a body that only returns.
	ASSERT_EQ(second->InstructionCount, 1);
	EXPECT_EQ(VM_OP(second->Instructions[0]), OP_RET);
	EXPECT_EQ(second->NumRegD, 0);
	EXPECT_EQ(second->ArgCount, 0);
	VMValue arg(4);
	EXPECT_EQ(VMCall(second, &arg, 1, nullptr, 0), 0);
	EXPECT_EQ(CallInt(third), 5);
}

TEST_F(BuildList, StrictErrorsFollowTheLanguage)
{
	PFunction* fennic = Declare("Fennic", {});
	Queue(fennic, Block({new FxTestOptional()}));
	Build();
	EXPECT_EQ(Errors(), 1) << "optional errors are errors in Fennic code";

	PFunction* legacy = Declare("Legacy", {});
	FunctionBuildList.AddFunction(nullptr, MakeVersion(2, 0), legacy, Block({new FxTestOptional()}), "Legacy",
		true, -1, 0, -1);
	Build();
	EXPECT_EQ(Errors(), 1);
	EXPECT_EQ(Warnings(), 1) << "and warnings in actor definitions unless strictzovavivo is set";
	EXPECT_FALSE(FScriptPosition::OptionalErrorsAreErrors);

	strictzovavivo = true;
	PFunction* strict = Declare("Strict", {});
	FunctionBuildList.AddFunction(nullptr, MakeVersion(2, 0), strict, Block({new FxTestOptional()}), "Strict",
		true, -1, 0, -1);
	Build();
	EXPECT_EQ(Errors(), 2);
	EXPECT_TRUE(FScriptPosition::OptionalErrorsAreErrors);
}

TEST_F(BuildList, DumpWritesFilteredFunctionsAndTotals)
{
	testsupport::TempDir folder;
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folder.path());
	const char* argv[] = {"velmor", "-dumpdisasm", "Actor"};
	FArgs arguments(3, argv);
	FArgs* previousArgs = Args;
	Args = &arguments;

	Queue(Declare("Tick", {BuiltinInt32}), Block({Return(Int(1))}), "ACTOR.Tick");
	Queue(Declare("Draw", {BuiltinInt32}), Block({Return(Int(100000))}), "Menu.Draw");
	Queue(Declare("Die", {}), Block({Return()}), "BaseActorThing.Die");
	Build();

	Args = previousArgs;
	std::filesystem::current_path(previous);
	const std::vector<uint8_t> bytes = testsupport::readFile(folder.path() / "disasm.txt");
	const std::string text(bytes.begin(), bytes.end());
	EXPECT_NE(text.find("ACTOR.Tick"), std::string::npos);
	EXPECT_NE(text.find("BaseActorThing.Die"), std::string::npos);
	EXPECT_EQ(text.find("Menu.Draw"), std::string::npos) << "the filter matches names in any case";
	const std::string totals = "\n*************************************************************************\n"
							   "8 code bytes\n12 data bytes\n";
	ASSERT_GE(text.size(), totals.size());
	EXPECT_EQ(text.substr(text.size() - totals.size()), totals) << "two one-instruction functions, a line record each and one integer constant";
}

}

namespace
{

TEST_F(BuildList, DumpOfACompiledFunction)
{
	PFunction* symbol = Declare("Sum", {BuiltinFloat64}, {BuiltinFloat64}, {"x"});
	VMScriptFunction* function = Queue(symbol,
		Block({Local(BuiltinFloat64, "y", Float(2.5), 2), Local(BuiltinString, "s", Str("text"), 3),
			Return(Var("x", 4), 4)}),
		"Test.Sum");
	Build();
	EXPECT_EQ(Errors(), 0);
	EXPECT_EQ(Dump(function, "Test.Sum"),
		"\n" + std::string(34, '=') + " Test.Sum " + std::string(34, '=') + "\n"
		"Integer regs: 0    Float regs: 2    Address regs: 0    String regs: 1  \n"
		"Stack size: 0\n"
		"\nConstant floats:\n"
		"  0. 2.5000000000000000\n"
		"\nConstant strings:\n"
		"  0. text\n"
		"\nDisassembly @ ADDR:\n"
		"00000000: 03010000 lk      f1,2.50000                   ;1,0,0\n"
		"00000004: 04000000 lk      s0,\"text\"                    ;0,0,0\n"
		"00000008: 65800100 ret     f0                           ;128,1,0\n");
	ASSERT_EQ(function->LineCount, 3);
	EXPECT_EQ(function->LineTable[2].LineNumber, 4);
	EXPECT_DOUBLE_EQ(CallFloat(function, {VMValue(1.25)}), 1.25);
}

}

namespace
{

TEST_F(BuildList, StackSpaceGetsAFramePointerFirst)
{
	PFunction* symbol = Declare("WithStack", {BuiltinInt32});
	VMScriptFunction* function = Queue(symbol, Block({Return(Int(3))}));
	function->AllocExtraStack(BuiltinVector3);
	Build();
	EXPECT_EQ(Errors(), 0);
	ASSERT_EQ(function->InstructionCount, 2);
	EXPECT_EQ(VM_OP(function->Instructions[0]), OP_LFP);
	EXPECT_EQ(function->NumRegA, 1);
	EXPECT_EQ(function->FrameSize, ((8 + 47) & ~15) + 24);
	EXPECT_EQ(CallInt(function), 3);
}

}
