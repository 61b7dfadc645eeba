// Dynamic arrays: the array types with their backing structs and method
// overrides, their values and savegame forms, and the natives of the eight
// storage kinds.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "objects/garbage_collector.h"
#include "dynarray_support.h"
#include "map_test_support.h"
#include "scripting/vm/dynamic_arrays.h"
#include "scripting/vm/dynamic_array_type.h"
#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "objects/serializer.h"

namespace
{

using arraytest::NativeWorld;
using vmtest::CatchAbort;
using maptest::Saved;
using vmtest::Address;
using vmtest::Null;

template<class T>
std::vector<T> Items(const TArray<T>& array)
{
	return std::vector<T>(array.begin(), array.end());
}

std::vector<std::string> Items(const FDynArray_String& array)
{
	std::vector<std::string> items;
	for (const FString& item : array)
	{
		items.emplace_back(item.GetChars());
	}
	return items;
}

template<class T>
TArray<T> Make(std::initializer_list<T> items)
{
	TArray<T> array;
	for (const T& item : items)
	{
		array.Push(item);
	}
	return array;
}

FDynArray_String Strings(std::initializer_list<const char*> items)
{
	FDynArray_String array;
	for (const char* item : items)
	{
		array.Push(FString(item));
	}
	return array;
}

// ---------------------------------------------------------------------------
// Types

using DynArrayTypes = NativeWorld;

TEST_F(DynArrayTypes, BackingStructFollowsTheElementStorage)
{
	PClass* object = RUNTIME_CLASS(DObject);
	struct Case
	{
		PType* element;
		const char* backing;
	};
	const Case cases[] = {
		{ BuiltinInt8, "DynArray_I8" },
		{ BuiltinUInt8, "DynArray_I8" },
		{ BuiltinInt16, "DynArray_I16" },
		{ BuiltinUInt16, "DynArray_I16" },
		{ BuiltinInt32, "DynArray_I32" },
		{ BuiltinName, "DynArray_I32" },
		{ BuiltinFloat32, "DynArray_F32" },
		{ BuiltinFloat64, "DynArray_F64" },
		{ BuiltinString, "DynArray_String" },
		{ NewPointer(object, false), "DynArray_Obj" },
		{ NewPointer(BuiltinInt32, false), "DynArray_Ptr" },
		{ NewClassPointer(object), "DynArray_Ptr" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.element->DescriptiveName());
		PDynArray* array = NewDynArray(c.element);
		ASSERT_NE(array, nullptr);
		EXPECT_EQ(NewDynArray(c.element), array) << "one type per element type";
		EXPECT_EQ(array->Element, c.element);
		EXPECT_STREQ(array->BackingStruct->ContainerName.GetChars(), c.backing);
		EXPECT_TRUE(array->BackingStruct->NativeStruct);
		EXPECT_EQ(array->BackingStruct, NewStruct(c.backing, nullptr, true)) << "found in the global namespace";
		EXPECT_EQ(array->Size, 16u);
		EXPECT_EQ(array->Align, 8u);
		EXPECT_EQ(array->TypeTableKind, NAME_DynArray);
		EXPECT_EQ(array->Flags, 0u);
		EXPECT_EQ(std::string(array->DescriptiveName()), std::string("DynArray<") + c.element->DescriptiveName() + ">");
	}
	EXPECT_NE(NewDynArray(BuiltinInt8), NewDynArray(BuiltinUInt8)) << "element types, not layouts, make the type";
}

TEST_F(DynArrayTypes, ElementsWithoutArrayNativesAreRefused)
{
	PStruct* record = NewStruct("DynArrayTestRecord", nullptr);
	for (PType* element : std::initializer_list<PType*>{ BuiltinVector2, BuiltinFVector3, BuiltinQuat, BuiltinVoid,
			 BuiltinError, record, nullptr })
	{
		SCOPED_TRACE(element != nullptr ? element->DescriptiveName() : "null");
		try
		{
			NewDynArray(element);
			ADD_FAILURE() << "accepted";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.what(), "Unsupported dynamic array requested");
		}
		if (element != nullptr)
		{
			EXPECT_EQ(GlobalTypeTable.FindType(NAME_DynArray, reinterpret_cast<intptr_t>(element), 0), nullptr);
		}
	}
}

TEST_F(DynArrayTypes, MethodOverridesTakeTheElementType)
{
	PDynArray* names = NewDynArray(BuiltinName);
	PType* self = NewPointer(names->BackingStruct, false);
	EXPECT_EQ(names->MethodOverrides.CountUsed(), 3u);

	struct Case
	{
		const char* method;
		std::vector<PType*> args;
		std::vector<PType*> results;
		std::vector<const char*> argNames;
		uint32_t flags;
	};
	const Case cases[] = {
		{ "Find", { self, BuiltinName }, { BuiltinInt32 }, { "self", "Item" }, VARF_Method | VARF_Native | VARF_ReadOnly },
		{ "Push", { self, BuiltinName }, { BuiltinInt32 }, { "self", "Item" }, VARF_Method | VARF_Native },
		{ "Insert", { self, BuiltinInt32, BuiltinName }, {}, { "self", "Index", "Item" }, VARF_Method | VARF_Native },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.method);
		PFunction** found = names->MethodOverrides.CheckKey(FName(c.method));
		ASSERT_NE(found, nullptr);
		PFunction* function = *found;
		EXPECT_EQ(function->Name, FName(c.method));
		EXPECT_EQ(function->OwningClass, names->BackingStruct);
		ASSERT_EQ(function->Variants.Size(), 1u);
		const PFunction::Variant& variant = function->Variants[0];
		EXPECT_EQ(variant.Flags, c.flags);
		EXPECT_EQ(variant.UseFlags, 0xF);
		EXPECT_EQ(variant.SelfClass, names->BackingStruct);
		EXPECT_EQ(variant.Implementation, Native("DynArray_I32", c.method));
		ASSERT_NE(variant.Prototype, nullptr);
		EXPECT_EQ(Items(variant.Prototype->ArgTypes), c.args);
		EXPECT_EQ(Items(variant.Prototype->ResultTypes), c.results);
		ASSERT_EQ(variant.ArgumentFlags.Size(), c.args.size());
		EXPECT_EQ(variant.ArgumentFlags[0], uint32_t(VARF_Implicit | VARF_ReadOnly));
		for (unsigned i = 1; i < variant.ArgumentFlags.Size(); i++)
		{
			EXPECT_EQ(variant.ArgumentFlags[i], 0u);
		}
		ASSERT_EQ(variant.ArgumentNames.Size(), c.argNames.size());
		for (unsigned i = 0; i < variant.ArgumentNames.Size(); i++)
		{
			EXPECT_STREQ(variant.ArgumentNames[i].GetChars(), c.argNames[i]);
		}
	}
}

