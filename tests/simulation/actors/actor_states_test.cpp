// Entering states: zero-tic chains, jumps, refusals, skill tic rules, sprite
// choice, lights, the no-delay action and the small state shortcuts.

#include "scripting/frontend/actor_world.h"

#include <new>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "scripting/vm/vm.h"
#include "world/player.h"
#include "world/skins.h"
#include "world/state_labels.h"
#include "utility/random.h"

using actortest::ActorWorld;

namespace
{

// What the actions of one case did, in the order they ran.
struct ActionLog
{
	std::vector<FState*> ran;
	FState* jumpFrom = nullptr;
	FState* jumpTo = nullptr;
	FState* destroyIn = nullptr;
};
ActionLog Log;

int RecordingAction(VMValue* params, int numparams, VMReturn* ret, int numret)
{
	auto* self = static_cast<AActor*>(params[0].a);
	FState* calling = numparams >= 3 ? static_cast<FStateParamInfo*>(params[2].a)->mCallingState : nullptr;
	Log.ran.push_back(calling);
	if (calling != nullptr && calling == Log.destroyIn)
	{
		self->Destroy();
	}
	if (numret > 0)
	{
		ret[0].SetPointer(calling != nullptr && calling == Log.jumpFrom ? Log.jumpTo : nullptr);
		return 1;
	}
	return 0;
}

class ActorStatesTest : public ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		Log = ActionLog();
		monster = Derive("StateMonster");
		SetOwnedStates(monster, states, StateCount);
		for (int i = 0; i < StateCount; i++)
		{
			states[i].UseFlags = 0x1;
			states[i].Tics = 5;
			states[i].sprite = 10 + i;
			states[i].Frame = uint8_t(i);
			states[i].NextState = &states[i];
		}
		action = MakeAction("StateMonster.A_Record");
		SkillList.Clear();
		SkillList.Push(FSkillInfo());
		skill = 0;
	}

	void TearDown() override
	{
		SkillList.Clear();
		PlayerSkins.Clear();
		ClearStateLabels();
		ClearOwnedStates();
		ActorWorld::TearDown();
	}

	VMNativeFunction* MakeAction(const char* name)
	{
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		auto* function = ::new (memory) VMNativeFunction(&RecordingAction, FName(name));
		function->DisplayName = name;
		function->VarFlags |= VARF_Native | VARF_Action;
		function->ImplicitArgs = 3;
		TArray<PType*> results;
		results.Push(BuiltinStatePointer);
		TArray<PType*> arguments;
		arguments.Push(NewPointer(actor));
		arguments.Push(NewPointer(actor));
		arguments.Push(BuiltinVoidPointer);
		function->Prototype = NewPrototype(results, arguments);
		return function;
	}

	AActor* Spawn()
	{
		auto* mobj = static_cast<AActor*>(monster->CreateNew());
		mobj->SpawnState = &states[0];
		return mobj;
	}

	// The listed states run into each other with the given tics, each with the recording action.
	void Chain(std::initializer_list<std::pair<int, int>> indexAndTics)
	{
		FState* previous = nullptr;
		for (auto [index, tics] : indexAndTics)
		{
			states[index].Tics = int16_t(tics);
			states[index].ActionFunc = action;
			if (previous != nullptr)
			{
				previous->NextState = &states[index];
			}
			previous = &states[index];
		}
	}

	static constexpr int StateCount = 8;
	FState states[StateCount];
	PClassActor* monster = nullptr;
	VMNativeFunction* action = nullptr;
};

