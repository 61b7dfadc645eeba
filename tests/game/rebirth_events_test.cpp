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
		body = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	}

	void TearDown() override
	{
		for (AActor*& queued : primary.bodyque) queued = nullptr;
		primary.bodyqueslot = 0;
		players[0].mo = nullptr;
		players[0].cls = nullptr;
		multiplayer = false;
		playeringame[0] = false;
		players[0].playerstate = PST_LIVE;
		EventWorld::TearDown();
	}

	// Reborn with a body in place; whether the rebirth went on, as the
	// body shows: it goes to the body queue and no longer names the player
	// (the level has no start, so no new pawn follows).
	bool Reborn(int state, bool force)
	{
		players[0].mo = body;
		body->player = &players[0];
		players[0].playerstate = state;
		const int queued = primary.bodyqueslot;
		primary.DoReborn(0, force);
		const bool wentOn = body->player == nullptr;
		EXPECT_EQ(primary.bodyqueslot != queued, wentOn);
		return wentOn;
	}

	AActor* body = nullptr;
};

TEST_F(RebirthEvents, RefusedRespawnLeavesThePlayerDeadUnlessForced)
{
	PClass* cls = HandlerClass("RespawnRefuser", true, { { EventScript::PlayerRespawning, 7 } });
	primary.localEventManager.RegisterHandler(New(cls));
	OnCall = [](const eventstest::Call&) { return 0; };

	EXPECT_FALSE(Reborn(PST_REBORN, false));
	EXPECT_EQ(players[0].playerstate, PST_DEAD);
	EXPECT_EQ(players[0].mo, body) << "the refused player keeps the body";
	EXPECT_EQ(Tags(), (std::vector<int> { 7 }));

	// A player entering is not asked, nor is a forced rebirth.
	Calls.clear();
	EXPECT_TRUE(Reborn(PST_ENTER, false));
	EXPECT_TRUE(Reborn(PST_REBORN, true));
	EXPECT_TRUE(Calls.empty());

	// A handler that agrees lets the respawn go on.
	OnCall = [](const eventstest::Call&) { return 1; };
	EXPECT_TRUE(Reborn(PST_REBORN, false));
	EXPECT_NE(players[0].playerstate, PST_DEAD);
	EXPECT_EQ(Tags(), (std::vector<int> { 7 }));
}

}