TEST_F(DynArrayTypes, ValuesAreConstructedCopiedAndDestroyed)
{
	PDynArray* strings = NewDynArray(BuiltinString);
	FDynArray_String source = Strings({ "alpha", "beta" });
	alignas(8) uint8_t raw[16];
	memset(raw, 0xAB, sizeof(raw));
	strings->InitializeValue(raw, &source);
	auto* copy = reinterpret_cast<FDynArray_String*>(raw);
	EXPECT_EQ(Items(*copy), (std::vector<std::string>{ "alpha", "beta" }));
	EXPECT_EQ(copy->Max(), 2u);
	EXPECT_EQ((*copy)[0].GetChars(), source[0].GetChars()) << "copies share the buffers";
	strings->DestroyValue(raw);
	EXPECT_EQ(copy->Data(), nullptr);
	EXPECT_EQ(copy->Size(), 0u);
	EXPECT_EQ(copy->Max(), 0u);

	FDynArray_String empty;
	memset(raw, 0xAB, sizeof(raw));
	strings->InitializeValue(raw, &empty);
	EXPECT_EQ(copy->Data(), nullptr);
	EXPECT_EQ(copy->Max(), 0u);
	memset(raw, 0xAB, sizeof(raw));
	strings->InitializeValue(raw, nullptr);
	EXPECT_EQ(copy->Data(), nullptr);
	EXPECT_EQ(copy->Size(), 0u);

	PDynArray* doubles = NewDynArray(BuiltinFloat64);
	FDynArray_F64 numbers = Make({ 1.5, -2.0 });
	doubles->InitializeValue(raw, &numbers);
	auto* numbersCopy = reinterpret_cast<FDynArray_F64*>(raw);
	EXPECT_EQ(Items(*numbersCopy), (std::vector<double>{ 1.5, -2.0 }));
	EXPECT_NE(numbersCopy->Data(), numbers.Data());
	doubles->DestroyValue(raw);

	// Defaults: an empty array in the block and an entry for the specials.
	alignas(8) uint8_t block[40];
	memset(block, 0xCD, sizeof(block));
	FSpecialInitList specials;
	strings->SetDefaultValue(block, 24, &specials);
	EXPECT_EQ(reinterpret_cast<FDynArray_String*>(block + 24)->Data(), nullptr);
	EXPECT_EQ(reinterpret_cast<FDynArray_String*>(block + 24)->Size(), 0u);
	ASSERT_EQ(specials.Size(), 1u);
	EXPECT_EQ(specials[0].first, strings);
	EXPECT_EQ(specials[0].second, 24u);
	strings->SetDefaultValue(nullptr, 8, &specials);
	EXPECT_EQ(specials.Size(), 2u);
}

TEST_F(DynArrayTypes, OnlyObjectArraysJoinThePointerArrayList)
{
	FDynArrayPointerList list;
	NewDynArray(BuiltinInt32)->SetPointerArray(nullptr, 0, &list);
	NewDynArray(NewPointer(BuiltinInt32, false))->SetPointerArray(nullptr, 8, &list);
	NewDynArray(NewClassPointer(RUNTIME_CLASS(DObject)))->SetPointerArray(nullptr, 16, &list);
	EXPECT_EQ(list.Size(), 0u);
	PDynArray* objects = NewDynArray(NewPointer(RUNTIME_CLASS(DObject), false));
	objects->SetPointerArray(nullptr, 24, &list);
	ASSERT_EQ(list.Size(), 1u);
	EXPECT_EQ(list[0].first, 24u);
	EXPECT_EQ(list[0].second, objects);

	// Through a fixed array of them and a struct holding one.
	PArray* fixed = NewArray(objects, 2);
	fixed->SetPointerArray(nullptr, 32, &list);
	ASSERT_EQ(list.Size(), 3u);
	EXPECT_EQ(list[1].first, 32u);
	EXPECT_EQ(list[2].first, 48u);
}

