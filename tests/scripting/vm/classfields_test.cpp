#include <cstring>
#include <initializer_list>
#include <gtest/gtest.h>
#include <string>

#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "symbols_support.h"
#include "objects/virtual_index.h"
#include "scripting/vm/functions.h"

using symtest::ScriptWorld;

// A native class with one native object pointer, for substitution.
class DFieldTestHolder : public DObject
{
	DECLARE_CLASS(DFieldTestHolder, DObject)
public:
	DObject* NativeTarget = nullptr;
};

IMPLEMENT_CLASS(DFieldTestHolder, false, true)
IMPLEMENT_POINTERS_START(DFieldTestHolder)
IMPLEMENT_POINTER(NativeTarget)
IMPLEMENT_POINTERS_END

namespace
{

template<class T>
TArray<T> List(std::initializer_list<T> items)
{
	TArray<T> list;
	for (const T& item : items)
	{
		list.Push(item);
	}
	return list;
}

class ClassFields : public ScriptWorld
{
protected:
	void TearDown() override
	{
		for (VMFunction* function : functions)
		{
			VMFunction::AllFunctions.Delete(VMFunction::AllFunctions.Find(function));
			delete function;
		}
		functions.Clear();
		ScriptWorld::TearDown();
	}

	PClass* Derive(const char* name, PClass* parent = nullptr)
	{
		PClass* cls = (parent != nullptr ? parent : RUNTIME_CLASS(DObject))->CreateDerivedClass(name, parent != nullptr ? parent->InstanceSize : sizeof(DObject));
		EXPECT_NE(cls, nullptr);
		return cls;
	}

	// The defaults block as the actor-class layer makes it: a zeroed image.
	static void GiveDefaults(PClass* cls)
	{
		cls->DefaultsBlock = static_cast<uint8_t*>(M_Calloc(cls->InstanceSize, 1));
	}

	VMFunction* MakeFunction(const char* name, PPrototype* proto, uint32_t slot = 0xFFFFFFFFu)
	{
		auto* function = new VMFunction(name);
		function->Prototype = proto;
		function->VirtualSlot = slot;
		functions.Push(function);
		return function;
	}

	// Declares a one-variant function in the class's own symbols.
	PFunction* Declare(PClass* cls, const char* name, VMFunction* implementation, TArray<uint32_t> argFlags = {})
	{
		auto* function = new PFunction(cls->ScriptType, name);
		TArray<FName> names;
		for (unsigned i = 0; i < argFlags.Size(); i++)
		{
			names.Push(NAME_None);
		}
		function->AddVariant(implementation->Prototype, argFlags, names, implementation, VARF_Method, 0);
		EXPECT_NE(cls->ScriptType->MemberSymbols.AddSymbol(function), nullptr);
		return function;
	}

	static void Free(DObject* object)
	{
		object->Release();
		delete object;
	}

