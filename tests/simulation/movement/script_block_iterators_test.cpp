// The script objects BlockLinesIterator and BlockThingsIterator, through
// their natives as the virtual machine calls them.

#include <gtest/gtest.h>

#include <set>

#include "scripting/vm/errors.h"
#include "simulation/movement/movement_actors.h"
#include "simulation/movement/script_block_iterators.h"
#include "support/print_capture.h"

using movementtest::MovementTest;
using testsupport::LevelBuilder;

namespace
{

class ScriptBlockIteratorTest : public MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		map.AddSector(0, 128);
		map.Box(0, 0, 512, 512, 0);
		map.AddLine(256, 0, 256, 512, 0);
		map.Finish();
		Level = &map.level;
	}

	void TearDown() override
	{
		Level = nullptr;
		MovementTest::TearDown();
	}

	static int Call(const char* cls, const char* name, VMValue* params, int count, void** result)
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord(cls, name);
		EXPECT_NE(record, nullptr) << cls << "." << name;
		if (record == nullptr) return -1;
		VMReturn ret(result);
		return record->Entry(params, count, &ret, result != nullptr ? 1 : 0);
	}

	static std::string AbortOf(const char* cls, const char* name, VMValue* params, int count)
	{
		PrintCapture silence;
		void* made = nullptr;
		try
		{
			Call(cls, name, params, count, &made);
		}
		catch (CVMAbortException& error)
		{
			return error.GetMessage();
		}
		return "none";
	}

	LevelBuilder map;
};

TEST_F(ScriptBlockIteratorTest, LinesAroundAnActorComeOutOnceWithTheirPosition)
{
	AActor* origin = Place(map, 250, 100, 20);
	VMValue params[2] = { static_cast<DObject*>(origin), 16.0 };
	void* made = nullptr;
	ASSERT_EQ(Call("DBlockLinesIterator", "Create", params, 2, &made), 1);
	auto* iterator = static_cast<DBlockLinesIterator*>(made);
	ASSERT_NE(iterator, nullptr);

	std::multiset<int> seen;
	for (;;)
	{
		int more = -1;
		VMValue self(static_cast<DObject*>(iterator));
		ASSERT_EQ(Call("DBlockLinesIterator", "Next", &self, 1, reinterpret_cast<void**>(&more)), 1);
		if (!more)
		{
			EXPECT_EQ(iterator->curline, nullptr);
			break;
		}
		seen.insert(iterator->curline->Index());
		EXPECT_EQ(iterator->position.X, 250);
		EXPECT_EQ(iterator->position.Y, 100);
		EXPECT_EQ(iterator->portalflags, 0);
	}
	// The box reaches the middle line and the bottom wall's cells; every line
	// comes out at most once.
	EXPECT_EQ(seen.count(4), 1u);
	for (int index : seen) EXPECT_EQ(seen.count(index), 1u) << index;
}

TEST_F(ScriptBlockIteratorTest, ThingsFromAPositionIncludeEachNearActorOnce)
{
	AActor* near1 = Place(map, 100, 100, 16);
	AActor* near2 = Place(map, 140, 100, 16);
	AActor* far = Place(map, 480, 480, 16);
	VMValue params[6] = { 120.0, 100.0, 0.0, 56.0, 32.0, 0 };
	void* made = nullptr;
	ASSERT_EQ(Call("DBlockThingsIterator", "CreateFromPos", params, 6, &made), 1);
	auto* iterator = static_cast<DBlockThingsIterator*>(made);
	ASSERT_NE(iterator, nullptr);
	std::multiset<AActor*> seen;
	while (iterator->Next()) seen.insert(iterator->thing);
	EXPECT_EQ(seen.count(near1), 1u);
	EXPECT_EQ(seen.count(near2), 1u);
	EXPECT_EQ(seen.count(far), 0u);
	EXPECT_EQ(iterator->thing, nullptr);
}

TEST_F(ScriptBlockIteratorTest, ANullOriginOrSelfAbortsTheScript)
{
	VMValue none[2] = { static_cast<DObject*>(nullptr), 16.0 };
	for (const char* cls : { "DBlockLinesIterator", "DBlockThingsIterator" })
	{
		EXPECT_EQ(AbortOf(cls, "Create", none, 2),
			"VM execution aborted: tried to read from address zero. In function parameter \"origin\"")
			<< cls;
		EXPECT_EQ(AbortOf(cls, "Next", none, 1),
			"VM execution aborted: tried to read from address zero. In function parameter \"self\"")
			<< cls;
	}
}

} // namespace