TEST_F(DynArrayTypes, SaveFormsAndEmptyArraysUnderAKey)
{
	PDynArray* ints = NewDynArray(BuiltinInt32);
	PDynArray* strings = NewDynArray(BuiltinString);
	FDynArray_I32 numbers = Make({ 3, -1, 7 });
	FDynArray_I32 none;
	FDynArray_String words = Strings({ "one", "", "three" });

	const std::string json = Saved([&](FSerializer& arc) {
		ints->WriteValue(arc, "numbers", &numbers);
		ints->WriteValue(arc, "none", &none);
		strings->WriteValue(arc, "words", &words);
		arc.BeginArray("nested");
		ints->WriteValue(arc, nullptr, &none);
		arc.EndArray();
	});
	// 4-byte integers are saved zero-extended, as older savegames hold them.
	EXPECT_EQ(json, "{\"numbers\":[3,4294967295,7],\"words\":[\"one\",\"\",\"three\"],\"nested\":[[]]}");

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	FDynArray_I32 readNumbers = Make({ 9, 9, 9, 9, 9 });
	EXPECT_TRUE(ints->ReadValue(reader, "numbers", &readNumbers));
	EXPECT_EQ(Items(readNumbers), (std::vector<int>{ 3, -1, 7 }));
	EXPECT_EQ(readNumbers.Max(), 3u);

	FDynArray_I32 readNone = Make({ 4 });
	EXPECT_FALSE(ints->ReadValue(reader, "none", &readNone));
	EXPECT_EQ(readNone.Size(), 0u);
	EXPECT_EQ(readNone.Data(), nullptr);

	FDynArray_String readWords = Strings({ "old" });
	EXPECT_TRUE(strings->ReadValue(reader, "words", &readWords));
	EXPECT_EQ(Items(readWords), (std::vector<std::string>{ "one", "", "three" }));

	ASSERT_TRUE(reader.BeginArray("nested"));
	FDynArray_I32 readNested = Make({ 1 });
	EXPECT_FALSE(ints->ReadValue(reader, nullptr, &readNested)) << "an empty array reads nothing";
	EXPECT_EQ(readNested.Size(), 0u);
	reader.EndArray();
	EXPECT_NO_THROW(reader.Close());
}

// ---------------------------------------------------------------------------
// Natives

using DynArrayNatives = NativeWorld;

const char* const Kinds[] = { "DynArray_I8", "DynArray_I16", "DynArray_I32", "DynArray_F32", "DynArray_F64",
	"DynArray_Ptr", "DynArray_Obj", "DynArray_String" };

const char* const Methods[] = { "Copy", "Move", "Append", "Find", "Push", "Pop", "Delete", "Insert", "ShrinkToFit",
	"Grow", "Resize", "Reserve", "Max", "Clear" };

TEST_F(DynArrayNatives, EveryKindRegistersEveryMethodWithBothEntries)
{
	for (const char* kind : Kinds)
	{
		for (const char* method : Methods)
		{
			const NativeFunctionRecord* record = Record(kind, method);
			ASSERT_NE(record, nullptr) << kind << "." << method;
			EXPECT_EQ(std::string(record->ClassName), std::string("F") + kind);
			EXPECT_NE(record->Entry, nullptr);
			EXPECT_NE(record->DirectEntry, nullptr) << kind << "." << method;
			ASSERT_NE(*record->Variable, nullptr);
		}
		const NativeFunctionRecord* pushv = Record(kind, "PushV");
		const bool variadic = strcmp(kind, "DynArray_I32") == 0 || strcmp(kind, "DynArray_String") == 0;
		EXPECT_EQ(pushv != nullptr, variadic) << kind;
		if (pushv != nullptr)
		{
			EXPECT_EQ(pushv->DirectEntry, nullptr) << "PushV has only the VM entry";
		}
	}
}

TEST_F(DynArrayNatives, NullSelfAbortsEveryMethodAndChangesNothing)
{
	FDynArray_I32 other = Make({ 1, 2 });
	FString text = "x";
	std::vector<uint8_t> codes = { 3, 0, 3 };
	for (const char* kind : Kinds)
	{
		std::vector<const char*> methods(std::begin(Methods), std::end(Methods));
		if (Record(kind, "PushV") != nullptr)
		{
			methods.push_back("PushV");
		}
		for (const char* method : methods)
		{
			SCOPED_TRACE(std::string(kind) + "." + method);
			VMFunction* function = Native(kind, method);
			ASSERT_NE(function, nullptr);
			// Arguments that would do something to a real array.
			const bool stringArgs = strcmp(kind, "DynArray_String") == 0;
			VMValue value = stringArgs ? VMValue(&text) : VMValue(1);
			VMValue params[] = { Null, Address(&other), value, VMValue(codes.data()) };
			int result = -7;
			VMReturn ret(&result);
			const auto outcome = CatchAbort([&] { VMCall(function, params, 4, &ret, 1); });
			EXPECT_TRUE(outcome.Aborted);
			EXPECT_EQ(outcome.Message, arraytest::NullSelfMessage);
			EXPECT_EQ(result, -7);
		}
	}
	EXPECT_EQ(Items(other), (std::vector<int>{ 1, 2 }));
}

