// Script maps: the map types with their backing structs and method
// overrides, their values, the natives of the sixteen storage layouts and
// the collector's view of object values.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "objects/garbage_collector.h"
#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "map_test_support.h"

namespace
{

using maptest::Arg;
using maptest::Call;
using maptest::CallFor;
using maptest::CallForSample;
using maptest::LayoutValue;
using maptest::MapWorld;
using maptest::NullSelfMessage;
using maptest::Sample;
using maptest::TypedValue;
using vmtest::CatchAbort;
using vmtest::Address;

std::string ErrorOf(const std::function<void()>& run)
{
	try
	{
		run();
	}
	catch (CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "(no error)";
}

// Restores the collector's state and gray list after a test that stepped in.
struct CollectorStateGuard
{
	CollectorState state = GC::State;
	~CollectorStateGuard()
	{
		GC::State = state;
	}
};

// ---------------------------------------------------------------------------
// Every layout

// The bodies run once per layout through the layout's plain description, so
// each is compiled once; the typed suite below only hands each its layout.
class MapLayoutChecks : public MapWorld
{
protected:
	explicit MapLayoutChecks(const maptest::LayoutCase& layout) : layout(layout) {}

	PMap* Type() { return layout.NewMapType(); }
	VMFunction* Method(const char* name) { return Native(layout.MapName().c_str(), name); }
	FNMapInfo* Info(LayoutValue& map) { return layout.Info(map.get()); }

	void Insert(void* map, const Sample& key, const Sample& value)
	{
		Call(Method("Insert"), { Address(map), key.Arg(), value.Arg() });
	}
	Sample Get(void* map, const Sample& key) { return CallForSample(Method("Get"), layout.ValueForm, { Address(map), key.Arg() }); }
	unsigned Count(void* map) { return CallFor<unsigned>(Method("CountUsed"), { Address(map) }); }
	int Has(void* map, const Sample& key) { return CallFor<int>(Method("CheckKey"), { Address(map), key.Arg() }); }

	void Fill(void* map, int count)
	{
		for (int i = 0; i < count; i++)
		{
			Insert(map, layout.SampleKey(i), layout.SampleValue(i));
		}
	}

	void RunTypesSelectTheLayoutAndItsRegisteredNatives();
	void RunLookupsAndChangesThroughTheVMEntries();
	void RunCopyMoveAndSwapKeepEachMapsRecord();
	void RunCopyMoveAndSwapWithItselfKeepTheContents();
	void RunNullSelfAbortsEveryMethodAndChangesNothing();
	void RunDirectEntriesDoTheSameWork();

	const maptest::LayoutCase& layout;
};

void MapLayoutChecks::RunTypesSelectTheLayoutAndItsRegisteredNatives()
{
	PMap* map = Type();
	EXPECT_EQ(map->BackingKind, layout.Kind);
	EXPECT_EQ(map->BackingStruct->ContainerName, FName(layout.MapName().c_str()));
	EXPECT_TRUE(map->BackingStruct->NativeStruct);
	PMapIterator* iterator = layout.NewIteratorType();
	EXPECT_EQ(iterator->BackingKind, layout.Kind);
	EXPECT_EQ(iterator->BackingStruct->ContainerName, FName(layout.IteratorName().c_str()));

	for (const char* method : { "Copy", "Move", "Swap", "Clear", "CountUsed", "CheckKey", "Insert", "InsertNew",
			 "Remove", "Get", "GetIfExists", "CheckValue" })
	{
		const NativeFunctionRecord* record = Record(layout.MapName().c_str(), method);
		ASSERT_NE(record, nullptr) << method;
		EXPECT_NE(record->DirectEntry, nullptr) << method;
		EXPECT_EQ(std::string(record->ClassName), "F" + layout.MapName());
	}
	for (const char* method : { "Init", "ReInit", "Valid", "Next", "GetKey", "GetValue", "SetValue" })
	{
		const NativeFunctionRecord* record = Record(layout.IteratorName().c_str(), method);
		ASSERT_NE(record, nullptr) << method;
		EXPECT_NE(record->DirectEntry, nullptr) << method;
	}

	// The overrides are implemented by the natives the compiler would find.
	for (const char* method : { "Get", "GetIfExists", "CheckKey", "CheckValue", "Insert", "InsertNew", "Remove" })
	{
		PFunction** function = map->MethodOverrides.CheckKey(FName(method));
		ASSERT_NE(function, nullptr) << method;
		EXPECT_EQ((*function)->Variants[0].Implementation, Method(method)) << method;
	}
	for (const char* method : { "GetKey", "GetValue", "SetValue" })
	{
		PFunction** function = iterator->MethodOverrides.CheckKey(FName(method));
		ASSERT_NE(function, nullptr) << method;
		EXPECT_EQ((*function)->Variants[0].Implementation, Native(layout.IteratorName().c_str(), method));
	}
}

void MapLayoutChecks::RunLookupsAndChangesThroughTheVMEntries()
{
	const Sample none = layout.DefaultValue();
	LayoutValue map(Type());
	FNMapInfo* info = Info(map);
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->Owner, map.address());
	EXPECT_EQ(Count(map.get()), 0u);

	Fill(map.get(), 3);
	EXPECT_EQ(Count(map.get()), 3u);
	EXPECT_EQ(Get(map.get(), layout.SampleKey(1)), layout.SampleValue(1));
	EXPECT_EQ(Has(map.get(), layout.SampleKey(2)), 1);
	EXPECT_EQ(Has(map.get(), layout.SampleKey(9)), 0);

	// Readers of absent keys change nothing.
	int revision = info->Revision;
	const Sample absent = layout.SampleKey(9);
	const Sample present = layout.SampleKey(2);
	EXPECT_EQ(CallForSample(Method("GetIfExists"), layout.ValueForm, { Address(map.get()), absent.Arg() }), none);
	const Sample first = layout.SampleKey(0);
	EXPECT_EQ(CallForSample(Method("GetIfExists"), layout.ValueForm, { Address(map.get()), first.Arg() }),
		layout.SampleValue(0));
	{
		maptest::SampleSlot value(layout.ValueForm);
		maptest::ResultSlot<int> found;
		VMReturn returns[2] = { value.Return(), found.Return() };
		VMValue params[2] = { Address(map.get()), absent.Arg() };
		EXPECT_EQ(VMCall(Method("CheckValue"), params, 2, returns, 2), 2);
		EXPECT_EQ(value.Get(), none);
		EXPECT_EQ(found.Get(), 0);
		params[1] = present.Arg();
		EXPECT_EQ(VMCall(Method("CheckValue"), params, 2, returns, 2), 2);
		EXPECT_EQ(value.Get(), layout.SampleValue(2));
		EXPECT_EQ(found.Get(), 1);
	}
	EXPECT_EQ(Count(map.get()), 3u);
	EXPECT_EQ(info->Revision, revision);

	// Get of an absent key adds it with the default, whether or not the
	// caller takes the result.
	EXPECT_EQ(Get(map.get(), layout.SampleKey(5)), none);
	EXPECT_EQ(Count(map.get()), 4u);
	EXPECT_EQ(info->Revision, revision + 1);
	const Sample unread = layout.SampleKey(6);
	Call(Method("Get"), { Address(map.get()), unread.Arg() });
	EXPECT_EQ(Count(map.get()), 5u);
	EXPECT_EQ(Get(map.get(), layout.SampleKey(1)), layout.SampleValue(1));
	EXPECT_EQ(info->Revision, revision + 2) << "Get of a present key changes nothing";

	// Insert overwrites; InsertNew resets a present key to the default.
	Insert(map.get(), first, layout.SampleValue(3));
	EXPECT_EQ(Get(map.get(), first), layout.SampleValue(3));
	EXPECT_EQ(Count(map.get()), 5u);
	Call(Method("InsertNew"), { Address(map.get()), first.Arg() });
	EXPECT_EQ(Get(map.get(), first), none);
	const Sample fresh = layout.SampleKey(7);
	Call(Method("InsertNew"), { Address(map.get()), fresh.Arg() });
	EXPECT_EQ(Count(map.get()), 6u);
	EXPECT_EQ(info->Revision, revision + 5);

	// Remove of an absent key still counts as a change.
	Call(Method("Remove"), { Address(map.get()), absent.Arg() });
	EXPECT_EQ(Count(map.get()), 6u);
	EXPECT_EQ(info->Revision, revision + 6);
	const Sample second = layout.SampleKey(1);
	Call(Method("Remove"), { Address(map.get()), second.Arg() });
	EXPECT_EQ(Count(map.get()), 5u);
	EXPECT_EQ(Has(map.get(), second), 0);

	Call(Method("Clear"), { Address(map.get()) });
	EXPECT_EQ(Count(map.get()), 0u);
	EXPECT_EQ(layout.NodeCount(map.get()), 1u);
	EXPECT_EQ(info->Revision, revision + 8);
	EXPECT_EQ(Info(map), info) << "a map keeps its record for life";
}

void MapLayoutChecks::RunCopyMoveAndSwapKeepEachMapsRecord()
{
	LayoutValue source(Type());
	LayoutValue target(Type());
	Fill(source.get(), 5);
	const int sourceRevision = Info(source)->Revision;
	const int targetRevision = Info(target)->Revision;

	Call(Method("Copy"), { Address(target.get()), Address(source.get()) });
	EXPECT_EQ(Count(target.get()), 5u);
	EXPECT_EQ(layout.NodeCount(target.get()), 8u);
	EXPECT_EQ(Count(source.get()), 5u);
	for (int i = 0; i < 5; i++)
	{
		EXPECT_EQ(Get(target.get(), layout.SampleKey(i)), layout.SampleValue(i));
	}
	EXPECT_EQ(Info(target)->Revision, targetRevision + 1);
	EXPECT_EQ(Info(source)->Revision, sourceRevision);
	EXPECT_NE(Info(target), Info(source));

	// Copies are sized for what they hold.
	LayoutValue four(Type());
	Fill(four.get(), 4);
	LayoutValue sized(Type());
	Call(Method("Copy"), { Address(sized.get()), Address(four.get()) });
	EXPECT_EQ(layout.NodeCount(sized.get()), 4u);
	LayoutValue empty(Type());
	Call(Method("Copy"), { Address(sized.get()), Address(empty.get()) });
	EXPECT_EQ(layout.NodeCount(sized.get()), 1u);
	EXPECT_EQ(Count(sized.get()), 0u);

	LayoutValue moved(Type());
	Call(Method("Move"), { Address(moved.get()), Address(target.get()) });
	EXPECT_EQ(Count(moved.get()), 5u);
	EXPECT_EQ(Get(moved.get(), layout.SampleKey(4)), layout.SampleValue(4));
	EXPECT_EQ(Count(target.get()), 0u);
	EXPECT_EQ(layout.NodeCount(target.get()), 1u);
	EXPECT_EQ(Info(target)->Revision, targetRevision + 2);
	EXPECT_EQ(Info(moved)->Revision, 1);

	Call(Method("Swap"), { Address(four.get()), Address(moved.get()) });
	EXPECT_EQ(Count(four.get()), 5u);
	EXPECT_EQ(Count(moved.get()), 4u);
	EXPECT_EQ(Get(four.get(), layout.SampleKey(4)), layout.SampleValue(4));
	EXPECT_EQ(Has(moved.get(), layout.SampleKey(4)), 0);
	EXPECT_EQ(Info(moved)->Revision, 2);
	EXPECT_EQ(Info(moved)->Owner, moved.address());
	EXPECT_EQ(Info(four)->Owner, four.address());
}

// A map copied or moved onto itself keeps its contents.
void MapLayoutChecks::RunCopyMoveAndSwapWithItselfKeepTheContents()
{
	LayoutValue map(Type());
	Fill(map.get(), 3);
	for (const char* method : { "Copy", "Move", "Swap" })
	{
		const int revision = Info(map)->Revision;
		Call(Method(method), { Address(map.get()), Address(map.get()) });
		EXPECT_EQ(Count(map.get()), 3u) << method;
		for (int i = 0; i < 3; i++)
		{
			EXPECT_EQ(Get(map.get(), layout.SampleKey(i)), layout.SampleValue(i)) << method;
		}
		EXPECT_GT(Info(map)->Revision, revision) << method;
	}
}

void MapLayoutChecks::RunNullSelfAbortsEveryMethodAndChangesNothing()
{
	LayoutValue map(Type());
	Fill(map.get(), 2);
	const int revision = Info(map)->Revision;
	const Sample key = layout.SampleKey(5);
	const Sample value = layout.SampleValue(3);
	const VMValue null(static_cast<void*>(nullptr));

	struct Case
	{
		const char* method;
		std::vector<VMValue> params;
		int results;
	};
	const Case cases[] = {
		{ "Copy", { null, Address(map.get()) }, 0 },
		{ "Move", { null, Address(map.get()) }, 0 },
		{ "Swap", { null, Address(map.get()) }, 0 },
		{ "Clear", { null }, 0 },
		{ "CountUsed", { null }, 1 },
		{ "CheckKey", { null, key.Arg() }, 1 },
		{ "Insert", { null, key.Arg(), value.Arg() }, 0 },
		{ "InsertNew", { null, key.Arg() }, 0 },
		{ "Remove", { null, key.Arg() }, 0 },
		{ "Get", { null, key.Arg() }, 1 },
		{ "GetIfExists", { null, key.Arg() }, 1 },
		{ "CheckValue", { null, key.Arg() }, 2 },
	};
	for (const Case& test : cases)
	{
		maptest::SampleSlot first(layout.ValueForm);
		maptest::ResultSlot<int> second;
		VMReturn returns[2] = { first.Return(), second.Return() };
		std::vector<VMValue> params = test.params;
		const auto outcome = CatchAbort([&] {
			VMCall(Method(test.method), params.data(), int(params.size()), returns, test.results);
		});
		EXPECT_TRUE(outcome.Aborted) << test.method;
		EXPECT_EQ(outcome.Message, NullSelfMessage) << test.method;
	}
	EXPECT_EQ(Count(map.get()), 2u);
	EXPECT_EQ(Info(map)->Revision, revision);
	EXPECT_EQ(Get(map.get(), layout.SampleKey(1)), layout.SampleValue(1));
}

// The direct entries registered with each native do the same work with
// typed arguments.
void MapLayoutChecks::RunDirectEntriesDoTheSameWork()
{
	auto direct = [this](const char* method) { return Record(layout.MapName().c_str(), method)->DirectEntry; };
	LayoutValue map(Type());
	LayoutValue other(Type());

	auto count = reinterpret_cast<unsigned (*)(void*)>(direct("CountUsed"));
	auto copy = reinterpret_cast<void (*)(void*, void*)>(direct("Copy"));
	for (int i = 0; i < 3; i++)
	{
		maptest::DirectInsert(direct("Insert"), layout.KeyForm, layout.ValueForm, map.get(), layout.SampleKey(i),
			layout.SampleValue(i));
	}
	EXPECT_EQ(count(map.get()), 3u);
	EXPECT_EQ(maptest::DirectCheckKey(direct("CheckKey"), layout.KeyForm, map.get(), layout.SampleKey(2)), 1);
	copy(other.get(), map.get());
	EXPECT_EQ(count(other.get()), 3u);

	EXPECT_EQ(maptest::DirectLookup(direct("Get"), layout.KeyForm, layout.ValueForm, other.get(), layout.SampleKey(1)),
		layout.SampleValue(1));
	int found = -1;
	EXPECT_EQ(maptest::DirectLookup(direct("CheckValue"), layout.KeyForm, layout.ValueForm, other.get(),
				  layout.SampleKey(8), &found),
		layout.DefaultValue());
	EXPECT_EQ(found, 0);
	EXPECT_EQ(count(other.get()), 3u);
}

template<class L>
class MapLayouts : public MapLayoutChecks
{
protected:
	MapLayouts() : MapLayoutChecks(maptest::CaseOf<L>()) {}
};
TYPED_TEST_SUITE(MapLayouts, maptest::AllLayouts, maptest::LayoutNameGenerator);

TYPED_TEST(MapLayouts, TypesSelectTheLayoutAndItsRegisteredNatives)
{
	this->RunTypesSelectTheLayoutAndItsRegisteredNatives();
}

TYPED_TEST(MapLayouts, LookupsAndChangesThroughTheVMEntries)
{
	this->RunLookupsAndChangesThroughTheVMEntries();
}

TYPED_TEST(MapLayouts, CopyMoveAndSwapKeepEachMapsRecord)
{
	this->RunCopyMoveAndSwapKeepEachMapsRecord();
}

TYPED_TEST(MapLayouts, CopyMoveAndSwapWithItselfKeepTheContents)
{
	this->RunCopyMoveAndSwapWithItselfKeepTheContents();
}

TYPED_TEST(MapLayouts, NullSelfAbortsEveryMethodAndChangesNothing)
{
	this->RunNullSelfAbortsEveryMethodAndChangesNothing();
}

TYPED_TEST(MapLayouts, DirectEntriesDoTheSameWork)
{
	this->RunDirectEntriesDoTheSameWork();
}

// ---------------------------------------------------------------------------
// Types

using MapTypes = MapWorld;

TEST_F(MapTypes, BackingStructsAndKindsFollowTheKeyAndValueTypes)
{
	PMap* floats = NewMap(BuiltinString, BuiltinFloat64);
	EXPECT_STREQ(floats->BackingStruct->ContainerName.GetChars(), "Map_Str_F64");
	EXPECT_EQ(floats->BackingKind, 12);
	PMap* strings = NewMap(BuiltinInt32, BuiltinString);
	EXPECT_STREQ(strings->BackingStruct->ContainerName.GetChars(), "Map_I32_Str");
	EXPECT_EQ(strings->BackingKind, 7);
	EXPECT_EQ(NewMap(BuiltinInt32, BuiltinString), strings) << "one type per key and value";
	EXPECT_EQ(NewStruct("Map_I32_Str", nullptr, true), strings->BackingStruct);
	EXPECT_STREQ(strings->DescriptiveName(), "Map<SInt4, String>");
	EXPECT_EQ(strings->Size, 32u);
	EXPECT_EQ(strings->Align, 8u);
	EXPECT_EQ(strings->TypeTableKind, FName(NAME_Map));

	// Every 4-byte integer type keys like an integer; signedness does not
	// change the layout.
	EXPECT_EQ(NewMap(BuiltinName, BuiltinInt8)->BackingKind, 0);
	EXPECT_EQ(NewMap(BuiltinTextureID, BuiltinUInt16)->BackingKind, 1);
	EXPECT_EQ(NewMap(BuiltinUInt32, BuiltinFloat32)->BackingKind, 3);
	EXPECT_EQ(NewMap(BuiltinString, NewPointer(BuiltinInt32, false))->BackingKind, 14);
	EXPECT_EQ(NewMap(BuiltinString, NewPointer(RUNTIME_CLASS(DObject), false))->BackingKind, 13);

	PMapIterator* iterator = NewMapIterator(BuiltinString, BuiltinFloat64);
	EXPECT_STREQ(iterator->BackingStruct->ContainerName.GetChars(), "MapIterator_Str_F64");
	EXPECT_EQ(iterator->BackingKind, 12);
	EXPECT_STREQ(iterator->DescriptiveName(), "MapIterator<String, Float8>");
	EXPECT_EQ(iterator->Size, 32u);
	EXPECT_EQ(iterator->TypeTableKind, FName(NAME_MapIterator));
	EXPECT_EQ(NewMapIterator(BuiltinString, BuiltinFloat64), iterator);
	EXPECT_NE(static_cast<PType*>(iterator), static_cast<PType*>(floats));
}

TEST_F(MapTypes, UnsupportedKeysAndValuesAreRefused)
{
	PType* longInteger = new PInt(8, false);
	PStruct* record = NewStruct("MapTestRecord", nullptr, false);
	record->AddField("A", BuiltinInt32, 0);
	const std::pair<PType*, PType*> refused[] = {
		{ BuiltinInt16, BuiltinInt32 },
		{ BuiltinInt8, BuiltinInt32 },
		{ BuiltinFloat64, BuiltinInt32 },
		{ BuiltinVoidPointer, BuiltinInt32 },
		{ BuiltinInt32, longInteger },
		{ BuiltinInt32, BuiltinVector2 },
		{ BuiltinString, BuiltinFVector3 },
		{ BuiltinInt32, record },
		{ BuiltinInt32, BuiltinVoid },
	};
	for (const auto& [key, value] : refused)
	{
		SCOPED_TRACE(std::string(key->DescriptiveName()) + " -> " + value->DescriptiveName());
		EXPECT_EQ(ErrorOf([&] { NewMap(key, value); }), "Unsupported map requested");
		EXPECT_EQ(ErrorOf([&] { NewMapIterator(key, value); }), "Unsupported map requested");
		FString name;
		EXPECT_EQ(ErrorOf([&] { PMapBackingClass(key, value, name); }), "Unsupported map requested");
	}
	longInteger->~PType();
}

TEST_F(MapTypes, OverridesDeclareTheMethodsWithTheKeyAndValueTypes)
{
	PMap* map = NewMap(BuiltinName, BuiltinString);
	PType* self = NewPointer(map->BackingStruct, false);
	struct Expected
	{
		const char* method;
		std::vector<PType*> results;
		std::vector<PType*> arguments;
		std::vector<const char*> names;
		uint32_t flags;
	};
	const Expected expected[] = {
		{ "Get", { BuiltinString }, { self, BuiltinName }, { "self", "Key" }, 0x0A },
		{ "GetIfExists", { BuiltinString }, { self, BuiltinName }, { "self", "Key" }, 0x1A },
		{ "CheckKey", { BuiltinBool }, { self, BuiltinName }, { "self", "Key" }, 0x1A },
		{ "CheckValue", { BuiltinString, BuiltinBool }, { self, BuiltinName }, { "self", "Key" }, 0x1A },
		{ "Insert", {}, { self, BuiltinName, BuiltinString }, { "self", "Key", "Value" }, 0x0A },
		{ "InsertNew", {}, { self, BuiltinName }, { "self", "Key" }, 0x0A },
		{ "Remove", {}, { self, BuiltinName }, { "self", "Key" }, 0x0A },
	};
	EXPECT_EQ(map->MethodOverrides.CountUsed(), std::size(expected));
	for (const Expected& method : expected)
	{
		SCOPED_TRACE(method.method);
		PFunction** found = map->MethodOverrides.CheckKey(FName(method.method));
		ASSERT_NE(found, nullptr);
		PFunction* function = *found;
		EXPECT_EQ(function->OwningClass, map->BackingStruct);
		ASSERT_EQ(function->Variants.Size(), 1u);
		const PFunction::Variant& variant = function->Variants[0];
		EXPECT_EQ(variant.Flags, method.flags);
		EXPECT_EQ(variant.UseFlags, 0xF);
		EXPECT_EQ(variant.SelfClass, map->BackingStruct);
		EXPECT_EQ(std::vector<PType*>(variant.Prototype->ResultTypes.begin(), variant.Prototype->ResultTypes.end()),
			method.results);
		EXPECT_EQ(std::vector<PType*>(variant.Prototype->ArgTypes.begin(), variant.Prototype->ArgTypes.end()),
			method.arguments);
		ASSERT_EQ(variant.ArgumentNames.Size(), method.names.size());
		for (size_t i = 0; i < method.names.size(); i++)
		{
			EXPECT_EQ(variant.ArgumentNames[i], FName(method.names[i]));
			EXPECT_EQ(variant.ArgumentFlags[i], i == 0 ? 0x1010u : 0u);
		}
		EXPECT_EQ(variant.Implementation, Native("Map_I32_Str", method.method));
	}

	PMapIterator* iterator = NewMapIterator(BuiltinName, BuiltinString);
	EXPECT_EQ(iterator->MethodOverrides.CountUsed(), 4u);
	// Init takes a map of the iterator's own types by reference, whatever
	// the key type's layout shares with others.
	const PFunction::Variant& init = (*iterator->MethodOverrides.CheckKey(FName("Init")))->Variants[0];
	ASSERT_EQ(init.Prototype->ArgTypes.Size(), 2u);
	EXPECT_EQ(init.Prototype->ArgTypes[1], NewPointer(NewMap(BuiltinName, BuiltinString)));
	EXPECT_EQ(init.ArgumentFlags[1], uint32_t(VARF_Ref));
	ASSERT_EQ(init.Prototype->ResultTypes.Size(), 1u);
	EXPECT_EQ(init.Prototype->ResultTypes[0], BuiltinBool);
	EXPECT_EQ(init.Implementation, Native("MapIterator_I32_Str", "Init"));
	const PFunction::Variant& getKey = (*iterator->MethodOverrides.CheckKey(FName("GetKey")))->Variants[0];
	ASSERT_EQ(getKey.Prototype->ResultTypes.Size(), 1u);
	EXPECT_EQ(getKey.Prototype->ResultTypes[0], BuiltinName);
	EXPECT_EQ(getKey.Prototype->ArgTypes.Size(), 1u);
	EXPECT_EQ(getKey.Flags, 0x0Au);
	const PFunction::Variant& setValue = (*iterator->MethodOverrides.CheckKey(FName("SetValue")))->Variants[0];
	ASSERT_EQ(setValue.Prototype->ArgTypes.Size(), 2u);
	EXPECT_EQ(setValue.Prototype->ArgTypes[1], BuiltinString);
	EXPECT_EQ(setValue.ArgumentNames[1], FName("Value"));
	EXPECT_EQ(setValue.Implementation, Native("MapIterator_I32_Str", "SetValue"));
}

TEST_F(MapTypes, DefaultsAreRecordedForConstructionAndObjectMapsForMarking)
{
	PMap* objects = NewMap(BuiltinInt32, NewPointer(RUNTIME_CLASS(DObject), false));
	PMap* numbers = NewMap(BuiltinInt32, BuiltinInt32);
	PMapIterator* iterator = NewMapIterator(BuiltinInt32, BuiltinInt32);

	alignas(8) uint8_t block[80] = {};
	FSpecialInitList specials;
	objects->SetDefaultValue(block, 8, &specials);
	iterator->SetDefaultValue(block, 40, &specials);
	ASSERT_EQ(specials.Size(), 2u);
	EXPECT_EQ(specials[0].first, objects);
	EXPECT_EQ(specials[0].second, 8u);
	EXPECT_EQ(specials[1].first, iterator);
	auto* built = reinterpret_cast<FMap_I32_Obj*>(block + 8);
	ASSERT_NE(built->Info, nullptr);
	EXPECT_EQ(built->Info->Owner, built);
	EXPECT_EQ(built->Map.NodeCount(), 1u);
	objects->DestroyValue(block + 8);
	iterator->DestroyValue(block + 40);
	objects->DestroyValue(block + 8);

	// Without a list to record it a map built here could never be destroyed.
	EXPECT_EQ(ErrorOf([&] { numbers->SetDefaultValue(block, 8, nullptr); }), "null special");
	EXPECT_EQ(ErrorOf([&] { iterator->SetDefaultValue(block, 8, nullptr); }), "null special");

	FMapPointerList pointers;
	objects->SetPointerMap(nullptr, 16, &pointers);
	numbers->SetPointerMap(nullptr, 48, &pointers);
	ASSERT_EQ(pointers.Size(), 1u);
	EXPECT_EQ(pointers[0].first, 16u);
	EXPECT_EQ(pointers[0].second, objects);
}

// ---------------------------------------------------------------------------
// Values

using MapValues = MapWorld;

TEST_F(MapValues, NarrowValuesKeepTheirLowBitsAndReadBackZeroExtended)
{
	struct Case
	{
		PType* valueType;
		const char* backing;
		int stored;
		int expected;
	};
	const Case cases[] = {
		{ BuiltinInt8, "Map_I32_I8", -1, 255 },
		{ BuiltinUInt8, "Map_I32_I8", 0x1FF, 255 },
		{ BuiltinInt16, "Map_I32_I16", -1, 65535 },
		{ BuiltinUInt16, "Map_I32_I16", 0x12345, 0x2345 },
		{ BuiltinInt32, "Map_I32_I32", -1, -1 },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.backing);
		PMap* type = NewMap(BuiltinInt32, test.valueType);
		TypedValue<uint8_t> map(type);
		Call(Native(test.backing, "Insert"), { Address(map.get()), VMValue(7), VMValue(test.stored) });
		EXPECT_EQ(CallFor<int>(Native(test.backing, "Get"), { Address(map.get()), VMValue(7) }), test.expected);
	}