TEST_F(ActorStatesTest, ZeroTicChainRunsEveryActionInOrderAndJumpsBypassNextState)
{
	Chain({ { 1, 0 }, { 2, 0 }, { 3, 5 } });
	AActor* mobj = Spawn();
	ASSERT_TRUE(mobj->SetState(&states[1]));
	EXPECT_EQ(Log.ran, (std::vector<FState*>{ &states[1], &states[2], &states[3] }));
	EXPECT_EQ(mobj->curstate, &states[3]);
	EXPECT_EQ(mobj->tics, 5);

	// A returned jump target is entered at once, even from a state with tics.
	Log = ActionLog();
	states[6].Tics = 7;
	states[1].Tics = 4;
	Log.jumpFrom = &states[1];
	Log.jumpTo = &states[6];
	ASSERT_TRUE(mobj->SetState(&states[1]));
	EXPECT_EQ(Log.ran, (std::vector<FState*>{ &states[1] }));
	EXPECT_EQ(mobj->curstate, &states[6]);
	EXPECT_EQ(mobj->tics, 7);

	// The no-action switch runs the same chain silently.
	Log = ActionLog();
	states[1].Tics = 0;
	ASSERT_TRUE(mobj->SetState(&states[1], true));
	EXPECT_TRUE(Log.ran.empty());
	EXPECT_EQ(mobj->curstate, &states[3]);
}

TEST_F(ActorStatesTest, ZeroTicCycleStopsWithOneMessageInsteadOfHanging)
{
	Chain({ { 1, 0 }, { 2, 0 } });
	states[2].NextState = &states[1];
	AActor* mobj = Spawn();
	PrintCapture capture;
	ASSERT_TRUE(mobj->SetState(&states[1]));
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("\034G"), std::string::npos);
	EXPECT_NE(printed.find("StateMonster"), std::string::npos) << printed;
	EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
	EXPECT_EQ(mobj->tics, 1);
	EXPECT_TRUE(mobj->curstate == &states[1] || mobj->curstate == &states[2]);
	EXPECT_FALSE(mobj->Flags & FlagDestroyed);
	// The guard only trips after a run far longer than any real chain.
	EXPECT_GT(Log.ran.size(), 1000u);
}

TEST_F(ActorStatesTest, RefusedStatesDestroyTheActor)
{
	struct Case
	{
		const char* what;
		bool nullState;
		bool unusable;
		bool actionDestroys;
		const char* message;
	};
	const Case cases[] = {
		{ "null state", true, false, false, "" },
		{ "not for actors", false, true, false, "\034GState StateMonster.4 in StateMonster not flagged for use as an actor sprite\n" },
		{ "action destroys", false, false, true, "" },
	};
	for (const Case& test : cases)
	{
		Log = ActionLog();
		states[4] = FState();
		states[4].UseFlags = test.unusable ? 0x2 : 0x1;
		states[4].Tics = 3;
		states[4].ActionFunc = action;
		if (test.actionDestroys)
		{
			Log.destroyIn = &states[4];
		}
		AActor* mobj = Spawn();
		PrintCapture capture;
		EXPECT_FALSE(mobj->SetState(test.nullState ? nullptr : &states[4])) << test.what;
		EXPECT_TRUE(mobj->Flags & FlagDestroyed) << test.what;
		EXPECT_EQ(capture.Take(), test.message) << test.what;
		if (!test.actionDestroys)
		{
			EXPECT_EQ(mobj->curstate, nullptr) << test.what;
		}
	}
}

