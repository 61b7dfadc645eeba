// The shared actor test support at work: hook doubles installed per class
// and found by the engine's hook dispatch, the draw recorder against the
// tic randomisation of states, the reset of process-wide state; and the
// activation operations that dispatch through hooks.

#include "support/actor_fixtures.h"

#include <vector>

#include "world/actor_hooks.h"

namespace
{

using testsupport::ActorFixture;
using testsupport::DrawRecorder;

struct HookCall
{
	const char* hook;
	void* self;
	void* argument;
};
std::vector<HookCall> Calls;

int ActivateDouble(VMValue* params, int numparams, VMReturn*, int)
{
	Calls.push_back({ "Activate", params[0].a, numparams > 1 ? params[1].a : nullptr });
	return 0;
}

int DeactivateDouble(VMValue* params, int numparams, VMReturn*, int)
{
	Calls.push_back({ "Deactivate", params[0].a, numparams > 1 ? params[1].a : nullptr });
	return 0;
}

int MaxHealthDouble(VMValue* params, int numparams, VMReturn* ret, int numret)
{
	Calls.push_back({ "GetMaxHealth", params[0].a, nullptr });
	if (numret > 0)
	{
		ret[0].SetInt(numparams > 1 && params[1].i != 0 ? 250 : 200);
		return 1;
	}
	return 0;
}

std::vector<double> FallArguments;

int FallDouble(VMValue* params, int numparams, VMReturn*, int)
{
	Calls.push_back({ "FallAndSink", params[0].a, nullptr });
	for (int i = 1; i < numparams; i++)
	{
		FallArguments.push_back(params[i].f);
	}
	return 0;
}

class ActorSupportTest : public ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		Calls.clear();
	}

	// A class with one state block of count states, each usable by actors,
	// 5 tics long and looping on itself.
	PClassActor* WithStates(const char* name, std::vector<FState>& states, int count)
	{
		PClassActor* cls = Derive(name);
		states.assign(size_t(count), FState());
		for (FState& state : states)
		{
			state.UseFlags = 0x1;
			state.Tics = 5;
			state.NextState = &state;
		}
		SetOwnedStates(cls, states.data(), count);
		return cls;
	}
};

TEST_F(ActorSupportTest, HookDoublesFollowTheClassTree)
{
	PClassActor* parent = Derive("HookParent");
	PClassActor* child = Derive("HookChild", parent);
	PClassActor* silenced = Derive("HookSilenced", parent);
	hooks->Install(parent, "Activate", &ActivateDouble);
	hooks->Install(child, "Deactivate", &DeactivateDouble);
	hooks->Remove(silenced, "Activate");

	static FActorHook activate("Activate");
	static FActorHook deactivate("Deactivate");
	struct Case
	{
		PClassActor* cls;
		bool activateHooked;
		bool deactivateHooked;
	};
	const Case cases[] = {
		{ actor, false, false },
		{ parent, true, false },
		{ child, true, true }, // the parent's double is inherited
		{ silenced, false, false },
	};
	for (const Case& test : cases)
	{
		AActor* mobj = Spawn(test.cls);
		EXPECT_EQ(activate.Find(mobj) != nullptr, test.activateHooked) << test.cls->TypeName();
		EXPECT_EQ(deactivate.Find(mobj) != nullptr, test.deactivateHooked) << test.cls->TypeName();
	}
}