	TypedValue<FMap_I32_F32> singles(NewMap(BuiltinInt32, BuiltinFloat32));
	Call(Native("Map_I32_F32", "Insert"), { Address(singles.get()), VMValue(1), VMValue(0.1) });
	EXPECT_EQ(CallFor<double>(Native("Map_I32_F32", "Get"), { Address(singles.get()), VMValue(1) }), double(0.1f));
	TypedValue<FMap_I32_F64> doubles(NewMap(BuiltinInt32, BuiltinFloat64));
	Call(Native("Map_I32_F64", "Insert"), { Address(doubles.get()), VMValue(1), VMValue(0.1) });
	EXPECT_EQ(CallFor<double>(Native("Map_I32_F64", "Get"), { Address(doubles.get()), VMValue(1) }), 0.1);
}

// A map holds no more entries than a dynamic array may hold elements: a new
// key past that ends the script, however it would come in, while a key it
// holds already is still replaced and read.
TEST_F(MapValues, NewKeysPastTheSizeLimitAbortAndHeldOnesStillChange)
{
	vmtest::GrowthLimits limits(1024, 4);
	TypedValue<FMap_I32_I32> map(NewMap(BuiltinInt32, BuiltinInt32));
	for (int key = 0; key < 4; key++)
	{
		Call(Native("Map_I32_I32", "Insert"), { Address(map.get()), VMValue(key), VMValue(key) });
	}
	const std::string refused = "VM execution aborted: Map too large (5 entries, the limit is 4)";
	for (const char* method : { "Insert", "InsertNew", "Get" })
	{
		SCOPED_TRACE(method);
		VMValue params[] = { Address(map.get()), VMValue(9), VMValue(9) };
		int result = -7;
		VMReturn ret(&result);
		EXPECT_EQ(CatchAbort([&] { VMCall(Native("Map_I32_I32", method), params, 3, &ret, 1); }).Message, refused);
		EXPECT_EQ(MapCountUsed(map.get()), 4u);
	}
	Call(Native("Map_I32_I32", "Insert"), { Address(map.get()), VMValue(2), VMValue(20) });
	EXPECT_EQ(CallFor<int>(Native("Map_I32_I32", "Get"), { Address(map.get()), VMValue(2) }), 20);
	EXPECT_EQ(MapCountUsed(map.get()), 4u);
}

