// Script types: interning through the type table, layout, the built-in
// types, function-pointer types, struct fields and the value protocol.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "console/dispatch.h"
#include "scripting/vm/compiler_hooks.h"
#include "utility/engine_errors.h"
#include "symbols_support.h"
#include "vmcall_support.h"
#include "scripting/vm/types.h"
#include "scripting/vm/errors.h"
#include "objects/serializer.h"
#include "support/print_capture.h"

namespace
{

using TypeTest = symtest::ScriptWorld;

unsigned CountTableEntries()
{
	unsigned count = 0;
	for (PType* head : GlobalTypeTable.TypeHash)
	{
		for (PType* type = head; type != nullptr; type = type->NextInBucket)
		{
			++count;
		}
	}
	return count;
}

PField* FieldOf(PType* type, const char* name)
{
	return dynamic_cast<PField*>(type->MemberSymbols.FindSymbol(FName(name), false));
}

int ConstantInt(PType* type, const char* name)
{
	auto* constant = dynamic_cast<PSymbolConstNumeric*>(type->MemberSymbols.FindSymbol(FName(name), false));
	EXPECT_NE(constant, nullptr) << name;
	return constant != nullptr ? constant->Value : 0;
}

double ConstantFloat(PType* type, const char* name)
{
	auto* constant = dynamic_cast<PSymbolConstNumeric*>(type->MemberSymbols.FindSymbol(FName(name), false));
	EXPECT_NE(constant, nullptr) << name;
	return constant != nullptr ? constant->Float : 0;
}

TArray<PType*> Types(std::initializer_list<PType*> list)
{
	TArray<PType*> types;
	for (PType* type : list)
	{
		types.Push(type);
	}
	return types;
}

TArray<uint32_t> Flags(std::initializer_list<uint32_t> list)
{
	TArray<uint32_t> flags;
	for (uint32_t flag : list)
	{
		flags.Push(flag);
	}
	return flags;
}

// ---------------------------------------------------------------------------
// Interning

TEST_F(TypeTest, PointersAreInternedByTargetAndReadOnlyFlag)
{
	PType* plain = NewPointer(BuiltinInt32, false);
	EXPECT_EQ(NewPointer(BuiltinInt32, false), plain);
	PType* readOnly = NewPointer(BuiltinInt32, true);
	EXPECT_NE(readOnly, plain);
	EXPECT_EQ(NewPointer(BuiltinInt32, true), readOnly);
	EXPECT_STREQ(plain->DescriptiveName(), "Pointer<SInt4>");
	EXPECT_STREQ(readOnly->DescriptiveName(), "Pointer<readonly SInt4>");
	EXPECT_EQ(NewPointer(BuiltinVoid, false), BuiltinVoidPointer);
	EXPECT_EQ(plain->StoreOp, 60);
	EXPECT_EQ(plain->RegType, REGT_POINTER);
	EXPECT_TRUE(plain->isPointer() && plain->isScalar());
}

TEST_F(TypeTest, StatePointerIsNeverFoundByNewPointer)
{
	auto* state = static_cast<PPointer*>(BuiltinStatePointer);
	ASSERT_NE(state->PointeeType, nullptr);
	EXPECT_TRUE(state->ReadOnly);
	EXPECT_STREQ(state->DescriptiveName(), "Pointer<State>");
	EXPECT_EQ(state->PointeeType, NewStruct(NAME_State, nullptr, true));
	EXPECT_NE(NewPointer(state->PointeeType, true), BuiltinStatePointer);
	EXPECT_NE(NewPointer(state->PointeeType, false), BuiltinStatePointer);
}

TEST_F(TypeTest, ObjectPointersAreOneTypePerClassAndAlwaysUseTheBarrierStore)
{
	PClass* object = RUNTIME_CLASS(DObject);
	// The thinker class is native; script classes derive from it.
	PClass* thinker = PClass::FindClass("Thinker");
	ASSERT_NE(thinker, nullptr);
	PClass* monster = thinker->CreateDerivedClass("TypeTestMonster", thinker->InstanceSize + 8);
	PClass* plain = object->CreateDerivedClass("TypeTestPlain", sizeof(DObject));

	PObjectPointer* viaClass = NewPointer(monster, false);
	EXPECT_EQ(NewPointer(NewClassType(monster), false), viaClass);
	EXPECT_EQ(viaClass->PointedClass(), monster);
	EXPECT_NE(NewPointer(monster, true), viaClass);

	for (PClass* cls : { thinker, monster, plain })
	{
		PObjectPointer* pointer = NewPointer(cls, false);
		SCOPED_TRACE(cls->TypeName());
		EXPECT_EQ(pointer->LoadOp, 29);
		EXPECT_EQ(pointer->StoreOp, 62);
		EXPECT_TRUE(pointer->isObjectPointer());
	}
	EXPECT_STREQ(NewPointer(plain, true)->DescriptiveName(), "Pointer<readonly Class<TypeTestPlain>>");

	FObjectPointerList list;
	viaClass->SetPointer(nullptr, 24, &list);
	ASSERT_EQ(list.Size(), 1u);
	EXPECT_EQ(list[0].first, 24u);
	EXPECT_EQ(list[0].second, viaClass);
}

// A savegame's object in a script variable must be of the variable's class;
// the no-change marker (-1) is taken only by a variable of weapon type, which
// may hold what a player's pending weapon does.
TEST_F(TypeTest, ObjectPointerValuesReadOnlyObjectsOfTheirClass)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* weapon = object->CreateDerivedClass("Weapon", sizeof(DObject));
	PClass* pistol = weapon->CreateDerivedClass("TypeTestPistol", sizeof(DObject));
	PClass* plain = object->CreateDerivedClass("TypeTestPlain", sizeof(DObject));
	const std::string json = "{\"marker\":-1,\"thing\":0,\"gun\":1,"
							 "\"objects\":[{\"classtype\":\"TypeTestPlain\"},{\"classtype\":\"TypeTestPistol\"}]}";
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	struct Case
	{
		PClass* variable;
		const char* key;
		bool taken;
	};
	const Case cases[] = {
		{ pistol, "marker", true },
		{ weapon, "gun", true },
		{ object, "thing", true },
		{ plain, "marker", false },
		{ weapon, "thing", false },
		{ plain, "gun", false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.variable->TypeName()) + " " + c.key);
		PrintCapture capture;
		DObject* value = nullptr;
		EXPECT_EQ(NewPointer(c.variable, false)->ReadValue(reader, c.key, &value), c.taken);
		EXPECT_EQ(value != nullptr, c.taken);
		EXPECT_EQ(capture.Text().empty(), c.taken) << capture.Text();
	}
	EXPECT_EQ(reader.mErrors, 3);
	reader.mErrors = 0;
}