	TArray<VMFunction*> functions;
};

TEST_F(ClassFields, AddFieldLaysOutInstanceAndMetaData)
{
	PClass* cls = Derive("FieldLayout");
	GiveDefaults(cls);
	cls->DefaultsBlock[0] = 0x5A; // the header image must survive growth
	PField* small = cls->AddField("Small", BuiltinUInt8, 0);
	PField* wide = cls->AddField("Wide", BuiltinFloat64, 0);
	ASSERT_NE(small, nullptr);
	ASSERT_NE(wide, nullptr);
	EXPECT_EQ(small->Offset, sizeof(DObject));
	EXPECT_EQ(wide->Offset, sizeof(DObject) + 8);
	EXPECT_EQ(cls->InstanceSize, sizeof(DObject) + 16);
	EXPECT_EQ(cls->DefaultsBlock[0], 0x5A);
	for (unsigned i = sizeof(DObject); i < cls->InstanceSize; i++)
	{
		EXPECT_EQ(cls->DefaultsBlock[i], 0) << i;
	}

	PField* meta = cls->AddField("PerClass", BuiltinInt32, VARF_Meta);
	ASSERT_NE(meta, nullptr);
	EXPECT_EQ(meta->Offset, 0u);
	EXPECT_EQ(cls->MetaBlockSize, 4u);
	EXPECT_EQ(cls->InstanceSize, sizeof(DObject) + 16) << "meta data is not in instances";

	// A taken name moves the size but adds nothing; the defaults keep up.
	EXPECT_EQ(cls->AddField("Small", BuiltinInt32, 0), nullptr);
	EXPECT_EQ(cls->InstanceSize, sizeof(DObject) + 20);
	EXPECT_EQ(cls->FieldList.Size(), 3u);
	DObject* object = cls->CreateNew();
	EXPECT_EQ(object->GetClass(), cls);
	Free(object);

	EXPECT_EQ(cls->FindSymbol("Wide", false), wide);
	EXPECT_EQ(cls->FindSymbol("Missing", true), nullptr);
}

TEST_F(ClassFields, AddFieldNeedsAScriptTypeAndAType)
{
	PClass* placeholder = RUNTIME_CLASS(DObject)->FindClassTentative("OnlyPromised");
	EXPECT_EQ(placeholder->FindSymbol("Anything", true), nullptr);
	EXPECT_THROW(placeholder->AddField("Field", BuiltinInt32, 0), CRecoverableError);
	EXPECT_TRUE(placeholder->IsPlaceholder());
	PClass* cls = Derive("TypelessField");
	EXPECT_THROW(cls->AddField("Field", nullptr, 0), CRecoverableError);
	EXPECT_EQ(cls->InstanceSize, sizeof(DObject));
}

TEST_F(ClassFields, StringDefaultsAreSharedByInstancesAndFreed)
{
	PClass* base = Derive("TextBase");
	GiveDefaults(base);
	PField* baseText = base->AddField("BaseText", BuiltinString, 0);
	base->InitializeDefaults();
	*reinterpret_cast<FString*>(base->DefaultsBlock + baseText->Offset) = "from the base class";

	PClass* cls = Derive("TextHolder", base);
	GiveDefaults(cls);
	PField* text = cls->AddField("Text", BuiltinString, 0);
	cls->InitializeDefaults();
	ASSERT_EQ(cls->SpecialInitList.Size(), 1u);
	auto* defaultText = reinterpret_cast<FString*>(cls->DefaultsBlock + text->Offset);
	*defaultText = "shared default text";

	DObject* first = cls->CreateNew();
	DObject* second = cls->CreateNew();
	auto* firstText = static_cast<FString*>(first->ScriptVar("Text", BuiltinString));
	auto* secondText = static_cast<FString*>(second->ScriptVar("Text", nullptr));
	EXPECT_STREQ(firstText->GetChars(), "shared default text");
	EXPECT_EQ(firstText->GetChars(), defaultText->GetChars()) << "copies share the buffer";
	EXPECT_EQ(secondText->GetChars(), defaultText->GetChars());
	auto* inherited = static_cast<FString*>(first->ScriptVar("BaseText", BuiltinString));
	EXPECT_STREQ(inherited->GetChars(), "from the base class");

	*secondText = "changed";
	EXPECT_STREQ(firstText->GetChars(), "shared default text");
	Free(first);
	Free(second);
	// The defaults' own strings go with the class at shut-down; the leak
	// checker sees anything left behind.
}

// The order the script compiler follows: the classes of a unit are made and
// asked about along the tree first, their defaults built after, parents
// first. A string of the base must still be constructed in the defaults and
// instances of every class below it, across one that has no fields.
TEST_F(ClassFields, StringsGivenAfterTheTreeWasAskedReachEveryClassBelow)
{
	PClass* base = Derive("LateBase");
	GiveDefaults(base);
	PField* baseText = base->AddField("BaseText", BuiltinString, 0);
	PClass* plain = Derive("LatePlain", base);
	GiveDefaults(plain);
	PClass* leaf = Derive("LateLeaf", plain);
	GiveDefaults(leaf);
	ASSERT_TRUE(leaf->IsDescendantOf(base));

	base->InitializeDefaults();
	auto* text = reinterpret_cast<FString*>(base->DefaultsBlock + baseText->Offset);
	*text = "from the base class";
	for (PClass* cls : { plain, leaf })
	{
		memcpy(cls->DefaultsBlock, cls->ParentClass->DefaultsBlock, cls->ParentClass->InstanceSize);
		cls->InitializeDefaults();
	}
	DObject* instance = leaf->CreateNew();
	const auto sharers = [](const FString* string) {
		return (reinterpret_cast<const FStringData*>(string->GetChars()) - 1)->RefCount;
	};
	EXPECT_EQ(sharers(text), 4) << "the base's, the two classes' below and the instance's copies";
	auto* copy = static_cast<FString*>(instance->ScriptVar("BaseText", BuiltinString));
	*copy = "changed";
	EXPECT_STREQ(text->GetChars(), "from the base class");
	EXPECT_EQ(sharers(text), 3);
	Free(instance);
}

TEST_F(ClassFields, MetaFieldsLiveInTheClassBlock)
{
	PClass* cls = Derive("MetaHolder");
	cls->MetaBlock = static_cast<uint8_t*>(M_Calloc(1, 1));
	cls->MetaBlockSize = 1;
	PField* count = cls->AddField("Count", BuiltinInt32, VARF_Meta);
	PField* name = cls->AddField("Label", BuiltinString, VARF_Meta);
	ASSERT_NE(count, nullptr);
	ASSERT_NE(name, nullptr);
	EXPECT_EQ(count->Offset, 4u);
	EXPECT_EQ(cls->MetaBlockSize, 16u);
	cls->InitializeDefaults();
	ASSERT_EQ(cls->MetaInitList.Size(), 1u);
	*reinterpret_cast<FString*>(cls->MetaBlock + name->Offset) = "meta text that must be freed";

	DObject* first = cls->CreateNew();
	DObject* second = cls->CreateNew();
	EXPECT_EQ(first->ScriptVar("Count", BuiltinInt32), cls->MetaBlock + 4);
	EXPECT_EQ(second->ScriptVar("Count", BuiltinInt32), cls->MetaBlock + 4);
	*static_cast<int*>(first->ScriptVar("Count", nullptr)) = 17;
	EXPECT_EQ(*static_cast<int*>(second->ScriptVar("Count", nullptr)), 17);
	Free(first);
	Free(second);
}

TEST_F(ClassFields, ScriptVarRefusesMissingAndMistypedNames)
{
	PClass* cls = Derive("VarHolder");
	cls->AddField("Number", BuiltinInt32, 0);
	cls->ScriptType->MemberSymbols.AddSymbol(new PSymbolConstNumeric("NotAField", BuiltinInt32, 1));
	DObject* object = cls->CreateNew();
	EXPECT_EQ(object->ScriptVar("Number", BuiltinInt32), reinterpret_cast<uint8_t*>(object) + sizeof(DObject));

	const struct
	{
		const char* field;
		PType* type;
	} cases[] = { { "Nope", nullptr }, { "Number", BuiltinFloat64 }, { "NotAField", nullptr } };
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.field);
		try
		{
			object->ScriptVar(test.field, test.type);
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError& error)
		{
			// The message spells the name as the name table first met it,
			// which another test may have done in other letter case.
			EXPECT_EQ(std::string(error.GetMessage()),
				std::string("Variable ") + FName(test.field).GetChars() + " not found in VarHolder\n");
		}
	}
	Free(object);
}