TEST_F(MapValues, StringKeysAreCaseSensitiveCopies)
{
	TypedValue<FMap_Str_I32> map(NewMap(BuiltinString, BuiltinInt32));
	FString upper = "A";
	FString lower = "a";
	Call(Native("Map_Str_I32", "Insert"), { Address(map.get()), Arg(upper), VMValue(1) });
	Call(Native("Map_Str_I32", "Insert"), { Address(map.get()), Arg(lower), VMValue(2) });
	EXPECT_EQ(MapCountUsed(map.get()), 2u);
	upper = "changed";
	FString again = "A";
	EXPECT_EQ(CallFor<int>(Native("Map_Str_I32", "Get"), { Address(map.get()), Arg(again) }), 1);
	EXPECT_EQ(CallFor<int>(Native("Map_Str_I32", "Get"), { Address(map.get()), Arg(lower) }), 2);
	EXPECT_EQ(MapCountUsed(map.get()), 2u);
}

TEST_F(MapValues, DestroyedObjectsReadAsNullAndStayNull)
{
	TypedValue<FMap_Str_Obj> map(NewMap(BuiltinString, NewPointer(RUNTIME_CLASS(DObject), false)));
	DObject* object = new DObject;
	DObject* kept = new DObject;
	MapInsert(map.get(), FString("gone"), object);
	MapInsert(map.get(), FString("kept"), kept);
	object->Destroy();
	const int revision = map->Info->Revision;

	int found = -1;
	EXPECT_EQ(MapCheckValue(map.get(), FString("gone"), found), nullptr);
	EXPECT_EQ(found, 1) << "the key stays";
	EXPECT_EQ(*map->Map.CheckKey(FString("gone")), nullptr) << "the node holds null from now on";
	FString gone = "gone";
	EXPECT_EQ(CallFor<DObject*>(Native("Map_Str_Obj", "Get"), { Address(map.get()), Arg(gone) }), nullptr);
	EXPECT_EQ(MapGetIfExists(map.get(), FString("kept")), kept);
	EXPECT_EQ(MapCountUsed(map.get()), 2u);
	EXPECT_EQ(map->Info->Revision, revision);
}