TEST_F(ActorStatesTest, SkillRulesAndRandomRangeSetTheTics)
{
	struct Case
	{
		int tics;
		uint8_t stateFlags;
		bool fastSkill;
		bool slowSkill;
		uint32_t flags5;
		int expected;
	};
	const Case cases[] = {
		{ 1, STF_FAST, true, false, 0, 1 },
		{ 2, STF_FAST, true, false, 0, 1 },
		{ 7, STF_FAST, true, false, 0, 4 },
		{ -1, STF_FAST, true, false, 0, 9 }, // 0 tics: goes straight on to the next state
		{ 7, STF_FAST, false, false, MF5_ALWAYSFAST, 4 },
		{ 7, STF_FAST, true, false, MF5_NEVERFAST, 7 },
		{ 7, 0, true, false, 0, 7 },
		{ 3, STF_SLOW, false, true, 0, 6 },
		{ 3, STF_SLOW, false, false, 0, 3 },
		{ 3, 0, false, true, 0, 3 },
	};
	states[5].NextState = &states[6];
	states[6].Tics = 9;
	for (const Case& test : cases)
	{
		SkillList[0].FastMonsters = test.fastSkill;
		SkillList[0].SlowMonsters = test.slowSkill;
		states[5].Tics = int16_t(test.tics);
		states[5].StateFlags = test.stateFlags;
		AActor* mobj = Spawn();
		mobj->flags5 = test.flags5;
		mobj->SetState(&states[5]);
		EXPECT_EQ(mobj->tics, test.expected) << "tics " << test.tics << " flags " << int(test.stateFlags);
	}

	// Tics 3 with a range of 2 give 3, 4 or 5, and all of them turn up.
	SkillList[0] = FSkillInfo();
	states[5] = FState();
	states[5].UseFlags = 1;
	states[5].Tics = 3;
	states[5].TicRange = 2;
	states[5].NextState = &states[5];
	AActor* mobj = Spawn();
	FRandom* stateTics = FRandom::StaticFindRNG("StateTics", false);
	ASSERT_NE(stateTics, nullptr);
	bool seen[6] = {};
	for (int i = 0; i < 200; i++)
	{
		// A copy of the generator predicts its next draw.
		SFMTObj predictor = *stateTics;
		const int expected = 3 + int(predictor.GenRand32() % 3u);
		mobj->SetState(&states[5]);
		ASSERT_EQ(mobj->tics, expected);
		seen[mobj->tics] = true;
	}
	EXPECT_TRUE(seen[3] && seen[4] && seen[5]);
}

TEST_F(ActorStatesTest, SpriteFrameAndFullBright)
{
	AActor* mobj = Spawn();
	mobj->sprite = 77;
	mobj->frame = 9;
	struct Case
	{
		int sprite;
		uint8_t stateFlags;
		int expectedSprite;
		int expectedFrame;
		bool bright;
	};
	const Case cases[] = {
		{ 1, STF_FULLBRIGHT, 77, 9, true },  // keeps sprite and frame
		{ 2, 0, 77, 5, false },              // keeps the sprite, takes the frame
		{ 30, STF_SAMEFRAME, 30, 5, false }, // keeps the frame
		{ 31, STF_FULLBRIGHT, 31, 3, true },
	};
	int frames[] = { 4, 5, 6, 3 };
	int i = 0;
	for (const Case& test : cases)
	{
		states[6].sprite = test.sprite;
		states[6].StateFlags = test.stateFlags;
		states[6].Frame = uint8_t(frames[i++]);
		mobj->SetState(&states[6]);
		EXPECT_EQ(mobj->sprite, test.expectedSprite) << test.sprite;
		EXPECT_EQ(mobj->frame, test.expectedFrame) << test.sprite;
		EXPECT_EQ((mobj->renderflags & RF_FULLBRIGHT) != 0, test.bright) << test.sprite;
	}
}

TEST_F(ActorStatesTest, PlayerSkinsAndOutOfRangeSkinNumbers)
{
	PlayerSkins.Resize(3);
	PlayerSkins[0].sprite = 100;
	PlayerSkins[1].sprite = 101;
	PlayerSkins[2].sprite = 102;
	player_t player;
	player.userinfo.Reset(0);
	states[7].sprite = states[0].sprite;
	struct Case
	{
		int skin;
		uint32_t flags4;
		int expected;
	};
	const Case cases[] = {
		{ 2, 0, 102 },
		{ 200, 0, 100 },
		{ -1, 0, 100 },
		{ 2, MF4_NOSKIN, states[0].sprite },
	};
	for (const Case& test : cases)
	{
		AActor* mobj = Spawn();
		mobj->player = &player;
		mobj->flags4 = test.flags4;
		player.userinfo.SkinNumChanged(test.skin);
		mobj->SetState(&states[7]);
		EXPECT_EQ(mobj->sprite, test.expected) << "skin " << test.skin;
	}

	// Without a player, a spawn-sprite state keeps whatever sprite (a skin's)
	// the body already shows.
	AActor* body = Spawn();
	body->SetState(&states[0]);
	body->sprite = 101;
	body->SetState(&states[7]);
	EXPECT_EQ(body->sprite, 101);
}

