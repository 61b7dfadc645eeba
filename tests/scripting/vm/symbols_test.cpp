#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "utility/engine_errors.h"
#include "symbols_support.h"
#include "scripting/vm/functions.h"

using symtest::ScriptWorld;
using symtest::TextCapture;

namespace
{

class SymbolTables : public ScriptWorld
{
};

TEST_F(SymbolTables, AddFieldAlignsAndAdvancesEvenOnATakenName)
{
	PSymbolTable table;
	unsigned size = 1;
	unsigned align = 1;
	PField* first = table.AddField("Value", BuiltinInt32, 0, size, &align, 7);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->Offset, 4u);
	EXPECT_EQ(size, 8u);
	EXPECT_EQ(align, 4u);
	EXPECT_EQ(first->BitValue, -1);
	EXPECT_EQ(first->DefFileNo, 7);
	EXPECT_TRUE(first->DObject::Flags & FlagReleased) << "the table owns its fields";

	EXPECT_EQ(table.AddField("Value", BuiltinInt32, 0, size, &align), nullptr);
	EXPECT_EQ(size, 12u) << "the running size still moves";
	EXPECT_EQ(table.FindSymbol("Value", false), first);
	EXPECT_EQ(table.CountSymbols(), 1u);

	PField* wide = table.AddField("Wide", BuiltinFloat64, 0, size, &align);
	ASSERT_NE(wide, nullptr);
	EXPECT_EQ(wide->Offset, 16u);
	EXPECT_EQ(size, 24u);
	EXPECT_EQ(align, 8u);
}

TEST_F(SymbolTables, NativeFieldsAreNativeAndTransient)
{
	PSymbolTable table;
	PField* field = table.AddNativeField("Health", BuiltinInt32, 0x1234, VARF_ReadOnly, 0, 3);
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field->Offset, 0x1234u);
	EXPECT_EQ(field->Flags, uint32_t(VARF_ReadOnly | VARF_Native | VARF_Transient));
	EXPECT_EQ(field->DefFileNo, 3);
	EXPECT_EQ(table.AddNativeField("Health", BuiltinInt32, 0x10), nullptr);
	EXPECT_EQ(static_cast<PField*>(table.FindSymbol("Health", false))->Offset, 0x1234u);
}

struct BitFieldCase
{
	const char* label;
	PType* (*type)();
	size_t offset;
	int bitValue;
	size_t expectedOffset;
	int expectedBit;
};

TEST_F(SymbolTables, BitFieldsBecomeOneBitOfOneByte)
{
	const BitFieldCase cases[] = {
		{ "bit 4 of an int", [] { return static_cast<PType*>(BuiltinInt32); }, 8, 16, 8, 4 },
		{ "bit 8 moves a byte", [] { return static_cast<PType*>(BuiltinInt32); }, 8, 256, 9, 0 },
		{ "highest set bit counts", [] { return static_cast<PType*>(BuiltinUInt16); }, 0, 0x0C00, 1, 3 },
		{ "lowest bit", [] { return static_cast<PType*>(BuiltinUInt8); }, 2, 1, 2, 0 },
		{ "top bit of an int", [] { return static_cast<PType*>(BuiltinUInt32); }, 0, int(0x80000000u), 3, 7 },
	};
	for (const BitFieldCase& test : cases)
	{
		SCOPED_TRACE(test.label);
		auto* field = new PField("Bits", test.type(), 0, test.offset, test.bitValue);
		EXPECT_EQ(field->Offset, test.expectedOffset);
		EXPECT_EQ(field->BitValue, test.expectedBit);
		EXPECT_EQ(field->Type, static_cast<PType*>(BuiltinBool));
		field->Destroy();
	}

	auto* plain = new PField("Plain", BuiltinInt32, 0, 12, 0);
	EXPECT_EQ(plain->BitValue, -1);
	EXPECT_EQ(plain->Offset, 12u);
	EXPECT_EQ(plain->Type, static_cast<PType*>(BuiltinInt32));
	plain->Destroy();
}

