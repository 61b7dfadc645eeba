// Script map iterators: walks over every layout, liveness against the map's
// revision, refusals, lifetime past the map and the savegame form.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "map_test_support.h"
#include "objects/serializer.h"

namespace
{

using maptest::Arg;
using maptest::Call;
using maptest::CallFor;
using maptest::CallForSample;
using maptest::LayoutValue;
using maptest::FormatAbort;
using maptest::MapWorld;
using maptest::NullSelfMessage;
using maptest::Sample;
using maptest::TypedValue;
using vmtest::CatchAbort;
using vmtest::Address;

const std::string NextRefused = FormatAbort("MapIterator::Next called from invalid iterator");

// ---------------------------------------------------------------------------
// Every layout

// The bodies run once per layout through the layout's plain description, so
// each is compiled once; the typed suite below only hands each its layout.
class IteratorLayoutChecks : public MapWorld
{
protected:
	explicit IteratorLayoutChecks(const maptest::LayoutCase& layout) : layout(layout) {}

	PMap* MapType() { return layout.NewMapType(); }
	PMapIterator* IteratorType() { return layout.NewIteratorType(); }
	VMFunction* Method(const char* name) { return Native(layout.IteratorName().c_str(), name); }
	VMFunction* MapMethod(const char* name) { return Native(layout.MapName().c_str(), name); }

	void Fill(void* map, int count)
	{
		for (int i = 0; i < count; i++)
		{
			const Sample key = layout.SampleKey(i);
			const Sample value = layout.SampleValue(i);
			Call(MapMethod("Insert"), { Address(map), key.Arg(), value.Arg() });
		}
	}

	Sample Lookup(void* map, const Sample& key)
	{
		return CallForSample(MapMethod("GetIfExists"), layout.ValueForm, { Address(map), key.Arg() });
	}

	int Next(void* iterator) { return CallFor<int>(Method("Next"), { Address(iterator) }); }
	int Valid(void* iterator) { return CallFor<int>(Method("Valid"), { Address(iterator) }); }
	int Init(void* iterator, void* map) { return CallFor<int>(Method("Init"), { Address(iterator), Address(map) }); }

	void RunAWalkVisitsEveryKeyOnceThroughTheVMEntries();
	void RunSetValueKeepsTheWalkWhileInsertMakesItStale();
	void RunNullSelfAbortsEveryMethodAndChangesNothing();
	void RunDirectEntriesDoTheSameWork();

