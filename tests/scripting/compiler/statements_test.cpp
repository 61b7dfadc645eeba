#include <gtest/gtest.h>

#include <string>

#include "../vm/vmcall_support.h"
#include "compiler_support.h"
#include "utility/printf.h"
#include "scripting/compiler/array_element.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/identifiers.h"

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

namespace
{

FxExpression* MemberOf(FxExpression* object, const char* name)
{
	return new FxMemberIdentifier(object, name, Pos());
}

class Locals : public CompilerWorld
{
protected:
	std::string Build()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}
};

TEST_F(Locals, StructLocalsLiveInTheirOwnFrameSpace)
{
	PStruct* pair = NewStruct("FxLocalPair", nullptr);
	pair->AddField("a", BuiltinInt32);
	pair->AddField("b", BuiltinInt32);
	Namespaces.GlobalNamespace->AddSymbol(new PSymbolType("FxLocalPair", pair));
	VMScriptFunction* function = Queue(Declare("Pairs", {BuiltinInt32}),
		Block({Local(pair, "p"), Local(pair, "q"), new FxAssign(MemberOf(Id("p"), "a"), Int(3)),
			new FxAssign(MemberOf(Id("p"), "b"), Int(4)), new FxAssign(MemberOf(Id("q"), "a"), Int(10)),
			new FxAssign(MemberOf(Id("q"), "b"), Int(20)),
			Return(new FxAddSub('+', new FxAddSub('+', MemberOf(Id("p"), "a"), MemberOf(Id("p"), "b")),
				MemberOf(Id("q"), "a")))}));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(function->ExtraSpace, 16) << "each struct local takes space of its own";
	EXPECT_EQ(CallInt(function), 17);
}