TEST_F(SymbolTables, InvalidBitFieldsAreRefusedWithoutLeftovers)
{
	struct Case
	{
		const char* label;
		PType* (*type)();
		int bitValue;
	};
	const Case cases[] = {
		{ "bit 31 of a 2-byte int", [] { return static_cast<PType*>(BuiltinInt16); }, int(0x80000000u) },
		{ "bit 8 of a byte", [] { return static_cast<PType*>(BuiltinUInt8); }, 0x100 },
		{ "any bit of a Bool", [] { return static_cast<PType*>(BuiltinBool); }, 1 },
		{ "a name is not a plain integer", [] { return static_cast<PType*>(BuiltinName); }, 1 },
		{ "a float", [] { return static_cast<PType*>(BuiltinFloat64); }, 1 },
	};
	TextCapture capture;
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.label);
		DObject* rootBefore = GC::Root;
		try
		{
			new PField("Broken", test.type(), 0, 0, test.bitValue);
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), "Trying to create an invalid bit field element: Broken");
		}
		EXPECT_EQ(GC::Root, rootBefore) << "the half-built field left the collector's list";
	}
	EXPECT_EQ(capture.Text().find("freed outside"), std::string::npos);
}

TEST_F(SymbolTables, LookupsFollowParentsOnlyWhenAsked)
{
	PSymbolTable parent;
	PSymbolTable child(&parent);
	PSymbol* inParent = parent.AddSymbol(new PSymbolConstString("Greeting", "hello"));
	PSymbol* shadow = child.AddSymbol(new PSymbolType("Shadowed", BuiltinInt32));
	parent.AddSymbol(new PSymbolType("Shadowed", BuiltinFloat64));

	EXPECT_EQ(child.FindSymbol("Greeting", false), nullptr);
	EXPECT_EQ(child.FindSymbol("Greeting", true), inParent);
	EXPECT_EQ(child.FindSymbol("Shadowed", true), shadow);

	PSymbolTable* holder = &child;
	EXPECT_EQ(child.FindSymbolInTable("Greeting", holder), inParent);
	EXPECT_EQ(holder, &parent);
	EXPECT_EQ(child.FindSymbolInTable("Shadowed", holder), shadow);
	EXPECT_EQ(holder, &child);
	EXPECT_EQ(child.FindSymbolInTable("Missing", holder), nullptr);
	EXPECT_EQ(holder, nullptr);

	child.SetParentTable(nullptr);
	EXPECT_EQ(child.FindSymbol("Greeting", true), nullptr);
	EXPECT_EQ(static_cast<PSymbolConstString*>(inParent)->ValueType, static_cast<PType*>(BuiltinString));
}

// The answer of a search that looks at every table up the chain.
PSymbol* WalkFinds(PSymbolTable* table, FName name, PSymbolTable** holder)
{
	for (; table != nullptr; table = table->GetParentTable())
	{
		if (PSymbol** found = table->GetSymbols().CheckKey(name))
		{
			*holder = table;
			return *found;
		}
	}
	*holder = nullptr;
	return nullptr;
}

// Searches skip the empty tables of a chain; every change that could make a
// skipped table count (its first symbol, by adding or replacing, or a new
// parent anywhere along the chain) is seen by the next search.
TEST_F(SymbolTables, SearchesAlongAChainSeeEveryChange)
{
	PSymbolTable root;
	PSymbolTable otherRoot;
	std::vector<std::unique_ptr<PSymbolTable>> chain;
	chain.push_back(std::make_unique<PSymbolTable>(&root));
	for (int i = 1; i < 12; i++)
	{
		chain.push_back(std::make_unique<PSymbolTable>(chain.back().get()));
	}
	root.AddSymbol(new PSymbolType("Inherited", BuiltinInt32));
	otherRoot.AddSymbol(new PSymbolType("Inherited", BuiltinFloat64));
	otherRoot.AddSymbol(new PSymbolType("OnlyElsewhere", BuiltinName));
	PSymbol* nearer = new PSymbolType("Inherited", BuiltinUInt8);

	struct Step
	{
		const char* what;
		std::function<void()> change;
	};
	const Step steps[] = {
		{ "as made", [] {} },
		{ "a middle table's first symbol", [&] { chain[5]->AddSymbol(new PSymbolType("Inherited", BuiltinName)); } },
		{ "a nearer table's first symbol by replacing", [&] { chain[9]->ReplaceSymbol(nearer); } },
		{ "the nearer one removed", [&] { chain[9]->RemoveSymbol(nearer); } },
		{ "the middle table emptied", [&] { chain[5]->ReleaseSymbols(); } },
		{ "a table moved to another root", [&] { chain[3]->SetParentTable(&otherRoot); } },
		{ "the chain cut", [&] { chain[7]->SetParentTable(nullptr); } },
	};
	for (const Step& step : steps)
	{
		step.change();
		for (size_t i = 0; i < chain.size(); i++)
		{
			for (const char* name : { "Inherited", "OnlyElsewhere", "Missing" })
			{
				PSymbolTable* expectedHolder = nullptr;
				PSymbol* expected = WalkFinds(chain[i].get(), name, &expectedHolder);
				EXPECT_EQ(chain[i]->FindSymbol(name, true), expected) << step.what << ", table " << i << ", " << name;
				PSymbolTable* holder = nullptr;
				EXPECT_EQ(chain[i]->FindSymbolInTable(name, holder), expected) << step.what << ", table " << i;
				EXPECT_EQ(holder, expectedHolder) << step.what << ", table " << i << ", " << name;
			}
		}
	}
}

