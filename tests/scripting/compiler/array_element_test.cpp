// Fixed-size array elements: folding of constant indexes, compile-time and
// run-time bounds checks, index scaling by the element size.

#include "compiler_support.h"

#include "scripting/compiler/array_element.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/variables.h"

using namespace fxtest;

namespace
{

struct Triple
{
	int a;
	int b;
	int c;
};

int numbers[5] = {};
Triple triples[3] = {};
double reals[4] = {};

class ArrayElements : public CompilerWorld
{
protected:
	void SetUp() override
	{
		CompilerWorld::SetUp();
		PNamespace* globals = Namespaces.GlobalNamespace;
		triple = NewStruct("FxTriple", nullptr, true);
		triple->AddNativeField("a", BuiltinInt32, offsetof(Triple, a));
		triple->AddNativeField("b", BuiltinInt32, offsetof(Triple, b));
		triple->AddNativeField("c", BuiltinInt32, offsetof(Triple, c));
		triple->Size = sizeof(Triple);
		triple->Align = alignof(Triple);
		globals->AddSymbol(new PField("numbers", NewArray(BuiltinInt32, 5), VARF_Native, size_t(&numbers)));
		globals->AddSymbol(new PField("triples", NewArray(triple, 3), VARF_Native, size_t(&triples)));
		globals->AddSymbol(new PField("reals", NewArray(BuiltinFloat64, 4), VARF_Native, size_t(&reals)));
	}

	// `return body;` with the int parameter i.
	VMScriptFunction* Compile(const char* name, PType* result, FxExpression* value)
	{
		PFunction* function = Declare(name, {result}, {BuiltinInt32}, {"i"});
		return static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(Namespaces.GlobalNamespace,
			MakeVersion(4, 14), function, Block({Return(value)}), name, false, -1, 0, -1));
	}

	static FxExpression* Id(const char* name) { return new FxIdentifier(name, Pos()); }
	static FxExpression* At(FxExpression* array, FxExpression* index) { return new FxArrayElement(array, index); }

	PStruct* triple = nullptr;
};

TEST_F(ArrayElements, IndexesAreScaledCheckedAndFolded)
{
	for (int i = 0; i < 5; i++)
	{
		numbers[i] = 10 * (i + 1);
	}
	triples[2] = {7, 8, 9};
	reals[3] = 2.25;

	VMScriptFunction* byRegister = Compile("ByRegister", BuiltinInt32, At(Id("numbers"), Id("i")));
	VMScriptFunction* byConstant = Compile("ByConstant", BuiltinInt32, At(Id("numbers"), Int(3)));
	VMScriptFunction* byFloat = Compile("ByFloat", BuiltinInt32, At(Id("numbers"), Float(1.75)));
	VMScriptFunction* twelve =
		Compile("Twelve", BuiltinInt32, new FxMemberIdentifier(At(Id("triples"), Id("i")), "b", Pos()));
	VMScriptFunction* eight = Compile("Eight", BuiltinFloat64, At(Id("reals"), Id("i")));
	FunctionBuildList.Build();
	ASSERT_EQ(Errors(), 0);

	EXPECT_EQ(CallInt(byRegister, {VMValue(4)}), 50);
	EXPECT_EQ(CallInt(byConstant, {VMValue(0)}), 40);
	EXPECT_EQ(CallInt(byFloat, {VMValue(0)}), 20);
	EXPECT_EQ(CallInt(twelve, {VMValue(2)}), 8);
	EXPECT_DOUBLE_EQ(CallFloat(eight, {VMValue(3)}), 2.25);

	const std::string folded = Listing(byConstant);
	EXPECT_EQ(folded.find("bound"), std::string::npos) << folded;
	const std::string scaled12 = Listing(twelve);
	EXPECT_NE(scaled12.find("mul"), std::string::npos) << scaled12;
	EXPECT_NE(scaled12.find("bound"), std::string::npos) << scaled12;
	const std::string scaled8 = Listing(eight);
	EXPECT_NE(scaled8.find("sll"), std::string::npos) << scaled8;

	// A register index past the end aborts the script.
	EXPECT_THROW(CallInt(byRegister, {VMValue(5)}), CVMAbortException);
}

