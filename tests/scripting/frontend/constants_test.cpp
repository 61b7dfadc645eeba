#include <cstring>

#include "compiler_fixture.h"
#include "scripting/compiler/compile_context.h"

using fnxtest::CompilerTest;
using fnxtest::Holds;

// An engine global the fixture's root declares: readable, but no constant.
int FixtureGlobal = 2;
VELMOR_NATIVE_GLOBAL(FixtureGlobal, FixtureGlobal)

namespace
{

PSymbolConstNumeric* Numeric(PSymbolTable& table, const char* name)
{
	return dynamic_cast<PSymbolConstNumeric*>(table.FindSymbol(name, false));
}

}

TEST_F(CompilerTest, ConstantsMayReferToLaterOnes)
{
	auto& unit = CompileAddOn("const CA = CB + 1; const CB = 2; const CS = \"text\";");
	EXPECT_EQ(unit.result, 0) << unit.printed;
	EXPECT_EQ(unit.printed, "");
	PSymbolConstNumeric* a = Numeric(*unit.ns, "CA");
	PSymbolConstNumeric* b = Numeric(*unit.ns, "CB");
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(a->Value, 3);
	EXPECT_EQ(b->Value, 2);
	EXPECT_EQ(a->ValueType, BuiltinInt32);
	auto* s = dynamic_cast<PSymbolConstString*>(unit.ns->FindSymbol("CS", false));
	ASSERT_NE(s, nullptr);
	EXPECT_STREQ(s->Str.GetChars(), "text");
}

TEST_F(CompilerTest, CyclicConstantsAreReportedOnceEach)
{
	auto& unit = CompileAddOn("const CA = CB;\nconst CB = CA;");
	EXPECT_EQ(unit.result, 2) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 1: CA is not a constant")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 2: CB is not a constant")) << unit.printed;
}

TEST_F(CompilerTest, ConstantTypesAreChecked)
{
	auto& unit = CompileAddOn("enum E { EX = 1.5, EY = 2 }\nconst CT = true;");
	EXPECT_EQ(unit.result, 2) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 1: Enum members must be integer values")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 2: Bad type for constant definiton")) << unit.printed;
	PSymbolConstNumeric* x = Numeric(*unit.ns, "EX");
	ASSERT_NE(x, nullptr);
	EXPECT_EQ(x->ValueType, BuiltinFloat64);
	EXPECT_DOUBLE_EQ(x->Float, 1.5);
	ASSERT_NE(Numeric(*unit.ns, "EY"), nullptr);
	EXPECT_EQ(Numeric(*unit.ns, "EY")->Value, 2);
	// A symbol all the same, so that uses do not add an unknown name.
	PSymbolConstNumeric* t = Numeric(*unit.ns, "CT");
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(t->ValueType, BuiltinError);
}

TEST_F(CompilerTest, StaticConstantArraysLiveInClassData)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class K
{
	static const double dd[] = { 1, 2, 3 };
	static const float ff[] = { 0.5, 1.5 };
	static const int ii[] = { 7, -8 };
	static const string ss[] = { "one", "two" };
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	PField* dd = Field("K", "dd");
	ASSERT_NE(dd, nullptr);
	EXPECT_EQ(dd->Flags & (VARF_Static | VARF_ReadOnly), uint32_t(VARF_Static | VARF_ReadOnly));
	auto* array = static_cast<PArray*>(dd->Type);
	ASSERT_TRUE(dd->Type->isArray());
	EXPECT_EQ(array->Element, BuiltinFloat64);
	EXPECT_EQ(array->Count, 3u);
	const auto* doubles = reinterpret_cast<const double*>(dd->Offset);
	EXPECT_EQ(doubles[0], 1.0);
	EXPECT_EQ(doubles[2], 3.0);

	PField* ff = Field("K", "ff");
	ASSERT_NE(ff, nullptr);
	EXPECT_EQ(static_cast<PArray*>(ff->Type)->Element, BuiltinFloat32);
	EXPECT_EQ(reinterpret_cast<const float*>(ff->Offset)[1], 1.5f);
	EXPECT_EQ(reinterpret_cast<const int*>(Field("K", "ii")->Offset)[1], -8);
	EXPECT_STREQ(reinterpret_cast<const FString*>(Field("K", "ss")->Offset)[1].GetChars(), "two");
}

TEST_F(CompilerTest, ArraySizesMustBePositiveIntegerConstants)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{"class K { int a[0]; }", "Array size must be positive"},
		{"class K { int a[FixtureGlobal]; }", "Array index must be an integer constant"},
		{"class K { int a[1.5]; }", "Array index must be an integer constant"},
		{"class K { int a[0x40000000]; }", "Array size overflow. Total size must be less than 2GB"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		auto& unit = CompileAddOn(c.text, "struct _ native { native readonly int FixtureGlobal; }");
		EXPECT_TRUE(Holds(unit.printed, c.message)) << unit.printed;
		EXPECT_GE(unit.result, 1);
		TearDown();
		SetUp();
	}
}