TEST_F(ActorSupportTest, ActivationRunsTheClassHookOrTheNativeRules)
{
	std::vector<FState> states;
	PClassActor* monster = WithStates("ActivationMonster", states, 3);
	SetStateLabel(monster, NAME_Active, &states[1]);
	SetStateLabel(monster, NAME_Inactive, &states[2]);
	PClassActor* bare = Derive("ActivationBare");
	PClassActor* scripted = Derive("ActivationScripted");
	hooks->Install(scripted, "Activate", &ActivateDouble);
	hooks->Install(scripted, "Deactivate", &DeactivateDouble);

	auto make = [&](PClassActor* cls, uint32_t flags, uint32_t flags2, uint32_t flags3, int health) {
		AActor* mobj = Spawn(cls);
		mobj->flags = flags;
		mobj->flags2 = flags2;
		mobj->flags3 = flags3;
		mobj->health = health;
		mobj->curstate = nullptr;
		mobj->tics = 7;
		return mobj;
	};

	// A dormant live monster wakes into "Active"; one without it only gets
	// its tic count shortened.
	AActor* sleeper = make(monster, 0, MF2_DORMANT, MF3_ISMONSTER, 10);
	sleeper->CallActivate(nullptr);
	EXPECT_FALSE(sleeper->flags2 & MF2_DORMANT);
	EXPECT_EQ(sleeper->curstate, &states[1]);
	AActor* plain = make(bare, 0, MF2_DORMANT, MF3_ISMONSTER, 10);
	plain->CallActivate(nullptr);
	EXPECT_EQ(plain->tics, 1);
	EXPECT_EQ(plain->curstate, nullptr);

	// Going to sleep: "Inactive", or stay in place for ever.
	sleeper->CallDeactivate(plain);
	EXPECT_TRUE(sleeper->flags2 & MF2_DORMANT);
	EXPECT_EQ(sleeper->curstate, &states[2]);
	plain->CallDeactivate(nullptr);
	EXPECT_EQ(plain->tics, -1);

	// Dead monsters and non-monsters ignore both; an ice corpse does not.
	AActor* corpse = make(monster, 0, MF2_DORMANT, MF3_ISMONSTER, 0);
	corpse->CallActivate(nullptr);
	EXPECT_TRUE(corpse->flags2 & MF2_DORMANT);
	AActor* decoration = make(monster, 0, MF2_DORMANT, 0, 10);
	decoration->CallActivate(nullptr);
	EXPECT_TRUE(decoration->flags2 & MF2_DORMANT);
	AActor* frozen = make(monster, MF_ICECORPSE, MF2_DORMANT, MF3_ISMONSTER, 0);
	frozen->CallActivate(nullptr);
	EXPECT_FALSE(frozen->flags2 & MF2_DORMANT);

	// A class with its own scripts gets them, with the activator, and no
	// native rule runs.
	AActor* scriptedOne = make(scripted, 0, MF2_DORMANT, MF3_ISMONSTER, 10);
	scriptedOne->CallActivate(sleeper);
	scriptedOne->CallDeactivate(nullptr);
	ASSERT_EQ(Calls.size(), 2u);
	EXPECT_STREQ(Calls[0].hook, "Activate");
	EXPECT_EQ(Calls[0].self, scriptedOne);
	EXPECT_EQ(Calls[0].argument, sleeper);
	EXPECT_STREQ(Calls[1].hook, "Deactivate");
	EXPECT_TRUE(scriptedOne->flags2 & MF2_DORMANT);
	EXPECT_EQ(scriptedOne->tics, 7);

	// A thing placed dormant is deactivated as it begins play: the flag
	// comes back through the deactivation.
	AActor* placed = make(monster, 0, MF2_DORMANT, MF3_ISMONSTER, 10);
	placed->BeginPlay();
	EXPECT_TRUE(placed->flags2 & MF2_DORMANT);
	EXPECT_EQ(placed->curstate, &states[2]);
	AActor* placedScripted = make(scripted, 0, MF2_DORMANT, MF3_ISMONSTER, 10);
	placedScripted->BeginPlay();
	EXPECT_FALSE(placedScripted->flags2 & MF2_DORMANT) << "the script decides what deactivation does";
	ASSERT_EQ(Calls.size(), 3u);
	EXPECT_STREQ(Calls[2].hook, "Deactivate");
	EXPECT_EQ(Calls[2].argument, nullptr);
}

