// Messages, user variables, console variables, skins, countdowns, named
// sound channels and line effects of actor scripts.

#include "support/actor_fixtures.h"

#include <memory>
#include <optional>
#include <string>

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/setup/line_translator.h"
#include "common/audio/sound/recording_renderer.h"
#include "native_call.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/script_values.h"
#include "world/player.h"
#include "world/skins.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/movement/touching_lists.h"
#include "support/special_runs.h"
#include "support/level_builder.h"
#include "support/print_capture.h"
#include "utility/string_table.h"
#include "support/player_settings.h"
#include "support/watched_status_bar.h"
#include "console/cvar_definitions.h"

using testsupport::OtherRecordedSpecial;
using testsupport::RecordedSpecial;
using testsupport::SpecialResult;
using testsupport::SpecialRuns;

using nativetest::CallActorNative;
using nativetest::RecordingServices;

namespace
{

struct SoundCall
{
	int channel;
	int sound;
	float attenuation;
};
std::vector<SoundCall> PlayedSounds;

// Every sound an actor asks for.
void HearValueSound(AActor*, const TVector3<double>*, int channel, FSoundID sound, float, float attenuation)
{
	PlayedSounds.push_back({ channel, sound.index(), attenuation });
}

class ScriptValuesTest : public testsupport::ActorFixture
{
	// Every case records the specials its subjects run.
	testsupport::SpecialRunRecording specialRecording;

protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		RecordingServices::Install(*hooks, { actor });
		PlayedSounds.clear();
		SoundStarted = HearValueSound;
		statusBar.emplace();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-512, -512, 512, 512, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("ValueMonster");
		Defaults(monster)->health = 40;
		self = AActor::StaticSpawn(level, monster, TVector3<double>(0, 0, 0), NO_REPLACE);
	}