TEST_F(ArrayElements, BadIndexesAreRejected)
{
	struct Case
	{
		const char* name;
		FxExpression* value;
		const char* message;
	};
	std::vector<Case> cases = {
		{"Negative", At(Id("numbers"), Int(-1)), "Array index out of bounds"},
		{"PastEnd", At(Id("numbers"), Int(5)), "Array index out of bounds"},
		{"StringIndex", At(Id("numbers"), Str("x")), "Array index must be integer"},
		{"NotAnArray", At(Int(3), Int(0)), "'[]' can only be used with arrays."},
	};
	for (Case& c : cases)
	{
		Compile(c.name, BuiltinInt32, c.value);
	}
	std::string output;
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		output = capture.Text();
	}
	EXPECT_GE(Errors(), int(cases.size()));
	for (Case& c : cases)
	{
		EXPECT_NE(output.find(c.message), std::string::npos) << c.name << "\n" << output;
	}
}


TEST_F(ArrayElements, ConstantLocalArraysReadTheConstantPool)
{
	auto constantArray = [](PType* element, const char* name, std::initializer_list<FxExpression*> list) {
		TDeletingArray<FxExpression*> values;
		for (FxExpression* value : list)
		{
			values.Push(value);
		}
		return new FxStaticArray(element, name, values, Pos());
	};
	auto function = [&](const char* name, PType* result, std::initializer_list<FxExpression*> body) {
		PFunction* symbol = Declare(name, {result}, {BuiltinInt32}, {"i"});
		return static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(Namespaces.GlobalNamespace,
			MakeVersion(4, 14), symbol, Block(body), name, false, -1, 0, -1));
	};
	VMScriptFunction* ints = function("Ints", BuiltinInt32,
		{constantArray(BuiltinInt32, "table", {Int(7), Float(2.9), Int(-3)}), Return(At(Id("table"), Id("i")))});
	VMScriptFunction* fixedIndex = function("FixedIndex", BuiltinFloat64,
		{constantArray(BuiltinFloat64, "reals", {Float(0.5), Int(4)}), Return(At(Id("reals"), Int(1)))});
	VMScriptFunction* strings = function("Strings", BuiltinString,
		{constantArray(BuiltinString, "words", {Str("one"), new FxConstant(FName("Two"), Pos())}),
			Return(At(Id("words"), Id("i")))});
	std::string output;
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		output = capture.Text();
	}
	ASSERT_EQ(Errors(), 0) << output;
	EXPECT_EQ(CallInt(ints, {VMValue(0)}), 7);
	EXPECT_EQ(CallInt(ints, {VMValue(1)}), 2);
	EXPECT_EQ(CallInt(ints, {VMValue(2)}), -3);
	EXPECT_THROW(CallInt(ints, {VMValue(3)}), CVMAbortException);
	EXPECT_EQ(CallFloat(fixedIndex, {VMValue(0)}), 4.0);
	EXPECT_EQ(CallString(strings, {VMValue(1)}), "Two") << "a name constant holds its text";
	EXPECT_EQ(Listing(ints).find("lw"), std::string::npos) << Listing(ints);

	function("NotConstant", BuiltinInt32, {constantArray(BuiltinInt32, "bad", {Id("i")}), Return(Int(0))});
	function("OutOfBounds", BuiltinInt32,
		{constantArray(BuiltinInt32, "small", {Int(1)}), Return(At(Id("small"), Int(1)))});
	const int before = Errors();
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		output = capture.Text();
	}
	EXPECT_EQ(Errors() - before, 2);
	EXPECT_NE(output.find("Initializer must be constant"), std::string::npos) << output;
	EXPECT_NE(output.find("Array index out of bounds"), std::string::npos) << output;
}

}