TEST_F(ClassFields, PointerSubstitutionRespectsFieldTypes)
{
	PClass* narrow = Derive("NarrowTarget");
	PClass* wide = Derive("WideTarget");
	PClass* holderClass = Derive("SubstHolder", RUNTIME_CLASS(DFieldTestHolder));
	PField* typed = holderClass->AddField("Typed", NewPointer(narrow, false), 0);
	PField* loose = holderClass->AddField("Loose", NewPointer(RUNTIME_CLASS(DObject), false), 0);
	ASSERT_NE(typed, nullptr);
	ASSERT_NE(loose, nullptr);

	DObject* old = narrow->CreateNew();
	DObject* fitting = narrow->CreateNew();
	DObject* misfit = wide->CreateNew();
	auto* holder = static_cast<DFieldTestHolder*>(holderClass->CreateNew());
	auto slot = [&](PField* field) -> DObject*& { return *reinterpret_cast<DObject**>(reinterpret_cast<uint8_t*>(holder) + field->Offset); };

	const struct
	{
		const char* label;
		DObject* replacement;
		bool nullOnFail;
		size_t changed;
		DObject* typedAfter;
	} cases[] = {
		{ "fitting replacement", fitting, false, 3, fitting },
		{ "misfit kept", misfit, false, 2, old },
		{ "misfit nulled", misfit, true, 3, nullptr },
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.label);
		holder->NativeTarget = old;
		slot(typed) = old;
		slot(loose) = old;
		EXPECT_EQ(holder->PointerSubstitution(old, test.replacement, test.nullOnFail), test.changed);
		EXPECT_EQ(holder->NativeTarget, test.replacement) << "untyped native slots are always replaced";
		EXPECT_EQ(slot(loose), test.replacement);
		EXPECT_EQ(slot(typed), test.typedAfter);
	}

	// A null old pointer is never nulled, only replaced where it fits.
	holder->NativeTarget = nullptr;
	slot(typed) = nullptr;
	slot(loose) = old;
	EXPECT_EQ(holder->PointerSubstitution(nullptr, misfit, true), 1u);
	EXPECT_EQ(slot(typed), nullptr);
	EXPECT_THROW(holder->PointerSubstitution(old, nullptr, true), CRecoverableError);

	Free(holder);
	Free(old);
	Free(fitting);
	Free(misfit);
}