// Counted in tables looked at, not timed: a search of an inherited name used
// to look at every table between.
TEST_F(SymbolTables, SearchesSkipTheEmptyTablesOfALongChain)
{
	constexpr int Length = 4096;
	PSymbolTable root;
	PSymbol* inherited = root.AddSymbol(new PSymbolType("Inherited", BuiltinInt32));
	std::vector<std::unique_ptr<PSymbolTable>> chain;
	PSymbolTable* tip = &root;
	for (int i = 0; i < Length; i++)
	{
		chain.push_back(std::make_unique<PSymbolTable>(tip));
		tip = chain.back().get();
	}
	const uint64_t before = PSymbolTable::TablesSearched;
	for (const auto& table : chain)
	{
		EXPECT_EQ(table->FindSymbol("Inherited", true), inherited);
		EXPECT_EQ(table->FindSymbol("Missing", true), nullptr);
	}
	EXPECT_LE(PSymbolTable::TablesSearched - before, uint64_t(Length) * 2 * 2) << "this table and the root";
}

TEST_F(SymbolTables, AddUnderATakenNameChangesNothing)
{
	PSymbolTable table;
	auto* original = new PSymbolConstNumeric("Limit", BuiltinInt32, 10);
	ASSERT_EQ(table.AddSymbol(original), original);
	auto* rival = new PSymbolConstNumeric("Limit", BuiltinInt32, 20);
	EXPECT_EQ(table.AddSymbol(rival), nullptr);
	EXPECT_EQ(table.FindSymbol("Limit", false), original);
	EXPECT_EQ(table.CountSymbols(), 1u);
	EXPECT_FALSE(rival->DObject::Flags & FlagReleased) << "a refused symbol stays with the collector";
	EXPECT_EQ(rival->Value, 20);
	rival->Destroy();
}

TEST_F(SymbolTables, RemoveAndReplaceDeleteOnlyWhatTheTableHolds)
{
	PSymbolTable table;
	auto* held = new PSymbolType("Alias", BuiltinInt32);
	table.AddSymbol(held);

	// A stranger of the same name is not the table's to delete.
	auto* stranger = new PSymbolType("Alias", BuiltinFloat64);
	table.RemoveSymbol(stranger);
	EXPECT_EQ(table.FindSymbol("Alias", false), held);

	// Replacing a symbol with itself is a no-op; the symbol stays usable.
	table.ReplaceSymbol(held);
	EXPECT_EQ(table.FindSymbol("Alias", false), held);
	EXPECT_EQ(held->Type, static_cast<PType*>(BuiltinInt32));

	table.ReplaceSymbol(stranger);
	EXPECT_EQ(table.FindSymbol("Alias", false), stranger);
	EXPECT_TRUE(stranger->DObject::Flags & FlagReleased);

	auto* fresh = new PSymbolType("Fresh", BuiltinName);
	table.ReplaceSymbol(fresh);
	EXPECT_EQ(table.FindSymbol("Fresh", false), fresh);
	EXPECT_TRUE(fresh->DObject::Flags & FlagReleased);

	table.RemoveSymbol(stranger);
	EXPECT_EQ(table.FindSymbol("Alias", false), nullptr);
	EXPECT_EQ(table.CountSymbols(), 1u);

	table.ReleaseSymbols();
	EXPECT_EQ(table.CountSymbols(), 0u);
	EXPECT_NE(table.AddSymbol(new PSymbolType("Again", BuiltinInt32)), nullptr) << "still usable after release";
	EXPECT_EQ(GC::Root, nullptr) << "every symbol here belongs to the table";
}

