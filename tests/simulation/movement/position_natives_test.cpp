// The position-check record as scripts hold it and the actor natives of
// position checks, placement, friction and contact rules, called through
// their registration records as the virtual machine calls them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "movement_actors.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "support/print_capture.h"

namespace
{

using movementtest::LevelBuilder;

class PositionNativesTest : public movementtest::MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		room.AddSector(0, 128);
		room.Box(-512, -512, 512, 512, 0);
		room.Finish();
	}

	void TearDown() override
	{
		specialhits.Clear();
		portalhits.Clear();
		MovementTest::TearDown();
	}

	AActor* Put(double x, double y, double z = 0)
	{
		AActor* mobj = Place(room, x, y, 16, z);
		mobj->Friction = 1;
		mobj->MaxStepHeight = 24;
		mobj->floorz = 0;
		mobj->ceilingz = 128;
		return mobj;
	}

	// Calls the native and answers how many results it wrote.
	static int Call(const char* cls, const char* name, std::vector<VMValue> params, VMReturn* rets = nullptr,
		int count = 0)
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord(cls, name);
		EXPECT_NE(record, nullptr) << cls << "." << name;
		if (record == nullptr) return -1;
		return record->Entry(params.data(), int(params.size()), rets, count);
	}

	static std::string AbortOf(const char* name, std::vector<VMValue> params)
	{
		PrintCapture silence;
		try
		{
			int result = 0;
			VMReturn ret(&result);
			Call("AActor", name, std::move(params), &ret, 1);
		}
		catch (CVMAbortException& error)
		{
			return error.GetMessage();
		}
		return "none";
	}

	LevelBuilder room;
};

// Storage as the script's frame gives it: not cleared, suitably aligned.
struct alignas(FCheckPosition) ScriptStorage
{
	unsigned char bytes[sizeof(FCheckPosition)];
	ScriptStorage() { memset(bytes, 0xA5, sizeof(bytes)); }
	FCheckPosition* Record() { return reinterpret_cast<FCheckPosition*>(bytes); }
};

TEST_F(PositionNativesTest, ScriptRecordIsTheEngineRecordMadeAndFreedByItsNatives)
{
	// The script type takes the engine record's size and runs the natives
	// around every value of it.
	PStruct* type = NewStruct(FName("FCheckPosition"), nullptr, false);
	EXPECT_EQ(type->Size, sizeof(FCheckPosition));
	EXPECT_EQ(type->Align, alignof(FCheckPosition));
	ASSERT_NE(type->Constructor, nullptr);
	ASSERT_NE(type->Destructor, nullptr);
	EXPECT_EQ(type->Constructor, *actortest::FindNativeRecord("_FCheckPosition", "_Constructor")->Variable);
	EXPECT_EQ(type->Destructor, *actortest::FindNativeRecord("_FCheckPosition", "_Destructor")->Variable);

	ScriptStorage storage;
	FCheckPosition* tm = storage.Record();
	VMValue self(static_cast<void*>(tm));
	VMCall(type->Constructor, &self, 1, nullptr, 0);
	EXPECT_FALSE(tm->DoRipping);
	EXPECT_FALSE(tm->FromPMove);
	EXPECT_EQ(tm->PushTime, 0);
	EXPECT_EQ(tm->LastRipped.Size(), 0u);
	EXPECT_EQ(tm->spechit.Size(), 0u);

	// A check through the native fills the script's record.
	AActor* mover = Put(100, 50, 8);
	int fits = -1;
	VMReturn ret(&fits);
	ASSERT_EQ(Call("AActor", "CheckPosition", { static_cast<DObject*>(mover), 200.0, -40.0, 0, static_cast<void*>(tm) },
				  &ret, 1),
		1);
	EXPECT_EQ(fits, 1);
	EXPECT_EQ(tm->thing, mover);
	EXPECT_EQ(tm->pos, TVector3<double>(200, -40, 8));
	EXPECT_EQ(tm->cursector, room.Sector(0));
	EXPECT_EQ(tm->floorz, 0);
	EXPECT_EQ(tm->ceilingz, 128);

	// Clearing the ripper's memory keeps the record usable and leaves the
	// other fields alone; the lists' storage goes with the value, and a
	// second destruction finds nothing to free.
	tm->DoRipping = true;
	tm->PushTime = 7;
	tm->LastRipped.Push(mover);
	tm->spechit.Push(&room.level.lines[0]);
	ASSERT_EQ(Call("_FCheckPosition", "ClearLastRipped", { static_cast<void*>(tm) }), 0);
	EXPECT_EQ(tm->LastRipped.Size(), 0u);
	EXPECT_TRUE(tm->DoRipping);
	EXPECT_EQ(tm->PushTime, 7);
	tm->LastRipped.Push(mover);
	VMCall(type->Destructor, &self, 1, nullptr, 0);
	EXPECT_EQ(tm->LastRipped.Size(), 0u);
	EXPECT_EQ(tm->spechit.Size(), 0u);
	VMCall(type->Destructor, &self, 1, nullptr, 0);
}

