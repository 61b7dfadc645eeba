// Rebirth asks the level's event handlers before a player respawns in place.

#include "events_support.h"

#include "objects/class_registry.h"
#include "world/actor.h"
#include "world/player.h"

namespace
{

class RebirthEvents : public eventstest::EventWorld
{
protected:
	void SetUp() override
	{
		EventWorld::SetUp();
		// The fixtures define no player classes: the player keeps a class of
		// its own, which the pick leaves alone.
		players[0].cls = RUNTIME_CLASS(AActor);
		multiplayer = true;
		playeringame[0] = true;
	}

	void TearDown() override
	{
		players[0].cls = nullptr;
		multiplayer = false;
		playeringame[0] = false;
		players[0].playerstate = PST_LIVE;
		EventWorld::TearDown();
	}
};

TEST_F(RebirthEvents, RefusedRespawnLeavesThePlayerDeadUnlessForced)
{
	PClass* cls = HandlerClass("RespawnRefuser", true, { { EventScript::PlayerRespawning, 7 } });
	primary.localEventManager.RegisterHandler(New(cls));
	OnCall = [](const eventstest::Call&) { return 0; };

	// The level has no start to spawn on: a rebirth that goes on leaves the
	// player waiting to be reborn, a refused one leaves the player dead.
	players[0].playerstate = PST_REBORN;
	primary.DoReborn(0, false);
	EXPECT_EQ(players[0].playerstate, PST_DEAD);
	EXPECT_EQ(players[0].mo, nullptr);
	EXPECT_EQ(Tags(), (std::vector<int> { 7 }));

	// A player entering is not asked, nor is a forced rebirth.
	Calls.clear();
	players[0].playerstate = PST_ENTER;
	primary.DoReborn(0, false);
	EXPECT_EQ(players[0].playerstate, PST_ENTER);
	players[0].playerstate = PST_REBORN;
	primary.DoReborn(0, true);
	EXPECT_EQ(players[0].playerstate, PST_REBORN) << "a forced rebirth is not refused";
	EXPECT_TRUE(Calls.empty());

	// A handler that agrees lets the respawn go on.
	OnCall = [](const eventstest::Call&) { return 1; };
	players[0].playerstate = PST_REBORN;
	primary.DoReborn(0, false);
	EXPECT_EQ(players[0].playerstate, PST_REBORN);
	EXPECT_EQ(Tags(), (std::vector<int> { 7 }));
}

}