TEST_F(TypeTest, ClassPointersFollowTheRestriction)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* base = object->CreateDerivedClass("TypeTestBase", sizeof(DObject));
	PClass* derived = base->CreateDerivedClass("TypeTestDerived", sizeof(DObject));

	PClassPointer* toBase = NewClassPointer(base);
	PClassPointer* toDerived = NewClassPointer(derived);
	EXPECT_EQ(NewClassPointer(base), toBase);
	EXPECT_STREQ(toBase->DescriptiveName(), "ClassPointer<TypeTestBase>");
	EXPECT_STREQ(NewClassPointer(nullptr)->DescriptiveName(), "ClassPointer");

	EXPECT_TRUE(toBase->isCompatible(toBase));
	EXPECT_TRUE(toBase->isCompatible(toDerived));
	EXPECT_FALSE(toDerived->isCompatible(toBase));
	EXPECT_FALSE(toBase->isCompatible(NewPointer(base, false)));
	EXPECT_FALSE(toBase->isCompatible(nullptr));

	// Class descriptors are not collected, so their pointers are not listed.
	FObjectPointerList list;
	toBase->SetPointer(nullptr, 0, &list);
	EXPECT_EQ(list.Size(), 0u);
}

TEST_F(TypeTest, StructsAreInternedByNameAndOuterScopeEnumsNever)
{
	PStruct* first = NewStruct("TypeTestStruct", nullptr, false, 3);
	EXPECT_EQ(NewStruct("TypeTestStruct", nullptr, true, 7), first);
	EXPECT_EQ(first->OuterScope, static_cast<PTypeBase*>(Namespaces.GlobalNamespace));
	EXPECT_EQ(first->DefFileNo, 3);
	EXPECT_FALSE(first->NativeStruct);
	EXPECT_STREQ(first->DescriptiveName(), "Struct<TypeTestStruct>");
	EXPECT_EQ(first->Size, 0u);

	PStruct* inner = NewStruct("TypeTestStruct", first);
	EXPECT_NE(inner, first);
	EXPECT_EQ(inner->OuterScope, first);

	PEnum* enumA = NewEnum("TypeTestEnum", nullptr);
	PEnum* enumB = NewEnum("TypeTestEnum", nullptr);
	EXPECT_NE(enumA, enumB);
	EXPECT_STREQ(enumA->DescriptiveName(), "Enum<TypeTestEnum>");
	EXPECT_EQ(enumA->Size, 4u);
	EXPECT_TRUE(enumA->isIntCompatible());
	EXPECT_EQ(ConstantInt(enumA, "Min"), INT32_MIN);
}

TEST_F(TypeTest, FactoriesAskedDifferentlyGiveDifferentTypes)
{
	PArray* three = NewArray(BuiltinInt32, 3);
	EXPECT_EQ(NewArray(BuiltinInt32, 3), three);
	EXPECT_NE(NewArray(BuiltinInt32, 4), three);
	EXPECT_NE(NewArray(BuiltinUInt32, 3), three);
	PStaticArray* open = NewStaticArray(BuiltinInt32);
	EXPECT_EQ(NewStaticArray(BuiltinInt32), open);
	EXPECT_NE(static_cast<PArray*>(open), NewArray(BuiltinInt32, 0));

	PPrototype* proto = NewPrototype(Types({ BuiltinInt32 }), Types({ BuiltinFloat64 }));
	EXPECT_EQ(NewPrototype(Types({ BuiltinInt32 }), Types({ BuiltinFloat64 })), proto);
	EXPECT_NE(NewPrototype(Types({ BuiltinFloat64 }), Types({ BuiltinInt32 })), proto);
	EXPECT_NE(NewPrototype(Types({ BuiltinInt32 }), Types({ BuiltinFloat64, BuiltinFloat64 })), proto);
}

