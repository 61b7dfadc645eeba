#include <gtest/gtest.h>

#include <string>

#include "../objects/objects_support.h"
#include "common/audio/movies/screen_job.h"
#include "console/game_state.h"
#include "fake_script_calls.h"
#include "game/flow/intermission.h"
#include "game/flow/level_exit.h"
#include "game/flow/new_game.h"
#include "game/flow/title_sequence.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

namespace
{

using gametest::FakeScriptCalls;

// A level between two maps of MAPINFO with four skills, the class registry
// with a ScreenJobRunner class and the script functions faked.
class LevelExitTest : public testing::Test
{
protected:
	void SetUp() override
	{
		objectstest::StartRegistry();
		PType::StaticInit();
		NewClassType(RUNTIME_CLASS(DObject));
		runnerClass = RUNTIME_CLASS(DObject)->CreateDerivedClass(FName("ScreenJobRunner"), sizeof(DObject));
		NewClassType(runnerClass);
		Local_Job_Init();
		savedLevel = Level;
		savedSkills = SkillList;
		savedEndSequence = gameinfo.defaultendsequence;
		savedLevels = LevelInfos;
		savedClusters = ClusterInfos;
		Level = &level;
		level.MapName = "MAP01";
		level.NextMap = "MAP02";
		level.cluster = 1;
		SkillList.Clear();
		SkillList.Resize(4);
		gameinfo.defaultendsequence = FName("Inter_Test");
		gameaction = ga_nothing;
		gamestate = GS_LEVEL;
		unloadingscripts = false;
		levelchangeflags = 0;
		pendinglevel = "";
		NextSkill = -1;
		LevelInfos.Clear();
		ClusterInfos.Clear();
		AddMap("MAP01", 1);
		AddMap("MAP02", 1);
		AddMap("MAP11", 2);
		level.info = FindLevelInfo("MAP01", false);
	}

	void TearDown() override
	{
		DeleteScreenJob();
		cutscene.completion = nullptr;
		Level = savedLevel;
		SkillList = savedSkills;
		gameinfo.defaultendsequence = savedEndSequence;
		LevelInfos = savedLevels;
		ClusterInfos = savedClusters;
		gameaction = ga_nothing;
		gamestate = GS_STARTUP;
		pendinglevel = "";
		NextSkill = -1;
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
	}

	static void AddMap(const char* name, int cluster)
	{
		level_info_t& info = LevelInfos[LevelInfos.Reserve(1)];
		info.MapName = name;
		info.cluster = cluster;
	}

	static cluster_info_t& AddCluster(int number, uint32_t flags)
	{
		cluster_info_t& info = ClusterInfos[ClusterInfos.Reserve(1)];
		info.cluster = number;
		info.flags = flags;
		return info;
	}

