// A sector's action chain: every action asked once, in chain order, the
// ones that fire and stand still removed.
#include <gtest/gtest.h>

#include <vector>

#include "world/actor_flag_bits.h"
#include "simulation/specials/sector_actions.h"
#include "support/actor_fixtures.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

std::vector<AActor*> Asked;
AActor* Firing = nullptr;

int TriggerActionDouble(VMValue* param, int, VMReturn* ret, int returnCount)
{
	auto* self = static_cast<AActor*>(param[0].a);
	Asked.push_back(self);
	if (returnCount > 0) ret[0].SetInt(self == Firing);
	return returnCount > 0 ? 1 : 0;
}

class SectorActionTest : public ActorFixture
{
};

}

TEST_F(SectorActionTest, ChainRunsOnceEvenWhenClosedIntoARing)
{
	LevelKit kit;
	kit.map.room(0, 0, 64, 64);
	ASSERT_NE(kit.Build(), nullptr);
	PClassActor* actionClass = Derive("SectorAction");
	HookRegistry actionHooks(actionClass);
	actionHooks.Install(actionClass, "TriggerAction", TriggerActionDouble);
	PClassActor* other = Derive("NotAnAction");
	sector_t* sector = kit.Sector(0);
	AActor* first = Spawn(actionClass);
	AActor* second = Spawn(other);
	AActor* third = Spawn(actionClass);
	sector->SecActTarget = first;
	first->tracer = second;
	second->tracer = third;
	third->tracer = first;
	Asked.clear();
	Firing = nullptr;
	EXPECT_FALSE(sector->TriggerSectorActions(nullptr, 4));
	EXPECT_EQ(Asked, (std::vector<AActor*>{ first, third })) << "the ring is walked once, non-actions passed over";

	Asked.clear();
	Firing = third;
	third->flags4 |= MF4_STANDSTILL;
	EXPECT_TRUE(sector->TriggerSectorActions(nullptr, 4));
	EXPECT_TRUE(third->Flags & FlagDestroyed) << "a standing action that fired is removed";
	EXPECT_FALSE(first->Flags & FlagDestroyed);
	sector->SecActTarget = nullptr;
}