TEST_F(TypeTest, PrototypesFindTheNormalisedFloatVectorRequest)
{
	PPrototype* proto = NewPrototype(Types({ BuiltinFVector3 }), Types({ BuiltinFVector2, BuiltinFVector4 }));
	EXPECT_EQ(proto->ArgTypes[0], BuiltinVector2);
	EXPECT_EQ(proto->ArgTypes[1], BuiltinFVector4);
	EXPECT_EQ(proto->ResultTypes[0], BuiltinVector3);

	const unsigned before = CountTableEntries();
	EXPECT_EQ(NewPrototype(Types({ BuiltinFVector3 }), Types({ BuiltinFVector2, BuiltinFVector4 })), proto);
	EXPECT_EQ(NewPrototype(Types({ BuiltinVector3 }), Types({ BuiltinVector2, BuiltinFVector4 })), proto);
	EXPECT_EQ(CountTableEntries(), before);
}

TEST_F(TypeTest, LookupReportsTheBucketAndSkipsUnmatchableKinds)
{
	size_t bucket = 9999;
	EXPECT_EQ(GlobalTypeTable.FindType(NAME_Array, 12345, 678, &bucket), nullptr);
	EXPECT_EQ(bucket, size_t(FTypeTable::Hash(NAME_Array, 12345, 678) % FTypeTable::HASH_SIZE));

	const uint64_t index = uint64_t(NAME_Array);
	const uint64_t expected = (((index << 32) | (index >> 32)) ^ ~uint64_t(12345)) + 678 * uint64_t(961748927);
	EXPECT_EQ(FTypeTable::Hash(NAME_Array, 12345, 678), expected);

	// Integer types never answer a lookup, even with their own ids.
	intptr_t id1 = -1, id2 = -1;
	BuiltinInt32->GetTypeIDs(id1, id2);
	EXPECT_EQ(GlobalTypeTable.FindType(NAME_Int, id1, id2), nullptr);

	// The newest of several matching entries is the one found.
	PStruct* older = NewStruct("TypeTestTwin", nullptr);
	auto* newer = new PStruct("TypeTestTwin", Namespaces.GlobalNamespace);
	GlobalTypeTable.AddType(newer, NAME_Struct);
	EXPECT_EQ(NewStruct("TypeTestTwin", nullptr), newer);
	EXPECT_NE(older, newer);
}

// ---------------------------------------------------------------------------
// Layout

TEST_F(TypeTest, ArrayLayout)
{
	PArray* shorts = NewArray(BuiltinInt16, 3);
	EXPECT_EQ(shorts->Stride, 2u);
	EXPECT_EQ(shorts->Size, 6u);
	EXPECT_EQ(shorts->Align, 2u);
	EXPECT_STREQ(shorts->DescriptiveName(), "Array<SInt2>[3]");
	EXPECT_TRUE(shorts->isArray());

	PStruct* record = NewStruct("TypeTestRecord", nullptr);
	record->AddField("d", BuiltinFloat64);
	record->AddField("i", BuiltinInt32);
	ASSERT_EQ(record->Size, 12u);
	ASSERT_EQ(record->Align, 8u);
	PArray* records = NewArray(record, 2);
	EXPECT_EQ(records->Stride, 16u);
	EXPECT_EQ(records->Size, 32u);

	PStaticArray* open = NewStaticArray(record);
	EXPECT_EQ(open->Size, 0u);
	EXPECT_EQ(open->Align, 8u);
	EXPECT_STREQ(open->DescriptiveName(), "ResizableArray<Struct<TypeTestRecord>>");
}

TEST_F(TypeTest, ArraysThatCannotBeAddressedAreRefused)
{
	PArray* big = NewArray(BuiltinFloat64, 1u << 20);
	try
	{
		NewArray(big, 1u << 20);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
	}
	EXPECT_THROW(NewArray(nullptr, 1), CRecoverableError);
}

// ---------------------------------------------------------------------------
// Built-ins

TEST_F(TypeTest, GlobalTypeNames)
{
	const struct
	{
		const char* name;
		PType* type;
	} cases[] = {
		{ "sByte", BuiltinInt8 }, { "Byte", BuiltinUInt8 }, { "Short", BuiltinInt16 }, { "uShort", BuiltinUInt16 },
		{ "Int", BuiltinInt32 }, { "uInt", BuiltinUInt32 }, { "Bool", BuiltinBool }, { "Float", BuiltinFloat64 },
		{ "Double", BuiltinFloat64 }, { "Float32", BuiltinFloat32 }, { "Float64", BuiltinFloat64 },
		{ "String", BuiltinString }, { "Name", BuiltinName }, { "Sound", BuiltinSound }, { "Color", BuiltinColor },
		{ "State", BuiltinStatePointer }, { "Vector2", BuiltinVector2 }, { "Vector3", BuiltinVector3 },
		{ "Vector4", BuiltinVector4 }, { "Quat", BuiltinQuat }, { "FVector2", BuiltinFVector2 },
		{ "FVector3", BuiltinFVector3 }, { "FVector4", BuiltinFVector4 }, { "FQuat", BuiltinFQuat },
	};
	for (const auto& entry : cases)
	{
		auto* symbol = dynamic_cast<PSymbolType*>(Namespaces.GlobalNamespace->FindSymbol(FName(entry.name), false));
		ASSERT_NE(symbol, nullptr) << entry.name;
		EXPECT_EQ(symbol->Type, entry.type) << entry.name;
	}
}

