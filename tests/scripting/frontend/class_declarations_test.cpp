#include "compiler_fixture.h"

using fnxtest::CompilerTest;
using fnxtest::Holds;

TEST_F(CompilerTest, ClassesDeclaredBeforeTheirParentAreMadeParentsFirst)
{
	auto& unit = CompileAddOn("class B : A {} class A {}");
	EXPECT_EQ(unit.result, 0) << unit.printed;
	EXPECT_EQ(unit.printed, "");
	ASSERT_EQ(unit.compiler->Classes.Size(), 2u);
	EXPECT_EQ(unit.compiler->Classes[0]->NodeName(), FName("A"));
	EXPECT_EQ(unit.compiler->Classes[1]->NodeName(), FName("B"));
	ASSERT_NE(Class("B"), nullptr);
	EXPECT_EQ(Class("B")->ParentClass, Class("A"));
	EXPECT_EQ(Class("A")->ParentClass, RUNTIME_CLASS(DObject));
}

// Classes are made in passes over the unit's list: a class whose parent is
// made later in a pass is made in the same pass, one that was passed over
// waits for the next; what waits on itself is reported in the list's order.
TEST_F(CompilerTest, ClassesAreMadeInTheOrderOfPassesOverTheList)
{
	struct Case
	{
		const char* text;
		std::vector<const char*> order;
	};
	const Case cases[] = {
		{ "class E : D {} class D : C {} class C : B {} class B : A {} class A {}", { "A", "B", "C", "D", "E" } },
		{ "class B : A {} class A {} class C : B {} class E : D {} class D {}", { "A", "D", "B", "C", "E" } },
		{ "class C : B {} class A {} class B : A {} class D : C {}", { "A", "B", "C", "D" } },
		{ "class R : P {} class P : Q {} class S {} class Q : P {}", { "S", "R", "P", "Q" } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		auto& unit = CompileAddOn(c.text);
		// Names keep the case they were first entered with.
		std::vector<FName> made;
		std::string madeText;
		for (FNX_ClassWorkItem* item : unit.compiler->Classes)
		{
			made.push_back(item->NodeName());
			madeText += std::string(item->NodeName().GetChars()) + " ";
		}
		EXPECT_EQ(made, std::vector<FName>(c.order.begin(), c.order.end())) << madeText << unit.printed;
		TearDown();
		SetUp();
	}
}

// Counted in classes looked at, not timed: a chain written children first
// took a pass over every waiting class for each class made.
TEST_F(CompilerTest, AChainWrittenChildrenFirstIsSortedInLinearVisits)
{
	constexpr int Length = 600;
	std::string text = "class Link0 {}\n";
	for (int i = 1; i < Length; i++)
	{
		text = "class Link" + std::to_string(i) + " : Link" + std::to_string(i - 1) + " {}\n" + text;
	}
	auto& unit = CompileAddOn(text);
	EXPECT_EQ(unit.result, 0) << unit.printed;
	ASSERT_EQ(unit.compiler->Classes.Size(), unsigned(Length));
	EXPECT_EQ(Class(("Link" + std::to_string(Length - 1)).c_str())->ParentClass, Class(("Link" + std::to_string(Length - 2)).c_str()));
	EXPECT_LE(unit.compiler->ClassVisits, unsigned(2 * Length));
}

TEST_F(CompilerTest, UnknownOrQualifiedBaseClassFallsBackToObject)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{"class C : Nope {}", "Class C has unknown base class Nope"},
		{"class C : a.B {}", "Qualified name 'a.B' for base class not supported in 'C'"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		auto& unit = CompileAddOn(c.text);
		EXPECT_TRUE(Holds(unit.printed, c.message)) << unit.printed;
		EXPECT_GE(unit.result, 1);
		ASSERT_NE(Class("C"), nullptr);
		EXPECT_EQ(Class("C")->ParentClass, RUNTIME_CLASS(DObject));
		ASSERT_NE(Class("C")->ScriptType, nullptr);
		TearDown();
		SetUp();
	}
}