TEST_F(ClassFields, FindFunctionAndItsCache)
{
	PClass* cls = Derive("FunctionHolder");
	PClass* child = Derive("FunctionChild", cls);
	TArray<PType*> none;
	VMFunction* tick = MakeFunction("Tick", NewPrototype(none, none), 4);
	Declare(cls, "Tick", tick);

	EXPECT_EQ(PClass::FindFunction("FunctionHolder", "Tick"), tick);
	EXPECT_EQ(PClass::FindFunction("FunctionChild", "Tick"), tick) << "functions are inherited";
	EXPECT_EQ(PClass::FindFunction("FunctionHolder", "Tock"), nullptr);
	EXPECT_EQ(PClass::FindFunction("NoSuchClass", "Tick"), nullptr);
	cls->ScriptType->MemberSymbols.AddSymbol(new PSymbolConstNumeric("Const", BuiltinInt32, 1));
	EXPECT_EQ(PClass::FindFunction("FunctionHolder", "Const"), nullptr);

	static VMFunction* cache = nullptr;
	VMFunction* untouched = reinterpret_cast<VMFunction*>(uintptr_t(0x1000));
	VMFunction* unchanged = untouched;
	const unsigned registered = PClass::FunctionPtrList.Size();
	PClass::FindFunction(&unchanged, "FunctionHolder", "Tock");
	EXPECT_EQ(unchanged, untouched);
	EXPECT_EQ(PClass::FunctionPtrList.Size(), registered);
	PClass::FindFunction(&cache, "FunctionHolder", "Tick");
	EXPECT_EQ(cache, tick);
	EXPECT_EQ(PClass::FunctionPtrList.Size(), registered + 1);

	EXPECT_EQ(GetVirtualIndex(cls, "Tick"), 4u);
	EXPECT_EQ(GetVirtualIndex(child, "Tick"), 0xFFFFFFFFu) << "only the declaring class answers";
	EXPECT_EQ(GetVirtualIndex(cls, "NeverDeclared"), 0xFFFFFFFFu);
	EXPECT_EQ(GetVirtualIndex(cls, "Const"), 0xFFFFFFFFu);
	EXPECT_EQ(GetVirtualIndex(RUNTIME_CLASS(DObject), "Tick"), 0xFFFFFFFFu);

	TearDown();
	EXPECT_EQ(cache, nullptr) << "shut-down clears every registered cache";
	SetUp();
}

class VirtualMatching : public ClassFields
{
protected:
	void SetUp() override
	{
		ClassFields::SetUp();
		base = Derive("VirtualBase");
		self = NewPointer(base->ScriptType, false);
		TArray<PType*> args;
		args.Push(self);
		args.Push(BuiltinInt32);
		args.Push(BuiltinFloat64);
		results.Push(BuiltinInt32);
		fullProto = NewPrototype(results, args);
		VMFunction* virtualFunction = MakeFunction("Think", fullProto, 0);
		virtualFunction->ArgumentFlags = List<uint32_t>({ 0u, 0u, 0u });
		base->Virtuals.Push(MakeFunction("Other", fullProto, 0));
		base->Virtuals.Push(virtualFunction);
		derived = Derive("VirtualDerived", base);
	}

	PPrototype* ProtoWith(std::initializer_list<PType*> arguments, PType* result)
	{
		TArray<PType*> args;
		for (PType* type : arguments)
		{
			args.Push(type);
		}
		TArray<PType*> res;
		res.Push(result);
		return NewPrototype(res, args);
	}