	const maptest::LayoutCase& layout;
};

void IteratorLayoutChecks::RunAWalkVisitsEveryKeyOnceThroughTheVMEntries()
{
	LayoutValue map(MapType());
	Fill(map.get(), 6);
	LayoutValue walk(IteratorType());

	EXPECT_EQ(Valid(walk.get()), 0);
	EXPECT_EQ(Init(walk.get(), map.get()), 1);
	EXPECT_EQ(Valid(walk.get()), 0) << "before the first entry";

	int visits[6] = {};
	int steps = 0;
	while (Next(walk.get()) == 1 && steps++ < 10)
	{
		EXPECT_EQ(Valid(walk.get()), 1);
		const Sample key = CallForSample(Method("GetKey"), layout.KeyForm, { Address(walk.get()) });
		const Sample value = CallForSample(Method("GetValue"), layout.ValueForm, { Address(walk.get()) });
		int index = -1;
		for (int i = 0; i < 6; i++)
		{
			if (key == layout.SampleKey(i))
			{
				index = i;
			}
		}
		ASSERT_GE(index, 0);
		visits[index]++;
		EXPECT_EQ(value, layout.SampleValue(index));
	}
	for (int count : visits)
	{
		EXPECT_EQ(count, 1);
	}
	EXPECT_EQ(Valid(walk.get()), 0) << "past the end";
	EXPECT_EQ(Next(walk.get()), 0);
}

void IteratorLayoutChecks::RunSetValueKeepsTheWalkWhileInsertMakesItStale()
{
	LayoutValue map(MapType());
	Fill(map.get(), 3);
	LayoutValue walk(IteratorType());
	ASSERT_EQ(Init(walk.get(), map.get()), 1);

	ASSERT_EQ(Next(walk.get()), 1);
	const Sample key = CallForSample(Method("GetKey"), layout.KeyForm, { Address(walk.get()) });
	const Sample replacement = layout.SampleValue(3);
	Call(Method("SetValue"), { Address(walk.get()), replacement.Arg() });
	EXPECT_EQ(Valid(walk.get()), 1);
	EXPECT_EQ(CallForSample(Method("GetValue"), layout.ValueForm, { Address(walk.get()) }), replacement);
	EXPECT_EQ(Lookup(map.get(), key), replacement);
	EXPECT_EQ(Next(walk.get()), 1);

	const Sample added = layout.SampleKey(8);
	Call(MapMethod("Insert"), { Address(map.get()), added.Arg(), replacement.Arg() });
	EXPECT_EQ(Valid(walk.get()), 0);
	const auto refused = CatchAbort([&] { Next(walk.get()); });
	EXPECT_TRUE(refused.Aborted);
	EXPECT_EQ(refused.Message, NextRefused);

	EXPECT_EQ(CallFor<int>(Method("ReInit"), { Address(walk.get()) }), 1);
	int visited = 0;
	while (Next(walk.get()) == 1 && visited < 10)
	{
		visited++;
	}
	EXPECT_EQ(visited, 4) << "ReInit walks from the start";
}

void IteratorLayoutChecks::RunNullSelfAbortsEveryMethodAndChangesNothing()
{
	LayoutValue map(MapType());
	Fill(map.get(), 2);
	LayoutValue walk(IteratorType());
	ASSERT_EQ(Init(walk.get(), map.get()), 1);
	ASSERT_EQ(Next(walk.get()), 1);
	const Sample value = layout.SampleValue(3);
	const VMValue null(static_cast<void*>(nullptr));

	struct Case
	{
		const char* method;
		std::vector<VMValue> params;
	};
	const Case cases[] = {
		{ "Init", { null, Address(map.get()) } },
		{ "ReInit", { null } },
		{ "Valid", { null } },
		{ "Next", { null } },
		{ "GetKey", { null } },
		{ "GetValue", { null } },
		{ "SetValue", { null, value.Arg() } },
	};
	for (const Case& test : cases)
	{
		maptest::SampleSlot result(layout.ValueForm);
		VMReturn ret = result.Return();
		std::vector<VMValue> params = test.params;
		const auto outcome = CatchAbort([&] { VMCall(Method(test.method), params.data(), int(params.size()), &ret, 1); });
		EXPECT_TRUE(outcome.Aborted) << test.method;
		EXPECT_EQ(outcome.Message, NullSelfMessage) << test.method;
	}
	EXPECT_EQ(Valid(walk.get()), 1);
	EXPECT_EQ(CallFor<unsigned>(MapMethod("CountUsed"), { Address(map.get()) }), 2u);
	EXPECT_EQ(layout.Info(map.get())->RefCount, 2) << "the refused Init took no reference";
}

void IteratorLayoutChecks::RunDirectEntriesDoTheSameWork()
{
	auto direct = [this](const char* method) { return Record(layout.IteratorName().c_str(), method)->DirectEntry; };
	LayoutValue map(MapType());
	Fill(map.get(), 1);
	LayoutValue walk(IteratorType());

	auto init = reinterpret_cast<int (*)(void*, void*)>(direct("Init"));
	auto next = reinterpret_cast<int (*)(void*)>(direct("Next"));
	auto valid = reinterpret_cast<int (*)(void*)>(direct("Valid"));
	auto reinit = reinterpret_cast<int (*)(void*)>(direct("ReInit"));
	EXPECT_EQ(init(walk.get(), map.get()), 1);
	EXPECT_EQ(valid(walk.get()), 0);
	EXPECT_EQ(next(walk.get()), 1);
	EXPECT_EQ(valid(walk.get()), 1);
	maptest::DirectSetValue(direct("SetValue"), layout.ValueForm, walk.get(), layout.SampleValue(2));
	EXPECT_EQ(maptest::DirectRead(direct("GetKey"), layout.KeyForm, walk.get()), layout.SampleKey(0));
	EXPECT_EQ(maptest::DirectRead(direct("GetValue"), layout.ValueForm, walk.get()), layout.SampleValue(2));
	EXPECT_EQ(next(walk.get()), 0);
	EXPECT_EQ(valid(walk.get()), 0);
	EXPECT_EQ(reinit(walk.get()), 1);
	EXPECT_EQ(next(walk.get()), 1);
}

template<class L>
class IteratorLayouts : public IteratorLayoutChecks
{
protected:
	IteratorLayouts() : IteratorLayoutChecks(maptest::CaseOf<L>()) {}
};
TYPED_TEST_SUITE(IteratorLayouts, maptest::AllLayouts, maptest::LayoutNameGenerator);

TYPED_TEST(IteratorLayouts, AWalkVisitsEveryKeyOnceThroughTheVMEntries)
{
	this->RunAWalkVisitsEveryKeyOnceThroughTheVMEntries();
}

TYPED_TEST(IteratorLayouts, SetValueKeepsTheWalkWhileInsertMakesItStale)
{
	this->RunSetValueKeepsTheWalkWhileInsertMakesItStale();
}

TYPED_TEST(IteratorLayouts, NullSelfAbortsEveryMethodAndChangesNothing)
{
	this->RunNullSelfAbortsEveryMethodAndChangesNothing();
}

TYPED_TEST(IteratorLayouts, DirectEntriesDoTheSameWork)
{
	this->RunDirectEntriesDoTheSameWork();
}

// ---------------------------------------------------------------------------
// States and refusals

using MapIterators = MapWorld;

TEST_F(MapIterators, EmptyAndOneKeyWalks)
{
	PMap* type = NewMap(BuiltinInt32, BuiltinInt32);
	TypedValue<FMap_I32_I32> map(type);
	FMapIterator_I32_I32 walk;
	VMFunction* next = Native("MapIterator_I32_I32", "Next");
	VMFunction* valid = Native("MapIterator_I32_I32", "Valid");

	ASSERT_EQ(CallFor<int>(Native("MapIterator_I32_I32", "Init"), { Address(&walk), Address(map.get()) }), 1);
	EXPECT_EQ(CallFor<int>(next, { Address(&walk) }), 0) << "an empty map has no first entry";

	MapInsert(map.get(), 42u, 7u);
	ASSERT_EQ(MapIteratorInit(&walk, map.get()), 1);
	std::vector<int> steps;
	steps.push_back(CallFor<int>(valid, { Address(&walk) }));
	steps.push_back(CallFor<int>(next, { Address(&walk) }));
	steps.push_back(CallFor<int>(valid, { Address(&walk) }));
	steps.push_back(CallFor<int>(next, { Address(&walk) }));
	steps.push_back(CallFor<int>(valid, { Address(&walk) }));
	EXPECT_EQ(steps, (std::vector<int>{ 0, 1, 1, 0, 0 }));

	// The operation happens even when the caller takes no result.
	ASSERT_EQ(MapIteratorReInit(&walk), 1);
	Call(next, { Address(&walk) });
	EXPECT_EQ(MapIteratorValid(&walk), 1);
}

TEST_F(MapIterators, ReadersRefuseWithoutAnEntryOrOnAChangedMap)
{
	TypedValue<FMap_Str_Str> map(NewMap(BuiltinString, BuiltinString));
	MapInsert(map.get(), FString("key"), FString("value"));
	FMapIterator_Str_Str walk;
	FString written = "written";

	auto refusal = [&](const char* method, std::vector<VMValue> params) {
		FString result;
		VMReturn ret(&result);
		return CatchAbort([&] {
			VMCall(Native("MapIterator_Str_Str", method), params.data(), int(params.size()), &ret, 1);
		}).Message;
	};

	// Detached.
	EXPECT_EQ(MapIteratorValid(&walk), 0);
	EXPECT_EQ(MapIteratorReInit(&walk), 0);
	EXPECT_EQ(refusal("Next", { Address(&walk) }), NextRefused);
	EXPECT_EQ(refusal("GetKey", { Address(&walk) }), FormatAbort("MapIterator::GetKey called from invalid position"));

	// Before the first entry.
	ASSERT_EQ(MapIteratorInit(&walk, map.get()), 1);
	EXPECT_EQ(refusal("GetKey", { Address(&walk) }), FormatAbort("MapIterator::GetKey called from invalid position"));
	EXPECT_EQ(refusal("GetValue", { Address(&walk) }), FormatAbort("MapIterator::GetValue called from invalid position"));
	EXPECT_EQ(refusal("SetValue", { Address(&walk), Arg(written) }),
		FormatAbort("MapIterator::SetValue called from invalid position"));

	// On an entry of a map that changed since.
	ASSERT_EQ(MapIteratorNext(&walk), 1);
	MapInsert(map.get(), FString("other"), FString("more"));
	EXPECT_EQ(refusal("GetKey", { Address(&walk) }), FormatAbort("MapIterator::GetKey called from invalid iterator"));
	EXPECT_EQ(refusal("GetValue", { Address(&walk) }), FormatAbort("MapIterator::GetValue called from invalid iterator"));
	EXPECT_EQ(refusal("SetValue", { Address(&walk), Arg(written) }),
		FormatAbort("MapIterator::SetValue called from invalid iterator"));
	FString value;
	MapGetIfExistsString(map.get(), FString("key"), value);
	EXPECT_EQ(value, FString("value")) << "a refused SetValue writes nothing";
	EXPECT_EQ(MapCountUsed(map.get()), 2u);
}

TEST_F(MapIterators, EveryChangeMakesAWalkStaleAndReadsDoNot)
{
	PMap* type = NewMap(BuiltinInt32, BuiltinInt32);
	struct Case
	{
		const char* operation;
		std::function<void(FMap_I32_I32* map, FMap_I32_I32* other)> run;
		bool stale;
	};
	const Case cases[] = {
		{ "Insert", [](auto* map, auto*) { MapInsert(map, 100u, 1u); }, true },
		{ "Insert of a present key", [](auto* map, auto*) { MapInsert(map, 1u, 9u); }, true },
		{ "InsertNew", [](auto* map, auto*) { MapInsertNew(map, 1u); }, true },
		{ "Remove", [](auto* map, auto*) { MapRemove(map, 1u); }, true },
		{ "Remove of an absent key", [](auto* map, auto*) { MapRemove(map, 100u); }, true },
		{ "Get of an absent key", [](auto* map, auto*) { MapGet(map, 100u); }, true },
		{ "Clear", [](auto* map, auto*) { MapClear(map); }, true },
		{ "Copy into", [](auto* map, auto* other) { MapCopy(map, other); }, true },
		{ "Move into", [](auto* map, auto* other) { MapMove(map, other); }, true },
		{ "Move from", [](auto* map, auto* other) { MapMove(other, map); }, true },
		{ "Swap", [](auto* map, auto* other) { MapSwap(other, map); }, true },
		{ "Copy from", [](auto* map, auto* other) { MapCopy(other, map); }, false },
		{ "Get of a present key", [](auto* map, auto*) { MapGet(map, 1u); }, false },
		{ "GetIfExists", [](auto* map, auto*) { MapGetIfExists(map, 100u); }, false },
		{ "CheckValue", [](auto* map, auto*) { int found; MapCheckValue(map, 100u, found); }, false },
		{ "CheckKey and CountUsed", [](auto* map, auto*) { MapCheckKey(map, 1u); MapCountUsed(map); }, false },
		{ "SetValue through another iterator",
			[](auto* map, auto*) {
				FMapIterator_I32_I32 other;
				MapIteratorInit(&other, map);
				MapIteratorNext(&other);
				MapIteratorSetValue(&other, 5u);
			},
			false },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.operation);
		TypedValue<FMap_I32_I32> map(type);
		TypedValue<FMap_I32_I32> other(type);
		MapInsert(map.get(), 1u, 10u);
		MapInsert(map.get(), 2u, 20u);
		MapInsert(other.get(), 3u, 30u);
		FMapIterator_I32_I32 walk;
		ASSERT_EQ(MapIteratorInit(&walk, map.get()), 1);
		ASSERT_EQ(MapIteratorNext(&walk), 1);

		test.run(map.get(), other.get());
		EXPECT_EQ(MapIteratorValid(&walk), test.stale ? 0 : 1);
		const auto next = CatchAbort([&] { MapIteratorNext(&walk); });
		EXPECT_EQ(next.Aborted, test.stale);
		if (test.stale)
		{
			EXPECT_EQ(next.Message, NextRefused);
			EXPECT_EQ(MapIteratorInit(&walk, map.get()), 1) << "Init on the same map restarts";
			EXPECT_EQ(MapIteratorValid(&walk), 0);
			EXPECT_NO_THROW(MapIteratorNext(&walk));
		}
	}
}