TEST_F(PositionNativesTest, ActorNativesAnswerAsTheMovementCode)
{
	AActor* mover = Put(0, 0);
	AActor* blocker = Put(20, 0);
	blocker->flags |= MF_SOLID | MF_SHOOTABLE;
	mover->flags |= MF_SOLID;

	// Friction first, then the move factor.
	double results[2] = { -1, -1 };
	VMReturn pair[2] = { VMReturn(&results[0]), VMReturn(&results[1]) };
	ASSERT_EQ(Call("AActor", "GetFriction", { static_cast<DObject*>(mover) }, pair, 2), 2);
	EXPECT_EQ(results[0], 0.90625);
	EXPECT_EQ(results[1], 0.03125);

	// The vertical test answers whether the actor is free and who is in
	// the way.
	int free = -1;
	void* onmobj = nullptr;
	VMReturn zresults[2] = { VMReturn(&free), VMReturn(&onmobj) };
	ASSERT_EQ(Call("AActor", "TestMobjZ", { static_cast<DObject*>(mover), 0 }, zresults, 2), 2);
	EXPECT_EQ(free, 0);
	EXPECT_EQ(onmobj, blocker);

	int answer = -1;
	VMReturn ret(&answer);
	ASSERT_EQ(Call("AActor", "CheckPosition", { static_cast<DObject*>(mover), 0.0, 0.0 }, &ret, 1), 1);
	EXPECT_EQ(answer, 0);
	EXPECT_EQ(mover->BlockingMobj, blocker);
	ASSERT_EQ(Call("AActor", "TestMobjLocation", { static_cast<DObject*>(mover) }, &ret, 1), 1);
	EXPECT_EQ(answer, 0);

	// Placement without telefragging moves only into free space and leaves
	// the actor where it was on refusal.
	ASSERT_EQ(Call("AActor", "TeleportMove", { static_cast<DObject*>(mover), 30.0, 0.0, 0.0, 0, 1 }, &ret, 1), 1);
	EXPECT_EQ(answer, 0);
	EXPECT_EQ(mover->pos, TVector3<double>(0, 0, 0));
	ASSERT_EQ(Call("AActor", "TeleportMove", { static_cast<DObject*>(mover), 300.0, 200.0, 16.0, 0, 1 }, &ret, 1), 1);
	EXPECT_EQ(answer, 1);
	EXPECT_EQ(mover->pos, TVector3<double>(300, 200, 16));

	mover->floorz = -50;
	mover->ceilingz = 500;
	Call("AActor", "FindFloorCeiling", { static_cast<DObject*>(mover), 0 });
	EXPECT_EQ(mover->floorz, 0);
	EXPECT_EQ(mover->ceilingz, 128);
	ASSERT_EQ(Call("AActor", "TestMobjLocation", { static_cast<DObject*>(mover) }, &ret, 1), 1);
	EXPECT_EQ(answer, 1);
}

TEST_F(PositionNativesTest, NullActorsAbortNamingTheParameter)
{
	AActor* actor = Put(0, 0);
	struct Case
	{
		const char* native;
		const char* name;
	} cases[] = {
		{ "ShouldPassThroughPlayer", "other" },
		{ "DoMissileDamage", "victim" },
		{ "ActivateSpecial", "activator" },
		{ "CheckSight", "target" },
		{ "IsTeammate", "other" },
	};
	for (const Case& c : cases)
	{
		const std::string missingOther = AbortOf(c.native, { static_cast<DObject*>(actor), static_cast<DObject*>(nullptr) });
		EXPECT_NE(missingOther.find(c.name), std::string::npos) << c.native << ": " << missingOther;
		const std::string missingSelf = AbortOf(c.native, { static_cast<DObject*>(nullptr), static_cast<DObject*>(actor) });
		EXPECT_NE(missingSelf.find("self"), std::string::npos) << c.native << ": " << missingSelf;
	}

	// With both present the rules of the movement code answer.
	actor->special = 0;
	actor->activationtype = THINGSPEC_Switch;
	int answer = -1;
	VMReturn ret(&answer);
	Call("AActor", "ActivateSpecial", { static_cast<DObject*>(actor), static_cast<DObject*>(actor), 0 }, &ret, 1);
	EXPECT_EQ(answer, 1);
	EXPECT_EQ(actor->activationtype, THINGSPEC_Switch | THINGSPEC_Deactivate);
	Call("AActor", "ShouldPassThroughPlayer", { static_cast<DObject*>(actor), static_cast<DObject*>(actor) }, &ret, 1);
	EXPECT_EQ(answer, 0);
}

TEST_F(PositionNativesTest, MonsterWalkingGetsTheRealPositionCheckAndTouchedSectors)
{
	// Two rooms either side of a two-sided line at x = 0.
	LevelBuilder rooms;
	rooms.AddSector(0, 128);
	rooms.AddSector(0, 128);
	rooms.AddLine(0, -256, 0, 256, 0, 1);
	rooms.AddLine(300, 256, 300, -256, 0);
	rooms.AddLine(-300, -256, -300, 256, 1);
	rooms.SplitAtX(0, 1, 0);
	rooms.Finish();

	// Sector damage on the far side of the line: a walker that touches
	// that sector sees the danger, one that touches only its own does not.
	AActor* straddling = Place(rooms, 0, 0, 16, 0);
	AActor* inside = Place(rooms, 100, 0, 16, 0);
	sector_t* far = inside->Sector == rooms.Sector(0) ? rooms.Sector(1) : rooms.Sector(0);
	far->damageamount = 5;
	far->MoreFlags |= 0x1000;   // hurts monsters
	EXPECT_EQ(P_SectorDamageThreat(straddling), -1);
	EXPECT_EQ(P_SectorDamageThreat(inside), 0);

	// Two solid actors overlapping: the walker does not fit where it stands.
	EXPECT_TRUE(P_CheckPosition(inside, DVector2(inside->pos.X, inside->pos.Y)));
	AActor* other = Place(rooms, 110, 0, 16, 0);
	other->flags |= MF_SOLID;
	inside->flags |= MF_SOLID;
	EXPECT_FALSE(P_CheckPosition(inside, DVector2(inside->pos.X, inside->pos.Y)));
	EXPECT_EQ(inside->BlockingMobj, other);
}

} // namespace
