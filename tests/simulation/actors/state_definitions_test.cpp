// State labels and the state builder: label paths, lookups, goto, stop,
// wait and loop, frames, installed trees, state names, dumpstates and the
// compiled label numbers.

#include "scripting/frontend/actor_world.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "scripting/frontend/dehacked.h"
#include "world/sprites.h"
#include "world/skins.h"
#include "textures/sprite_frames.h"
#include "scripting/vm/vm.h"
#include "world/state_labels.h"
#include "world/label_lists.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/states/state_definitions.h"
#include "support/print_capture.h"

using actortest::ActorWorld;

namespace
{

std::vector<std::string> Names(const char* path)
{
	std::vector<std::string> result;
	for (FName name : MakeStateNameList(path))
	{
		result.push_back(name.GetChars());
	}
	return result;
}

class StateDefinitionsTest : public ActorWorld
{
protected:
	void TearDown() override
	{
		ReleaseStateLabelLists();
		ClearOwnedStates();
		ClearDehExtraStates();
		StateLabels.Clear();
		AllActorClasses.Clear();
		ActorWorld::TearDown();
	}

	// Appends one state per frame letter with the given tics.
	void Frames(FStateDefinitions& defs, const char* frames, int tics = 4)
	{
		FState model{};
		model.UseFlags = SUF_ACTOR;
		model.Tics = int16_t(tics);
		EXPECT_GT(defs.AddStates(&model, frames, FScriptPosition()), 0) << frames;
	}

	void Finish(FStateDefinitions& defs, PClassActor* cls)
	{
		defs.FinishStates(cls);
		defs.InstallStates(cls, Defaults(cls));
	}

	FState* Block(PClassActor* cls, int index) { return GetOwnedStates(cls).States + index; }

	// Parent: Spawn A B C D (loop), See E F, Death G stop, Death.Fire H stop.
	PClassActor* BuildParent()
	{
		PClassActor* parent = Derive("LabelParent");
		FStateDefinitions defs;
		defs.MakeStateDefines(nullptr);
		defs.AddStateLabel("Spawn");
		Frames(defs, "ABCD");
		defs.SetLoop();
		defs.AddStateLabel("See");
		Frames(defs, "EF");
		defs.SetGotoLabel("Spawn");
		defs.AddStateLabel("Death");
		Frames(defs, "G");
		defs.SetStop();
		defs.AddStateLabel("Burn");
		Frames(defs, "H");
		defs.SetStop();
		Finish(defs, parent);
		return parent;
	}
};

TEST(StateLabelPaths, SplitAndExpandOnlyTheFirstSegment)
{
	struct Case
	{
		const char* path;
		std::vector<std::string> names;
	};
	const Case cases[] = {
		{ "XDeath", { "Death", "Extreme" } },
		{ "Burn.Foo", { "Death", "Fire", "Foo" } },
		{ "ice", { "Death", "Ice" } },
		{ "Disintegrate", { "Death", "Disintegrate" } },
		{ "Foo.Burn", { "Foo", "Burn" } },
		{ "Death..Fire", { "Death", "Fire" } },
		{ ".Death.", { "Death" } },
		{ "", { "None" } },
		{ "Spawn", { "Spawn" } },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Names(c.path), c.names) << c.path;
	}
}

TEST_F(StateDefinitionsTest, LookupsFollowTheInstalledTree)
{
	PClassActor* parent = BuildParent();
	FState* death = Block(parent, 6);
	FState* fire = Block(parent, 7);
	EXPECT_EQ(FindStateByString(parent, "Death.Ice", false), death);
	EXPECT_EQ(FindStateByString(parent, "Death.Ice", true), nullptr);
	EXPECT_EQ(FindStateByString(parent, "Burn", true), fire);
	EXPECT_EQ(FindStateByString(parent, "Death.Fire", false), fire);
	EXPECT_EQ(FindStateByString(parent, "Nothing", false), nullptr);
	EXPECT_EQ(FindStateByString(parent, "", false), nullptr);
	EXPECT_EQ(FindState(parent, FName("See")), Block(parent, 4));
	EXPECT_EQ(FindStateByString(actor, "Spawn", false), nullptr) << "a class without a tree has no labels";

	// The defaults' four states come from the new tree.
	AActor* defaults = Defaults(parent);
	EXPECT_EQ(defaults->SpawnState, Block(parent, 0));
	EXPECT_EQ(defaults->SeeState, Block(parent, 4));
	EXPECT_EQ(defaults->MeleeState, nullptr);
	EXPECT_EQ(defaults->MissileState, nullptr);

	auto* mobj = static_cast<AActor*>(parent->CreateNew());
	EXPECT_TRUE(HasSpecialDeathStates(mobj));
	mobj->Destroy();
}