	void TearDown() override
	{
		statusBar.reset();
		RecordingServices::Remove();
		SoundStarted = nullptr;
		consoleplayer = 0;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	AActor* self = nullptr;
	std::optional<testsupport::WatchedStatusBar> statusBar;
};

TEST_F(ScriptValuesTest, PrintsFollowTheConsoleViewAndTheirTime)
{
	AActor* pawn = AActor::StaticSpawn(level, monster, TVector3<double>(64, 0, 0), NO_REPLACE);
	consoleplayer = 0;
	players[0].mo = pawn;
	playeringame[0] = true;
	con_midtime = 3.f;

	// A centred print holds for its time in tics.
	constexpr int TicsPerSecond = 35;
	A_Print(self, "unrelated", 5, NAME_None);
	EXPECT_TRUE(statusBar->Messages().empty()) << "nobody sees it";
	self->target = pawn;
	A_Print(self, "hello\\nthere", 5, NAME_None);
	const auto first = statusBar->TakeCentredPrint();
	ASSERT_TRUE(first.has_value());
	EXPECT_EQ(first->text, "hello\nthere") << "escapes are processed";
	EXPECT_FALSE(first->Bold());
	EXPECT_EQ(first->holdTics, 5 * TicsPerSecond);
	EXPECT_EQ(float(con_midtime), 3.f) << "the time is put back";
	A_Print(self, "again", 0, NAME_None);
	const auto second = statusBar->TakeCentredPrint();
	ASSERT_TRUE(second.has_value());
	EXPECT_EQ(second->text, "again");
	EXPECT_EQ(second->holdTics, 3 * TicsPerSecond) << "time 0 keeps the variable's own";

	self->target = nullptr;
	FString text("bold");
	CallActorNative("A_PrintBold", { VMValue(self), VMValue(&text), VMValue(0.0), VMValue(int(NAME_None)) });
	const auto third = statusBar->TakeCentredPrint();
	ASSERT_TRUE(third.has_value());
	EXPECT_EQ(third->text, "bold");
	EXPECT_TRUE(third->Bold()) << "bold prints reach everybody";
	EXPECT_TRUE(statusBar->Messages().empty());
	players[0].mo = nullptr;
}

TEST_F(ScriptValuesTest, LogsLookUpTheStringTable)
{
	LocalStrings.InsertString(0, default_table, "VALUES_GREETING", "Hi there");
	PrintCapture capture;
	A_Log(self, "$VALUES_GREETING", false);
	A_Log(self, "$VALUES_MISSING", false);
	A_LogInt(self, -7, false);
	A_LogFloat(self, 2.5, false);
	A_Log(self, "local", true);
	EXPECT_EQ(capture.Take(), "Hi there\nVALUES_MISSING\n-7\n2.5\n");
}

TEST_F(ScriptValuesTest, UserVariablesAndArrays)
{
	PClassActor* scripted = Derive("ValueScripted", monster, 64);
	AddVar(scripted, "user_count", BuiltinInt32);
	AddVar(scripted, "user_speed", BuiltinFloat64);
	AddVar(scripted, "user_list", NewArray(BuiltinInt32, 3));
	AActor* mobj = AActor::StaticSpawn(level, scripted, TVector3<double>(0, 0, 0), NO_REPLACE);

	A_SetUserVar(mobj, "user_count", 12);
	A_SetUserVarFloat(mobj, "user_speed", 2.5);
	A_SetUserArray(mobj, "user_list", 2, 9);
	A_SetUserArrayFloat(mobj, "user_list", 1, 4.75);
	EXPECT_EQ(*static_cast<int*>(mobj->ScriptVar("user_count", nullptr)), 12);
	EXPECT_EQ(*static_cast<double*>(mobj->ScriptVar("user_speed", nullptr)), 2.5);
	const int* list = static_cast<int*>(mobj->ScriptVar("user_list", nullptr));
	EXPECT_EQ(list[2], 9);
	EXPECT_EQ(list[1], 4);

	PrintCapture capture;
	CallActorNative("A_SetUserArray", { VMValue(mobj), VMValue(int(FName("user_list").GetIndex())), VMValue(-1),
										  VMValue(5) });
	A_SetUserArray(mobj, "user_list", 3, 5);
	A_SetUserArray(mobj, "user_count", 0, 5);
	A_SetUserVar(mobj, "user_list", 5);
	A_SetUserVar(mobj, "user_nothing", 5);
	EXPECT_EQ(capture.Take(),
		"-1 is out of bounds in array user_list in class ValueScripted\n"
		"3 is out of bounds in array user_list in class ValueScripted\n"
		"user_count is not a user array in class ValueScripted\n"
		"user_list is not a user variable in class ValueScripted\n"
		"user_nothing is not a user variable in class ValueScripted\n");
	EXPECT_EQ(list[0], 0);
	EXPECT_EQ(list[2], 9);
}

TEST_F(ScriptValuesTest, ConsoleVariablesHideIgnoredOnes)
{
	con_midtime = 4.5f;
	EXPECT_EQ(GetActorCVar(self, "con_midtime"), 4.5);
	EXPECT_EQ(GetActorCVarString(self, "con_midtime"), "4.5");
	EXPECT_EQ(GetActorCVar(self, "no_such_variable"), 0);
	EXPECT_EQ(GetActorCVarString(self, "no_such_variable"), "");
	FBaseCVar* cvar = FindCVar("con_midtime", nullptr);
	ASSERT_NE(cvar, nullptr);
	cvar->SetFlags(cvar->GetFlags() | CVarFlags::Ignored);
	EXPECT_EQ(GetActorCVar(self, "con_midtime"), 0);
	EXPECT_EQ(GetActorCVarString(self, "con_midtime"), "");
	cvar->SetFlags(cvar->GetFlags() & ~uint32_t(CVarFlags::Ignored));
	con_midtime = 3.f;
}

TEST_F(ScriptValuesTest, PlayerValuesAndSkinIndexes)
{
	EXPECT_EQ(GetCrouchFactor(self, AAPTR_DEFAULT), 1.0);
	EXPECT_FALSE(PlayerSkinCheck(self));
	self->player = &players[1];
	players[1].mo = self;
	players[1].crouchfactor = 0.5;
	players[1].original_cmd.forwardmove = 25;
	players[1].cmd.ucmd.forwardmove = 30;
	EXPECT_EQ(GetCrouchFactor(self, AAPTR_DEFAULT), 0.5);
	EXPECT_EQ(GetPlayerInput(self, 5, AAPTR_DEFAULT), 25) << "the forward move as received";
	EXPECT_EQ(GetPlayerInput(self, 13, AAPTR_DEFAULT), 30) << "and as the game changed it";

	PlayerSkins.Resize(2);
	PlayerSkins[1].othergame = 1;
	// The index comes from a peer's settings: any value outside the skins
	// is no skin rather than a read past the array.
	for (const auto& [skin, expected] : std::vector<std::pair<int, bool>>{ { 0, false }, { 1, true }, { 2, false },
			 { -1, false }, { 1 << 30, false } })
	{
		testsupport::SetPlayerSkin(players[1], skin);
		EXPECT_EQ(PlayerSkinCheck(self), expected) << skin;
	}
	EXPECT_EQ(CallActorNative("PlayerSkinCheck", { VMValue(self) }), 0);
	self->player = nullptr;
	players[1].mo = nullptr;
}

TEST_F(ScriptValuesTest, CountdownsTicsAndFlags)
{
	FState death;
	death.UseFlags = 0x1;
	death.Tics = -1;
	self->args[1] = 2;
	A_CountdownArg(self, 1, &death);
	A_CountdownArg(self, 1, &death);
	EXPECT_NE(self->curstate, &death);
	A_CountdownArg(self, 1, &death);
	EXPECT_EQ(self->curstate, &death) << "the third call of an argument of 2";
	EXPECT_EQ(self->args[1], -1);
	A_CountdownArg(self, 7, &death);   // no such argument: nothing

	self->flags |= MF_SHOOTABLE;
	self->args[0] = 0;
	A_CountdownArg(self, 0, nullptr);
	ASSERT_EQ(RecordingServices::Calls.size(), 1u);
	EXPECT_EQ(RecordingServices::Calls[0].what, "damage");
	EXPECT_EQ(RecordingServices::Calls[0].amount, 40);
	EXPECT_EQ(RecordingServices::Calls[0].flags, 8);
	// A missile without a death state explodes into nothing.
	AActor* missile = AActor::StaticSpawn(level, monster, TVector3<double>(100, 0, 0), NO_REPLACE);
	missile->flags = (missile->flags & ~MF_SHOOTABLE) | MF_MISSILE;
	missile->args[2] = 0;
	A_CountdownArg(missile, 2, nullptr);
	EXPECT_TRUE(missile->Flags & FlagDestroyed) << "exploded";
	EXPECT_EQ(RecordingServices::Calls.size(), 1u) << "not hurt";
	self->args[3] = INT_MIN;
	A_CountdownArg(self, 3, nullptr);
	EXPECT_EQ(self->args[3], INT_MAX);

	A_SetTics(self, nullptr, 9);
	EXPECT_EQ(self->tics, 9);
	FStateParamInfo chain;
	chain.mStateType = STATE_StateChain;
	A_SetTics(self, &chain, 4);
	EXPECT_EQ(self->tics, 9) << "item state chains change nothing";

}

TEST_F(ScriptValuesTest, NamedChannelsAndLoopingSounds)
{
	soundtest::SoundFixture sounds;
	const FSoundID loop = sounds.Define("values/loop", 1);
	const FSoundID once = sounds.Define("values/once", 2);
	A_PlaySoundEx(self, loop, "Body", true, -1);
	A_PlaySoundEx(self, loop, "Body", true, 0);
	ASSERT_EQ(PlayedSounds.size(), 1u) << "a looping sound already playing is not restarted";
	EXPECT_EQ(PlayedSounds[0].channel, 4);
	ASSERT_EQ(sounds.renderer.starts.size(), 1u);
	EXPECT_TRUE(sounds.renderer.starts[0].startFlags & SNDF_LOOP);
	EXPECT_EQ(PlayedSounds[0].attenuation, 3.f);
	A_PlaySoundEx(self, once, "Nonsense", false, 2);
	ASSERT_EQ(PlayedSounds.size(), 2u);
	EXPECT_EQ(PlayedSounds[1].channel, 0);
	EXPECT_EQ(PlayedSounds[1].attenuation, 0.f);

	// "Auto" and unknown names stop nothing; a slot stops its channel.
	S_Sound(self, 7, 0, once, 1.f, 1.f);
	A_StopSoundEx(self, "Auto");
	A_StopSoundEx(self, "Nonsense");
	EXPECT_TRUE(S_IsActorPlayingSomething(self, 4, FSoundID(-1)));
	EXPECT_TRUE(S_IsActorPlayingSomething(self, 7, FSoundID(-1)));
	A_StopSoundEx(self, "SoundSlot7");
	EXPECT_FALSE(S_IsActorPlayingSomething(self, 7, FSoundID(-1)));
	EXPECT_TRUE(S_IsActorPlayingSomething(self, 4, FSoundID(-1)));
}

std::vector<std::pair<AActor*, int>> DroppedItems;

int RecordDropInventory(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	DroppedItems.push_back({ static_cast<AActor*>(param[1].a), paramCount > 2 ? param[2].i : 0 });
	return NativeReturnPointer(ret, returnCount, nullptr);
}

TEST_F(ScriptValuesTest, DropsTheFirstItemOfTheExactClass)
{
	DroppedItems.clear();
	hooks->Install(actor, "DropInventory", RecordDropInventory);
	// Classes copy the hook table of their parent when they are made.
	AActor* self = Spawn(Derive("ValueDropper"));
	PClassActor* shells = Derive("ValueShells");
	PClassActor* moreShells = Derive("ValueMoreShells", shells);
	AActor* first = Spawn(moreShells);
	AActor* second = Spawn(shells);
	self->Inv = first;
	first->Inv = second;
	A_DropInventory(self, shells, 3);
	A_DropInventory(self, nullptr, 3);
	A_DropInventory(self, Derive("ValueCells"), 3);
	ASSERT_EQ(DroppedItems.size(), 1u);
	EXPECT_EQ(DroppedItems[0].first, second) << "a derived class is not the class";
	EXPECT_EQ(DroppedItems[0].second, 3);
	first->Inv = nullptr;
	self->Inv = nullptr;
}

TEST_F(ScriptValuesTest, LineEffectsRunOnceUnlessRepeatable)
{
	// Type 1 runs its special with the line's tag as an argument, once;
	// type 2 again and again.
	FXlatTranslator translator;
	translator.LineEntries.Resize(3);
	translator.LineEntries[1].Special = RecordedSpecial;
	translator.LineEntries[1].Bits = XLAT_ARG_TAG << 20;
	translator.LineEntries[2].Special = OtherRecordedSpecial;
	translator.LineEntries[2].Bits = 1 | (XLAT_ARG_TAG << 20);
	level->Translator = &translator;
	SpecialRuns.Clear();
	SpecialResult = 1;
	EXPECT_FALSE(A_LineEffect(self, 0, 5)) << "no special";
	EXPECT_FALSE(A_LineEffect(self, 7, 5)) << "a type the table does not know";
	EXPECT_EQ(SpecialRuns.Size(), 0u);

	EXPECT_TRUE(CallActorNative("A_LineEffect", { VMValue(self), VMValue(2), VMValue(5) }));
	EXPECT_TRUE(A_LineEffect(self, 2, 6));
	EXPECT_FALSE(self->flags6 & MF6_LINEDONE) << "a repeatable line";
	EXPECT_TRUE(A_LineEffect(self, 1, 5));
	EXPECT_TRUE(self->flags6 & MF6_LINEDONE);
	EXPECT_FALSE(A_LineEffect(self, 1, 5)) << "done once";
	ASSERT_EQ(SpecialRuns.Size(), 3u);
	EXPECT_EQ(SpecialRuns[0].special, OtherRecordedSpecial);
	EXPECT_EQ(SpecialRuns[1].args[0], 6);
	EXPECT_EQ(SpecialRuns[2].special, RecordedSpecial);
	EXPECT_EQ(SpecialRuns[2].activator, self);
	EXPECT_EQ(SpecialRuns[2].line, nullptr);

	self->flags6 &= ~MF6_LINEDONE;
	SpecialResult = 0;
	EXPECT_FALSE(A_LineEffect(self, 1, 5)) << "a special that fails";
	EXPECT_FALSE(self->flags6 & MF6_LINEDONE);
	level->Translator = nullptr;
	SpecialRuns.Clear();
}

}