TEST_F(MapIterators, AnIteratorOutlivesItsMap)
{
	PMap* type = NewMap(BuiltinString, BuiltinInt32);
	FMapIterator_Str_I32 walk;
	FNMapInfo* info = nullptr;
	{
		TypedValue<FMap_Str_I32> map(type);
		MapInsert(map.get(), FString("one"), 1u);
		ASSERT_EQ(MapIteratorInit(&walk, map.get()), 1);
		ASSERT_EQ(MapIteratorNext(&walk), 1);
		info = map->Info;
		EXPECT_EQ(info->RefCount, 2);
	}
	EXPECT_EQ(walk.Info, info);
	EXPECT_EQ(info->RefCount, 1) << "the iterator's reference keeps the record";
	EXPECT_EQ(info->Owner, nullptr);
	EXPECT_EQ(MapIteratorValid(&walk), 0);
	EXPECT_EQ(MapIteratorReInit(&walk), 0);
	EXPECT_EQ(CatchAbort([&] { MapIteratorNext(&walk); }).Message, NextRefused);
	EXPECT_EQ(CatchAbort([&] { FString key; MapIteratorGetKeyString(&walk, key); }).Message,
		FormatAbort("MapIterator::GetKey called from invalid iterator"));

	// Attaching elsewhere lets go of the dead map's record, which goes with
	// its last reference (the leak checker sees it otherwise).
	TypedValue<FMap_Str_I32> next(type);
	MapInsert(next.get(), FString("two"), 2u);
	ASSERT_EQ(MapIteratorInit(&walk, next.get()), 1);
	EXPECT_EQ(walk.Info, next->Info);
	EXPECT_EQ(next->Info->RefCount, 2);
	ASSERT_EQ(MapIteratorNext(&walk), 1);
	FString key;
	MapIteratorGetKeyString(&walk, key);
	EXPECT_EQ(key, FString("two"));

	// Init on the map it already holds keeps one reference.
	ASSERT_EQ(MapIteratorInit(&walk, next.get()), 1);
	EXPECT_EQ(next->Info->RefCount, 2);

	// A last iterator destroyed after its map frees the record.
	auto* last = new FMapIterator_Str_I32;
	{
		TypedValue<FMap_Str_I32> map(type);
		ASSERT_EQ(MapIteratorInit(last, map.get()), 1);
	}
	EXPECT_EQ(last->Info->RefCount, 1);
	delete last;
}

