// Names and storage: identifier lookup order, globals, console variables,
// struct members and the folding of member accesses, compiled and run.

#include "compiler_support.h"

#include "console/cvars.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/variables.h"

using namespace fxtest;

namespace
{

struct PairValue
{
	int a;
	int b;
};

struct Outer
{
	int head;
	PairValue pair;
};

int globalNumber = 0;
Outer globalOuter = {};
int staticReadOnly = 0;

class Identifiers : public CompilerWorld
{
protected:
	void SetUp() override
	{
		CompilerWorld::SetUp();
		globals = Namespaces.GlobalNamespace;
		pair = NewStruct("FxPair", nullptr, true);
		pair->AddNativeField("a", BuiltinInt32, offsetof(PairValue, a));
		pair->AddNativeField("b", BuiltinInt32, offsetof(PairValue, b));
		pair->Size = sizeof(PairValue);
		pair->MemberSymbols.AddSymbol(new PSymbolConstNumeric("Limit", BuiltinInt32, 77));
		pair->MemberSymbols.AddSymbol(
			new PField("Shared", BuiltinInt32, VARF_Static | VARF_ReadOnly | VARF_Native, size_t(&staticReadOnly)));
		outer = NewStruct("FxOuter", nullptr, true);
		outer->AddNativeField("head", BuiltinInt32, offsetof(Outer, head));
		outer->AddNativeField("pair", pair, offsetof(Outer, pair));
		outer->Size = sizeof(Outer);
		globals->AddSymbol(new PSymbolType("FxPair", pair));
		globals->AddSymbol(new PSymbolConstNumeric("shadow", BuiltinInt32, 11));
		globals->AddSymbol(new PSymbolConstNumeric("onlyConstant", BuiltinInt32, 12));
		globals->AddSymbol(new PField("globalNumber", BuiltinInt32, VARF_Native, size_t(&globalNumber)));
		globals->AddSymbol(new PField("globalOuter", outer, VARF_Native, size_t(&globalOuter)));
	}

	// Compiles `return expr;` in a block that may declare locals first.
	VMScriptFunction* Compile(const char* name, std::initializer_list<FxExpression*> statements, PType* result)
	{
		PFunction* function = Declare(name, {result});
		FxCompoundStatement* body = Block(statements);
		return static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(globals, MakeVersion(4, 14), function,
			body, name, false, -1, 0, -1));
	}

	PNamespace* globals = nullptr;
	PStruct* pair = nullptr;
	PStruct* outer = nullptr;
};