TEST_F(TypeTest, BasicTypesHaveTheirSizesNamesAndLimits)
{
	const struct
	{
		PType* type;
		const char* name;
		unsigned size;
		bool storageOnly;
		int min, max;
		uint8_t loadOp;
	} cases[] = {
		{ BuiltinInt8, "SInt1", 1, true, -128, 127, 13 },
		{ BuiltinUInt8, "UInt1", 1, true, 0, 255, 19 },
		{ BuiltinInt16, "SInt2", 2, true, -32768, 32767, 15 },
		{ BuiltinUInt16, "UInt2", 2, true, 0, 65535, 21 },
		{ BuiltinInt32, "SInt4", 4, false, INT32_MIN, INT32_MAX, 17 },
		{ BuiltinUInt32, "UInt4", 4, false, 0, -1, 17 },
		{ BuiltinBool, "Bool", 1, false, 0, 255, 19 },
		{ BuiltinName, "Name", 4, false, 0, -1, 17 },
		{ BuiltinStateLabel, "StateLabel", 4, false, INT32_MIN, INT32_MAX, 17 },
		{ BuiltinTranslationID, "TranslationID", 4, false, 0, -1, 17 },
	};
	for (const auto& entry : cases)
	{
		SCOPED_TRACE(entry.name);
		EXPECT_STREQ(entry.type->DescriptiveName(), entry.name);
		EXPECT_EQ(entry.type->Size, entry.size);
		EXPECT_EQ(entry.type->Align, entry.size);
		EXPECT_EQ(entry.type->StorageOnly, entry.storageOnly);
		EXPECT_EQ(ConstantInt(entry.type, "Min"), entry.min);
		EXPECT_EQ(ConstantInt(entry.type, "Max"), entry.max);
		EXPECT_EQ(entry.type->LoadOp, entry.loadOp);
		EXPECT_EQ(entry.type->RegType, REGT_INT);
		EXPECT_TRUE(entry.type->isInt());
	}
	EXPECT_FALSE(BuiltinName->IsArithmetic());
	EXPECT_TRUE(BuiltinSound->IsArithmetic());
	EXPECT_TRUE((BuiltinBool->Flags & TYPEF_IntLike) != 0);
	EXPECT_FALSE((BuiltinInt32->Flags & TYPEF_IntLike) != 0);

	EXPECT_STREQ(BuiltinFloat32->DescriptiveName(), "Float4");
	EXPECT_STREQ(BuiltinFloat64->DescriptiveName(), "Float8");
	EXPECT_TRUE(BuiltinFloat32->StorageOnly);
	EXPECT_FALSE(BuiltinFloat64->StorageOnly);
	EXPECT_EQ(BuiltinFloat32->LoadOp, 23);
	EXPECT_EQ(BuiltinFloat64->StoreOp, 56);
	EXPECT_EQ(ConstantFloat(BuiltinFloat64, "Epsilon"), DBL_EPSILON);
	EXPECT_EQ(ConstantFloat(BuiltinFloat32, "Max"), double(FLT_MAX));
	EXPECT_EQ(ConstantFloat(BuiltinFloat32, "Equal_Epsilon"), 1.0 / 65536);
	EXPECT_EQ(ConstantInt(BuiltinFloat32, "Dig"), 6);
	EXPECT_EQ(ConstantInt(BuiltinFloat64, "Max_10_Exp"), 308);

	EXPECT_STREQ(BuiltinError->DescriptiveName(), "Type");
	EXPECT_EQ(BuiltinAuto->Align, 2u);
	EXPECT_STREQ(BuiltinNullPointer->DescriptiveName(), "NullPointer");
	EXPECT_STREQ(BuiltinRawFunction->DescriptiveName(), "Raw Function Pointer");
	EXPECT_STREQ(BuiltinVMFunctionPointer->DescriptiveName(), "Pointer<NativeStruct<VMFunction>>");
	EXPECT_STREQ(BuiltinFontPointer->DescriptiveName(), "Pointer<NativeStruct<Font>>");
	EXPECT_STREQ(BuiltinColorStruct->DescriptiveName(), "Struct<@ColorStruct>");
	EXPECT_EQ(BuiltinString->RegType, REGT_STRING);
	EXPECT_EQ(BuiltinString->Size, 8u);
}

TEST_F(TypeTest, ColourStructHoldsItsBytesInMemoryOrder)
{
	const char* names[] = { "b", "g", "r", "a" };
	for (unsigned i = 0; i < 4; ++i)
	{
		PField* field = FieldOf(BuiltinColorStruct, names[i]);
		ASSERT_NE(field, nullptr) << names[i];
		EXPECT_EQ(field->Offset, i);
		EXPECT_EQ(field->Type, BuiltinUInt8);
	}
	EXPECT_EQ(BuiltinColorStruct->Size, 4u);
}