TEST_F(MapValues, ACopyChangesAndDiesIndependently)
{
	PMap* type = NewMap(BuiltinInt32, BuiltinString);
	TypedValue<FMap_I32_Str> source(type);
	MapInsert(source.get(), 1, FString("one"));
	MapInsert(source.get(), 2, FString("two"));
	FMapIterator_I32_Str overSource;
	FMapIterator_I32_Str overCopy;
	{
		TypedValue<FMap_I32_Str> copy(type);
		MapCopy(copy.get(), source.get());
		ASSERT_EQ(MapIteratorInit(&overSource, source.get()), 1);
		ASSERT_EQ(MapIteratorInit(&overCopy, copy.get()), 1);
		MapInsert(copy.get(), 3, FString("three"));
		EXPECT_EQ(MapIteratorNext(&overSource), 1) << "changing the copy leaves the source's walks alone";
		EXPECT_TRUE(CatchAbort([&] { MapIteratorNext(&overCopy); }).Aborted);

		ASSERT_EQ(MapIteratorReInit(&overCopy), 1);
		unsigned visited = 0;
		while (MapIteratorNext(&overCopy))
		{
			visited++;
		}
		EXPECT_EQ(visited, 3u) << "the copy walks its own entries";
		FString value;
		MapGetString(copy.get(), 1, value);
		EXPECT_EQ(value, FString("one"));
	}
	EXPECT_EQ(MapIteratorValid(&overSource), 1);
	EXPECT_EQ(MapIteratorNext(&overSource), 1);
	EXPECT_EQ(MapIteratorNext(&overSource), 0);
	EXPECT_EQ(MapCountUsed(source.get()), 2u);
	EXPECT_EQ(MapIteratorReInit(&overCopy), 0) << "the copy is gone";
}

