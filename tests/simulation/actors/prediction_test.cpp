// The console player's prediction in two rooms: when nothing is predicted,
// that an undo puts back the pawn (its script fields and owned lists
// included), the player, the generators and every list the pawn was linked
// into, that predicted moves touch no item, what survives the undo, the
// rubber band and the settings' bounds.

#include "tick_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/garbage_collector.h"
#include "scripting/vm/dynamic_array_type.h"
#include "scripting/vm/map_types.h"
#include "scripting/vm/script_maps.h"
#include "simulation/actors/prediction.h"
#include "simulation/movement/world_links.h"
#include "utility/random.h"
#include "world/light_defaults.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

int Touches = 0;

// The pawn's think: the command pushes the pawn along x and y, and every
// predicted or real tic rewrites the script fields and the owned lights, as
// a busy script would, so that the undo has reallocated storage to mend.
int MovingThink(VMValue* params, int, VMReturn*, int)
{
	auto* pawn = static_cast<AActor*>(params[0].a);
	const usercmd_t& cmd = pawn->player->cmd.ucmd;
	pawn->Vel.X = cmd.forwardmove / 256.;
	pawn->Vel.Y = cmd.sidemove / 256.;
	*static_cast<FString*>(pawn->ScriptVar(FName("Motto"), nullptr)) = "ran ahead with a longer motto than before";
	auto* steps = static_cast<TArray<int>*>(pawn->ScriptVar(FName("Steps"), nullptr));
	for (int i = 0; i < 20; i++)
	{
		steps->Push(gametic);
	}
	for (FLightDefaults* light : pawn->userlights)
	{
		delete light;
	}
	pawn->userlights.Clear();
	pawn->userlights.Push(new FLightDefaults());
	pawn->userlights.Push(new FLightDefaults());
	pawn->target = nullptr;
	pawn->player->inventorytics = 99;
	FRandom::StaticFindRNG("PredictionTest", false)->GenRand32();
	return 0;
}

int CountTouch(VMValue*, int, VMReturn*, int)
{
	Touches++;
	return 0;
}

template<class Node, class Container>
std::vector<void*> SectorOrder(Node* node)
{
	std::vector<void*> order;
	for (; node != nullptr; node = node->thingnext)
	{
		order.push_back(node->sector);
	}
	return order;
}

class PredictionTest : public ticktest::TickWorld
{
protected:
	void SetUp() override
	{
		TickWorld::SetUp();
		Rooms();
		pawnBase = Derive("PlayerPawn");
		testsupport::SetWalkerDefaults(Defaults(pawnBase), pawnLoop);
		Defaults(pawnBase)->flags |= MF_SOLID | MF_PICKUP;
		Defaults(pawnBase)->flags2 |= MF2_CANPUSHWALLS;
		pawnClass = Derive("Predicted", pawnBase);
		AddVar(pawnClass, "InvSel", NewPointer(actor));
		AddVar(pawnClass, "Motto", BuiltinString);
		AddVar(pawnClass, "Steps", NewDynArray(BuiltinInt32));
		pawnHooks = std::make_unique<testsupport::HookRegistry>(pawnBase);
		pawnHooks->Install(pawnClass, "PlayerThink", MovingThink);

		saved = { netgame, demoplayback, singletics, gametic, maketic, consoleplayer };
		netgame = true;
		demoplayback = false;
		singletics = false;
		consoleplayer = 0;
		gametic = 20;
		maketic = 24;
		for (ticcmd_t& cmd : localcmds)
		{
			cmd = ticcmd_t();
		}
		Touches = 0;
		P_PredictionLerpReset();
		// Made before any prediction: the undo pairs generators by position.
		FRandom::StaticFindRNG("PredictionTest", false);

		pawn = SpawnAt(-200, 0, Z_ON_FLOOR, pawnClass);
		player_t& player = players[0];
		playeringame[0] = true;
		player.mo = pawn;
		player.camera = pawn;
		pawn->player = &player;
		pawn->target = SpawnAt(-600, 300);
		*static_cast<FString*>(pawn->ScriptVar(FName("Motto"), nullptr)) = "standing";
		static_cast<TArray<int>*>(pawn->ScriptVar(FName("Steps"), nullptr))->Push(7);
		auto* light = new FLightDefaults();
		light->Args[0] = 200;
		pawn->userlights.Push(light);
	}