TEST_F(MapIterators, DestroyedObjectsReadAsNullDuringAWalk)
{
	TypedValue<FMap_I32_Obj> map(NewMap(BuiltinInt32, NewPointer(RUNTIME_CLASS(DObject), false)));
	DObject* object = new DObject;
	MapInsert(map.get(), 1u, object);
	FMapIterator_I32_Obj walk;
	ASSERT_EQ(MapIteratorInit(&walk, map.get()), 1);
	ASSERT_EQ(MapIteratorNext(&walk), 1);
	object->Destroy();
	EXPECT_EQ(CallFor<DObject*>(Native("MapIterator_I32_Obj", "GetValue"), { Address(&walk) }), nullptr);
	EXPECT_EQ(*map->Map.CheckKey(1u), nullptr);
	EXPECT_EQ(MapIteratorValid(&walk), 1) << "dropping a destroyed object is no change of the map";
	EXPECT_EQ(MapCountUsed(map.get()), 1u);
}

TEST_F(MapIterators, ALoadedIteratorIsDetached)
{
	PMapIterator* type = NewMapIterator(BuiltinInt32, BuiltinInt32);
	TypedValue<FMap_I32_I32> map(NewMap(BuiltinInt32, BuiltinInt32));
	MapInsert(map.get(), 1u, 1u);
	TypedValue<FMapIterator_I32_I32> walk(type);
	ASSERT_EQ(MapIteratorInit(walk.get(), map.get()), 1);
	ASSERT_EQ(MapIteratorNext(walk.get()), 1);

	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	type->WriteValue(writer, "walk", walk.address());
	const std::string json = writer.GetOutput();
	writer.Close();
	EXPECT_EQ(json, "{\"walk\":{}}");

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	EXPECT_TRUE(type->ReadValue(reader, "walk", walk.address()));
	EXPECT_EQ(walk->Info, nullptr);
	EXPECT_EQ(map->Info->RefCount, 1) << "the reference of the iterator before loading is gone";
	EXPECT_EQ(MapIteratorValid(walk.get()), 0);
	EXPECT_EQ(CatchAbort([&] { MapIteratorNext(walk.get()); }).Message, NextRefused);
	EXPECT_TRUE(type->ReadValue(reader, "missing", walk.address())) << "absent, it still comes back detached";
	EXPECT_NO_THROW(reader.Close());

	ASSERT_EQ(MapIteratorInit(walk.get(), map.get()), 1);
	EXPECT_EQ(MapIteratorNext(walk.get()), 1);
}

}