TEST_F(StateDefinitionsTest, JumpsResolveByKind)
{
	PClassActor* parent = BuildParent();
	FState* s = Block(parent, 0);
	// Fall through inside the loop, then back to the latest label.
	EXPECT_EQ(s[0].NextState, &s[1]);
	EXPECT_EQ(s[2].NextState, &s[3]);
	EXPECT_EQ(s[3].NextState, &s[0]);
	EXPECT_EQ(s[5].NextState, &s[0]) << "goto Spawn";
	EXPECT_EQ(s[6].NextState, nullptr) << "stop";
	EXPECT_EQ(GetOwnedStates(parent).NumOwnedStates, 8);
	for (int i = 0; i < 8; i++)
	{
		EXPECT_EQ(s[i].DehIndex, -1);
	}

	// A child: goto Super::Spawn+2, a goto to a missing label, wait, a label
	// followed by stop, and an unterminated sequence at the end.
	PClassActor* child = Derive("LabelChild", parent);
	PrintCapture capture;
	FStateDefinitions defs;
	defs.MakeStateDefines(parent);
	defs.AddStateLabel("Spawn");
	Frames(defs, "A");
	defs.SetGotoLabel("Super::Spawn+2");
	defs.AddStateLabel("Pain");
	Frames(defs, "B");
	defs.SetGotoLabel("Missing");
	defs.AddStateLabel("Melee");
	Frames(defs, "C");
	defs.SetWait();
	defs.AddStateLabel("See");
	EXPECT_TRUE(defs.SetStop());
	defs.AddStateLabel("Raise");
	Frames(defs, "DE");
	Finish(defs, child);

	FState* c = Block(child, 0);
	EXPECT_EQ(c[0].NextState, &s[2]);
	EXPECT_EQ(c[1].NextState, nullptr);
	EXPECT_EQ(capture.Take(), "\x1cGAttempt to get invalid state Missing from actor LabelChild.\n");
	EXPECT_EQ(c[2].NextState, &c[2]);
	EXPECT_EQ(c[3].NextState, &c[4]);
	EXPECT_EQ(c[4].NextState, &c[0]) << "the block's last state wraps to the first";
	// See was stopped, so the label is gone; Death is inherited.
	EXPECT_EQ(FindState(child, FName("See")), nullptr);
	EXPECT_EQ(Defaults(child)->SeeState, nullptr);
	EXPECT_EQ(FindStateByString(child, "Death.Fire", true), Block(parent, 7));
	EXPECT_EQ(FindState(child, FName("Melee")), &c[2]);
}

// A definition's goto to a label that does not exist is reported at load,
// where the goto stands, as a warning, or as an error when definitions are
// strict; a goto that a state and a label both take, once.
TEST_F(StateDefinitionsTest, MissingGotoTargetIsReportedWhereTheGotoStands)
{
	PClassActor* parent = BuildParent();
	const bool savedStrict = FScriptPosition::OptionalErrorsAreErrors;
	for (const bool strict : {false, true})
	{
		FScriptPosition::OptionalErrorsAreErrors = strict;
		PClassActor* cls = Derive(strict ? "StrictZombie" : "LostZombie", parent);
		FStateDefinitions defs;
		defs.MakeStateDefines(parent);
		defs.AddStateLabel("See");
		Frames(defs, "A");
		defs.AddStateLabel("Missile");
		defs.SetGotoLabel("Sea", FScriptPosition("lost.pk3:zovavivo.txt", 7));
		const int warnings = FScriptPosition::WarningCount;
		const int errors = FScriptPosition::ErrorCount;
		PrintCapture capture;
		Finish(defs, cls);
		const char* kind = strict ? "\x1cGScript error" : "\x1cIScript warning";
		const char* colour = strict ? "\x1cG" : "\x1cI";
		EXPECT_EQ(capture.Take(), std::string(kind) + ", \"lost.pk3:zovavivo.txt\" line 7:\n" + colour +
				"Attempt to get invalid state Sea from actor " + cls->TypeName() + ".\n");
		EXPECT_EQ(FScriptPosition::WarningCount - warnings, strict ? 0 : 1);
		EXPECT_EQ(FScriptPosition::ErrorCount - errors, strict ? 1 : 0);
		EXPECT_EQ(Block(cls, 0)->NextState, nullptr);
		EXPECT_EQ(FindState(cls, FName("Missile")), nullptr);
	}
	FScriptPosition::OptionalErrorsAreErrors = savedStrict;
}