TEST_F(ActorSupportTest, MaxHealthComesFromTheClassHookElseIsAHundred)
{
	PClassActor* scripted = Derive("MaxHealthScripted");
	hooks->Install(scripted, "GetMaxHealth", &MaxHealthDouble);
	AActor* plain = Spawn();
	AActor* mobj = Spawn(scripted);
	EXPECT_EQ(plain->GetMaxHealth(), 100);
	EXPECT_EQ(plain->GetMaxHealth(true), 100);
	EXPECT_EQ(mobj->GetMaxHealth(), 200);
	EXPECT_EQ(mobj->GetMaxHealth(true), 250);
	ASSERT_EQ(Calls.size(), 2u);
	EXPECT_EQ(Calls[0].self, mobj);
}

TEST_F(ActorSupportTest, RecorderShowsTheDrawsBehindRandomTics)
{
	std::vector<FState> states;
	PClassActor* cls = WithStates("RandomTics", states, 2);
	states[1].Tics = 3;
	states[1].TicRange = 2;
	AActor* mobj = Spawn(cls);
	for (int i = 0; i < 20; i++)
	{
		DrawRecorder recorder({ "StateTics", "SpawnThing" });
		ASSERT_TRUE(mobj->SetState(&states[1]));
		const auto draws = recorder.Draws();
		ASSERT_EQ(draws.size(), 1u);
		EXPECT_EQ(draws[0].name, "StateTics");
		EXPECT_EQ(mobj->tics, 3 + int(draws[0].value % 3));
	}
	// A state without a range draws nothing.
	DrawRecorder recorder({ "StateTics" });
	ASSERT_TRUE(mobj->SetState(&states[0]));
	EXPECT_TRUE(recorder.Draws().empty());
	EXPECT_EQ(mobj->tics, 5);
}

TEST_F(ActorSupportTest, ResetPutsTheSharedStateBack)
{
	std::vector<FState> states;
	PClassActor* cls = WithStates("ResetProbe", states, 1);
	SetStateLabel(cls, NAME_Idle, &states[0]);
	FPlayerSkin skin;
	skin.sprite = 4;
	PlayerSkins.Push(skin);
	SkillList.Push(FSkillInfo());
	playeringame[2] = true;
	players[2].cheats = 0x2;
	players[2].userinfo.Reset(2);
	players[2].userinfo.SkinNumChanged(3);
	FRandom* tics = FRandom::StaticFindRNG("StateTics", false);
	FRandom fresh = *tics;
	(*tics)();
	AActor::LinkCount = 4;

	testsupport::ResetSimulationState();
	EXPECT_EQ(FindState(cls, NAME_Idle), nullptr);
	EXPECT_EQ(GetOwnedStates(cls).NumOwnedStates, 0);
	EXPECT_EQ(PlayerSkins.Size(), 0u);
	EXPECT_EQ(SkillList.Size(), 0u);
	EXPECT_FALSE(playeringame[2]);
	EXPECT_EQ(players[2].cheats, 0u);
	EXPECT_EQ(players[2].userinfo.GetSkin(), 0);
	EXPECT_EQ(players[2].userinfo.Find(FName("skin")), nullptr) << "the settings are gone with the record";
	EXPECT_EQ(AActor::LinkCount, 0);
	// Reseeded from seed 0: the stream starts where a fresh game's does.
	EXPECT_EQ((*tics)(), fresh());
}