	void TearDown() override
	{
		P_UnPredictPlayer();
		P_PredictionLerpReset();
		netgame = saved.netgame;
		demoplayback = saved.demoplayback;
		singletics = saved.singletics;
		gametic = saved.gametic;
		maketic = saved.maketic;
		consoleplayer = saved.consoleplayer;
		for (ticcmd_t& cmd : localcmds)
		{
			cmd = ticcmd_t();
		}
		pawnHooks.reset();
		TickWorld::TearDown();
	}

	// Every predicted tic walks east by speed units.
	static void Walk(int speed)
	{
		for (ticcmd_t& cmd : localcmds)
		{
			cmd.ucmd.forwardmove = int16_t(speed * 256);
		}
	}

	// What an exact undo must give back: the pawn's fields that the think or
	// the movement change, and the lists it is linked into.
	struct Snapshot
	{
		TVector3<double> pos, vel;
		sector_t* sector;
		uint32_t flags, flags2;
		AActor* target;
		std::string motto;
		std::vector<int> steps;
		std::vector<int> lightArgs;
		std::vector<AActor*> things;
		std::vector<void*> touching, render;
		std::vector<int> cells;
		std::vector<uint32_t> random;

		bool operator==(const Snapshot&) const = default;
	};

	Snapshot Take()
	{
		Snapshot shot;
		shot.pos = pawn->pos;
		shot.vel = pawn->Vel;
		shot.sector = pawn->Sector;
		shot.flags = pawn->flags;
		shot.flags2 = pawn->flags2;
		shot.target = pawn->target;
		shot.motto = static_cast<FString*>(pawn->ScriptVar(FName("Motto"), nullptr))->GetChars();
		for (int step : *static_cast<TArray<int>*>(pawn->ScriptVar(FName("Steps"), nullptr)))
		{
			shot.steps.push_back(step);
		}
		for (const FLightDefaults* light : pawn->userlights)
		{
			shot.lightArgs.push_back(light->Args[0]);
		}
		for (sector_t& sector : level->sectors)
		{
			for (AActor* thing = sector.thinglist; thing != nullptr; thing = thing->snext)
			{
				shot.things.push_back(thing);
			}
		}
		shot.touching = SectorOrder<msecnode_t, sector_t>(pawn->SectorNodes);
		shot.render = SectorOrder<msecnode_t, sector_t>(pawn->RenderSectorNodes);
		for (FBlockNode* node = pawn->BlockNodeList; node != nullptr; node = node->chainnext)
		{
			shot.cells.push_back(node->cell);
			EXPECT_EQ(*node->cellprev, node) << "a blockmap node is linked into its cell";
		}
		const FRandom* generator = FRandom::StaticFindRNG("PredictionTest", false);
		shot.random.assign(generator->stateWords, generator->stateWords + SFMTObj::N32);
		shot.random.push_back(uint32_t(generator->outputIndex));
		return shot;
	}

	void Rooms()
	{
		TwoRooms().Finish();
		Use();
	}

	struct Saved
	{
		bool netgame, demoplayback, singletics;
		int gametic, maketic, consoleplayer;
	} saved{};
	PClassActor* pawnBase = nullptr;
	PClassActor* pawnClass = nullptr;
	FState pawnLoop;
	std::unique_ptr<testsupport::HookRegistry> pawnHooks;
	AActor* pawn = nullptr;
};