TEST_F(StateDefinitionsTest, GotoErrors)
{
	PClassActor* parent = BuildParent();
	PClassActor* unrelated = Derive("Unrelated");
	struct Case
	{
		const char* target;
		const char* message;
	};
	const Case cases[] = {
		{ "See+1", "Attempt to get invalid state See from actor GotoCase." },
		{ "Nowhere::Spawn", "Nowhere is an unknown class." },
		{ "Object::Spawn", "Object is not an actor class, so it has no states." },
		{ "Unrelated::Spawn", "GotoCase is not derived from Unrelated so cannot access its states." },
		// Past the end of the owner's block: a mod's offset must not leave it.
		{ "Super::Death+2", "Attempt to get invalid state Death from actor LabelParent." },
		{ "LabelParent::Spawn+8", "Attempt to get invalid state Spawn from actor LabelParent." },
	};
	(void)unrelated;
	PClassActor* cls = Derive("GotoCase", parent);
	for (const Case& c : cases)
	{
		FStateDefinitions defs;
		defs.MakeStateDefines(nullptr);
		defs.AddStateLabel("Spawn");
		Frames(defs, "A");
		defs.SetGotoLabel(c.target);
		try
		{
			defs.FinishStates(cls);
			ADD_FAILURE() << c.target;
		}
		catch (CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), c.message) << c.target;
		}
	}
	// The offset that stays inside the block is fine.
	FStateDefinitions good;
	PClassActor* sub = Derive("SubGood", parent);
	good.MakeStateDefines(parent);
	Frames(good, "A");
	good.SetGotoLabel("LabelParent::Spawn+7");
	good.FinishStates(sub);
	EXPECT_EQ(Block(sub, 0)->NextState, Block(parent, 7));

	// In the base actor class there is no parent whose labels Super names.
	{
		PrintCapture capture;
		FStateDefinitions base;
		base.MakeStateDefines(nullptr);
		Frames(base, "A");
		base.SetGotoLabel("Super::Spawn");
		base.FinishStates(actor);
		EXPECT_EQ(Block(actor, 0)->NextState, nullptr);
		EXPECT_EQ(capture.Take(), "\x1cGAttempt to get invalid state Spawn from actor Actor.\n");
	}

	// DeHackEd's sequence: the childless labels of a class are added to a
	// fresh tree and moved one by one.
	FStateDefinitions patch;
	patch.MakeStateDefines(nullptr);
	patch.AddStateDefines(GetStateLabelList(parent));
	EXPECT_EQ(patch.FindState("Spawn"), Block(parent, 0));
	EXPECT_EQ(patch.FindState("Death"), nullptr) << "a label with children is left out";
	patch.SetStateLabel("See", Block(parent, 2));
	patch.InstallStates(sub, Defaults(sub));
	EXPECT_EQ(Defaults(sub)->SeeState, Block(parent, 2));
	EXPECT_EQ(Defaults(sub)->SpawnState, Block(parent, 0));

	try
	{
		FStateDefinitions none;
		none.MakeStateDefines(nullptr);
		none.InstallStates(sub, nullptr);
		ADD_FAILURE();
	}
	catch (CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Called InstallStates without actor defaults in SubGood");
	}
}