TEST_F(DynArrayNatives, FindComparesInTheStorageForm)
{
	FDynArray_I8 bytes;
	FDynArray_I16 shorts;
	FDynArray_F32 floats;
	FDynArray_F64 doubles;
	FDynArray_I32 ints;
	FDynArray_String strings;
	FString five = "Five";
	FString lowerFive = "five";

	EXPECT_EQ(CallInt(Native("DynArray_I32", "Find"), { Address(&ints), VMValue(0) }), 0) << "empty: Count, which is 0";

	EXPECT_EQ(CallInt(Native("DynArray_I8", "Push"), { Address(&bytes), VMValue(5) }), 0);
	EXPECT_EQ(CallInt(Native("DynArray_I8", "Push"), { Address(&bytes), VMValue(-1) }), 1);
	EXPECT_EQ(Items(bytes), (std::vector<uint8_t>{ 5, 255 }));
	EXPECT_EQ(CallInt(Native("DynArray_I8", "Find"), { Address(&bytes), VMValue(261) }), 0);
	EXPECT_EQ(CallInt(Native("DynArray_I8", "Find"), { Address(&bytes), VMValue(255) }), 1);
	EXPECT_EQ(CallInt(Native("DynArray_I8", "Find"), { Address(&bytes), VMValue(6) }), 2);

	CallInt(Native("DynArray_I16", "Push"), { Address(&shorts), VMValue(70000) });
	EXPECT_EQ(Items(shorts), (std::vector<uint16_t>{ uint16_t(70000) }));
	EXPECT_EQ(CallInt(Native("DynArray_I16", "Find"), { Address(&shorts), VMValue(70000 - 65536) }), 0);

	CallInt(Native("DynArray_F32", "Push"), { Address(&floats), VMValue(0.1) });
	EXPECT_EQ(floats[0], 0.1f);
	EXPECT_EQ(CallInt(Native("DynArray_F32", "Find"), { Address(&floats), VMValue(0.1) }), 0);
	CallInt(Native("DynArray_F64", "Push"), { Address(&doubles), VMValue(double(0.1f)) });
	EXPECT_EQ(CallInt(Native("DynArray_F64", "Find"), { Address(&doubles), VMValue(0.1) }), 1) << "doubles compare exactly";

	CallInt(Native("DynArray_String", "Push"), { Address(&strings), VMValue(&five) });
	EXPECT_EQ(CallInt(Native("DynArray_String", "Find"), { Address(&strings), VMValue(&lowerFive) }), 1) << "case-sensitive";
	EXPECT_EQ(CallInt(Native("DynArray_String", "Find"), { Address(&strings), VMValue(&five) }), 0);

	int a = 0, b = 0;
	FDynArray_Ptr pointers = Make<void*>({ &a, &b });
	EXPECT_EQ(CallInt(Native("DynArray_Ptr", "Find"), { Address(&pointers), VMValue(static_cast<void*>(&b)) }), 1);
}

TEST_F(DynArrayNatives, PushVPushesConvertedValuesAndStopsAtABadOne)
{
	VMFunction* pushv = Native("DynArray_I32", "PushV");
	FDynArray_I32 ints;
	{
		uint8_t codes[] = { REGT_POINTER, REGT_INT, REGT_FLOAT, REGT_FLOAT, REGT_FLOAT };
		VMValue params[] = { Address(&ints), VMValue(1), VMValue(2.9), VMValue(-2.9), VMValue(1e300), VMValue(codes) };
		int result = 0;
		VMReturn ret(&result);
		EXPECT_EQ(VMCall(pushv, params, 6, &ret, 1), 1);
		EXPECT_EQ(Items(ints), (std::vector<int>{ 1, 2, -2, INT_MAX }));
		EXPECT_EQ(result, 3);
	}

	FDynArray_I32 four = Make({ 1, 2, 3, 4 });
	{
		uint8_t codes[] = { REGT_POINTER };
		VMValue params[] = { Address(&four), VMValue(codes) };
		int result = 0;
		VMReturn ret(&result);
		VMCall(pushv, params, 2, &ret, 1);
		EXPECT_EQ(result, 3);
		EXPECT_EQ(four.Size(), 4u);
	}
	{
		FDynArray_I32 empty;
		uint8_t codes[] = { REGT_POINTER };
		VMValue params[] = { Address(&empty), VMValue(codes) };
		int result = 0;
		VMReturn ret(&result);
		VMCall(pushv, params, 2, &ret, 1);
		EXPECT_EQ(result, -1);
	}
	{
		FString text = "no";
		uint8_t codes[] = { REGT_POINTER, REGT_INT, REGT_STRING, REGT_INT };
		VMValue params[] = { Address(&four), VMValue(5), VMValue(&text), VMValue(6), VMValue(codes) };
		const auto outcome = CatchAbort([&] { VMCall(pushv, params, 5, nullptr, 0); });
		EXPECT_TRUE(outcome.Aborted);
		EXPECT_EQ(outcome.Message, "VM execution aborted: Invalid parameter in pushv, int expected");
		EXPECT_EQ(Items(four), (std::vector<int>{ 1, 2, 3, 4, 5 })) << "what came before stays";
	}

	VMFunction* pushStrings = Native("DynArray_String", "PushV");
	FDynArray_String strings;
	FString first = "first";
	FString second = "second";
	{
		uint8_t codes[] = { REGT_POINTER, REGT_STRING, REGT_STRING };
		VMValue params[] = { Address(&strings), VMValue(&first), VMValue(&second), VMValue(codes) };
		EXPECT_EQ(CallInt(pushStrings, { params[0], params[1], params[2], params[3] }), 1);
		EXPECT_EQ(Items(strings), (std::vector<std::string>{ "first", "second" }));
	}
	{
		uint8_t codes[] = { REGT_POINTER, REGT_STRING, REGT_INT };
		VMValue params[] = { Address(&strings), VMValue(&first), VMValue(3), VMValue(codes) };
		const auto outcome = CatchAbort([&] { VMCall(pushStrings, params, 4, nullptr, 0); });
		EXPECT_EQ(outcome.Message, "VM execution aborted: Invalid parameter in pushv, string expected");
		EXPECT_EQ(Items(strings), (std::vector<std::string>{ "first", "second", "first" }));
	}
}