// The other map of Copy, Move, Swap and an iterator's Init is refused like
// self, before anything changes.
TEST_F(MapValues, ANullMapArgumentAbortsNamingIt)
{
	PMap* type = NewMap(BuiltinString, BuiltinInt32);
	TypedValue<FMap_Str_I32> map(type);
	MapInsert(map.get(), FString("kept"), 1u);
	FMapIterator_Str_I32 walk;
	const VMValue null(static_cast<void*>(nullptr));
	const std::string expected = "VM execution aborted: tried to read from address zero. In function parameter \"other\"";
	for (const char* method : { "Copy", "Move", "Swap" })
	{
		const auto outcome = CatchAbort([&] { Call(Native("Map_Str_I32", method), { Address(map.get()), null }); });
		EXPECT_EQ(outcome.Message, expected) << method;
	}
	const auto init = CatchAbort([&] { Call(Native("MapIterator_Str_I32", "Init"), { Address(&walk), null }); });
	EXPECT_EQ(init.Message, expected);
	EXPECT_EQ(MapCountUsed(map.get()), 1u);
	EXPECT_EQ(map->Info->Revision, 1);
	EXPECT_EQ(walk.Info, nullptr);
}

// ---------------------------------------------------------------------------
// The collector

class MapCollection : public MapWorld
{
protected:
	void SetUp() override
	{
		MapWorld::SetUp();
		GC::AddMarkerFunc(&MarkHolder);
	}