	// A parent function whose first variant has these argument flags.
	PFunction* ParentWithFlags(TArray<uint32_t> flags)
	{
		auto* parent = new PFunction(base->ScriptType, "Think");
		TArray<FName> names = List<FName>({ NAME_None, NAME_None, NAME_None });
		parent->AddVariant(fullProto, flags, names, nullptr, VARF_Method, 0);
		return parent;
	}

	PClass* base = nullptr;
	PClass* derived = nullptr;
	PType* self = nullptr;
	TArray<PType*> results;
	PPrototype* fullProto = nullptr;
};

TEST_F(VirtualMatching, ExactOverridesFindTheirSlot)
{
	PFunction::Variant variant;
	variant.Prototype = ProtoWith({ NewPointer(derived->ScriptType, false), BuiltinInt32, BuiltinFloat64 }, BuiltinInt32);
	EXPECT_EQ(derived->FindVirtualIndex("Think", &variant, nullptr, true, false), 1);
	EXPECT_EQ(derived->FindVirtualIndex("Unknown", &variant, nullptr, true, false), -1);

	const struct
	{
		const char* label;
		PPrototype* proto;
		TArray<uint32_t> flags;
	} mismatches[] = {
		{ "argument type", ProtoWith({ self, BuiltinFloat64, BuiltinFloat64 }, BuiltinInt32), {} },
		{ "result type", ProtoWith({ self, BuiltinInt32, BuiltinFloat64 }, BuiltinFloat64), {} },
		{ "more arguments", ProtoWith({ self, BuiltinInt32, BuiltinFloat64, BuiltinInt32 }, BuiltinInt32), {} },
		{ "out flag", ProtoWith({ self, BuiltinInt32, BuiltinFloat64 }, BuiltinInt32), List<uint32_t>({ 0u, uint32_t(VARF_Out), 0u }) },
	};
	for (const auto& test : mismatches)
	{
		SCOPED_TRACE(test.label);
		PFunction::Variant other;
		other.Prototype = test.proto;
		other.ArgumentFlags = test.flags;
		EXPECT_EQ(derived->FindVirtualIndex("Think", &other, nullptr, true, false), -1);
	}
}

TEST_F(VirtualMatching, ReadOnlyPointersMatchWhenAsked)
{
	PClass* target = Derive("PointerTarget");
	TArray<PType*> args = List<PType*>({ self, NewPointer(target, false) });
	base->Virtuals.Push(MakeFunction("Touch", NewPrototype(results, args), 2));
	PFunction::Variant variant;
	variant.Prototype = ProtoWith({ self, NewPointer(target, true) }, BuiltinInt32);
	EXPECT_EQ(base->FindVirtualIndex("Touch", &variant, nullptr, true, false), -1);
	EXPECT_EQ(base->FindVirtualIndex("Touch", &variant, nullptr, true, true), 2);
}

TEST_F(VirtualMatching, ShortVariantsTakeOverOptionalArguments)
{
	PFunction::Variant variant;
	variant.Prototype = ProtoWith({ self, BuiltinInt32 }, BuiltinInt32);
	variant.ArgumentFlags = List<uint32_t>({ 0u, 0u });
	variant.ArgumentNames = List<FName>({ NAME_None, FName("amount") });

	EXPECT_EQ(derived->FindVirtualIndex("Think", &variant, nullptr, true, false), -1)
		<< "without a parent function nothing says the rest is optional";
	PFunction* strict = ParentWithFlags(List<uint32_t>({ 0u, 0u, 0u }));
	EXPECT_EQ(derived->FindVirtualIndex("Think", &variant, strict, true, false), -1);
	EXPECT_EQ(variant.ArgumentFlags.Size(), 2u) << "a refused variant is left alone";

	PFunction* lenient = ParentWithFlags(List<uint32_t>({ 0u, 0u, uint32_t(VARF_Optional) }));
	EXPECT_EQ(derived->FindVirtualIndex("Think", &variant, lenient, true, false), 1);
	EXPECT_EQ(variant.Prototype, fullProto) << "interned: the extended prototype is the base's";
	ASSERT_EQ(variant.ArgumentFlags.Size(), 3u);
	EXPECT_EQ(variant.ArgumentFlags[2], uint32_t(VARF_Optional));
	ASSERT_EQ(variant.ArgumentNames.Size(), 3u);
	EXPECT_EQ(variant.ArgumentNames[1], FName("amount"));
	EXPECT_EQ(variant.ArgumentNames[2], NAME_None);
	strict->Destroy();
	lenient->Destroy();
}

}