TEST_F(ActorStatesTest, LightsNoDelayIdleAndConversation)
{
	FLevelLocals level;
	AActor* mobj = Spawn();
	mobj->Level = &level;
	states[3].Light = 1;
	mobj->SetState(&states[2]);
	EXPECT_EQ(mobj->flags8 & MF8_RECREATELIGHTS, 0u);
	mobj->SetState(&states[3]);
	EXPECT_NE(mobj->flags8 & MF8_RECREATELIGHTS, 0u);
	EXPECT_NE(level.flags3 & LEVEL3_LIGHTCREATED, 0u);
	// Leaving a lit state also rebuilds.
	mobj->flags8 = 0;
	mobj->SetState(&states[2]);
	EXPECT_NE(mobj->flags8 & MF8_RECREATELIGHTS, 0u);

	// No-delay: once, and not while dormant.
	states[4].ActionFunc = action;
	states[4].StateFlags = STF_NODELAY;
	mobj->SetState(&states[4], true);
	mobj->flags7 |= MF7_HANDLENODELAY;
	mobj->flags2 |= MF2_DORMANT;
	EXPECT_TRUE(mobj->CheckNoDelay());
	EXPECT_TRUE(Log.ran.empty());
	EXPECT_NE(mobj->flags7 & MF7_HANDLENODELAY, 0u);
	mobj->flags2 &= ~MF2_DORMANT;
	EXPECT_TRUE(mobj->CheckNoDelay());
	EXPECT_TRUE(mobj->CheckNoDelay());
	EXPECT_EQ(Log.ran, (std::vector<FState*>{ &states[4] }));
	EXPECT_EQ(mobj->flags7 & MF7_HANDLENODELAY, 0u);

	// Idle falls back to the spawn state; conversation states only when present.
	mobj->SetIdle();
	EXPECT_EQ(mobj->curstate, &states[0]);
	SetStateLabel(monster, NAME_Idle, &states[5]);
	mobj->SetIdle();
	EXPECT_EQ(mobj->curstate, &states[5]);
	mobj->ConversationAnimation(1);
	EXPECT_EQ(mobj->curstate, &states[5]);
	SetStateLabel(actor, NAME_Yes, &states[6]);
	mobj->ConversationAnimation(3);
	EXPECT_EQ(mobj->curstate, &states[5]);
	mobj->ConversationAnimation(1);
	EXPECT_EQ(mobj->curstate, &states[6]);
}

TEST_F(ActorStatesTest, StateSequences)
{
	for (int i = 0; i < 3; i++)
	{
		states[i].NextState = &states[i + 1];
	}
	states[3].NextState = &states[6];
	struct Case
	{
		int state;
		int base;
		bool expected;
	};
	const Case cases[] = {
		{ 0, 0, true }, { 3, 0, true }, { 3, 3, true }, { 6, 0, false }, { 0, 1, false }, { 4, 0, false },
	};
	for (const Case& test : cases)
	{
		EXPECT_EQ(InStateSequence(&states[test.state], &states[test.base]), test.expected) << test.state << " from " << test.base;
	}
	EXPECT_FALSE(InStateSequence(&states[0], nullptr));

	// The two script natives: the static one and the one on the state, whose
	// null self aborts the script.
	for (const char* cls : { "AActor", "FState" })
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord(cls, "InStateSequence");
		ASSERT_NE(record, nullptr) << cls;
		int result = -1;
		VMReturn ret(&result);
		VMValue params[2] = { VMValue(static_cast<void*>(&states[3])), VMValue(static_cast<void*>(&states[0])) };
		EXPECT_EQ(record->Entry(params, 2, &ret, 1), 1);
		EXPECT_EQ(result, 1) << cls;
		params[0] = VMValue(static_cast<void*>(&states[6]));
		record->Entry(params, 2, &ret, 1);
		EXPECT_EQ(result, 0) << cls;
	}
	const NativeFunctionRecord* onState = actortest::FindNativeRecord("FState", "InStateSequence");
	VMValue nullSelf[2] = { VMValue(static_cast<void*>(nullptr)), VMValue(static_cast<void*>(&states[0])) };
	int result = -1;
	VMReturn ret(&result);
	EXPECT_THROW(onState->Entry(nullSelf, 2, &ret, 1), CVMAbortException);
}

}