TEST_F(SymbolTables, NamespacesChainToTheLastEarlierFile)
{
	ASSERT_NE(Namespaces.GlobalNamespace, nullptr);
	EXPECT_EQ(Namespaces.GlobalNamespace->FileNum, 0);
	PNamespace* file2 = Namespaces.NewNamespace(2);
	PNamespace* file5 = Namespaces.NewNamespace(5);
	PNamespace* file3 = Namespaces.NewNamespace(3);
	PNamespace* againZero = Namespaces.NewNamespace(0);
	EXPECT_EQ(file2->Parent, Namespaces.GlobalNamespace);
	EXPECT_EQ(file5->Parent, file2);
	EXPECT_EQ(file3->Parent, file2);
	EXPECT_EQ(againZero->Parent, Namespaces.GlobalNamespace);
	EXPECT_EQ(file3->GetParentTable(), file2);
	EXPECT_EQ(Namespaces.NewNamespace(-1)->Parent, nullptr);

	file2->AddSymbol(new PSymbolConstNumeric("FromTwo", BuiltinInt32, 2));
	file5->AddSymbol(new PSymbolConstNumeric("FromFive", BuiltinInt32, 5));
	EXPECT_NE(file3->FindSymbol("FromTwo", true), nullptr);
	EXPECT_EQ(file3->FindSymbol("FromFive", true), nullptr) << "later files are not visible";
}

TEST_F(SymbolTables, RemoveUnusedSymbolsKeepsOnlyWhatRunTimeNeeds)
{
	const unsigned globalsBefore = Namespaces.GlobalNamespace->CountSymbols();
	Namespaces.GlobalNamespace->AddSymbol(new PSymbolConstNumeric("GlobalConst", BuiltinInt32, 1));
	Namespaces.NewNamespace(1)->AddSymbol(new PSymbolType("FileAlias", BuiltinInt32));

	PStruct* holder = NewStruct("CleanupHolder", nullptr);
	PField* field = holder->AddField("Field", BuiltinInt32);
	ASSERT_NE(field, nullptr);
	auto* function = new PFunction(holder, "Method");
	holder->MemberSymbols.AddSymbol(function);
	auto* flag = new PPropFlag("Flag", field, 1, false);
	holder->MemberSymbols.AddSymbol(flag);
	holder->MemberSymbols.AddSymbol(new PSymbolConstNumeric("Const", BuiltinInt32, 3));
	holder->MemberSymbols.AddSymbol(new PSymbolType("Alias", BuiltinInt32));
	holder->MemberSymbols.AddSymbol(new PSymbolTreeNode("Pending", nullptr));
	TArray<PField*> fields;
	fields.Push(field);
	holder->MemberSymbols.AddSymbol(new PProperty("Property", fields));

	unsigned containerConstants = 0;
	for (PType* head : GlobalTypeTable.TypeHash)
	{
		for (PType* type = head; type != nullptr; type = type->NextInBucket)
		{
			if (type != holder && type->isContainer())
			{
				for (auto& pair : type->MemberSymbols.GetSymbols())
				{
					PSymbol* symbol = pair.Value;
					if (!symbol->IsKindOf(RUNTIME_CLASS(PField)) && !symbol->IsKindOf(RUNTIME_CLASS(PFunction))
						&& !symbol->IsKindOf(RUNTIME_CLASS(PPropFlag)))
					{
						containerConstants++;
					}
				}
			}
		}
	}

	developer = 4;
	TextCapture capture;
	RemoveUnusedSymbols();

	const int expected = int(globalsBefore + 2 + 4 + containerConstants);
	EXPECT_NE(capture.Text().find(std::to_string(expected) + " symbols removed after compilation\n"), std::string::npos)
		<< capture.Text();
	for (PNamespace* ns : Namespaces.AllNamespaces)
	{
		EXPECT_EQ(ns->CountSymbols(), 0u);
	}
	EXPECT_EQ(holder->MemberSymbols.CountSymbols(), 3u);
	EXPECT_EQ(holder->MemberSymbols.FindSymbol("Field", false), field);
	EXPECT_EQ(holder->MemberSymbols.FindSymbol("Method", false), function);
	EXPECT_EQ(holder->MemberSymbols.FindSymbol("Flag", false), flag);
	EXPECT_EQ(holder->MemberSymbols.FindSymbol("Property", false), nullptr);
}