TEST_F(CompilerTest, ArrayDimensionsFollowTheScriptVersion)
{
	Load("", {{"new.fs", "version \"4.0\"\nclass KN { int a[2][3]; }"}, {"old.fs", "version \"3.0\"\nclass KO { int a[2][3]; }"}});
	ASSERT_EQ(Compile("root.fs").result, 0);
	ASSERT_EQ(Compile("new.fs").result, 0);
	ASSERT_EQ(Compile("old.fs").result, 0);
	auto outer = [](PField* field) { return static_cast<PArray*>(field->Type); };
	PField* newer = Field("KN", "a");
	PField* older = Field("KO", "a");
	ASSERT_NE(newer, nullptr);
	ASSERT_NE(older, nullptr);
	EXPECT_EQ(outer(newer)->Count, 2u);
	EXPECT_EQ(static_cast<PArray*>(outer(newer)->Element)->Count, 3u);
	EXPECT_EQ(outer(older)->Count, 3u);
	EXPECT_EQ(static_cast<PArray*>(outer(older)->Element)->Count, 2u);
	EXPECT_EQ(newer->Type->Size, 24u);
}

TEST_F(CompilerTest, SingleExpressionsEvaluateToConstants)
{
	auto& unit = CompileAddOn("const CI = 3 + 4 * 2; const CN = CI * 2.5; const CT = \"ab\" .. \"cd\";\nclass Holder { int field; }");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	auto value = [&](const char* name) { return static_cast<FNX_ConstantDef*>(
		static_cast<PSymbolTreeNode*>(treeNodes->FindSymbol(name, false))->Node)->Value; };
	EXPECT_EQ(unit.compiler->IntConstFromNode(value("CI"), nullptr), 11);
	EXPECT_EQ(unit.compiler->IntConstFromNode(value("CN"), nullptr), 27);
	EXPECT_STREQ(unit.compiler->StringConstFromNode(value("CT"), nullptr).GetChars(), "abcd");
	auto* numeric = dynamic_cast<PSymbolConstNumeric*>(unit.ns->FindSymbol("CN", false));
	ASSERT_NE(numeric, nullptr);
	EXPECT_DOUBLE_EQ(numeric->Float, 27.5);
}

TEST_F(CompilerTest, EnumsInsideClassesAreIntegers)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Palette
{
	enum EShade { Dark, Mid = 5, Light }
	EShade shade;
	const Brightest = Light + 1;
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	PClassType* type = Class("Palette")->ScriptType;
	auto value = [&](const char* name) {
		auto* symbol = dynamic_cast<PSymbolConstNumeric*>(type->MemberSymbols.FindSymbol(name, false));
		return symbol != nullptr ? symbol->Value : -1;
	};
	EXPECT_EQ(value("Dark"), 0);
	EXPECT_EQ(value("Mid"), 5);
	EXPECT_EQ(value("Light"), 6);
	EXPECT_EQ(value("Brightest"), 7);
	auto* shadeType = dynamic_cast<PSymbolType*>(type->MemberSymbols.FindSymbol("EShade", false));
	ASSERT_NE(shadeType, nullptr);
	EXPECT_EQ(shadeType->Type->TypeTableKind, NAME_Enum);
	ASSERT_NE(Field("Palette", "shade"), nullptr);
	EXPECT_EQ(Field("Palette", "shade")->Type, BuiltinInt32);
}

TEST_F(CompilerTest, ConvertedExpressionsReadAsConstants)
{
	auto& unit = CompileAddOn("class Props {}");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	FCompileContext ctx(unit.ns, Class("Props")->ScriptType, false, unit.state->ParseVersion);
	const FScriptPosition pos("props", 1);
	EXPECT_EQ(GetIntConst(new FxConstant(3.7, pos), ctx), 3);
	EXPECT_EQ(GetIntConst(new FxConstant(-3.7, pos), ctx), -3);
	EXPECT_DOUBLE_EQ(GetFloatConst(new FxConstant(0xFFFFFFFFu, pos), ctx), 4294967295.0);
	EXPECT_STREQ(unit.compiler->GetStringConst(new FxConstant(FName("Fireball"), pos), ctx), "Fireball");
	EXPECT_STREQ(unit.compiler->GetStringConst(new FxConstant("text", pos), ctx), "text");
	EXPECT_EQ(GetFuncConst(new FxConstant(BuiltinNullPointer, nullptr, pos), ctx), nullptr);
}
