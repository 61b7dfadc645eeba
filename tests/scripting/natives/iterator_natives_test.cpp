// The script iterators over actors of a thing id, sectors of a tag and the
// blockmap, through their natives: what each yields, where it starts over,
// and that one kept beyond its level or its current actor ends its walk.

#include "map_natives_support.h"

#include "objects/thinker.h"
#include "simulation/movement/script_block_iterators.h"

using mapnatives::P;

namespace
{

class IteratorNativeTest : public mapnatives::TwoSectorTest
{
protected:
	void SetUp() override
	{
		TwoSectorTest::SetUp();
		otherClass = Derive("OtherThing");
	}

	AActor* WithTid(PClassActor* cls, int tid)
	{
		auto* mobj = static_cast<AActor*>(cls->CreateNew());
		mobj->Level = &map.level;
		mobj->SetTID(tid);
		return mobj;
	}

	DObject* ActorIterator(int tid, PClass* cls)
	{
		return static_cast<DObject*>(Pointer("FLevelLocals", "CreateActorIterator", { P(&map.level), tid, P(cls) }));
	}

	static AActor* Next(DObject* iterator) { return static_cast<AActor*>(Pointer("DActorIterator", "Next", { iterator })); }

	PClassActor* otherClass = nullptr;
};

TEST_F(IteratorNativeTest, ActorIteratorYieldsTheClassOfTheIdThenStartsOver)
{
	AActor* first = WithTid(thingClass, 5);
	WithTid(otherClass, 5);
	AActor* third = WithTid(thingClass, 5);
	WithTid(thingClass, 6);

	DObject* iterator = ActorIterator(5, thingClass);
	ASSERT_NE(iterator, nullptr);
	EXPECT_TRUE(iterator->Flags & FlagTransient);
	// The hash chain holds the newest first.
	EXPECT_EQ(Next(iterator), third);
	EXPECT_EQ(Next(iterator), first);
	EXPECT_EQ(Next(iterator), nullptr);
	EXPECT_EQ(Next(iterator), third);

	// Reinit starts over, and a second iterator walks on its own.
	DObject* other = ActorIterator(5, thingClass);
	EXPECT_EQ(Next(other), third);
	Do("DActorIterator", "Reinit", { iterator });
	EXPECT_EQ(Next(iterator), third);
	EXPECT_EQ(Next(other), first);

	// The class's own Create walks the current level.
	EXPECT_EQ(Next(static_cast<DObject*>(Pointer("DActorIterator", "Create", { 5, P(thingClass) }))), third);

	// Thing id 0, or no class while actors carry the id: nothing.
	WithTid(thingClass, 0);
	EXPECT_EQ(Next(ActorIterator(0, thingClass)), nullptr);
	EXPECT_EQ(Next(ActorIterator(5, nullptr)), nullptr);
	// The base class takes its descendants too.
	EXPECT_EQ(Next(ActorIterator(5, actor)), third);
}

TEST_F(IteratorNativeTest, ActorIteratorWhoseActorWasDestroyedEndsItsWalk)
{
	AActor* first = WithTid(thingClass, 5);
	AActor* second = WithTid(thingClass, 5);
	DObject* iterator = ActorIterator(5, thingClass);
	ASSERT_EQ(Next(iterator), second);
	second->Destroy();
	EXPECT_EQ(Next(iterator), nullptr);
	EXPECT_EQ(Next(iterator), first);
}

TEST_F(IteratorNativeTest, SectorTagIteratorOfALineWithTagZeroYieldsItsFrontSector)
{
	DObject* iterator = static_cast<DObject*>(
		Pointer("FLevelLocals", "CreateSectorTagIterator", { P(&map.level), 0, P(&map.level.lines[4]) }));
	ASSERT_NE(iterator, nullptr);
	EXPECT_EQ(Int("DSectorTagIterator", "Next", { iterator }), 1);
	EXPECT_EQ(Int("DSectorTagIterator", "Next", { iterator }), -1);
	EXPECT_EQ(Int("DSectorTagIterator", "Next", { iterator }), -1);

	DObject* compat = static_cast<DObject*>(
		Pointer("FLevelLocals", "CreateSectorTagIterator", { P(&map.level), 0, P(&map.level.lines[4]) }));
	EXPECT_EQ(Int("DSectorTagIterator", "NextCompat", { compat, 1, 0 }), -1);
	EXPECT_EQ(Int("DSectorTagIterator", "NextCompat", { compat, 0, 0 }), 1);
}

TEST_F(IteratorNativeTest, BlockLinesIteratorFieldsAreEmptyUntilALineIsFound)
{
	auto* iterator = static_cast<DBlockLinesIterator*>(Pointer("DBlockLinesIterator", "CreateFromPos",
		{ 250.0, 100.0, 0.0, 56.0, 16.0, P(&map.level.sectors[0]) }));
	ASSERT_NE(iterator, nullptr);
	EXPECT_EQ(iterator->curline, nullptr);
	EXPECT_EQ(iterator->position.X, 0);
	EXPECT_EQ(iterator->position.Y, 0);
	EXPECT_EQ(iterator->position.Z, 0);
	EXPECT_EQ(iterator->portalflags, 0);

	ASSERT_EQ(Int("DBlockLinesIterator", "Next", { iterator }), 1);
	ASSERT_NE(iterator->curline, nullptr);
	EXPECT_GE(iterator->curline, &map.level.lines[0]);
	EXPECT_LE(iterator->curline, &map.level.lines[4]);
	EXPECT_EQ(iterator->position.X, 250);
	EXPECT_EQ(iterator->position.Y, 100);
	EXPECT_EQ(iterator->portalflags, 0);
}

TEST_F(IteratorNativeTest, NullSelfAndNullOriginAbort)
{
	const struct
	{
		const char* cls;
		const char* name;
		std::vector<VMValue> args;
		const char* parameter;
	} cases[] = {
		{ "DBlockThingsIterator", "Create", { P(nullptr), 16.0, 0 }, "\"origin\"" },
		{ "DBlockLinesIterator", "Create", { P(nullptr), 16.0 }, "\"origin\"" },
		{ "DActorIterator", "Next", { P(nullptr) }, "\"self\"" },
		{ "DActorIterator", "Reinit", { P(nullptr) }, "\"self\"" },
		{ "FLevelLocals", "CreateActorIterator", { P(nullptr), 5, P(nullptr) }, "\"self\"" },
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(AbortOf(c.cls, c.name, c.args, "a"),
			std::string("VM execution aborted: tried to read from address zero. In function parameter ") + c.parameter)
			<< c.cls << "." << c.name;
	}
}

TEST_F(IteratorNativeTest, IteratorsKeptBeyondTheirLevelEndTheirWalk)
{
	WithTid(thingClass, 5);
	DObject* actors = ActorIterator(5, thingClass);
	DObject* tags = static_cast<DObject*>(Pointer("FLevelLocals", "CreateSectorTagIterator", { P(&map.level), 0 }));
	DObject* compat = static_cast<DObject*>(Pointer("FLevelLocals", "CreateSectorTagIterator", { P(&map.level), 0 }));
	DObject* ids = static_cast<DObject*>(Pointer("FLevelLocals", "CreateLineIdIterator", { P(&map.level), 0 }));
	DObject* lines = static_cast<DObject*>(
		Pointer("DBlockLinesIterator", "CreateFromPos", { 250.0, 100.0, 0.0, 56.0, 16.0, P(nullptr) }));
	DObject* things =
		static_cast<DObject*>(Pointer("DBlockThingsIterator", "CreateFromPos", { 250.0, 100.0, 0.0, 56.0, 16.0, 0 }));

	map.level.Thinkers.DestroyAllThinkers(false);

	EXPECT_EQ(Next(actors), nullptr);
	EXPECT_EQ(Int("DSectorTagIterator", "Next", { tags }), -1);
	EXPECT_EQ(Int("DSectorTagIterator", "NextCompat", { compat, 1, 0 }), -1);
	EXPECT_EQ(Int("DLineIdIterator", "Next", { ids }), -1);
	EXPECT_EQ(Int("DBlockLinesIterator", "Next", { lines }), 0);
	EXPECT_EQ(Int("DBlockThingsIterator", "Next", { things }), 0);
}

}