	void TearDown() override
	{
		Holder = nullptr;
		GC::DelMarkerFunc(&MarkHolder);
		MapWorld::TearDown();
	}

	static void MarkHolder()
	{
		if (Holder != nullptr)
		{
			GC::Mark(Holder);
		}
	}

	// A script class with a map of objects among plain fields.
	static PClass* HolderClass(unsigned& mapOffset)
	{
		PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass("MapHolder", sizeof(DObject));
		cls->DefaultsBlock = static_cast<uint8_t*>(M_Calloc(cls->InstanceSize, 1));
		cls->AddField("Count", BuiltinInt32, 0);
		PField* field = cls->AddField("Objects", NewMap(BuiltinString, NewPointer(RUNTIME_CLASS(DObject), false)), 0);
		cls->AddField("Numbers", NewMap(BuiltinInt32, BuiltinInt32), 0);
		EXPECT_NE(field, nullptr);
		cls->InitializeDefaults();
		mapOffset = unsigned(field->Offset);
		return cls;
	}

	static bool IsCollectable(const DObject* object)
	{
		for (DObject* listed = GC::Root; listed != nullptr; listed = listed->NextObject)
		{
			if (listed == object)
			{
				return true;
			}
		}
		return false;
	}

	static inline DObject* Holder = nullptr;
};