TEST_F(DynArrayNatives, DeleteClampsWithA32BitSum)
{
	struct Case
	{
		int size;
		int index;
		int count;
		std::vector<int> left;
	};
	const Case cases[] = {
		{ 3, 1, 100, { 0 } },
		{ 3, 3, 1, { 0, 1, 2 } },
		{ 3, -1, 1, { 0, 1, 2 } },
		{ 3, 0, -1, {} },
		{ 5, 2, -1, { 0, 1, 2, 3, 4 } },
		{ 5, 1, 2, { 0, 3, 4 } },
		{ 5, 4, 0, { 0, 1, 2, 3, 4 } },
	};
	VMFunction* remove = Native("DynArray_I32", "Delete");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.size) + " elements, Delete(" + std::to_string(c.index) + ", " + std::to_string(c.count) + ")");
		FDynArray_I32 array;
		for (int i = 0; i < c.size; i++)
		{
			array.Push(i);
		}
		const unsigned capacity = array.Max();
		Call(remove, { Address(&array), VMValue(c.index), VMValue(c.count) });
		EXPECT_EQ(Items(array), c.left);
		EXPECT_EQ(array.Max(), capacity) << "the storage stays";
	}

	FDynArray_String strings = Strings({ "a", "b", "c" });
	Call(Native("DynArray_String", "Delete"), { Address(&strings), VMValue(0), VMValue(2) });
	EXPECT_EQ(Items(strings), (std::vector<std::string>{ "c" }));
}

TEST_F(DynArrayNatives, InsertFillsTheGapAndRefusesNegativeIndices)
{
	FDynArray_I32 ints = Make({ 1, 2 });
	Call(Native("DynArray_I32", "Insert"), { Address(&ints), VMValue(5), VMValue(7) });
	EXPECT_EQ(Items(ints), (std::vector<int>{ 1, 2, 0, 0, 0, 7 }));
	Call(Native("DynArray_I32", "Insert"), { Address(&ints), VMValue(1), VMValue(9) });
	EXPECT_EQ(Items(ints), (std::vector<int>{ 1, 9, 2, 0, 0, 0, 7 }));
	Call(Native("DynArray_I32", "Insert"), { Address(&ints), VMValue(7), VMValue(8) });
	EXPECT_EQ(Items(ints), (std::vector<int>{ 1, 9, 2, 0, 0, 0, 7, 8 }));

	// Storage that held other values before must still read as zeros.
	FDynArray_F64 doubles = Make({ 1.0, 2.0, 3.0 });
	Call(Native("DynArray_F64", "Resize"), { Address(&doubles), VMValue(1) });
	Call(Native("DynArray_F64", "Insert"), { Address(&doubles), VMValue(3), VMValue(4.0) });
	EXPECT_EQ(Items(doubles), (std::vector<double>{ 1.0, 0.0, 0.0, 4.0 }));

	FDynArray_String strings = Strings({ "a", "b" });
	FString seven = "seven";
	Call(Native("DynArray_String", "Insert"), { Address(&strings), VMValue(5), VMValue(&seven) });
	EXPECT_EQ(Items(strings), (std::vector<std::string>{ "a", "b", "", "", "", "seven" }));

	for (int index : { -1, INT_MIN })
	{
		SCOPED_TRACE(index);
		const auto outcome = CatchAbort([&] { Call(Native("DynArray_I32", "Insert"), { Address(&ints), VMValue(index), VMValue(3) }); });
		EXPECT_TRUE(outcome.Aborted);
		EXPECT_EQ(outcome.Message.rfind("VM execution aborted: array access out of bounds.", 0), 0u) << outcome.Message;
		EXPECT_EQ(ints.Size(), 8u);
		const auto stringOutcome = CatchAbort([&] { Call(Native("DynArray_String", "Insert"), { Address(&strings), VMValue(index), VMValue(&seven) }); });
		EXPECT_TRUE(stringOutcome.Aborted);
		EXPECT_EQ(strings.Size(), 6u);
	}
}

TEST_F(DynArrayNatives, NegativeAmountsAbortAndChangeNothing)
{
	FDynArray_I32 ints = Make({ 1, 2, 3 });
	FDynArray_String strings = Strings({ "a", "b", "c" });
	FDynArray_Obj objects;
	objects.Push(nullptr);
	struct Target
	{
		const char* kind;
		void* array;
		std::function<unsigned()> size;
		unsigned count;
	};
	const Target targets[] = {
		{ "DynArray_I32", &ints, [&] { return ints.Size(); }, 3 },
		{ "DynArray_String", &strings, [&] { return strings.Size(); }, 3 },
		{ "DynArray_Obj", &objects, [&] { return objects.Size(); }, 1 },
	};
	for (const Target& target : targets)
	{
		for (const char* method : { "Resize", "Grow", "Reserve" })
		{
			for (int amount : { -1, -2, INT_MIN })
			{
				SCOPED_TRACE(std::string(target.kind) + "." + method + "(" + std::to_string(amount) + ")");
				int result = -7;
				VMReturn ret(&result);
				VMValue params[] = { Address(target.array), VMValue(amount) };
				const auto outcome = CatchAbort([&] { VMCall(Native(target.kind, method), params, 2, &ret, 1); });
				EXPECT_TRUE(outcome.Aborted);
				EXPECT_EQ(outcome.Message.rfind("VM execution aborted: array access out of bounds.", 0), 0u) << outcome.Message;
				EXPECT_EQ(result, -7);
				EXPECT_EQ(target.size(), target.count);
			}
		}
	}
	EXPECT_EQ(Items(strings), (std::vector<std::string>{ "a", "b", "c" }));
}

