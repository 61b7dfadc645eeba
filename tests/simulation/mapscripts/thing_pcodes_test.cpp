// The p-codes that find things by thing id: counts, positions, angles and
// pitches, and the specials of things.
#include <gtest/gtest.h>


#include "acs_world.h"
#include "level/script_starts.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "world/actor_info.h"

using namespace acstest;

namespace
{

constexpr int SetGlobal = 181;

class ThingPCodes : public AcsWorld
{
protected:
	void SetUp() override
	{
		AcsWorld::SetUp();
		Level();
		kind = Derive("CountedThing");
		other = Derive("OtherThing");
	}

	AActor* Thing(PClassActor* cls, int tid, double x = 64, double y = 64)
	{
		AActor* actor = AActor::StaticSpawn(level, cls, TVector3<double>(x, y, 0), NO_REPLACE);
		actor->health = 10;
		if (tid != 0) actor->SetTID(tid);
		return actor;
	}

	PClassActor* kind = nullptr;
	PClassActor* other = nullptr;
};

TEST_F(ThingPCodes, CountsByClassTidAndTag)
{
	Thing(kind, 3);
	Thing(kind, 3);
	Thing(other, 3);
	Thing(other, 0)->health = 0;
	ActorInfo(kind)->Replacement = other;
	RunBody([](AcsAssembler& a) {
		const int counted = a.String("CountedThing");
		const int unknown = a.String("NoSuchThing");
		a.Push(counted).Push(3).Op(PCD_THINGCOUNTNAME).Op(SetGlobal).Word(0);
		a.Push(-1).Push(0).Push(-1).Op(PCD_THINGCOUNTSECTOR).Op(SetGlobal).Word(1);
		a.Push(unknown).Push(0).Op(PCD_THINGCOUNTNAME).Op(SetGlobal).Word(2);
		a.Push(0).Push(3).Op(PCD_THINGCOUNT).Op(SetGlobal).Word(3);
		a.Push(counted).Push(0).Push(7).Op(PCD_THINGCOUNTNAMESECTOR).Op(SetGlobal).Word(4);
	});
	ActorInfo(kind)->Replacement = nullptr;
	EXPECT_EQ(GlobalVariables[0], 3) << "the class and its replacement";
	EXPECT_EQ(GlobalVariables[1], 3) << "every living map actor";
	EXPECT_EQ(GlobalVariables[2], 0) << "no such class";
	EXPECT_EQ(GlobalVariables[3], 3) << "type 0: any class with the tid";
	EXPECT_EQ(GlobalVariables[4], 0) << "no sector has tag 7";
}

TEST_F(ThingPCodes, PositionsAnglesAndPitches)
{
	AActor* thing = Thing(kind, 5, 96.5, -32);
	thing->Angles.Yaw = DAngle::fromDeg(270);
	thing->Angles.Pitch = DAngle::fromDeg(45);
	AActor* looker = Thing(kind, 6);
	looker->Angles.Pitch = DAngle::fromDeg(-45);
	RunBody([](AcsAssembler& a) {
		a.Push(5).Op(PCD_GETACTORX).Op(SetGlobal).Word(0);
		a.Push(5).Op(PCD_GETACTORY).Op(SetGlobal).Word(1);
		a.Push(44).Op(PCD_GETACTORX).Op(SetGlobal).Word(2);
		a.Push(0).Op(PCD_GETACTORZ).Op(SetGlobal).Word(3);
		a.Push(5).Op(PCD_GETACTORANGLE).Op(SetGlobal).Word(4);
		a.Push(5).Op(PCD_GETACTORPITCH).Op(SetGlobal).Word(5);
		a.Push(6).Op(PCD_GETACTORPITCH).Op(SetGlobal).Word(6);
		a.Push(6).Push(49152).Op(PCD_SETACTORPITCH);
		a.Push(6).Push(16384).Op(PCD_SETACTORANGLE);
	});
	EXPECT_EQ(GlobalVariables[0], 96 * 65536 + 32768);
	EXPECT_EQ(GlobalVariables[1], -32 * 65536);
	EXPECT_EQ(GlobalVariables[2], 0) << "no thing has the tid";
	EXPECT_EQ(GlobalVariables[3], 0) << "tid 0 without an activator";
	EXPECT_EQ(GlobalVariables[4], 49152);
	EXPECT_EQ(GlobalVariables[5], 8192);
	EXPECT_EQ(GlobalVariables[6], -8192);
	EXPECT_DOUBLE_EQ(looker->Angles.Pitch.Degrees(), -90) << "three quarters of a turn, wrapped";
	EXPECT_DOUBLE_EQ(looker->Angles.Yaw.Degrees(), 90);
}

TEST_F(ThingPCodes, SpecialsOfThingsAndTheActivatorsTid)
{
	AActor* first = Thing(kind, 8);
	AActor* second = Thing(kind, 8);
	AActor* activator = Thing(other, 12);
	RunBody(
		[](AcsAssembler& a) {
			const int name = a.String("Named");
			a.Push(8).Push(-39).Push(name).Push(1).Push(2).Push(3).Push(4).Op(PCD_SETTHINGSPECIAL);
			a.Push(0).Push(73).Push(9).Push(0).Push(0).Push(0).Push(0).Op(PCD_SETTHINGSPECIAL);
			a.Op(PCD_ACTIVATORTID).Op(SetGlobal).Word(0);
		},
		activator);
	for (AActor* thing : { first, second })
	{
		EXPECT_EQ(thing->special, 80) << "the named form of ACS_Execute";
		EXPECT_EQ(thing->args[0], -FName("Named").GetIndex());
		EXPECT_EQ(thing->args[4], 4);
	}
	EXPECT_EQ(activator->special, 73) << "tid 0 is the activator";
	EXPECT_EQ(activator->args[0], 9);
	EXPECT_EQ(GlobalVariables[0], 12);
}

}