TEST_F(ActorSupportTest, FallingAndSinkingFollowWaterAndMass)
{
	struct Case
	{
		const char* what;
		bool isPlayer;
		int16_t forwardmove;
		uint32_t flags;
		uint32_t flags3;
		int waterlevel;
		int mass;
		double z;
		double floorz;
		double oldfloorz;
		double grav;
		double velz;
		double expected;
	};
	const Case cases[] = {
		{ "on the floor", false, 0, 0, 0, 0, 100, 0, 0, 0, 1, -3, -3 },
		{ "no gravity", false, 0, MF_NOGRAVITY, 0, 0, 100, 10, 0, 0, 1, 0, 0 },
		{ "falling", false, 0, 0, 0, 0, 100, 10, 0, 0, 1, -2, -3 },
		{ "off a ledge", false, 0, 0, 0, 0, 100, 10, -20, 10, 1, 0, -2 },
		{ "sinking too fast", false, 0, 0, 0, 1, 100, 10, 0, 0, 1, -3, -2 },
		{ "sinking slowly", false, 0, 0, 0, 1, 100, 10, 0, 0, 1, 0, -0.5 / 3 },
		{ "heavy, too fast", false, 0, 0, 0, 1, 9000, 10, 0, 0, 1, -30, -22 },
		{ "heavy, slowly", false, 0, 0, 0, 1, 9000, 10, 0, 0, 1, 0, -20.0 / 3 },
		{ "light as a feather", false, 0, 0, 0, 1, 0, 10, 0, 0, 1, 0, -0.005 / 3 },
		{ "dropped item", false, 0, MF_SPECIAL | MF_DROPPED, 0, 1, 100, 10, 0, 0, 1, 0, -0.0625 / 3 },
		{ "placed item rising", false, 0, MF_SPECIAL, 0, 1, 100, 10, 0, 0, 1, 1, 1 },
		{ "placed item at rest", false, 0, MF_SPECIAL, 0, 1, 100, 10, 0, 0, 1, 0, 0 },
		{ "monster item", false, 0, MF_SPECIAL, MF3_ISMONSTER, 1, 100, 10, 0, 0, 1, 0, -0.5 / 3 },
		{ "swimmer diving", true, 10, 0, 0, 2, 100, 10, 0, 0, 1, -3, -3 },
		{ "swimmer rising", true, 10, 0, 0, 2, 100, 10, 0, 0, 1, 2, 2 },
		{ "idle swimmer sinking", true, 0, 0, 0, 2, 100, 10, 0, 0, 1, 0, -0.5 },
		{ "idle swimmer slowed", true, 0, 0, 0, 2, 100, 10, 0, 0, 0.25, 0.4, 0.4 - 0.25 * 0.125 },
		{ "idle wader", true, 0, 0, 0, 1, 100, 10, 0, 0, 1, 0, -1 },
		{ "wading", true, 10, 0, 0, 1, 100, 10, 0, 0, 1, -1, -1 },
	};
	PClassActor* scripted = Derive("FallScripted");
	hooks->Install(scripted, "FallAndSink", &FallDouble);
	for (const Case& test : cases)
	{
		AActor* mobj = Spawn();
		mobj->flags = test.flags;
		mobj->flags3 = test.flags3;
		mobj->waterlevel = test.waterlevel;
		mobj->Mass = test.mass;
		mobj->pos = TVector3<double>(0, 0, test.z);
		mobj->floorz = test.floorz;
		mobj->Vel = TVector3<double>(0, 0, test.velz);
		players[0].cmd.ucmd.forwardmove = test.forwardmove;
		mobj->player = test.isPlayer ? &players[0] : nullptr;
		mobj->CallFallAndSink(test.grav, test.oldfloorz);
		EXPECT_DOUBLE_EQ(mobj->Vel.Z, test.expected) << test.what;
		mobj->player = nullptr;
	}

	// A class's own script replaces all of it.
	FallArguments.clear();
	AActor* mobj = Spawn(scripted);
	mobj->flags = 0;
	mobj->pos = TVector3<double>(0, 0, 10);
	mobj->floorz = 0;
	mobj->Vel = TVector3<double>(0, 0, 0);
	mobj->waterlevel = 0;
	mobj->CallFallAndSink(1.5, 7);
	EXPECT_EQ(mobj->Vel.Z, 0);
	ASSERT_EQ(Calls.size(), 1u);
	EXPECT_EQ(FallArguments, (std::vector<double> { 1.5, 7 }));
}

}