// An array grows by no element past its limit, whichever method asks; the
// abort gives the size asked for, and the arrays keep what they held
// without having grown their storage.
TEST_F(DynArrayNatives, GrowingPastTheSizeLimitAbortsAndChangesNothing)
{
	vmtest::GrowthLimits limits(1024, 100);
	const int limit = int(VMMaxArraySize);
	FDynArray_I32 full;
	full.Resize(unsigned(limit));
	FDynArray_I32 one = Make({ 7 });
	FDynArray_String strings = Strings({ "a" });
	const unsigned fullMax = full.Max(), oneMax = one.Max();
	std::vector<uint8_t> codes = { REGT_POINTER, REGT_INT, REGT_INT, REGT_POINTER };
	struct Case
	{
		const char* kind;
		const char* method;
		std::vector<VMValue> params;
		size_t asked;
	};
	const Case cases[] = {
		{ "DynArray_I32", "Push", { Address(&full), VMValue(1) }, VMMaxArraySize + 1 },
		{ "DynArray_I32", "Insert", { Address(&full), VMValue(0), VMValue(1) }, VMMaxArraySize + 1 },
		// A gap past the end, up to the last index a script int can name.
		{ "DynArray_I32", "Insert", { Address(&one), VMValue(limit), VMValue(1) }, VMMaxArraySize + 1 },
		{ "DynArray_String", "Insert", { Address(&strings), VMValue(INT_MAX), Address(strings.Data()) },
			size_t(INT_MAX) + 1 },
		{ "DynArray_I32", "Resize", { Address(&one), VMValue(limit + 1) }, VMMaxArraySize + 1 },
		{ "DynArray_String", "Resize", { Address(&strings), VMValue(INT_MAX) }, size_t(INT_MAX) },
		{ "DynArray_I32", "Reserve", { Address(&one), VMValue(limit) }, VMMaxArraySize + 1 },
		{ "DynArray_I32", "Grow", { Address(&one), VMValue(INT_MAX) }, size_t(INT_MAX) + 1 },
		{ "DynArray_I32", "Append", { Address(&full), Address(&one) }, VMMaxArraySize + 1 },
		{ "DynArray_I32", "PushV", { Address(&full), VMValue(1), VMValue(2), Address(codes.data()) }, VMMaxArraySize + 2 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.kind) + "." + c.method);
		std::vector<VMValue> params = c.params;
		int result = -7;
		VMReturn ret(&result);
		const auto outcome = CatchAbort([&] { VMCall(Native(c.kind, c.method), params.data(), int(params.size()), &ret, 1); });
		EXPECT_EQ(outcome.Message, "VM execution aborted: Array too large (" + std::to_string(c.asked) +
			" elements, the limit is " + std::to_string(VMMaxArraySize) + ")");
		EXPECT_EQ(result, -7);
		EXPECT_EQ(full.Size(), VMMaxArraySize);
		EXPECT_EQ(full.Max(), fullMax);
		EXPECT_EQ(Items(one), (std::vector<int>{ 7 }));
		EXPECT_EQ(one.Max(), oneMax);
		EXPECT_EQ(Items(strings), (std::vector<std::string>{ "a" }));
	}
	// Up to the limit itself everything fits.
	Call(Native("DynArray_I32", "Pop"), { Address(&full) });
	EXPECT_EQ(CallInt(Native("DynArray_I32", "Push"), { Address(&full), VMValue(9) }), limit - 1);
	Call(Native("DynArray_I32", "Resize"), { Address(&one), VMValue(limit) });
	EXPECT_EQ(one.Size(), VMMaxArraySize);
}

TEST_F(DynArrayNatives, GrowResizeReserveAndTheirNewElements)
{
	FDynArray_I32 ints = Make({ 5 });
	Call(Native("DynArray_I32", "Grow"), { Address(&ints), VMValue(20) });
	EXPECT_EQ(ints.Size(), 1u);
	EXPECT_EQ(ints.Max(), 24u) << "half again over 16";
	Call(Native("DynArray_I32", "Grow"), { Address(&ints), VMValue(23) });
	EXPECT_EQ(ints.Max(), 24u) << "nothing when the capacity suffices";
	Call(Native("DynArray_I32", "Grow"), { Address(&ints), VMValue(100) });
	EXPECT_EQ(ints.Max(), 101u) << "Count + n when that is more";

	FDynArray_I32 reused = Make({ 1, 2, 3, 4 });
	Call(Native("DynArray_I32", "Resize"), { Address(&reused), VMValue(1) });
	EXPECT_EQ(reused.Max(), 16u);
	Call(Native("DynArray_I32", "Resize"), { Address(&reused), VMValue(3) });
	EXPECT_EQ(Items(reused), (std::vector<int>{ 1, 0, 0 })) << "new elements are cleared";
	EXPECT_EQ(CallInt(Native("DynArray_I32", "Reserve"), { Address(&reused), VMValue(2) }), 3);
	EXPECT_EQ(Items(reused), (std::vector<int>{ 1, 0, 0, 0, 0 }));
	EXPECT_EQ(CallInt(Native("DynArray_I32", "Reserve"), { Address(&reused), VMValue(0) }), 5);

	FDynArray_Obj objects;
	EXPECT_EQ(CallInt(Native("DynArray_Obj", "Reserve"), { Address(&objects), VMValue(3) }), 0);
	EXPECT_EQ(Items(objects), (std::vector<DObject*>{ nullptr, nullptr, nullptr }));

	FDynArray_String strings = Strings({ "a", "b", "c" });
	Call(Native("DynArray_String", "Resize"), { Address(&strings), VMValue(1) });
	EXPECT_EQ(CallInt(Native("DynArray_String", "Reserve"), { Address(&strings), VMValue(2) }), 1);
	Call(Native("DynArray_String", "Resize"), { Address(&strings), VMValue(4) });
	EXPECT_EQ(Items(strings), (std::vector<std::string>{ "a", "", "", "" }));
}