TEST_F(StateDefinitionsTest, FramesAndLabelIndices)
{
	struct Case
	{
		const char* frames;
		int count;
		std::vector<int> frameNumbers;
		std::vector<bool> sameFrame;
	};
	const Case cases[] = {
		{ "AB#^", 4, { 0, 1, 1, 27 }, { false, false, true, false } },
		{ "A]", 2, { 0, 28 }, { false, false } },
		{ "a1", -2, { 0, 0 }, { false, false } },
		{ "#", 1, { 0 }, { true } },
	};
	for (const Case& c : cases)
	{
		PClassActor* cls = Derive(FStringf("Frames%d", int(&c - cases)).GetChars());
		FStateDefinitions defs;
		defs.MakeStateDefines(nullptr);
		FState model{};
		model.StateFlags = STF_NODELAY;
		EXPECT_EQ(defs.AddStates(&model, c.frames, FScriptPosition()), c.count) << c.frames;
		defs.FinishStates(cls);
		for (size_t i = 0; i < c.frameNumbers.size(); i++)
		{
			EXPECT_EQ(Block(cls, int(i))->Frame, c.frameNumbers[i]) << c.frames << " " << i;
			EXPECT_EQ(Block(cls, int(i))->GetSameFrame(), c.sameFrame[i]) << c.frames << " " << i;
			EXPECT_EQ(Block(cls, int(i))->GetNoDelay(), i == 0) << "only the group's first state keeps no-delay";
		}
	}

	FStateDefinitions defs;
	defs.MakeStateDefines(nullptr);
	defs.AddStateLabel("Spawn");
	EXPECT_EQ(defs.GetStateLabelIndex(FName("Spawn")), 0);
	Frames(defs, "AB");
	defs.AddStateLabel("See");
	EXPECT_EQ(defs.GetStateLabelIndex(FName("See")), 2);
	EXPECT_EQ(defs.GetStateLabelIndex(FName("Pain")), -1);
	// A label after the last state points at no state rather than past the
	// end of the block, and so is not installed.
	defs.AddStateLabel("Dangling");
	PClassActor* ends = Derive("EndLabel");
	defs.FinishStates(ends);
	defs.InstallStates(ends, Defaults(ends));
	EXPECT_EQ(FindState(ends, FName("See")), nullptr);
	EXPECT_EQ(FindState(ends, FName("Dangling")), nullptr);
	EXPECT_EQ(FindState(ends, FName("Spawn")), Block(ends, 0));

	EXPECT_FALSE(FStateDefinitions().SetStop()) << "neither a state nor a label";
	EXPECT_FALSE(FStateDefinitions().SetGotoLabel("Spawn"));
	EXPECT_FALSE(FStateDefinitions().SetLoop());
	EXPECT_FALSE(FStateDefinitions().SetWait());
}

TEST_F(StateDefinitionsTest, LabelListsDropDeadLabelsAndSort)
{
	FState states[2]{};
	TArray<FStateDefine> tree;
	auto add = [&](TArray<FStateDefine>& list, const char* name, FState* state) -> FStateDefine& {
		FStateDefine* node = FStateDefinitions::FindStateLabelInList(list, FName(name), true);
		node->State = state;
		node->DefineKind = DefineState;
		return *node;
	};
	add(tree, "Zebra", &states[0]);
	add(tree, "Dead", nullptr);
	FStateDefine& parentNode = add(tree, "Holder", nullptr);
	add(parentNode.Children, "Inner", &states[1]);
	add(tree, "None", &states[1]);
	add(tree, "Alpha", &states[1]);
	FStateLabels* list = FStateDefinitions::CreateStateLabelList(tree);
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->Count, 3);
	for (int i = 1; i < list->Count; i++)
	{
		EXPECT_LT(list->Entries()[i - 1].Name.GetIndex(), list->Entries()[i].Name.GetIndex());
	}
	ASSERT_NE(list->FindLabel(FName("Holder")), nullptr);
	EXPECT_EQ(list->FindLabel(FName("Holder"))->Children->FindLabel(FName("Inner"))->State, &states[1]);
	EXPECT_EQ(list->FindLabel(FName("Dead")), nullptr);
	EXPECT_EQ(list->FindLabel(FName("None")), nullptr);
	list->Destroy();
	M_Free(list);

	TArray<FStateDefine> empty;
	add(empty, "Gone", nullptr);
	EXPECT_EQ(FStateDefinitions::CreateStateLabelList(empty), nullptr);
}