TEST_F(CompilerTest, RedefinitionNamesBothPlaces)
{
	auto& unit = CompileAddOn("class A {}\nclass A {}");
	EXPECT_EQ(unit.result, 2) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "\x1cGmod.pk3:a.fs, line 2: Attempt to redefine 'A'\n")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "\x1cGmod.pk3:a.fs, line 1:  Original definition is here\n")) << unit.printed;
}

TEST_F(CompilerTest, ExtensionMustFindItsClassInTheSameUnit)
{
	Load("class X {}", {{"a.fs", "extend class X { int added; }"}, {"b.fs", "class Y {} extend class Y { int added; }"}});
	ASSERT_EQ(Compile("root.fs").result, 0);
	auto& other = Compile("a.fs");
	EXPECT_TRUE(Holds(other.printed, "Class X cannot be found in the current translation unit.")) << other.printed;
	EXPECT_EQ(Field("X", "added"), nullptr);

	auto& same = Compile("b.fs");
	EXPECT_EQ(same.result, 0) << same.printed;
	EXPECT_NE(Field("Y", "added"), nullptr);
}

TEST_F(CompilerTest, MixinUsedBeforeItsDefinitionAddsItsMembers)
{
	auto& unit = CompileAddOn(R"(
class M { mixin Counting; int own; }
mixin class Counting { int count; }
class N { mixin Missing; int kept; }
)");
	PField* count = Field("M", "count");
	ASSERT_NE(count, nullptr) << unit.printed;
	EXPECT_EQ(count->Type, BuiltinInt32);
	EXPECT_NE(Field("M", "own"), nullptr);
	EXPECT_TRUE(Holds(unit.printed, "Mixin Missing does not exist.")) << unit.printed;
	EXPECT_EQ(unit.result, 1);
}

TEST_F(CompilerTest, StructScopeQualifiersFromVersion24)
{
	auto& unit = CompileAddOn(R"(version "2.4"
struct S clearscope { int a; }
struct T ui play { int b; }
)");
	EXPECT_TRUE(Holds(unit.printed, "\x1cImod.pk3:a.fs, line 2: Useless 'ClearScope' on struct S not inside a class")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "\x1cGmod.pk3:a.fs, line 3: Struct T has incompatible flags")) << unit.printed;
	EXPECT_EQ(unit.result, 1);
	EXPECT_EQ(unit.warnings, 1);
}

TEST_F(CompilerTest, CircularInheritanceEndsOnObject)
{
	auto& unit = CompileAddOn("class P : Q {} class Q : P {}");
	EXPECT_TRUE(Holds(unit.printed, "Class P has circular inheritance")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "Class Q has circular inheritance")) << unit.printed;
	EXPECT_EQ(unit.result, 2);
	EXPECT_EQ(Class("P")->ParentClass, RUNTIME_CLASS(DObject));
	EXPECT_EQ(Class("Q")->ParentClass, RUNTIME_CLASS(DObject));
}

TEST_F(CompilerTest, FinalAndSealedParentsRefuseChildren)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class F final {}
class G : F {}
class S sealed(Allowed) {}
class Allowed : S {}
class Other : S {}
)");
	EXPECT_TRUE(Holds(unit.printed, "Class 'G' cannot extend final class 'F'")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "Class 'Other' cannot extend sealed class 'S'")) << unit.printed;
	EXPECT_FALSE(Holds(unit.printed, "'Allowed'")) << unit.printed;
	EXPECT_EQ(unit.result, 2);
	EXPECT_EQ(Class("G")->ParentClass, Class("F"));
}

TEST_F(CompilerTest, TypesAsWrittenForMembersAndLocals)
{
	auto& unit = CompileAddOn("struct Holder { int x; }");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	// A hand-made type node: sbyte and float read differently for fields
	// and for locals.
	FNXParseState& tree = *unit.state;
	auto* sbyte = tree.FNX_AST::NewNode<FNX_BasicType>(NT_BasicType, nullptr);
	sbyte->BasicType = FNX_SInt8;
	auto* single = tree.FNX_AST::NewNode<FNX_BasicType>(NT_BasicType, nullptr);
	single->BasicType = FNX_FloatAuto;
	EXPECT_EQ(unit.compiler->DetermineType(nullptr, sbyte, NAME_None, sbyte, false, true), BuiltinInt8);
	EXPECT_EQ(unit.compiler->DetermineType(nullptr, sbyte, NAME_None, sbyte, false, false), BuiltinError);
	EXPECT_EQ(unit.compiler->DetermineType(nullptr, single, NAME_None, single, false, true), BuiltinFloat32);
	EXPECT_EQ(unit.compiler->DetermineType(nullptr, single, NAME_None, single, false, false), BuiltinFloat64);
}