TEST_F(SymbolTables, FunctionVariantsTakeTheirArraysAndFindTheirSelf)
{
	PStruct* owner = NewStruct("VariantOwner", nullptr);
	TArray<PType*> results;
	TArray<PType*> args;
	args.Push(NewPointer(owner, false));
	args.Push(BuiltinInt32);
	PPrototype* method = NewPrototype(results, args);

	auto* function = new PFunction(owner, "Act");
	VMFunction implementation("Act");
	TArray<uint32_t> flags;
	flags.Push(0);
	flags.Push(VARF_Optional);
	TArray<FName> names;
	names.Push(NAME_None);
	names.Push(FName("amount"));

	EXPECT_EQ(function->AddVariant(method, flags, names, &implementation, VARF_Method | VARF_Action, 5), 0u);
	EXPECT_EQ(flags.Size(), 0u);
	EXPECT_EQ(names.Size(), 0u);
	const PFunction::Variant& variant = function->Variants[0];
	EXPECT_EQ(variant.ArgumentFlags.Size(), 2u);
	EXPECT_EQ(variant.ArgumentNames[1], FName("amount"));
	EXPECT_EQ(variant.SelfClass, static_cast<PContainerType*>(owner));
	EXPECT_EQ(variant.UseFlags, 5);
	EXPECT_EQ(implementation.Prototype, method);
	EXPECT_EQ(function->GetImplicitArgs(), 3);

	// A static function has no self, even with a struct pointer first.
	auto* plain = new PFunction(owner, "Plain");
	plain->AddVariant(method, flags, names, nullptr, 0, 0);
	EXPECT_EQ(plain->Variants[0].SelfClass, nullptr);
	EXPECT_EQ(plain->GetImplicitArgs(), 0);

	// A method whose self is not a container gets no self class.
	TArray<PType*> intSelf;
	intSelf.Push(NewPointer(BuiltinInt32, false));
	auto* odd = new PFunction(owner, "Odd");
	odd->AddVariant(NewPrototype(results, intSelf), flags, names, nullptr, VARF_Method, 0);
	EXPECT_EQ(odd->Variants[0].SelfClass, nullptr);
	EXPECT_EQ(odd->GetImplicitArgs(), 1);

	VMFunction::AllFunctions.Delete(VMFunction::AllFunctions.Find(&implementation));
	function->Destroy();
	plain->Destroy();
	odd->Destroy();
}

TEST_F(SymbolTables, FieldVersionsAndProperties)
{
	auto* field = new PField("Versioned", BuiltinInt32);
	field->Version = MakeVersion(4, 5);
	EXPECT_EQ(field->GetVersion(), MakeVersion(4, 5));
	field->Flags |= VARF_Deprecated;
	EXPECT_EQ(field->GetVersion(), VersionInfo()) << "a deprecated field's own version stops counting";
	PStruct* newer = NewStruct("NewerType", nullptr);
	newer->Version = MakeVersion(4, 12);
	field->Type = newer;
	EXPECT_EQ(field->GetVersion(), MakeVersion(4, 12));

	TArray<PField*> fields;
	fields.Push(field);
	auto* property = new PProperty("Prop", fields);
	EXPECT_EQ(fields.Size(), 0u);
	ASSERT_EQ(property->Variables.Size(), 1u);
	EXPECT_EQ(property->Variables[0], field);
	property->Destroy();
	field->Destroy();
}

TEST_F(SymbolTables, SymbolClassesAreRegisteredNativeClasses)
{
	PClass* symbol = PClass::FindClass("Symbol");
	ASSERT_NE(symbol, nullptr);
	EXPECT_EQ(symbol->NativeConstructor, nullptr) << "the base symbol cannot be made";
	for (const char* name : { "SymbolConst", "SymbolConstNumeric", "SymbolConstString", "SymbolTreeNode", "SymbolType",
			 "Function", "Field", "Property", "PropFlag" })
	{
		SCOPED_TRACE(name);
		PClass* cls = PClass::FindClass(name);
		ASSERT_NE(cls, nullptr);
		EXPECT_TRUE(cls->IsDescendantOf(symbol));
		ASSERT_NE(cls->NativeConstructor, nullptr);
		DObject* made = cls->CreateNew();
		EXPECT_EQ(made->GetClass(), cls);
		EXPECT_TRUE(made->IsKindOf(symbol));
		made->Destroy();
	}
	EXPECT_EQ(static_cast<PField*>(PClass::FindClass("Field")->CreateNew())->BitValue, -1);
}

}