TEST_F(Identifiers, LookupOrderAndStorage)
{
	FIntCVar number("fxtest_number", 5, 0);
	FIntCVar flags("fxtest_flags", 0x6, 0);
	FFlagCVar flag("fxtest_flag", flags, 2);
	FMaskCVar mask("fxtest_mask", flags, 0x6);
	FFloatCVar real("fxtest_real", 2.5f, 0);
	globalNumber = 31;
	globalOuter = {4, {8, 9}};
	staticReadOnly = 55;

	struct Case
	{
		const char* name;
		std::vector<FxExpression*> statements;
		int expected;
	};
	std::vector<Case> cases;
	// A local hides a global constant, a global variable and a console
	// variable of its name.
	cases.push_back({"LocalShadows", {Local(BuiltinInt32, "shadow", Int(3)), Local(BuiltinInt32, "globalNumber", Int(4)),
		Local(BuiltinInt32, "fxtest_number", Int(5)),
		Return(new FxAddSub('+', new FxAddSub('+', Id("shadow"), Id("globalNumber")), Id("fxtest_number")))}, 12});
	cases.push_back({"GlobalConstant", {Return(Id("onlyConstant"))}, 12});
	cases.push_back({"GlobalVariable", {Return(Id("globalNumber"))}, 31});
	cases.push_back({"IntCVar", {Return(Id("fxtest_number"))}, 5});
	// Bit 2 is set, bit 1 as well: the flag still reads exactly 1.
	cases.push_back({"FlagCVar", {Return(new FxIntCast(Id("fxtest_flag"), false))}, 1});
	cases.push_back({"MaskCVar", {Return(Id("fxtest_mask"))}, 3});
	cases.push_back({"NestedGlobalMember", {Return(Member(Member(Id("globalOuter"), "pair"), "b"))}, 9});
	cases.push_back({"StructConstant", {Return(Member(Id("FxPair"), "Limit"))}, 77});
	cases.push_back({"StaticReadOnlyField", {Return(Member(Id("FxPair"), "Shared"))}, 55});
	cases.push_back({"IntTypeConstant", {Return(Member(Id("Int"), "Max"))}, 0x7fffffff});

	std::vector<VMScriptFunction*> functions;
	for (Case& c : cases)
	{
		auto* body = new FxCompoundStatement(Pos());
		for (FxExpression* statement : c.statements)
		{
			body->Add(statement);
		}
		PFunction* function = Declare(c.name, {BuiltinInt32});
		functions.push_back(static_cast<VMScriptFunction*>(
			FunctionBuildList.AddFunction(globals, MakeVersion(4, 14), function, body, c.name, false, -1, 0, -1)));
	}
	std::string output;
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		output = capture.Text();
	}
	ASSERT_EQ(Errors(), 0) << output;
	for (size_t i = 0; i < cases.size(); i++)
	{
		EXPECT_EQ(CallInt(functions[i]), cases[i].expected) << cases[i].name;
	}

	// The nested member folds into one global at the summed offset.
	const std::string nested = Listing(functions[6]);
	EXPECT_EQ(std::count(nested.begin(), nested.end(), '\n'), 3) << nested;
}

TEST_F(Identifiers, VectorComponentsAreRegisters)
{
	PFunction* function = Declare("VectorY", {BuiltinFloat64});
	auto* body = Block({Local(BuiltinVector2, "v", new FxVectorValue(Loaded(Float(1.5)), Loaded(Float(2.5)), nullptr,
		nullptr, Pos())),
		Return(new FxAddSub('+', Member(Id("v"), "y"), Member(Id("v"), "x")))});
	auto* compiled = Queue(function, body);
	FunctionBuildList.Build();
	ASSERT_EQ(Errors(), 0);
	EXPECT_DOUBLE_EQ(CallFloat(compiled), 4.0);
	const std::string listing = Listing(compiled);
	// Two loads, the add and the return: no component is copied.
	EXPECT_EQ(listing.find("move"), std::string::npos) << listing;
}

TEST_F(Identifiers, ErrorsReportTheirMessages)
{
	FIntCVar userInfo("fxtest_userinfo", 1, CVarFlags::UserInfo);
	struct Case
	{
		const char* name;
		FxExpression* expression;
	};
	std::vector<Case> cases = {
		{"UnknownName", Id("nothingHere")},
		{"UserInfo", Id("fxtest_userinfo")},
		{"StaticContext", Member(Id("FxPair"), "a")},
		{"NotAMember", Member(Id("FxPair"), "zzz")},
		{"NotAStruct", Member(Id("onlyConstant"), "a")},
		{"SelfOutside", new FxSelf(Pos())},
	};
	for (Case& c : cases)
	{
		PFunction* function = Declare(c.name, {BuiltinInt32});
		FunctionBuildList.AddFunction(globals, MakeVersion(4, 14), function, Block({Return(c.expression)}), c.name,
			false, -1, 0, -1);
	}
	std::string output;
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		output = capture.Text();
	}
	EXPECT_GE(Errors(), int(cases.size()));
	for (const char* text : {"Unknown identifier 'nothingHere'",
			 "Cannot access userinfo CVARs directly. Use GetCVar() instead.",
			 "Unable to access 'FxPair.a' in a static context", "zzz is not a member of FxPair",
			 "Left side of a is not a struct or class", "self used outside of a member function"})
	{
		EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
	}
}

}