TEST_F(StateDefinitionsTest, RegistryShutdownReleasesInstalledTrees)
{
	PClassActor* parent = BuildParent();
	ASSERT_NE(GetStateLabelList(parent), nullptr);
	// The class registry runs this hook before it frees the descriptors.
	ASSERT_NE(ReleaseClassDataHook, nullptr);
	ReleaseClassDataHook();
	EXPECT_EQ(GetStateLabelList(parent), nullptr);
}

TEST_F(StateDefinitionsTest, StateNamesAndDump)
{
	PClassActor* parent = BuildParent();
	PClassActor* other = Derive("OtherOwner");
	FStateDefinitions defs;
	defs.MakeStateDefines(nullptr);
	defs.AddStateLabel("Spawn");
	Frames(defs, "AB");
	defs.SetStateLabel("Extra", nullptr);
	Finish(defs, other);

	FState extra5{};
	extra5.DehIndex = 5;
	FState extra0{};
	extra0.DehIndex = 0;
	FState plain{};
	EXPECT_EQ(FState::StaticGetStateName(Block(parent, 3)), "LabelParent.3");
	EXPECT_EQ(FState::StaticGetStateName(&extra5), "DehExtraState.5");
	EXPECT_EQ(FState::StaticGetStateName(&extra0), "<unknown>");
	EXPECT_EQ(FState::StaticGetStateName(&plain), "<unknown>");
	EXPECT_EQ(FState::StaticFindStateOwner(Block(other, 1)), other);
	EXPECT_EQ(FState::StaticFindStateOwner(Block(other, 1), parent), nullptr);

	// The DeHackEd states hang in a label of a third class.
	PClassActor* deh = Derive("DehOwner");
	FStateDefinitions dehDefs;
	dehDefs.MakeStateDefines(nullptr);
	dehDefs.SetStateLabel("Spawn", &extra0);
	dehDefs.SetStateLabel("Death.Odd", &plain);
	dehDefs.FinishStates(deh);
	dehDefs.InstallStates(deh, Defaults(deh));

	CollectActorClasses();
	PrintCapture capture;
	DumpStates();
	const std::string text = capture.Take();
	// Labels in name order, children after their parent with the dotted prefix.
	EXPECT_NE(text.find("State labels for LabelParent\nSpawn: LabelParent.0\nSee: LabelParent.4\nDeath: LabelParent.6\n"
						"Death.Fire: LabelParent.7\n----------------------------\n"),
		std::string::npos)
		<< text;
	EXPECT_NE(text.find("State labels for DehOwner\n"), std::string::npos);
	EXPECT_NE(text.find("Spawn: DehExtra 0\n"), std::string::npos) << text;
	EXPECT_NE(text.find("Death.Odd: invalid\n"), std::string::npos) << text;
	EXPECT_NE(text.find("State labels for Actor\n----------------------------\n"), std::string::npos) << text;
	for (int level : capture.levels)
	{
		EXPECT_EQ(level, PRINT_LOG);
	}
}