TEST_F(Locals, FrameSpaceIsCapped)
{
	PStruct* big = NewStruct("FxLocalBig", nullptr);
	big->AddField("a", BuiltinInt32);
	big->Size = 524288;
	PStruct* bigger = NewStruct("FxLocalBigger", nullptr);
	bigger->AddField("a", BuiltinInt32);
	bigger->Size = 524289;
	VMScriptFunction* fits = Queue(Declare("Fits", {}), Block({Local(big, "b")}));
	VMScriptFunction* over = Queue(Declare("Over", {}), Block({Local(bigger, "b", nullptr, 2)}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 1) << printed;
	EXPECT_NE(printed.find("line 2:\n\x1cGOver exceeds max. allowed size of 512kb for local variables at variable b"),
		std::string::npos)
		<< printed;
	EXPECT_GT(fits->InstructionCount, 0);
	EXPECT_EQ(over->InstructionCount, 0);
}

TEST_F(Locals, DeclarationsTypeTheirInitialisers)
{
	VMScriptFunction* deduced =
		Queue(Declare("Deduced", {BuiltinFloat64}), Block({Local(BuiltinAuto, "x", Float(2.5)), Return(Id("x"))}));
	VMScriptFunction* converted =
		Queue(Declare("Converted", {BuiltinInt32}), Block({Local(BuiltinInt32, "x", Float(7.9)), Return(Id("x"))}));
	VMScriptFunction* missing = Queue(Declare("Missing", {}), Block({Local(BuiltinAuto, "undeduced", nullptr, 3)}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 1) << printed;
	EXPECT_EQ(CallFloat(deduced), 2.5);
	EXPECT_EQ(CallInt(converted), 7);
	EXPECT_NE(printed.find("line 3:\n\x1cGAutomatic type deduction requires an initializer for variable undeduced"),
		std::string::npos)
		<< printed;
	EXPECT_EQ(missing->InstructionCount, 0);
}

TEST_F(Locals, SinglePrecisionVectorsBecomeDoubleOnes)
{
	symtest::TextCapture capture;
	FxLocalVariableDeclaration* vector = Local(BuiltinFVector3, "v", nullptr, 4);
	EXPECT_EQ(vector->ValueType, BuiltinVector3);
	EXPECT_EQ(vector->RegCount, 3);
	EXPECT_NE(capture.Text().find("line 4:\n\x1c" "IType 'FVector3' not allowed in local variables, changing to 'Vector3'"),
		std::string::npos)
		<< capture.Text();
	delete vector;
}

}

namespace
{

TDeletingArray<FxExpression*> Values(std::initializer_list<FxExpression*> list)
{
	TDeletingArray<FxExpression*> values;
	for (FxExpression* value : list)
	{
		values.Push(value);
	}
	return values;
}

TEST_F(Locals, LocalArraysStoreTheirValuesWithTheElementWidth)
{
	TDeletingArray<FxExpression*> bytes = Values({Int(1), Int(2), Int(3)});
	PType* byteArray = NewArray(BuiltinInt8, 3);
	VMScriptFunction* function = Queue(Declare("Bytes", {BuiltinInt32}),
		Block({new FxLocalArrayDeclaration(byteArray, "a", bytes, 0, Pos()),
			Return(new FxAddSub('+', new FxAddSub('+', new FxArrayElement(Id("a"), Int(0)), new FxArrayElement(Id("a"), Int(1))),
				new FxArrayElement(Id("a"), Int(2))))}));
	TDeletingArray<FxExpression*> three = Values({Int(1), Int(2), Int(3)});
	VMScriptFunction* overfull = Queue(Declare("Overfull", {}),
		Block({new FxLocalArrayDeclaration(NewArray(BuiltinInt32, 2), "b", three, 0, Pos(5))}));
	const std::string printed = Build();
	EXPECT_EQ(Errors(), 1) << printed;
	EXPECT_EQ(CallInt(function), 6);
	EXPECT_EQ(function->ExtraSpace, 3);
	const std::string listing = Listing(function);
	size_t stores = 0;
	for (size_t at = listing.find(" sb "); at != std::string::npos; at = listing.find(" sb ", at + 1))
	{
		stores++;
	}
	EXPECT_EQ(stores, 3u) << listing;
	EXPECT_NE(printed.find("line 5:\n\x1cGInitializer contains more elements than the array can contain"),
		std::string::npos)
		<< printed;
	EXPECT_EQ(overfull->InstructionCount, 0);
}

}

namespace
{

// What the constructor, destructor and value natives did, in order: "C1"
// constructs the struct it numbers 1, "D1" destroys it, "V" is a returned
// value being computed.
std::string structLog;
int structSerial = 0;

int ConstructStruct(VMValue* param, int, VMReturn*, int)
{
	auto* id = static_cast<int*>(param[0].a);
	*id = ++structSerial;
	structLog += "C" + std::to_string(*id) + " ";
	return 0;
}

int DestroyStruct(VMValue* param, int, VMReturn*, int)
{
	structLog += "D" + std::to_string(*static_cast<int*>(param[0].a)) + " ";
	return 0;
}

int ComputeValue(VMValue*, int, VMReturn* ret, int numret)
{
	structLog += "V ";
	return NativeReturnInt(ret, numret, 42);
}

TEST_F(Locals, StructLocalsAreConstructedAndDestroyed)
{
	structLog.clear();
	structSerial = 0;
	PStruct* guarded = NewStruct("FxGuarded", nullptr);
	guarded->AddField("id", BuiltinInt32);
	guarded->Constructor = calltest::NewNativeFunction("Construct", &ConstructStruct);
	guarded->Destructor = calltest::NewNativeFunction("Destruct", &DestroyStruct);
	VMNativeFunction* value = calltest::NewNativeFunction("Value", &ComputeValue);

	// A block ends: its locals go in declaration order.
	VMScriptFunction* blockEnd = Queue(Declare("BlockEnd", {BuiltinInt32}),
		Block({Block({Local(guarded, "a"), Local(guarded, "b")}), Return(Int(7))}));
	// A return computes its value first, then destroys every live local from
	// the innermost out.
	VMScriptFunction* early = Queue(Declare("Early", {BuiltinInt32}),
		Block({Local(guarded, "a"), Block({Local(guarded, "b"), Return(Call(value, BuiltinInt32, {}))})}));
	// Only a destructor: nothing runs at the declaration.
	PStruct* closing = NewStruct("FxClosing", nullptr);
	closing->AddField("id", BuiltinInt32);
	closing->Destructor = guarded->Destructor;
	VMScriptFunction* plain = Queue(Declare("Plain", {}), Block({Local(closing, "c"), Return()}));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	EXPECT_EQ(CallInt(blockEnd), 7);
	EXPECT_EQ(structLog, "C1 C2 D1 D2 ");
	structLog.clear();
	EXPECT_EQ(CallInt(early), 42);
	EXPECT_EQ(structLog, "C3 C4 V D4 D3 ");
	structLog.clear();
	VMCall(plain, nullptr, 0, nullptr, 0);
	EXPECT_EQ(structLog.find('C'), std::string::npos) << structLog;
	EXPECT_EQ(structLog.substr(0, 1), "D") << structLog;
}

// A native struct in memory, as the engine exposes its records.
struct NativeRecord
{
	int value;
};
NativeRecord records[2] = {{5}, {9}};

TEST_F(Locals, PointerArraysOfNativeStructsTakeTheAddressOfTheirValues)
{
	PStruct* record = NewStruct("FxNativeRecord", nullptr, true);
	record->AddNativeField("value", BuiltinInt32, 0);
	record->Size = sizeof(NativeRecord);
	record->Align = alignof(NativeRecord);
	PType* pointer = NewPointer(record);
	TDeletingArray<FxExpression*> values = Values({Field(record, &records[1]), Field(record, &records[0])});
	// The second element points at records[0]: its value is read through it.
	VMScriptFunction* function = Queue(Declare("Records", {BuiltinInt32}),
		Block({new FxLocalArrayDeclaration(NewArray(pointer, 2), "r", values, 0, Pos()),
			Return(new FxAddSub('+', MemberOf(new FxArrayElement(Id("r"), Int(1)), "value"),
				new FxMulDiv('*', MemberOf(new FxArrayElement(Id("r"), Int(0)), "value"), Int(10))))}));
	const std::string printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(function), 95);
	records[0].value = 1;
	EXPECT_EQ(CallInt(function), 91) << "the elements hold addresses, not copies";
	records[0].value = 5;
}

}