TEST_F(PredictionTest, NothingIsPredictedOutsideALiveNetworkGameWithCommandsAhead)
{
	struct Case
	{
		const char* what;
		bool netgame, demoplayback, singletics;
		int playerstate;
		int maketic;
		int consoleplayer;
	};
	const Case cases[] = {
		{ "single player", false, false, false, PST_LIVE, 24, 0 },
		{ "demo playback", true, true, false, PST_LIVE, 24, 0 },
		{ "timed demo", true, false, true, PST_LIVE, 24, 0 },
		{ "dead player", true, false, false, PST_DEAD, 24, 0 },
		{ "no command ahead", true, false, false, PST_LIVE, 20, 0 },
		{ "another player's record", true, false, false, PST_LIVE, 24, 1 },
	};
	Walk(8);
	for (const Case& c : cases)
	{
		netgame = c.netgame;
		demoplayback = c.demoplayback;
		singletics = c.singletics;
		players[0].playerstate = c.playerstate;
		maketic = c.maketic;
		consoleplayer = c.consoleplayer;
		const TVector3<double> before = pawn->pos;
		P_PredictPlayer(&players[0]);
		EXPECT_EQ(pawn->pos, before) << c.what;
		EXPECT_FALSE(players[0].cheats & CF_PREDICTING) << c.what;
		EXPECT_EQ(PredictionLast.gametic, -1) << c.what;
		P_UnPredictPlayer();
		EXPECT_EQ(pawn->pos, before) << c.what;
	}
}

TEST_F(PredictionTest, TheUndoPutsBackEverythingThePredictionChanged)
{
	// Walking 64 units a tic for four tics carries the pawn from the west
	// room into the east one, through new touching and blockmap links.
	Walk(64);
	SpawnAt(-250, 40);
	SpawnAt(-120, -80);
	players[0].inventorytics = 3;
	const Snapshot before = Take();
	const int unlinks = AActor::UnlinkCount;

	P_PredictPlayer(&players[0]);
	EXPECT_TRUE(players[0].cheats & CF_PREDICTING);
	EXPECT_GT(pawn->pos.X, 0) << "four predicted tics walk into the east room";
	EXPECT_EQ(pawn->Sector, level->sectors.Data() + 1);
	EXPECT_FALSE(pawn->flags & MF_PICKUP) << "predicted moves pick nothing up";
	EXPECT_FALSE(pawn->flags2 & MF2_CANPUSHWALLS) << "predicted moves push no wall";
	EXPECT_EQ(PredictionLast.gametic, 24);
	EXPECT_EQ(PredictionLast.pos, pawn->pos);
	EXPECT_EQ(PredictionLast.portalGroup, level->sectors[1].PortalGroup);
	EXPECT_NE(Take(), before);
	EXPECT_GT(AActor::UnlinkCount, unlinks);

	// Collections run while the predicted frames are shown: the target the
	// pawn dropped stays alive for the undo.
	GC::FullGC();

	P_UnPredictPlayer();
	EXPECT_FALSE(players[0].cheats & CF_PREDICTING);
	EXPECT_EQ(Take(), before);
	EXPECT_EQ(players[0].inventorytics, 99) << "the inventory timer shown keeps running";
	// A second undo finds nothing in force.
	P_UnPredictPlayer();
	EXPECT_EQ(Take(), before);

	// Predicting again from the same state gives the same run.
	P_PredictPlayer(&players[0]);
	EXPECT_EQ(pawn->pos, PredictionLast.pos);
	P_UnPredictPlayer();
	EXPECT_EQ(Take(), before);
}

TEST_F(PredictionTest, PredictedMovesTouchNoItemButRealOnesDo)
{
	PClassActor* itemClass = Derive("Pickup", walker);
	Defaults(itemClass)->flags = (Defaults(itemClass)->flags | MF_SPECIAL) & ~MF_SOLID;
	hooks->Install(itemClass, "Touch", CountTouch);
	AActor* item = SpawnAt(-100, 0, Z_ON_FLOOR, itemClass);
	ASSERT_NE(item, nullptr);
	Walk(40);

	P_PredictPlayer(&players[0]);
	EXPECT_GT(pawn->pos.X, item->pos.X) << "the predicted walk passes the item";
	P_UnPredictPlayer();
	EXPECT_EQ(Touches, 0);
	EXPECT_TRUE(pawn->flags & MF_PICKUP);

	// The same walk for real picks it up.
	for (int tic = gametic; tic < maketic; tic++)
	{
		players[0].cmd = localcmds[tic % LOCALCMDTICS];
		P_PlayerThink(&players[0]);
		pawn->CallTick();
	}
	EXPECT_GT(Touches, 0);
}