TEST_F(DynArrayNatives, CopyMoveAndAppendIncludingOntoItself)
{
	VMFunction* copy = Native("DynArray_I32", "Copy");
	VMFunction* move = Native("DynArray_I32", "Move");
	VMFunction* append = Native("DynArray_I32", "Append");

	FDynArray_I32 self = Make({ 1, 2 });
	Call(move, { Address(&self), Address(&self) });
	EXPECT_EQ(Items(self), (std::vector<int>{ 1, 2 })) << "moving onto itself keeps the contents";
	Call(copy, { Address(&self), Address(&self) });
	EXPECT_EQ(Items(self), (std::vector<int>{ 1, 2 }));
	Call(append, { Address(&self), Address(&self) });
	EXPECT_EQ(Items(self), (std::vector<int>{ 1, 2, 1, 2 }));

	FDynArray_I32 target = Make({ 9, 9, 9 });
	Call(copy, { Address(&target), Address(&self) });
	EXPECT_EQ(Items(target), Items(self));
	EXPECT_EQ(target.Max(), 4u) << "an exact-size copy";
	EXPECT_NE(target.Data(), self.Data());

	FDynArray_I32 taker;
	int* storage = self.Data();
	Call(move, { Address(&taker), Address(&self) });
	EXPECT_EQ(taker.Data(), storage);
	EXPECT_EQ(Items(taker), (std::vector<int>{ 1, 2, 1, 2 }));
	EXPECT_EQ(self.Data(), nullptr);
	EXPECT_EQ(self.Size(), 0u);
	EXPECT_EQ(self.Max(), 0u);

	FDynArray_String strings = Strings({ "x", "y" });
	Call(Native("DynArray_String", "Move"), { Address(&strings), Address(&strings) });
	Call(Native("DynArray_String", "Append"), { Address(&strings), Address(&strings) });
	EXPECT_EQ(Items(strings), (std::vector<std::string>{ "x", "y", "x", "y" }));
	FDynArray_String otherStrings = Strings({ "z" });
	Call(Native("DynArray_String", "Copy"), { Address(&otherStrings), Address(&strings) });
	EXPECT_EQ(otherStrings[0].GetChars(), strings[0].GetChars()) << "copies share their buffers";

	const auto outcome = CatchAbort([&] { Call(copy, { Address(&target), Null }); });
	EXPECT_TRUE(outcome.Aborted);
	EXPECT_EQ(Items(target), (std::vector<int>{ 1, 2, 1, 2 }));
}

TEST_F(DynArrayNatives, PopShrinkToFitMaxAndClear)
{
	FDynArray_String strings;
	EXPECT_EQ(CallInt(Native("DynArray_String", "Pop"), { Address(&strings) }), 0);
	EXPECT_EQ(strings.Size(), 0u);
	strings = Strings({ "a", "b" });
	EXPECT_EQ(CallInt(Native("DynArray_String", "Pop"), { Address(&strings) }), 1);
	EXPECT_EQ(Items(strings), (std::vector<std::string>{ "a" }));

	FDynArray_F64 doubles = Make({ 1.0, 2.0, 3.0 });
	doubles.Grow(30);
	const int capacity = int(doubles.Max());
	Call(Native("DynArray_F64", "Clear"), { Address(&doubles) });
	EXPECT_EQ(doubles.Size(), 0u);
	EXPECT_EQ(CallInt(Native("DynArray_F64", "Max"), { Address(&doubles) }), capacity) << "Clear keeps the storage";
	Call(Native("DynArray_F64", "ShrinkToFit"), { Address(&doubles) });
	EXPECT_EQ(doubles.Data(), nullptr);
	EXPECT_EQ(CallInt(Native("DynArray_F64", "Max"), { Address(&doubles) }), 0);

	FDynArray_I8 bytes = Make<uint8_t>({ 1, 2 });
	bytes.Grow(40);
	Call(Native("DynArray_I8", "ShrinkToFit"), { Address(&bytes) });
	EXPECT_EQ(bytes.Max(), 2u);
	EXPECT_EQ(Items(bytes), (std::vector<uint8_t>{ 1, 2 }));
}

TEST_F(DynArrayNatives, DirectEntriesShareTheWork)
{
	FDynArray_I32 ints;
	auto push = reinterpret_cast<int (*)(FDynArray_I32*, int)>(Record("DynArray_I32", "Push")->DirectEntry);
	auto find = reinterpret_cast<int (*)(FDynArray_I32*, int)>(Record("DynArray_I32", "Find")->DirectEntry);
	auto resize = reinterpret_cast<void (*)(FDynArray_I32*, int)>(Record("DynArray_I32", "Resize")->DirectEntry);
	auto move = reinterpret_cast<void (*)(FDynArray_I32*, FDynArray_I32*)>(Record("DynArray_I32", "Move")->DirectEntry);
	EXPECT_EQ(push(&ints, 4), 0);
	EXPECT_EQ(push(&ints, 8), 1);
	EXPECT_EQ(find(&ints, 8), 1);
	move(&ints, &ints);
	EXPECT_EQ(Items(ints), (std::vector<int>{ 4, 8 }));
	const auto outcome = CatchAbort([&] { resize(&ints, -1); });
	EXPECT_TRUE(outcome.Aborted);
	EXPECT_EQ(ints.Size(), 2u);

	FDynArray_String strings;
	FString text = "direct";
	auto pushString = reinterpret_cast<int (*)(FDynArray_String*, const FString&)>(Record("DynArray_String", "Push")->DirectEntry);
	EXPECT_EQ(pushString(&strings, text), 0);
	EXPECT_EQ(Items(strings), (std::vector<std::string>{ "direct" }));
}

// ---------------------------------------------------------------------------
// Object arrays and the collector

class DynArrayCollection : public NativeWorld
{
protected:
	void SetUp() override
	{
		NativeWorld::SetUp();
		GC::AddMarkerFunc(&MarkHolder);
	}

	void TearDown() override
	{
		Holder = nullptr;
		GC::DelMarkerFunc(&MarkHolder);
		NativeWorld::TearDown();
	}

	static void MarkHolder()
	{
		if (Holder != nullptr)
		{
			GC::Mark(Holder);
		}
	}