TEST_F(TypeTest, VectorStructs)
{
	const struct
	{
		PStruct* type;
		const char* name;
		unsigned components;
		unsigned componentSize;
		uint8_t loadOp, storeOp, moveOp;
		PType* localType;
	} cases[] = {
		{ BuiltinVector2, "Vector2", 2, 8, 33, 64, 81, nullptr },
		{ BuiltinVector3, "Vector3", 3, 8, 35, 66, 82, nullptr },
		{ BuiltinVector4, "Vector4", 4, 8, 37, 68, 83, nullptr },
		{ BuiltinFVector2, "FVector2", 2, 4, 41, 70, 81, BuiltinVector2 },
		{ BuiltinFVector3, "FVector3", 3, 4, 43, 72, 82, BuiltinVector3 },
		{ BuiltinFVector4, "FVector4", 4, 4, 45, 74, 83, BuiltinVector4 },
		{ BuiltinQuat, "Quat", 4, 8, 37, 68, 83, nullptr },
		{ BuiltinFQuat, "FQuat", 4, 4, 45, 74, 83, BuiltinQuat },
	};
	const char* componentNames[] = { "X", "Y", "Z", "W" };
	for (const auto& entry : cases)
	{
		SCOPED_TRACE(entry.name);
		EXPECT_STREQ(entry.type->DescriptiveName(), entry.name);
		EXPECT_EQ(entry.type->Size, entry.components * entry.componentSize);
		EXPECT_EQ(entry.type->LoadOp, entry.loadOp);
		EXPECT_EQ(entry.type->StoreOp, entry.storeOp);
		EXPECT_EQ(entry.type->MoveOp, entry.moveOp);
		EXPECT_EQ(entry.type->RegType, REGT_FLOAT);
		EXPECT_EQ(entry.type->RegCount, entry.components);
		EXPECT_EQ(entry.type->LocalType, entry.localType);
		EXPECT_TRUE(entry.type->Ordered);
		EXPECT_EQ(entry.type->TypeTableKind, NAME_Struct);
		for (unsigned i = 0; i < entry.components; ++i)
		{
			PField* field = FieldOf(entry.type, componentNames[i]);
			ASSERT_NE(field, nullptr) << componentNames[i];
			EXPECT_EQ(field->Offset, i * entry.componentSize);
			EXPECT_EQ(field->Type, entry.componentSize == 8 ? static_cast<PType*>(BuiltinFloat64) : BuiltinFloat32);
		}
		PField* xy = FieldOf(entry.type, "XY");
		EXPECT_EQ(xy != nullptr, entry.components > 2);
		if (xy != nullptr)
		{
			EXPECT_EQ(xy->Offset, 0u);
			EXPECT_TRUE(xy->Flags & VARF_Transient);
			EXPECT_EQ(xy->Type, entry.componentSize == 8 ? BuiltinVector2 : BuiltinFVector2);
		}
		EXPECT_EQ(FieldOf(entry.type, "XYZ") != nullptr, entry.components > 3);
	}
	// Reached through their global names only.
	EXPECT_NE(NewStruct(NAME_Vector3, nullptr), BuiltinVector3);
}

TEST_F(TypeTest, TypeTableDump)
{
	std::string text;
	{
		symtest::TextCapture capture;
		// Straight to the command: during start-up the dispatcher defers
		// most commands.
		FConsoleCommand* command = FConsoleCommand::FindByName("typetable", 9);
		ASSERT_NE(command, nullptr);
		FCommandLine argv("typetable");
		command->Run(argv, 0);
		text = capture.Text();
	}
	EXPECT_EQ(text.rfind("   0:", 0), 0u);
	EXPECT_NE(text.find("\n1020:"), std::string::npos);
	EXPECT_NE(text.find(" -> SInt4"), std::string::npos);

	int used = 0;
	for (PType* head : GlobalTypeTable.TypeHash)
	{
		used += head != nullptr;
	}
	const unsigned entries = CountTableEntries();
	char expected[128];
	snprintf(expected, sizeof(expected), "Used buckets: %d/1021 (%.2f%%) for %u entries\n", used, used / 1021.0 * 100, entries);
	EXPECT_NE(text.find(expected), std::string::npos) << text.substr(text.find("Used"));
	EXPECT_NE(text.find("Min bucket size: 1\n"), std::string::npos);
	const size_t maxLine = text.find("\nMax bucket size: ");
	ASSERT_NE(maxLine, std::string::npos);
	int longest = 0;
	double average = 0;
	ASSERT_EQ(sscanf(text.c_str() + maxLine, "\nMax bucket size: %d\nAvg bucket size: %lf\n", &longest, &average), 2);
	EXPECT_GE(longest, 1);
	EXPECT_NEAR(average, double(entries) / used, 0.005);
	EXPECT_NE(text.find("Buckets of len 0: "), std::string::npos);
	EXPECT_NE(text.find("(-1.00%)\nBuckets of len 1: "), std::string::npos);
}

TEST_F(TypeTest, RestartRecreatesEveryType)
{
	const unsigned entries = CountTableEntries();
	TearDown();
	for (PType* head : GlobalTypeTable.TypeHash)
	{
		EXPECT_EQ(head, nullptr);
	}
	SetUp();
	EXPECT_EQ(CountTableEntries(), entries);
	auto* symbol = dynamic_cast<PSymbolType*>(Namespaces.GlobalNamespace->FindSymbol(NAME_Float, false));
	ASSERT_NE(symbol, nullptr);
	EXPECT_EQ(symbol->Type, BuiltinFloat64);
	EXPECT_STREQ(BuiltinVector3->DescriptiveName(), "Vector3");
	EXPECT_EQ(NewPointer(BuiltinVoid, false), BuiltinVoidPointer);
}

// A struct whose values own storage has native hooks; the shut-down frees
// the objects that still hold such values (here one nothing reaches) after
// the script functions have ended, and the destructor still runs for them.
int LiveHookedRecords = 0;

TEST_F(TypeTest, StructValuesOfObjectsLeftAtShutdownAreDestroyed)
{
	PStruct* record = NewStruct("HookedRecord", nullptr, false);
	record->Size = 8;
	record->Align = 8;
	record->Constructor = calltest::NewNativeFunction("HookedRecord._Constructor", [](VMValue*, int, VMReturn*, int) {
		LiveHookedRecords++;
		return 0;
	});
	record->Destructor = calltest::NewNativeFunction("HookedRecord._Destructor", [](VMValue*, int, VMReturn*, int) {
		LiveHookedRecords--;
		return 0;
	});
	PClass* holder = RUNTIME_CLASS(DObject)->CreateDerivedClass("HookedRecordHolder", sizeof(DObject));
	ASSERT_NE(holder->AddField("held", record, 0), nullptr);
	holder->InitializeDefaults();
	LiveHookedRecords = 0;
	holder->CreateNew();
	holder->CreateNew()->Destroy();
	EXPECT_EQ(LiveHookedRecords, 2);
	PClass::StaticShutdown();
	EXPECT_EQ(LiveHookedRecords, 0);
	PClass::bShutdown = false;
	SetUp();
}