TEST_F(PredictionTest, ChoicesMadeWhilePredictedFramesWereShownSurviveTheUndo)
{
	Walk(16);
	players[0].settings_controller = false;
	AActor* camera = SpawnAt(-500, -500);
	AActor* chosen = SpawnAt(-500, 500);
	P_PredictPlayer(&players[0]);

	*static_cast<AActor**>(pawn->ScriptVar(FName("InvSel"), nullptr)) = chosen;
	players[0].inventorytics = 5;
	players[0].settings_controller = true;
	players[0].camera = camera;
	P_UnPredictPlayer();

	EXPECT_EQ(*static_cast<AActor**>(pawn->ScriptVar(FName("InvSel"), nullptr)), chosen);
	EXPECT_EQ(players[0].inventorytics, 5);
	EXPECT_TRUE(players[0].settings_controller);
	EXPECT_EQ(players[0].camera, camera);

	// A camera destroyed meanwhile is dropped, not brought back.
	P_PredictPlayer(&players[0]);
	camera->Destroy();
	P_UnPredictPlayer();
	EXPECT_EQ(players[0].camera, nullptr);
}

TEST_F(PredictionTest, ADisagreeingPredictionPullsTheViewBackOrSnaps)
{
	// The pawn stands still; the previous prediction put it error units
	// east of here for the first tic predicted now.
	struct Case
	{
		double error;
		double drawnX; // where the view is drawn, relative to the pawn
		bool snapped;
	};
	const Case cases[] = {
		{ 0.5, 0, false },  // within the threshold of 20: nothing
		{ 100, 70, false }, // min(100 - 20, 100 * 0.7)
		{ 800, 0, true },   // beyond the limit of 756
	};
	for (const Case& c : cases)
	{
		const TVector3<double> start = pawn->pos;
		const TVector3<double> last = start + TVector3<double>(c.error, 0, 0);
		const double viewz = players[0].viewz;
		PredictionLast.gametic = gametic;
		PredictionLast.pos = last;
		PredictionLast.portalGroup = 0;
		P_PredictPlayer(&players[0]);
		// The settings are floats: 1 - 0.3f is not exactly 0.7.
		EXPECT_NEAR(pawn->pos.X - start.X, c.drawnX, 1e-5) << c.error;
		EXPECT_EQ(pawn->pos.Y, start.Y) << c.error;
		EXPECT_EQ(players[0].viewz, viewz) << c.error;
		EXPECT_EQ((pawn->renderflags & RF_NOINTERPOLATEVIEW) != 0, c.snapped) << c.error;
		if (c.drawnX != 0)
		{
			EXPECT_EQ(pawn->Prev, last) << "the interpolation starts from the previous prediction";
		}
		P_UnPredictPlayer();
		EXPECT_EQ(pawn->pos, start) << c.error;
	}
}

TEST_F(PredictionTest, TheRubberBandSettingsStayInTheirBounds)
{
	struct Case
	{
		FFloatCVarRef* variable;
		float set;
		float read;
	};
	Case cases[] = {
		{ &cl_rubberband_scale, -1.f, 0.f },
		{ &cl_rubberband_scale, 2.f, 1.f },
		{ &cl_rubberband_scale, 0.5f, 0.5f },
		{ &cl_rubberband_threshold, 0.f, 0.1f },
		{ &cl_rubberband_minmove, 0.f, 0.1f },
		{ &cl_rubberband_limit, -5.f, 0.f },
		{ &cl_rubberband_limit, 100.f, 100.f },
	};
	const float defaults[] = { *cl_rubberband_scale, *cl_rubberband_threshold, *cl_rubberband_minmove,
		*cl_rubberband_limit };
	// Change callbacks run once the engine has started.
	const bool callbacksWereOn = FBaseCVar::m_UseCallback;
	FBaseCVar::EnableCallbacks();
	for (Case& c : cases)
	{
		*c.variable = c.set;
		EXPECT_FLOAT_EQ(**c.variable, c.read) << c.set;
	}
	cl_rubberband_scale = defaults[0];
	cl_rubberband_threshold = defaults[1];
	cl_rubberband_minmove = defaults[2];
	cl_rubberband_limit = defaults[3];
	if (!callbacksWereOn)
	{
		FBaseCVar::DisableCallbacks();
	}
	EXPECT_FLOAT_EQ(*cl_rubberband_scale, 0.3f);
	EXPECT_FLOAT_EQ(*cl_rubberband_limit, 756.f);
}

} // namespace
