#include "compiler_fixture.h"

using fnxtest::CompilerTest;
using fnxtest::Holds;

extern int FixtureGlobal;

// An engine class with an engine subclass laid out right behind it, and a
// registered field.
class DFieldParent : public DObject
{
	DECLARE_CLASS(DFieldParent, DObject)
public:
	int count = 0;
};
class DFieldChild : public DFieldParent
{
	DECLARE_CLASS(DFieldChild, DFieldParent)
public:
	int more = 0;
};
IMPLEMENT_CLASS(DFieldParent, false, false)
IMPLEMENT_CLASS(DFieldChild, false, false)
VELMOR_NATIVE_FIELD(DFieldParent, count)

TEST_F(CompilerTest, FieldQualifiersAreChecked)
{
	auto& unit = CompileAddOn(R"(version "4.14"
struct S { meta int x; }
class C
{
	virtual int y;
	ui play int z;
	meta int m;
	readonly private int r;
}
)");
	EXPECT_TRUE(Holds(unit.printed, "line 2: Invalid qualifiers for x (meta not allowed)")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 5: Invalid qualifiers for y (virtual not allowed)")) << unit.printed;
	EXPECT_TRUE(Holds(unit.printed, "line 6: Invalid combination of scope qualifiers ui, play on field z")) << unit.printed;
	EXPECT_EQ(unit.result, 3);

	PField* y = Field("C", "y");
	ASSERT_NE(y, nullptr);
	EXPECT_EQ(y->Type, BuiltinInt32);
	PField* z = Field("C", "z");
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(z->Flags & (VARF_UI | VARF_Play), 0u);
	PField* m = Field("C", "m");
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->Flags & (VARF_Meta | VARF_Static | VARF_ReadOnly), uint32_t(VARF_Meta | VARF_Static | VARF_ReadOnly));
	EXPECT_EQ(Class("C")->MetaBlockSize, 4u);
	PField* r = Field("C", "r");
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(r->Flags & (VARF_ReadOnly | VARF_Private), uint32_t(VARF_ReadOnly | VARF_Private));
	EXPECT_EQ(Class("C")->InstanceSize, RUNTIME_CLASS(DObject)->InstanceSize + 12);
}

TEST_F(CompilerTest, GlobalVariablesMustBeNative)
{
	auto& unit = CompileRoot("struct _ native { native readonly int FixtureGlobal; int g; }");
	EXPECT_TRUE(Holds(unit.printed, "Cannot declare non-native global variables. Tried to declare g")) << unit.printed;
	EXPECT_EQ(unit.result, 1);
	auto* global = dynamic_cast<PField*>(unit.ns->FindSymbol("FixtureGlobal", false));
	ASSERT_NE(global, nullptr);
	EXPECT_EQ(global->Offset, reinterpret_cast<size_t>(&FixtureGlobal));
	EXPECT_NE(global->Flags & VARF_Static, 0u);
	EXPECT_EQ(unit.ns->FindSymbol("g", false), nullptr);
}

TEST_F(CompilerTest, ClassesWithEngineChildrenCannotGrow)
{
	auto& unit = CompileAddOn("class FieldParent native { int f; meta int m; }");
	EXPECT_TRUE(Holds(unit.printed,
		"Cannot add field f to FieldParent. FieldParent has native children which means it size may not change"))
		<< unit.printed;
	EXPECT_EQ(unit.result, 1);
	EXPECT_EQ(Field("FieldParent", "f"), nullptr);
	EXPECT_NE(Field("FieldParent", "m"), nullptr);
	EXPECT_EQ(Class("FieldParent")->InstanceSize, sizeof(DFieldParent));
}

TEST_F(CompilerTest, NativeFieldsBindToTheRegistry)
{
	auto& good = CompileAddOn("class FieldParent native { native int count; }");
	EXPECT_EQ(good.result, 0) << good.printed;
	PField* count = Field("FieldParent", "count");
	ASSERT_NE(count, nullptr);
	const NativeFieldRecord* record = FindField(Class("FieldParent")->ScriptType, "count");
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(count->Offset, record->FieldOffset);
	EXPECT_GE(count->Offset, sizeof(DObject));
	EXPECT_NE(count->Flags & VARF_Native, 0u);
	TearDown();
	SetUp();

	auto& bad = CompileAddOn("class FieldParent native { native double count; native int missing; }");
	EXPECT_TRUE(Holds(bad.printed,
		"The member variable 'FieldParent.count' has mismatching sizes in internal and external declaration. (Internal = 4, External = 8)"))
		<< bad.printed;
	EXPECT_TRUE(Holds(bad.printed, "The member variable 'FieldParent.missing' has not been exported from the executable."))
		<< bad.printed;
	EXPECT_EQ(bad.result, 2);
}

TEST_F(CompilerTest, ClearScopeFieldsOnlyInTheRootArchive)
{
	const char* text = "version \"4.14\"\nclass CS%s { clearscope int z; }\n";
	FString root;
	root.Format(text, "Root");
	FString addOn;
	addOn.Format(text, "AddOn");
	Load(root.GetChars(), {{"a.fs", addOn.GetChars()}});
	auto& rootUnit = Compile("root.fs");
	EXPECT_EQ(rootUnit.result, 0) << rootUnit.printed;
	EXPECT_NE(Field("CSRoot", "z"), nullptr);
	auto& addOnUnit = Compile("a.fs");
	EXPECT_TRUE(Holds(addOnUnit.printed, "Invalid qualifiers for z (clearscope not allowed)")) << addOnUnit.printed;
	EXPECT_EQ(addOnUnit.result, 1);
	EXPECT_NE(Field("CSAddOn", "z"), nullptr);
}

TEST_F(CompilerTest, EmbeddedStructsArePlacedFirstAndEmptyOnesTakeNoRoom)
{
	auto& unit = CompileAddOn(R"(version "4.14"
struct Outer { Inner i; int after; }
struct Inner { double d; int n; }
struct Empty {}
class Holder { Empty e; int after; Empty twice[2]; }
)");
	EXPECT_EQ(unit.result, 0) << unit.printed;
	EXPECT_EQ(unit.printed, "");
	auto* inner = static_cast<PStruct*>(PClass::FindClass("Holder") != nullptr
		? dynamic_cast<PSymbolType*>(unit.ns->FindSymbol("Inner", false))->Type : nullptr);
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(inner->Size, 12u);
	auto* outer = dynamic_cast<PSymbolType*>(unit.ns->FindSymbol("Outer", false))->Type;
	EXPECT_EQ(Field(static_cast<PContainerType*>(outer), "after")->Offset, inner->Size);

	PField* e = Field("Holder", "e");
	PField* after = Field("Holder", "after");
	ASSERT_NE(e, nullptr);
	ASSERT_NE(after, nullptr);
	EXPECT_EQ(e->Type->Size, 0u);
	EXPECT_EQ(after->Offset, e->Offset);
	EXPECT_NE(Field("Holder", "twice"), nullptr);
}