// ---------------------------------------------------------------------------
// Function pointers

TEST_F(TypeTest, FunctionPointerNames)
{
	PFunctionPointer* bare = NewFunctionPointer(nullptr, Flags({}), 0);
	EXPECT_STREQ(bare->DescriptiveName(), "Function<void>");
	EXPECT_EQ(bare->SignatureFunction, nullptr);
	EXPECT_EQ(bare->PointeeType, BuiltinVoid);
	EXPECT_EQ(NewFunctionPointer(nullptr, Flags({}), 0), bare);

	PPrototype* empty = NewPrototype(Types({}), Types({}));
	EXPECT_STREQ(NewFunctionPointer(empty, Flags({}), 4)->DescriptiveName(), "Function<void (void)>");

	PPrototype* proto = NewPrototype(Types({ BuiltinInt32 }), Types({ BuiltinInt32, BuiltinFloat64 }));
	PFunctionPointer* ui = NewFunctionPointer(proto, Flags({ 0, VARF_Out }), 1);
	EXPECT_STREQ(ui->DescriptiveName(), "Function<ui SInt4 (SInt4, out Float8)>");
	EXPECT_TRUE(ui->isFunctionPointer());
	ASSERT_NE(ui->SignatureFunction, nullptr);
	ASSERT_EQ(ui->SignatureFunction->Variants.Size(), 1u);
	EXPECT_EQ(ui->SignatureFunction->Variants[0].Prototype, proto);
	EXPECT_EQ(ui->SignatureFunction->Variants[0].ArgumentFlags.Size(), 2u);
	EXPECT_EQ(ui->SignatureFunction->Variants[0].Flags, FScopeBarrier::FlagsFromSide(1));
	EXPECT_STREQ(PFunctionPointer::GenerateNameForError(ui->SignatureFunction).GetChars(), "Function<ui SInt4 (SInt4, out Float8)>");

	// Flags other than exactly "out" do not mark the argument.
	EXPECT_STREQ(MakeFunctionPointerName(proto, Flags({ VARF_Out | VARF_In, 0 }), 2).GetChars(), "Function<play SInt4 (SInt4, Float8)>");
	EXPECT_STREQ(MakeFunctionPointerName(proto, Flags({}), 0).GetChars(), "Function<clearscope SInt4 (SInt4, Float8)>");
}

TEST_F(TypeTest, FunctionPointersDifferInFlagsAndScope)
{
	PPrototype* proto = NewPrototype(Types({}), Types({ BuiltinInt32, BuiltinInt32 }));
	TArray<uint32_t> request = Flags({ 0, VARF_Out });
	PFunctionPointer* first = NewFunctionPointer(proto, std::move(request), 2);
	EXPECT_EQ(request.Size(), 0u);
	EXPECT_EQ(first->ArgumentFlags.Size(), 2u);

	TArray<uint32_t> same = Flags({ 0, VARF_Out });
	EXPECT_EQ(NewFunctionPointer(proto, std::move(same), 2), first);
	EXPECT_EQ(same.Size(), 2u); // not taken over when the type exists

	EXPECT_NE(NewFunctionPointer(proto, Flags({ 0, 0 }), 2), first);
	EXPECT_NE(NewFunctionPointer(proto, Flags({ 0, VARF_Out }), 1), first);
	EXPECT_NE(NewFunctionPointer(proto, Flags({ 0 }), 2), first);
}

// ---------------------------------------------------------------------------
// Fields

TEST_F(TypeTest, StructFieldsAreAlignedAndNamesUnique)
{
	PStruct* record = NewStruct("TypeTestFields", nullptr);
	ASSERT_NE(record->AddField("flag", BuiltinUInt8), nullptr);
	ASSERT_EQ(record->Size, 1u);

	PField* number = record->AddField("number", BuiltinInt32);
	ASSERT_NE(number, nullptr);
	EXPECT_EQ(number->Offset, 4u);
	EXPECT_EQ(record->Size, 8u);
	EXPECT_EQ(record->Align, 4u);

	EXPECT_EQ(record->AddField("number", BuiltinInt32), nullptr);
	EXPECT_EQ(record->Size, 12u);
	EXPECT_EQ(FieldOf(record, "number"), number);
}

TEST_F(TypeTest, NativeBitFields)
{
	PStruct* record = NewStruct("TypeTestBits", nullptr, true);
	PField* bit = record->AddNativeField("bit", BuiltinInt32, 8, 0, 16);
	ASSERT_NE(bit, nullptr);
	EXPECT_EQ(bit->Offset, 8u);
	EXPECT_EQ(bit->BitValue, 4);
	EXPECT_EQ(bit->Type, BuiltinBool);

	PField* high = record->AddNativeField("high", BuiltinUInt32, 0, 0, int(0x80000000u));
	ASSERT_NE(high, nullptr);
	EXPECT_EQ(high->Offset, 3u);
	EXPECT_EQ(high->BitValue, 7);

	const struct
	{
		const char* name;
		PType* type;
		int bitValue;
	} invalid[] = {
		{ "shortHigh", BuiltinInt16, int(0x80000000u) },
		{ "boolBit", BuiltinBool, 1 },
		{ "floatBit", BuiltinFloat64, 1 },
	};
	for (const auto& entry : invalid)
	{
		try
		{
			record->AddNativeField(entry.name, entry.type, 0, 0, entry.bitValue);
			ADD_FAILURE() << entry.name << ": no error";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_EQ(std::string(error.what()), std::string("Trying to create an invalid bit field element: ") + entry.name);
		}
		EXPECT_EQ(FieldOf(record, entry.name), nullptr);
	}
}

