#include "compiler_fixture.h"

using fnxtest::CompilerTest;
using fnxtest::Holds;

TEST_F(CompilerTest, FunctionQualifierCombinations)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Q
{
	static virtual void f() {}
	override void g() {}
	static void s() {}
	meta void m() {}
	void e();
}
)");
	EXPECT_TRUE(Holds(unit.printed, "line 4: Invalid combination of qualifiers static, virtual on function f")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 5: Attempt to override non-existent virtual function g")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 7: Invalid qualifiers for m (meta not allowed)")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 8: Empty function e")) << unit.printed;
	EXPECT_EQ(unit.result, 4);

	PFunction* s = Function("Q", "s");
	ASSERT_NE(s, nullptr);
	const PFunction::Variant& variant = s->Variants[0];
	EXPECT_EQ(variant.Flags & VARF_Method, 0u);
	EXPECT_NE(variant.Flags & VARF_Final, 0u);
	EXPECT_EQ(variant.Prototype->ArgTypes.Size(), 0u);
	EXPECT_EQ(variant.ArgumentNames.Size(), 0u);
	ASSERT_NE(variant.Implementation, nullptr);
}

TEST_F(CompilerTest, VirtualTablesAndOverrides)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Base
{
	virtual int h() { return 1; }
	virtual int k() { return 2; }
}
class Derived : Base
{
	virtual int h() { return 3; }
	override int k() { return 4; }
}
)");
	EXPECT_TRUE(Holds(unit.printed, "line 9: Function h attempts to override parent function without 'override' qualifier"))
		<< unit.printed;
	EXPECT_EQ(unit.result, 1);
	PClass* base = Class("Base");
	PClass* derived = Class("Derived");
	ASSERT_EQ(base->Virtuals.Size(), 2u);
	ASSERT_EQ(derived->Virtuals.Size(), 3u);
	VMFunction* k = Function("Derived", "k")->Variants[0].Implementation;
	EXPECT_EQ(derived->Virtuals[1], k);
	EXPECT_EQ(k->VirtualSlot, 1u);
	EXPECT_EQ(derived->Virtuals[0], base->Virtuals[0]);
	EXPECT_EQ(derived->Virtuals[2], Function("Derived", "h")->Variants[0].Implementation);
	EXPECT_EQ(Build(), "");
	EXPECT_EQ(CallInt(k, {VMValue(static_cast<void*>(nullptr))}), 4);
	EXPECT_EQ(CallInt(base->Virtuals[1], {VMValue(static_cast<void*>(nullptr))}), 2);
}

TEST_F(CompilerTest, InheritedAbstractFunctionsMustBeOverridden)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Shape abstract { abstract int Sides(); }
class Blob : Shape {}
class Kind : Shape abstract {}
class Square : Shape { override int Sides() { return 4; } }
class Loose { abstract void NotHere(); }
)");
	EXPECT_TRUE(Holds(unit.printed, "line 3: Non-abstract class Blob must override abstract function Shape.Sides"))
		<< unit.printed;
	EXPECT_FALSE(Holds(unit.printed, "class Kind")) << unit.printed;
	EXPECT_FALSE(Holds(unit.printed, "class Square")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 6: Abstract functions can only be defined in abstract classes")) << unit.printed;
	EXPECT_EQ(unit.result, 2);
}

TEST_F(CompilerTest, ParametersByReferenceAndVectorDefaults)
{
	auto& unit = CompileAddOn(R"(version "4.14"
struct Pair { int a; int b; }
class Taker
{
	int take(Pair p, Vector3 v = (1, 2, 3), int i = 4, string s = "x") { return i; }
	void late(int a = 1, int b) {}
	void bad(out int o = 1) {}
}
)");
	EXPECT_TRUE(Holds(unit.printed, "line 6: All arguments after the first optional one need also be optional")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 7: Out parameters cannot have default values")) << unit.printed;
	EXPECT_EQ(unit.result, 2);

	PFunction* take = Function("Taker", "take");
	ASSERT_NE(take, nullptr);
	const PFunction::Variant& variant = take->Variants[0];
	ASSERT_EQ(variant.Prototype->ArgTypes.Size(), 5u);
	EXPECT_EQ(variant.ArgumentNames[0], NAME_self);
	EXPECT_EQ(variant.ArgumentFlags[0], uint32_t(VARF_Implicit | VARF_ReadOnly));
	PType* pair = variant.Prototype->ArgTypes[1];
	ASSERT_TRUE(pair->isPointer());
	EXPECT_EQ(static_cast<PPointer*>(pair)->PointeeType->TypeTableKind, NAME_Struct);
	EXPECT_EQ(variant.ArgumentFlags[1], uint32_t(VARF_Ref));
	EXPECT_EQ(variant.Prototype->ArgTypes[2], BuiltinVector3);
	EXPECT_NE(variant.ArgumentFlags[2] & VARF_Optional, 0u);

	// self, the pair, three vector slots, the int and the string.
	const TArray<VMDefaultValue>& defaults = variant.Implementation->DefaultValues;
	ASSERT_EQ(defaults.Size(), 7u);
	EXPECT_EQ(defaults[2].Value.f, 1.0);
	EXPECT_EQ(defaults[4].Value.f, 3.0);
	EXPECT_EQ(defaults[5].Value.i, 4);
	ASSERT_NE(defaults[6].Value.a, nullptr);
	EXPECT_STREQ(static_cast<const FString*>(defaults[6].Value.a)->GetChars(), "x");
}

TEST_F(CompilerTest, OverrideDefaultsByScriptVersion)
{
	const char* text = R"(version "%s"
class Base { virtual void d(int a = 1, int b = 2) {} }
class Over : Base { override void d(int a = 5, int b = 6) {} }
)";
	FString newer;
	newer.Format(text, "3.3");
	auto& strict = CompileAddOn(newer.GetChars());
	EXPECT_TRUE(Holds(strict.printed, "\x1cGmod.pk3:a.fs, line 3: Default values for parameter of virtual override not allowed"))
		<< strict.printed;
	EXPECT_EQ(strict.result, 1);
	TearDown();
	SetUp();

	FString older;
	older.Format(text, "3.2");
	auto& lenient = CompileAddOn(older.GetChars());
	EXPECT_TRUE(Holds(lenient.printed, "\x1cImod.pk3:a.fs, line 3: Default values for parameter of virtual override will be ignored!"))
		<< lenient.printed;
	EXPECT_EQ(lenient.result, 0);
	EXPECT_EQ(lenient.warnings, 1);
	// The override takes its parent's defaults.
	VMFunction* over = Function("Over", "d")->Variants[0].Implementation;
	ASSERT_EQ(over->DefaultValues.Size(), 3u);
	EXPECT_EQ(over->DefaultValues[1].Value.i, 1);
}

TEST_F(CompilerTest, NativeFunctionsBindToTheRegistry)
{
	auto& unit = CompileAddOn("class Later { native static int Missing(); native abstract void Never(); }");
	EXPECT_TRUE(Holds(unit.printed, "The function 'Later.Missing' has not been exported from the executable")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "Native functions cannot be abstract")) << unit.printed;
	EXPECT_EQ(Function("Later", "Never"), nullptr);

	PFunction* msTime = Function("Object", "MSTime");
	ASSERT_NE(msTime, nullptr);
	const NativeFunctionRecord* record = FindFunction(Class("Object")->ScriptType, "MSTime");
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(msTime->Variants[0].Implementation, *record->Variable);
	EXPECT_NE(msTime->Variants[0].Flags & VARF_Native, 0u);
	EXPECT_EQ(msTime->Variants[0].Implementation->ImplicitArgs, 0);
}