	// A script class with one field: an array of objects.
	PClass* HolderClass(unsigned& fieldOffset)
	{
		PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass("DynArrayHolder", sizeof(DObject));
		cls->DefaultsBlock = static_cast<uint8_t*>(M_Calloc(cls->InstanceSize, 1));
		PField* field = cls->AddField("Items", NewDynArray(NewPointer(RUNTIME_CLASS(DObject), false)), 0);
		EXPECT_NE(field, nullptr);
		cls->InitializeDefaults();
		fieldOffset = unsigned(field->Offset);
		return cls;
	}

	static void StepUntil(CollectorState state)
	{
		for (int guard = 0; GC::State != state && guard < 100000; guard++)
		{
			GC::StepOnce();
		}
		ASSERT_EQ(GC::State, state);
	}

	static inline DObject* Holder = nullptr;
};

TEST_F(DynArrayCollection, ObjectsHeldOnlyByAnArraySurviveCollection)
{
	unsigned offset = 0;
	PClass* cls = HolderClass(offset);
	cls->BuildArrayPointers();
	ASSERT_EQ(cls->ArrayPointerCount, 1u);
	EXPECT_EQ(cls->ArrayPointerList[0].first, offset);

	Holder = cls->CreateNew();
	auto* items = reinterpret_cast<FDynArray_Obj*>(reinterpret_cast<uint8_t*>(Holder) + offset);
	EXPECT_EQ(items->Size(), 0u);
	DObject* kept = Create<DObject>();
	CallInt(Native("DynArray_Obj", "Push"), { Address(items), VMValue(kept) });
	GC::FullGC();
	EXPECT_FALSE(kept->Flags & FlagDestroyed);
	ASSERT_EQ(items->Size(), 1u);
	EXPECT_EQ((*items)[0], kept);

	Call(Native("DynArray_Obj", "Clear"), { Address(items) });
	GC::FullGC();
	Holder = nullptr;
	GC::FullGC();
}

TEST_F(DynArrayCollection, InstancesStartWithACopyOfTheDefaultArray)
{
	PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass("DynArrayDefaults", sizeof(DObject));
	cls->DefaultsBlock = static_cast<uint8_t*>(M_Calloc(cls->InstanceSize, 1));
	PField* field = cls->AddField("Words", NewDynArray(BuiltinString), 0);
	ASSERT_NE(field, nullptr);
	cls->InitializeDefaults();
	ASSERT_EQ(cls->SpecialInitList.Size(), 1u);
	auto* defaults = reinterpret_cast<FDynArray_String*>(cls->DefaultsBlock + field->Offset);
	EXPECT_EQ(defaults->Size(), 0u);
	defaults->Push(FString("from the defaults"));

	DObject* first = cls->CreateNew();
	DObject* second = cls->CreateNew();
	auto* firstWords = static_cast<FDynArray_String*>(first->ScriptVar("Words", nullptr));
	auto* secondWords = static_cast<FDynArray_String*>(second->ScriptVar("Words", nullptr));
	ASSERT_NE(firstWords, nullptr);
	EXPECT_EQ(Items(*firstWords), (std::vector<std::string>{ "from the defaults" }));
	EXPECT_NE(firstWords->Data(), defaults->Data()) << "each instance owns its storage";
	EXPECT_EQ((*firstWords)[0].GetChars(), (*defaults)[0].GetChars()) << "the strings share their buffers";
	FString added = "second only";
	CallInt(Native("DynArray_String", "Push"), { Address(secondWords), VMValue(&added) });
	EXPECT_EQ(firstWords->Size(), 1u);
	EXPECT_EQ(defaults->Size(), 1u);
	// Both instances and the defaults are destroyed with their classes; the
	// leak checker sees any string or storage left behind.
	first->Release();
	delete first;
	second->Release();
	delete second;
}

TEST_F(DynArrayCollection, StoringIntoAScannedArrayGreysTheObject)
{
	unsigned offset = 0;
	PClass* cls = HolderClass(offset);
	Holder = cls->CreateNew();
	auto* items = reinterpret_cast<FDynArray_Obj*>(reinterpret_cast<uint8_t*>(Holder) + offset);
	GC::FullGC();
	StepUntil(CollectorState::Propagate);
	while (!Holder->IsBlack() && GC::State == CollectorState::Propagate)
	{
		GC::StepOnce();
	}
	ASSERT_EQ(GC::State, CollectorState::Propagate);
	ASSERT_TRUE(Holder->IsBlack());

	struct Store
	{
		const char* method;
		bool withIndex;
	};
	std::vector<DObject*> late;
	for (const Store& store : { Store{ "Push", false }, Store{ "Insert", true } })
	{
		SCOPED_TRACE(store.method);
		DObject* object = Create<DObject>();
		ASSERT_TRUE(object->IsWhite());
		if (store.withIndex)
		{
			Call(Native("DynArray_Obj", store.method), { Address(items), VMValue(0), VMValue(object) });
		}
		else
		{
			Call(Native("DynArray_Obj", store.method), { Address(items), VMValue(object) });
		}
		EXPECT_FALSE(object->IsWhite()) << "the barrier greyed it";
		late.push_back(object);
	}
	FDynArray_Obj source;
	source.Push(Create<DObject>());
	Call(Native("DynArray_Obj", "Append"), { Address(items), Address(&source) });
	EXPECT_FALSE(source[0]->IsWhite());
	late.push_back(source[0]);

	StepUntil(CollectorState::Pause);
	for (DObject* object : late)
	{
		EXPECT_FALSE(object->Flags & FlagDestroyed) << "swept although stored";
	}
	Holder = nullptr;
	GC::FullGC();
}

}