TEST_F(TypeTest, ClassTypesChainToTheirParents)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* base = object->CreateDerivedClass("TypeTestScoped", sizeof(DObject));
	PClassType* baseType = NewClassType(base);
	EXPECT_EQ(base->ScriptType, baseType);
	EXPECT_EQ(NewClassType(base), baseType);
	EXPECT_STREQ(baseType->DescriptiveName(), "Class<TypeTestScoped>");
	EXPECT_EQ(baseType->OuterScope, nullptr);
	baseType->ObjectScope = Scope_UI;

	PClass* derived = base->CreateDerivedClass("TypeTestScopedChild", sizeof(DObject));
	derived->ScriptType = nullptr;
	PClassType* derivedType = new PClassType(derived, 2);
	GlobalTypeTable.AddType(derivedType, NAME_Object);
	EXPECT_EQ(derivedType->ParentClassType, baseType);
	EXPECT_EQ(derivedType->ObjectScope, Scope_UI);
	EXPECT_EQ(derivedType->MemberSymbols.GetParentTable(), &baseType->MemberSymbols);
	EXPECT_EQ(derived->ScriptType, derivedType);
	EXPECT_EQ(derivedType->DefFileNo, 2);

	PField* native = baseType->AddNativeField("nativeCount", BuiltinInt32, 0x1000);
	ASSERT_NE(native, nullptr);
	ASSERT_GT(base->FieldList.Size(), 0u);
	EXPECT_EQ(base->FieldList.Last(), native);
}

// ---------------------------------------------------------------------------
// The value protocol

TEST_F(TypeTest, IntegerValuesConvertBySize)
{
	const struct
	{
		PType* type;
		int stored;
		int readBack;
	} cases[] = {
		{ BuiltinInt8, 200, -56 },
		{ BuiltinUInt8, 200, 200 },
		{ BuiltinInt16, 0x18000, -32768 },
		{ BuiltinUInt16, -1, 65535 },
		{ BuiltinInt32, -1, -1 },
		{ BuiltinBool, 7, 1 },
		{ BuiltinBool, 0, 0 },
	};
	for (const auto& entry : cases)
	{
		SCOPED_TRACE(entry.type->DescriptiveName());
		alignas(8) uint8_t memory[8];
		memset(memory, 0xAA, sizeof(memory));
		entry.type->SetValue(memory, entry.stored);
		EXPECT_EQ(entry.type->GetValueInt(memory), entry.readBack);
		EXPECT_EQ(entry.type->GetValueFloat(memory), double(entry.readBack));
		EXPECT_EQ(memory[entry.type->Size], 0xAA) << "wrote past the value";
	}

	int32_t word = 0;
	BuiltinInt32->SetValue(&word, -3.9);
	EXPECT_EQ(word, -3);
	BuiltinInt32->SetValue(&word, 1e300);
	EXPECT_EQ(word, INT32_MAX);
	uint8_t flag = 0;
	BuiltinBool->SetValue(&flag, 0.5);
	EXPECT_EQ(flag, 1);

	float single = 0;
	BuiltinFloat32->SetValue(&single, 7);
	EXPECT_EQ(single, 7.0f);
	EXPECT_EQ(BuiltinFloat32->GetValueInt(&single), 7);
	double wide = -2.75;
	EXPECT_EQ(BuiltinFloat64->GetValueInt(&wide), -2);
}

TEST_F(TypeTest, StringValuesShareTheDefaultBuffer)
{
	alignas(FString) uint8_t defaults[16];
	FSpecialInitList special;
	BuiltinString->SetDefaultValue(defaults, 8, &special);
	ASSERT_EQ(special.Size(), 1u);
	EXPECT_EQ(special[0].first, BuiltinString);
	EXPECT_EQ(special[0].second, 8u);

	auto* text = reinterpret_cast<FString*>(defaults + 8);
	EXPECT_TRUE(text->IsEmpty());
	*text = "default text";

	alignas(FString) uint8_t instance[8];
	BuiltinString->InitializeValue(instance, text);
	EXPECT_EQ(reinterpret_cast<FString*>(instance)->GetChars(), text->GetChars());
	BuiltinString->DestroyValue(instance);
	BuiltinString->InitializeValue(instance, nullptr);
	EXPECT_TRUE(reinterpret_cast<FString*>(instance)->IsEmpty());
	BuiltinString->DestroyValue(instance);
	BuiltinString->DestroyValue(text);
}