	FakeScriptCalls fakes;
	FLevelLocals level;
	PClass* runnerClass = nullptr;
	FLevelLocals* savedLevel = nullptr;
	TArray<FSkillInfo> savedSkills;
	FName savedEndSequence;
	TArray<level_info_t> savedLevels;
	TArray<cluster_info_t> savedClusters;
};

TEST_F(LevelExitTest, ChangeLevelSchedulesTheCompletion)
{
	level.ChangeLevel("MAP11", 3, 0, -1);
	EXPECT_EQ(gameaction, ga_completed);
	EXPECT_EQ(pendinglevel, "MAP11");
	EXPECT_EQ(startpos, 3);
	EXPECT_EQ(levelchangeflags, 0);
	EXPECT_EQ(NextSkill, -1);
}

TEST_F(LevelExitTest, NextSkillOutsideTheSkillsIsCleared)
{
	struct Case
	{
		int asked;
		int expected;
	};
	for (const Case& test : {Case{2, 2}, Case{-2, -1}, Case{4, -1}, Case{0, 0}})
	{
		NextSkill = 7;
		gameaction = ga_nothing;
		level.ChangeLevel("MAP02", 0, 0, test.asked);
		EXPECT_EQ(NextSkill, test.expected) << test.asked;
	}
	// -1 keeps whatever was chosen before.
	NextSkill = 3;
	gameaction = ga_nothing;
	level.ChangeLevel("MAP02", 0, 0, -1);
	EXPECT_EQ(NextSkill, 3);
}

TEST_F(LevelExitTest, EmptyDestinationEndsTheGame)
{
	level.NextMap = "enDSeQ0042";
	level.ChangeLevel("", 0, 0, -1);
	EXPECT_EQ(pendinglevel, "enDSeQ0042");

	gameaction = ga_nothing;
	level.NextMap = "MAP02";
	level.ChangeLevel(nullptr, 0, 0, -1);
	const FString expected = FStringf("enDSeQ%04x", unsigned(FName("Inter_Test").GetIndex()));
	EXPECT_EQ(pendinglevel, expected);
}

TEST_F(LevelExitTest, OnlyTheFirstExitOfATicCounts)
{
	level.ChangeLevel("MAP02", 0, 0, -1);
	level.ChangeLevel("MAP11", 0, 0, -1);
	EXPECT_EQ(pendinglevel, "MAP02");

	// compat_multiexit lets the last one win, as the original games did.
	level.i_compatflags2 |= 0x10;
	level.ChangeLevel("MAP11", 0, 0, -1);
	EXPECT_EQ(pendinglevel, "MAP11");
}

TEST_F(LevelExitTest, UnloadingScriptsCannotExitAgain)
{
	unloadingscripts = true;
	PrintCapture print;
	level.ChangeLevel("MAP11", 0, 0, -1);
	unloadingscripts = false;
	EXPECT_EQ(print.text, "\x1cGUnloading scripts cannot exit the level again.\n");
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_TRUE(pendinglevel.IsEmpty());
}

TEST_F(LevelExitTest, ExitsMarkTheLevelAndKeepFacingOnlyWhenAsked)
{
	level.ExitLevel(2, true);
	EXPECT_EQ(pendinglevel, "MAP02");
	EXPECT_EQ(levelchangeflags, LCF_KEEPFACING);
	EXPECT_TRUE(level.flags3 & LEVEL3_EXITNORMALUSED);

	gameaction = ga_nothing;
	level.NextSecretMap = "enDSeQ0001";
	level.SecretExitLevel(0);
	EXPECT_EQ(pendinglevel, "enDSeQ0001");
	EXPECT_EQ(levelchangeflags, 0);
	EXPECT_TRUE(level.flags3 & LEVEL3_EXITSECRETUSED);
}

TEST_F(LevelExitTest, NoInterMissionFlagMarksTheLevel)
{
	level.ChangeLevel("MAP11", 0, LCF_NOINTERMISSION, -1);
	EXPECT_TRUE(level.flags & 0x1);
	EXPECT_FALSE(level.ShouldDoIntermission(nullptr, nullptr));
}

TEST_F(LevelExitTest, HubsSkipTheStatisticsWithinThemselves)
{
	cluster_info_t& hub = AddCluster(1, CLUSTER_HUB);
	cluster_info_t& other = AddCluster(2, 0);
	EXPECT_FALSE(level.ShouldDoIntermission(&hub, &hub));
	EXPECT_TRUE(level.ShouldDoIntermission(&other, &hub));
	hub.flags |= CLUSTER_ALLOWINTERMISSION;
	EXPECT_TRUE(level.ShouldDoIntermission(&hub, &hub));
}

TEST_F(LevelExitTest, CutsceneFunctionsMustTakeTheRunnerAndTheMap)
{
	PType* runnerPointer = NewPointer(runnerClass);
	PType* mapPointer = NewPointer(NewStruct("MapRecord", nullptr, true));
	FakeScriptCalls::Add("Cuts.Good", {runnerPointer, mapPointer});
	FakeScriptCalls::Add("Cuts.WrongMap", {runnerPointer, BuiltinInt32});
	FakeScriptCalls::Add("Cuts.WrongRunner", {BuiltinInt32, mapPointer});
	FakeScriptCalls::Add("Cuts.Three", {runnerPointer, mapPointer, BuiltinInt32});

	DObject* runner = runnerClass->CreateNew();
	level_info_t* map = FindLevelInfo("MAP02", false);
	for (const char* bad : {"Cuts.WrongMap", "Cuts.WrongRunner"})
	{
		CutsceneDef definition;
		definition.function = bad;
		try
		{
			CreateCutscene(&definition, runner, map);
			ADD_FAILURE() << bad << " was accepted";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_EQ(std::string(error.what()),
				std::string("Bad cutscene function ") + bad + ". Must receive ScreenJobRunner and LevelInfo reference.");
		}
	}
	CutsceneDef three;
	three.function = "Cuts.Three";
	EXPECT_THROW(CreateCutscene(&three, runner, map), CRecoverableError);
	CutsceneDef missing;
	missing.function = "Cuts.Missing";
	EXPECT_THROW(CreateCutscene(&missing, runner, map), CRecoverableError);
	EXPECT_TRUE(FakeScriptCalls::calls.empty());

	CutsceneDef good;
	good.function = "Cuts.Good";
	EXPECT_TRUE(CreateCutscene(&good, runner, map));
	ASSERT_EQ(FakeScriptCalls::calls.size(), 1u);
	EXPECT_EQ(FakeScriptCalls::calls[0].arguments[0].a, runner);
	EXPECT_EQ(FakeScriptCalls::calls[0].arguments[1].a, map);

	// "none" adds nothing but counts as handled, so no cluster cutscene
	// replaces it; no function and no video adds nothing at all.
	CutsceneDef none;
	none.function = "None";
	EXPECT_TRUE(CreateCutscene(&none, runner, map));
	CutsceneDef empty;
	EXPECT_FALSE(CreateCutscene(&empty, runner, map));
	EXPECT_EQ(FakeScriptCalls::calls.size(), 1u);
}

TEST_F(LevelExitTest, IntermissionWithNothingToPlayCompletesAtOnce)
{
	FakeScriptCalls::Add("DoomCutscenes.BuildMapTransition", {});
	DObject* controller = runnerClass->CreateNew();
	int completions = 0;
	bool argument = true;
	RunIntermission(nullptr, nullptr, controller, nullptr, [&](bool value) {
		completions++;
		argument = value;
	});
	EXPECT_EQ(completions, 1);
	EXPECT_FALSE(argument);
	EXPECT_EQ(cutscene.runner, nullptr);
	EXPECT_FALSE(cutscene.completion);
	EXPECT_NE(gameaction, ga_intermission);
	ASSERT_EQ(FakeScriptCalls::CalledNames(), std::vector<std::string>{"DoomCutscenes.BuildMapTransition"});
	ASSERT_EQ(FakeScriptCalls::calls[0].arguments.size(), 3u);
	EXPECT_EQ(FakeScriptCalls::calls[0].arguments[1].a, controller);
	EXPECT_EQ(FakeScriptCalls::calls[0].arguments[2].a, nullptr);
}

TEST_F(LevelExitTest, IntermissionPlaysTheMapsOutroAndIntroAroundTheTransition)
{
	PType* runnerPointer = NewPointer(runnerClass);
	PType* mapPointer = NewPointer(NewStruct("MapRecord", nullptr, true));
	FakeScriptCalls::Add("DoomCutscenes.BuildMapTransition", {});
	FakeScriptCalls::Add("Cuts.Outro", {runnerPointer, mapPointer});
	FakeScriptCalls::Add("Cuts.ClusterIntro", {runnerPointer, mapPointer});
	AddCluster(2, 0).Intro.function = "Cuts.ClusterIntro";
	level_info_t* from = FindLevelInfo("MAP01", false);
	level_info_t* to = FindLevelInfo("MAP11", false);
	from->Outro.function = "Cuts.Outro";
	RunIntermission(from, to, nullptr, nullptr, [](bool) {});
	EXPECT_EQ(FakeScriptCalls::CalledNames(),
		(std::vector<std::string>{"Cuts.Outro", "DoomCutscenes.BuildMapTransition", "Cuts.ClusterIntro"}));
}

TEST_F(LevelExitTest, CompletedLevelGoesOnToTheNextWhenNothingPlays)
{
	FakeScriptCalls::Add("DoomCutscenes.BuildMapTransition", {});
	level.ChangeLevel("MAP11", 0, 0, -1);
	ASSERT_EQ(gameaction, ga_completed);
	G_DoCompleted();
	// The runner had nothing to play, so the completion already asked for
	// the next level.
	EXPECT_EQ(gameaction, ga_worlddone);
	EXPECT_TRUE(level.info->flags & LEVEL_VISITED);
	EXPECT_EQ(pendinglevel, "MAP11");
}

TEST_F(LevelExitTest, TheCompletionKeepsTheEndSequence)
{
	// An end sequence gives the statistics no level ahead; the exit still
	// leads to the ending, not back into this map, and from there to the
	// title.
	FakeScriptCalls::Add("DoomCutscenes.BuildMapTransition", {});
	const FString ending = FStringf("enDSeQ%04x", unsigned(FName("Inter_Test").GetIndex()));
	level.ChangeLevel(ending.GetChars(), 0, 0, -1);
	G_DoCompleted();
	EXPECT_EQ(pendinglevel, ending);
	EXPECT_EQ(gameaction, ga_nothing) << "no world done: the title follows";
	EXPECT_TRUE(advancedemo);
	advancedemo = false;
}

TEST_F(LevelExitTest, AnExitUnderTheIntermissionKeepsTheChosenLevel)
{
	FakeScriptCalls::Add("DoomCutscenes.BuildMapTransition", {});
	level.ChangeLevel("MAP11", 0, 0, -1);
	G_DoCompleted();
	gameaction = ga_intermission;
	level.ExitLevel(0, false);
	level.SecretExitLevel(0);
	level.ChangeLevel("MAP01", 0, 0, -1);
	EXPECT_EQ(pendinglevel, "MAP11");
	EXPECT_EQ(gameaction, ga_intermission) << "no second completion";
}

TEST_F(LevelExitTest, MissingTransitionBuilderIsAnError)
{
	EXPECT_THROW(RunIntermission(nullptr, nullptr, nullptr, nullptr, [](bool) {}), CRecoverableError);
}

}