TEST_F(MapCollection, ObjectsHeldOnlyByAFieldMapSurviveAndDestroyedOnesAreDropped)
{
	unsigned offset = 0;
	PClass* cls = HolderClass(offset);
	cls->BuildMapPointers();
	ASSERT_EQ(cls->MapPointerCount, 1u) << "only the map of objects is scanned";
	EXPECT_EQ(cls->MapPointerList[0].first, offset);

	Holder = cls->CreateNew();
	auto* objects = reinterpret_cast<FMap_Str_Obj*>(reinterpret_cast<uint8_t*>(Holder) + offset);
	ASSERT_NE(objects->Info, nullptr) << "the instance got its own map";
	DObject* kept = new DObject;
	DObject* dropped = new DObject;
	FString keptKey = "kept";
	FString droppedKey = "dropped";
	Call(Native("Map_Str_Obj", "Insert"), { Address(objects), Arg(keptKey), VMValue(kept) });
	Call(Native("Map_Str_Obj", "Insert"), { Address(objects), Arg(droppedKey), VMValue(dropped) });
	GC::FullGC();
	EXPECT_TRUE(IsCollectable(kept));
	EXPECT_FALSE(kept->Flags & FlagDestroyed);
	EXPECT_EQ(MapGetIfExists(objects, keptKey), kept);

	dropped->Destroy();
	GC::FullGC();
	EXPECT_EQ(*objects->Map.CheckKey(droppedKey), nullptr) << "marking cleared the node";
	EXPECT_FALSE(IsCollectable(dropped));

	MapRemove(objects, keptKey);
	GC::FullGC();
	EXPECT_FALSE(IsCollectable(kept)) << "nothing holds it any more";
	Holder = nullptr;
	GC::FullGC();
}