TEST_F(StateDefinitionsTest, CompiledLabelNumbers)
{
	PClassActor* parent = BuildParent();
	PClassActor* child = Derive("NumberChild", parent);
	FStateDefinitions defs;
	defs.MakeStateDefines(parent);
	defs.AddStateLabel("Spawn");
	Frames(defs, "AB");
	Finish(defs, child);

	TArray<FName> path;
	path.Push(FName("Death"));
	path.Push(FName("Ice"));
	const int deathIce = StateLabels.AddNames(path);
	TArray<FName> single;
	single.Push(FName("See"));
	const int see = StateLabels.AddNames(single);
	const int fixed = StateLabels.AddPointer(Block(parent, 4));
	const int fixedPlusOne = FStateLabelStorage::MakeFixedState(fixed, 1);
	const int fixedOutside = FStateLabelStorage::MakeFixedState(fixed, 4);

	EXPECT_EQ(see, FStateLabelStorage::NameBase + FName("See").GetIndex());
	EXPECT_EQ(StateLabels.GetState(0, child), nullptr);
	EXPECT_EQ(StateLabels.GetState(see, child), Block(parent, 4));
	EXPECT_EQ(StateLabels.GetState(see, nullptr), nullptr);
	EXPECT_EQ(StateLabels.GetState(deathIce, child, false), Block(parent, 6));
	EXPECT_EQ(StateLabels.GetState(deathIce, child, true), nullptr);
	EXPECT_EQ(StateLabels.GetState(deathIce, nullptr), nullptr);
	// A stored state is the same for every class.
	EXPECT_EQ(StateLabels.GetState(fixed, nullptr), Block(parent, 4));
	EXPECT_EQ(StateLabels.GetState(fixed, actor), Block(parent, 4));
	EXPECT_EQ(StateLabels.GetState(fixedPlusOne, child), Block(parent, 5));
	EXPECT_EQ(StateLabels.GetState(fixedOutside, child), nullptr) << "leaves the owner's block";
	EXPECT_EQ(StateLabels.GetState(fixedPlusOne, actor), nullptr) << "the base class is not searched";
	// Numbers from damaged bytecode: beyond the storage, or a bad record.
	const int beyond[] = { 0x0FFFFFFF, int(StateLabels.Size() / 4) + 2, int(0x8000FFFF), int(0x80010000 | 0x4000),
		FStateLabelStorage::NameBase + 0x6FFFFFFF };
	for (int number : beyond)
	{
		EXPECT_EQ(StateLabels.GetState(number, child), nullptr) << std::hex << number;
	}
}

TEST_F(StateDefinitionsTest, StateNatives)
{
	PClassActor* parent = BuildParent();
	PClassActor* other = Derive("DistanceOther");
	FStateDefinitions defs;
	defs.MakeStateDefines(nullptr);
	Frames(defs, "AB");
	Finish(defs, other);

	auto call = [](const char* cls, const char* name, std::vector<VMValue> args) {
		const NativeFunctionRecord* record = actortest::FindNativeRecord(cls, name);
		EXPECT_NE(record, nullptr) << name;
		void* result = nullptr;
		int value = 0;
		VMReturn ret = strcmp(name, "DistanceTo") == 0 || strcmp(name, "ValidateSpriteFrame") == 0 ? VMReturn(&value) :
			VMReturn(&result);
		record->Entry(args.data(), int(args.size()), &ret, 1);
		return std::make_pair(value, result);
	};
	EXPECT_EQ(call("FState", "DistanceTo", { VMValue(Block(parent, 1)), VMValue(Block(parent, 5)) }).first, 4);
	EXPECT_EQ(call("FState", "DistanceTo", { VMValue(Block(parent, 1)), VMValue(Block(other, 0)) }).first, INT_MIN);
	EXPECT_EQ(call("FState", "DistanceTo", { VMValue(Block(parent, 1)), VMValue(static_cast<void*>(nullptr)) }).first, INT_MIN);

	auto* mobj = static_cast<AActor*>(parent->CreateNew());
	const FString path = "Burn";
	EXPECT_EQ(call("AActor", "FindStateByString", { VMValue(static_cast<DObject*>(mobj)), VMValue(&path), VMValue(1) }).second,
		Block(parent, 7));
	TArray<FName> names;
	names.Push(FName("Death"));
	names.Push(FName("Fire"));
	const int label = StateLabels.AddNames(names);
	EXPECT_EQ(call("AActor", "FindState", { VMValue(static_cast<DObject*>(mobj)), VMValue(label), VMValue(0) }).second,
		Block(parent, 7));
	// ResolveState takes the class of the state's owner, the second argument.
	auto* owner = static_cast<AActor*>(other->CreateNew());
	EXPECT_EQ(call("AActor", "ResolveState",
				  { VMValue(static_cast<DObject*>(owner)), VMValue(static_cast<DObject*>(mobj)),
					  VMValue(static_cast<void*>(nullptr)), VMValue(label) })
				  .second,
		Block(parent, 7));
	EXPECT_EQ(call("AActor", "ResolveState",
				  { VMValue(static_cast<DObject*>(mobj)), VMValue(static_cast<DObject*>(owner)),
					  VMValue(static_cast<void*>(nullptr)), VMValue(label) })
				  .second,
		nullptr);
	owner->Destroy();
	mobj->Destroy();

	try
	{
		call("AActor", "FindState", { VMValue(static_cast<void*>(nullptr)), VMValue(label), VMValue(0) });
		ADD_FAILURE();
	}
	catch (CVMAbortException& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("In function parameter \"self\""), std::string::npos) << error.GetMessage();
	}
}