TEST_F(CompilerTest, WrittenTypesThatCannotBeMade)
{
	struct Case
	{
		const char* declaration;
		const char* message;
	};
	const Case cases[] = {
		{"Map<double, int> mf;", "mf : Map<"},
		{"Map<int, Vector3> mv;", "mv : Base type for map value types must be integral, but got"},
		{"Array<Pair> dp;", "dp: Base type for dynamic array types must be integral, but got"},
		{"class<NoClass> nc;", "NoClass: Unknown identifier"},
		{"class<Pair> sc;", "Pair does not represent a class type"},
		{"Undefined u;", "Unable to resolve Undefined as a type."},
		{"@Pair np;", "np: @ not allowed for user scripts"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.declaration);
		FString text;
		text.Format("version \"4.14\"\nstruct Pair { int a; }\nclass Typed { %s }\n", c.declaration);
		auto& unit = CompileAddOn(text.GetChars());
		EXPECT_TRUE(Holds(unit.printed, c.message)) << unit.printed;
		EXPECT_GE(unit.result, 1) << unit.error;
		TearDown();
		SetUp();
	}

	// Maps came with 4.10.
	auto& early = CompileAddOn("version \"4.9\"\nclass Early { Map<int, int> m; }");
	EXPECT_TRUE(Holds(early.printed, "Map not accessible to Fennic version 4.9.0")) << early.printed;
	TearDown();
	SetUp();
	auto& good = CompileAddOn("version \"4.14\"\nclass Keyed { Map<int, string> m; }");
	ASSERT_NE(Field("Keyed", "m"), nullptr) << good.printed;
	EXPECT_EQ(Field("Keyed", "m")->Type->TypeTableKind, NAME_Map);
}

TEST_F(CompilerTest, ClassScopeIsInherited)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Screen ui {}
class Panel : Screen {}
class Odd : Screen play {}
class Both ui play {}
)");
	EXPECT_TRUE(Holds(unit.printed, "line 4: Can't change class scope in class Odd")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 5: Class Both has incompatible flags")) << unit.printed;
	EXPECT_EQ(unit.result, 2) << unit.printed;
	EXPECT_EQ(Class("Screen")->ScriptType->ObjectScope, Scope_UI);
	EXPECT_EQ(Class("Panel")->ScriptType->ObjectScope, Scope_UI);
	EXPECT_EQ(Class("Odd")->ScriptType->ObjectScope, Scope_UI);
}

TEST_F(CompilerTest, VersionAndArchiveRestrictedDeclarations)
{
	const std::string root = R"(version "4.14.2"
class Newer version("4.20") {}
struct Locked unsafe(internal) { int a; }
)";
	auto& unit = CompileAddOn(R"(version "4.14.2"
class Child : Newer {}
class Uses { Locked l; }
struct Mine unsafe(internal) { int b; }
class Engineless native {}
)", root);
	EXPECT_TRUE(Holds(unit.printed, "line 2: Parent class Newer of Child not accessible to Fennic version 4.14.2")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 3: Type Locked not accessible")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 4: Internal structs are only allowed in the root pk3")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 5: Unknown native class Engineless")) << unit.printed;
	EXPECT_EQ(unit.result, 4);
	// Each still exists, so that later uses do not fail as well.
	ASSERT_NE(Class("Child"), nullptr) << unit.printed << unit.error;
	EXPECT_EQ(Class("Child")->ParentClass, Class("Newer"));
	ASSERT_NE(Class("Engineless"), nullptr);
	EXPECT_NE(Class("Engineless")->ScriptType, nullptr);
}