TEST_F(MapCollection, ChangesWhileMarkingGrayTheValuesTheyMove)
{
	CollectorStateGuard guard;
	GC::State = CollectorState::Pause;
	PMap* type = NewMap(BuiltinInt32, NewPointer(RUNTIME_CLASS(DObject), false));
	TypedValue<FMap_I32_Obj> map(type);
	TypedValue<FMap_I32_Obj> other(type);
	DObject* held = new DObject;
	DObject* added = new DObject;
	DObject* swapped = new DObject;
	MapInsert(map.get(), 1u, held);
	MapInsert(other.get(), 1u, swapped);

	// Outside marking the barrier does nothing.
	MapInsert(map.get(), 2u, added);
	EXPECT_TRUE(held->IsWhite());
	EXPECT_TRUE(added->IsWhite());

	GC::State = CollectorState::Propagate;
	DObject* late = new DObject;
	MapInsert(map.get(), 3u, late);
	EXPECT_TRUE(held->IsGray()) << "every value of the map passes the barrier";
	EXPECT_TRUE(added->IsGray());
	EXPECT_TRUE(late->IsGray());
	EXPECT_TRUE(swapped->IsWhite()) << "another map's values are not touched";

	MapSwap(map.get(), other.get());
	EXPECT_TRUE(swapped->IsGray());

	DObject* replacement = new DObject;
	FMapIterator_I32_Obj walk;
	ASSERT_EQ(MapIteratorInit(&walk, map.get()), 1);
	ASSERT_EQ(MapIteratorNext(&walk), 1);
	MapIteratorSetValue(&walk, replacement);
	EXPECT_TRUE(replacement->IsGray());
	EXPECT_EQ(MapIteratorValid(&walk), 1);
}

}