TEST_F(StateDefinitionsTest, SpriteFramesOfStates)
{
	ResetSpriteTable();
	const int troo = GetSpriteIndex("TROO");
	const int play = GetSpriteIndex("PLAY");
	SpriteDefinitions[unsigned(troo)].numframes = 2;
	SpriteDefinitions[unsigned(troo)].spriteframes = 0;
	SpriteDefinitions[unsigned(play)].numframes = 1;
	SpriteDefinitions[unsigned(play)].spriteframes = 2;
	SpriteFrameRecords.Clear();
	for (int frame = 0; frame < 3; frame++)
	{
		SpriteFrameRecord record;
		for (int rotation = 0; rotation < 16; rotation++)
		{
			record.Texture[rotation] = FTextureID(100 * (frame + 1) + rotation);
		}
		record.Flip = uint16_t(1 << (frame + 2));
		SpriteFrameRecords.Push(record);
	}
	PlayerSkins.Clear();
	PlayerSkins.Push(FPlayerSkin());
	FPlayerSkin skin;
	skin.sprite = play;
	skin.Scale.X = 2;
	skin.Scale.Y = 3;
	PlayerSkins.Push(skin);

	FState state{};
	state.sprite = troo;
	state.Frame = 1;
	auto call = [&](const char* name, std::vector<VMValue> args, int& texture, int& mirrored, double* scale) {
		const NativeFunctionRecord* record = actortest::FindNativeRecord("FState", name);
		EXPECT_NE(record, nullptr) << name;
		VMReturn ret[3] = { VMReturn(&texture), VMReturn(&mirrored), VMReturn(scale) };
		args.insert(args.begin(), VMValue(static_cast<void*>(&state)));
		return record->Entry(args.data(), int(args.size()), ret, scale != nullptr ? 3 : 1);
	};
	int valid = -1;
	int unused = 0;
	call("ValidateSpriteFrame", {}, valid, unused, nullptr);
	EXPECT_EQ(valid, 1);
	state.Frame = 2;
	call("ValidateSpriteFrame", {}, valid, unused, nullptr);
	EXPECT_EQ(valid, 0);
	state.Frame = 1;

	int texture = 0;
	int mirrored = 0;
	double scale[2] = {};
	EXPECT_EQ(call("GetSpriteTexture", { VMValue(3), VMValue(0), VMValue(1.5), VMValue(0.5), VMValue(-1), VMValue(-1) },
				  texture, mirrored, scale),
		3);
	EXPECT_EQ(texture, 203);
	EXPECT_EQ(mirrored, 1);
	EXPECT_EQ(scale[0], 1.5);
	EXPECT_EQ(scale[1], 0.5);
	// A skin brings its own sprite and scale; frame 0 of that sprite.
	call("GetSpriteTexture", { VMValue(4), VMValue(1), VMValue(1.0), VMValue(1.0), VMValue(-1), VMValue(0) }, texture,
		mirrored, scale);
	EXPECT_EQ(texture, 304);
	EXPECT_EQ(mirrored, 1);
	EXPECT_EQ(scale[0], 2);
	EXPECT_EQ(scale[1], 3);
	// A frame beyond the records gives no texture.
	call("GetSpriteTexture", { VMValue(0), VMValue(0), VMValue(1.0), VMValue(1.0), VMValue(-1), VMValue(9) }, texture,
		mirrored, scale);
	EXPECT_EQ(texture, -1);
	SpriteFrameRecords.Clear();
	PlayerSkins.Clear();
	ResetSpriteTable();
}

}