TEST_F(TypeTest, StructsAndArraysForwardDefaultsAndPointers)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* target = object->CreateDerivedClass("TypeTestTarget", sizeof(DObject));
	PObjectPointer* pointer = NewPointer(target, false);

	PStruct* record = NewStruct("TypeTestHolder", nullptr);
	record->AddField("count", BuiltinInt32);
	record->AddField("label", BuiltinString);
	record->AddField("target", pointer);
	// A transient overlay is not storage of its own.
	record->MemberSymbols.AddSymbol(new PField("alias", BuiltinString, VARF_Transient, 0, 0));
	ASSERT_EQ(record->Size, 24u);

	FSpecialInitList special;
	record->SetDefaultValue(nullptr, 100, &special);
	ASSERT_EQ(special.Size(), 1u);
	EXPECT_EQ(special[0].second, 108u);

	PArray* records = NewArray(record, 3);
	FObjectPointerList pointers;
	records->SetPointer(nullptr, 40, &pointers);
	ASSERT_EQ(pointers.Size(), 3u);
	for (unsigned i = 0; i < 3; ++i)
	{
		EXPECT_EQ(pointers[i].first, 40 + 16 + i * 24);
		EXPECT_EQ(pointers[i].second, pointer);
	}

	special.Clear();
	NewArray(BuiltinString, 2)->SetDefaultValue(nullptr, 0, &special);
	ASSERT_EQ(special.Size(), 2u);
	EXPECT_EQ(special[1].second, 8u);

	// Arrays of plain values have no dynamic arrays or maps to report.
	FDynArrayPointerList arrays;
	FMapPointerList maps;
	NewArray(pointer, 4)->SetPointerArray(nullptr, 0, &arrays);
	NewArray(pointer, 4)->SetPointerMap(nullptr, 0, &maps);
	EXPECT_EQ(arrays.Size(), 0u);
	EXPECT_EQ(maps.Size(), 0u);
}

// ---------------------------------------------------------------------------
// Script aborts and the compiler's answers

TEST(VMAbort, MessagesCarryTheReasonText)
{
	const struct
	{
		EVMAbortException reason;
		const char* format;
		const char* expected;
	} cases[] = {
		{ X_OTHER, "custom %d", "VM execution aborted: custom 7" },
		{ X_READ_NIL, nullptr, "VM execution aborted: tried to read from address zero." },
		{ X_WRITE_NIL, nullptr, "VM execution aborted: tried to write to address zero." },
		{ X_TOO_MANY_TRIES, nullptr, "VM execution aborted: too many try-catch blocks." },
		{ X_ARRAY_OUT_OF_BOUNDS, "Size = %d, current index = %d\n", "VM execution aborted: array access out of bounds. Size = 7, current index = 7\n" },
		{ X_DIVISION_BY_ZERO, nullptr, "VM execution aborted: division by zero." },
		{ X_BAD_SELF, nullptr, "VM execution aborted: invalid self pointer." },
		{ X_FORMAT_ERROR, nullptr, "VM execution aborted: string format failed." },
		{ EVMAbortException(9), nullptr, "VM execution aborted: Unknown reason 9" },
	};
	for (const auto& entry : cases)
	{
		CVMAbortException::stacktrace = "left over";
		try
		{
			if (entry.format != nullptr)
			{
				ThrowAbortException(entry.reason, entry.format, 7, 7);
			}
			else
			{
				ThrowAbortException(entry.reason, nullptr);
			}
		}
		catch (const CVMAbortException& error)
		{
			EXPECT_STREQ(error.what(), entry.expected);
			EXPECT_TRUE(CVMAbortException::stacktrace.IsEmpty());
			continue;
		}
		ADD_FAILURE() << "nothing thrown for " << entry.expected;
	}
}

TEST(VMAbort, LongMessagesAreCut)
{
	const std::string longText(3000, 'x');
	try
	{
		ThrowAbortException(X_OTHER, "%s", longText.c_str());
	}
	catch (const CVMAbortException& error)
	{
		EXPECT_EQ(strlen(error.what()), 1023u);
		EXPECT_EQ(std::string(error.what()).rfind("VM execution aborted: xxx", 0), 0u);
		return;
	}
	FAIL() << "nothing thrown";
}

TEST_F(TypeTest, CompilerPointerRulesRefuseReadOnlyToWritable)
{
	PType* pointer = NewPointer(BuiltinInt32, false);
	EXPECT_TRUE(AreCompatiblePointerTypes(pointer, pointer));
	EXPECT_FALSE(AreCompatiblePointerTypes(pointer, NewPointer(BuiltinInt32, true)));
	EXPECT_FALSE(AreCompatiblePointerTypes(nullptr, nullptr));
	EXPECT_FALSE(ShouldAllowGameSpecificVirtual("Tick", 0, BuiltinInt32, BuiltinFloat64));
}

TEST_F(TypeTest, OnlyMorphMayNarrowItsMonsterClassArgument)
{
	PClass* actor = RUNTIME_CLASS(DObject)->CreateDerivedClass("Actor", sizeof(DObject));
	PClass* morphed = actor->CreateDerivedClass("MorphedMonster", sizeof(DObject));
	PClass* other = actor->CreateDerivedClass("NotMorphed", sizeof(DObject));
	PType* toActor = NewClassPointer(actor);
	PType* toMorphed = NewClassPointer(morphed);
	struct Case
	{
		const char* name;
		unsigned arg;
		PType* declared;
		PType* base;
		bool allowed;
	};
	const Case cases[] = {
		{"Morph", 3, toMorphed, toActor, true},
		{"Morph", 2, toMorphed, toActor, false},
		{"Morph", 3, NewClassPointer(other), toActor, false},
		{"Morph", 3, toActor, toMorphed, false},
		{"Morph", 3, BuiltinInt32, toActor, false},
		{"Unmorph", 3, toMorphed, toActor, false},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(ShouldAllowGameSpecificVirtual(c.name, c.arg, c.declared, c.base), c.allowed) << c.name << " " << c.arg;
	}
}

}
