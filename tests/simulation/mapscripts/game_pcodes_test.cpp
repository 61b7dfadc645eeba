// The p-codes that ask about the game and level, change level settings, play
// sounds and music, fade screens, build translations, read console variables
// and refuse console commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "acs_world.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "level/script_starts.h"
#include "objects/thinker_iterator.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "support/music_requests.h"
#include "simulation/movement/flash_fader.h"
#include "support/sound_table.h"
#include "support/watched_status_bar.h"
#include "textures/palette.h"
#include "world/player.h"
#include "world/world_state.h"

CVAR(Float, acstest_half, 0.5f, 0)
CVAR(Int, acstest_seven, 7, 0)

using namespace acstest;

namespace
{

constexpr int KeepGlobal = 181;

struct SoundHeard
{
	AActor* actor;
	int sound;
	float volume;
	float attenuation;
};
std::vector<SoundHeard> heardSounds;

class GamePCodes : public AcsWorld
{
protected:
	void SetUp() override
	{
		AcsWorld::SetUp();
		Level();
		heardSounds.clear();
		SoundStarted = [](AActor* actor, const TVector3<double>*, int, FSoundID sound, float volume,
						   float attenuation) { heardSounds.push_back({ actor, sound.index(), volume, attenuation }); };
		kind = Derive("Watcher");
		statusBar.emplace();
	}

	void TearDown() override
	{
		statusBar.reset();
		SoundStarted = nullptr;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].mo = nullptr;
			players[i].BlendR = players[i].BlendG = players[i].BlendB = players[i].BlendA = 0;
		}
		AcsWorld::TearDown();
	}

	// A player in slot i with a body.
	AActor* Player(int i)
	{
		AActor* body = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
		playeringame[i] = true;
		players[i].mo = body;
		body->player = &players[i];
		body->health = 100;
		return body;
	}

	void TickFaders()
	{
		TThinkerIterator<DFlashFader> it(level);
		std::vector<DFlashFader*> faders;
		while (DFlashFader* fader = it.Next()) faders.push_back(fader);
		for (DFlashFader* fader : faders) fader->Tick();
	}

	PClassActor* kind = nullptr;
	std::optional<testsupport::WatchedStatusBar> statusBar;
};

TEST_F(GamePCodes, GameAndLevelQueries)
{
	level->time = 123;
	level->levelnum = 4;
	level->found_secrets = 2;
	RunBody([](AcsAssembler& a) {
		a.Op(PCD_TIMER).Op(KeepGlobal).Word(0);
		a.Push(2).Op(PCD_GETLEVELINFO).Op(KeepGlobal).Word(1);
		a.Push(4).Op(PCD_GETLEVELINFO).Op(KeepGlobal).Word(2);
		a.Push(10).Op(PCD_GETLEVELINFO).Op(KeepGlobal).Word(3);
		a.Push(99).Op(PCD_PLAYMOVIE).Op(KeepGlobal).Word(4);
		a.Op(PCD_SINGLEPLAYER).Op(KeepGlobal).Word(5);
		a.Push(0x20000).Op(PCD_SETGRAVITY);
	});
	EXPECT_EQ(GlobalVariables[0], 123);
	EXPECT_EQ(GlobalVariables[1], 4);
	EXPECT_EQ(GlobalVariables[2], 2);
	EXPECT_EQ(GlobalVariables[3], 0) << "an unknown info";
	EXPECT_EQ(GlobalVariables[4], -1);
	EXPECT_EQ(GlobalVariables[5], 1);
	EXPECT_DOUBLE_EQ(level->gravity, 2.0);

	// The game type: a title level wins over deathmatch.
	const gamestate_t savedState = gamestate;
	deathmatch = 1;
	RunBody([](AcsAssembler& a) { a.Op(PCD_GAMETYPE).Op(KeepGlobal).Word(0); });
	EXPECT_EQ(GlobalVariables[0], 2);
	gamestate = GS_TITLELEVEL;
	RunBody([](AcsAssembler& a) { a.Op(PCD_GAMETYPE).Op(KeepGlobal).Word(0); });
	EXPECT_EQ(GlobalVariables[0], 3);
	gamestate = savedState;
	deathmatch = 0;
}

TEST_F(GamePCodes, ConsoleVariablesAndTheRefusedCommands)
{
	PrintCapture capture;
	RunBody([](AcsAssembler& a) {
		a.Push(a.String("acstest_half")).Op(PCD_GETCVAR).Op(KeepGlobal).Word(0);
		a.Push(a.String("acstest_seven")).Op(PCD_GETCVAR).Op(KeepGlobal).Word(1);
		a.Push(a.String("acstest_nothing")).Op(PCD_GETCVAR).Op(KeepGlobal).Word(2);
		a.Push(0x7FFFFFF0).Op(PCD_GETCVAR).Op(KeepGlobal).Word(3);
		a.Op(PCD_CONSOLECOMMANDDIRECT).Word(1).Word(2).Word(3);
		a.Push(5).Op(KeepGlobal).Word(4);
		a.Push(66).Push(1).Push(2).Push(3).Op(PCD_CONSOLECOMMAND).Op(KeepGlobal).Word(5);
	});
	EXPECT_EQ(GlobalVariables[0], 32768);
	EXPECT_EQ(GlobalVariables[1], 7);
	EXPECT_EQ(GlobalVariables[2], 0);
	EXPECT_EQ(GlobalVariables[3], 0);
	EXPECT_EQ(GlobalVariables[4], 5) << "the twelve operand bytes were skipped";
	EXPECT_EQ(GlobalVariables[5], 66) << "three values popped";
	const std::string refusal = "\x1cGVelmor doesn't support execution of console commands from scripts\n";
	EXPECT_EQ(capture.text, refusal + refusal);
}

TEST_F(GamePCodes, SoundsMusicAndTheFace)
{
	const int door = testsupport::DefineSound("acstest/door");
	AActor* tagged = AActor::StaticSpawn(level, kind, TVector3<double>(0, 0, 0), NO_REPLACE);
	tagged->SetTID(9);
	AActor* activator = AActor::StaticSpawn(level, kind, TVector3<double>(0, 0, 0), NO_REPLACE);
	testsupport::MusicRequests music;
	statusBar->DefineFace("ouch");
	ASSERT_EQ(statusBar->Face(), "");
	RunBody(
		[](AcsAssembler& a) {
			const int name = a.String("acstest/door");
			a.Push(name).Push(127).Op(PCD_AMBIENTSOUND);
			a.Push(0).Push(name).Push(127).Op(PCD_THINGSOUND);
			a.Push(9).Push(name).Push(127).Op(PCD_THINGSOUND);
			a.Push(name).Push(127).Op(PCD_ACTIVATORSOUND);
			a.Push(a.String("acstest/none")).Push(127).Op(PCD_AMBIENTSOUND);
			a.Push(a.String("D_RUNNIN")).Push(2).Op(PCD_SETMUSIC);
			a.Push(a.String("D_LOCAL")).Push(0).Push(0).Op(PCD_LOCALSETMUSIC);
			a.Push(a.String("ouch")).Op(PCD_SETMUGSHOTSTATE);
		},
		activator);
	ASSERT_EQ(heardSounds.size(), 3u) << "TID 0 and the unknown sound play nothing";
	EXPECT_EQ(heardSounds[0].actor, nullptr);
	EXPECT_EQ(heardSounds[0].sound, door);
	EXPECT_FLOAT_EQ(heardSounds[0].attenuation, 0.f) << "heard everywhere";
	EXPECT_EQ(heardSounds[1].actor, tagged);
	EXPECT_FLOAT_EQ(heardSounds[1].attenuation, 1.f);
	EXPECT_EQ(heardSounds[2].actor, activator);
	ASSERT_EQ(music.list.size(), 1u) << "the activator is not the console player's";
	EXPECT_EQ(music.list[0].first, "D_RUNNIN");
	EXPECT_EQ(music.list[0].second, 2);
	EXPECT_EQ(statusBar->Face(), "ouch");
}

TEST_F(GamePCodes, FadesClampReachEveryPlayerAndCancel)
{
	Player(0);
	Player(2);
	AActor* monster = AActor::StaticSpawn(level, kind, TVector3<double>(0, 0, 0), NO_REPLACE);
	RunBody([](AcsAssembler& a) { a.Push(300).Push(-5).Push(255).Push(70000).Push(0).Op(PCD_FADETO); });
	for (int i : { 0, 2 })
	{
		EXPECT_FLOAT_EQ(players[i].BlendR, 1.f) << i;
		EXPECT_FLOAT_EQ(players[i].BlendG, 0.f) << i;
		EXPECT_FLOAT_EQ(players[i].BlendA, 1.f) << i;
	}
	RunBody([](AcsAssembler& a) { a.Push(0).Push(0).Push(0).Push(0).Push(0).Op(PCD_FADETO); }, monster);
	EXPECT_FLOAT_EQ(players[0].BlendA, 1.f) << "a monster's fade tints nobody";

	// Over a second: one fader per player, a thirty-fifth of the way after a
	// tic; cancelled, the next tic leaves no tint.
	RunBody([](AcsAssembler& a) { a.Push(255).Push(0).Push(0).Push(0).Push(65536).Op(PCD_FADETO); });
	TThinkerIterator<DFlashFader> it(level);
	int faders = 0;
	while (it.Next() != nullptr) faders++;
	EXPECT_EQ(faders, 2);
	TickFaders();
	EXPECT_NEAR(players[0].BlendA, 1.f - 1.f / 35.f, 1e-5) << "from the current blend toward alpha 0";
	RunBody([](AcsAssembler& a) { a.Op(PCD_CANCELFADE); });
	TickFaders();
	EXPECT_FLOAT_EQ(players[0].BlendA, 0.f);
	TThinkerIterator<DFlashFader> after(level);
	EXPECT_EQ(after.Next(), nullptr);
}

TEST_F(GamePCodes, TranslationsOpenRangeAndStore)
{
	GPalette.Init(TTABLE_Count, nullptr);
	for (int i = 0; i < 256; i++) GPalette.IndexRemap[i] = uint8_t(i);
	PrintCapture capture;
	RunBody([](AcsAssembler& a) {
		a.Push(77);
		a.Push(0).Op(PCD_STARTTRANSLATION);
		a.Push(1).Push(2).Push(3).Push(4).Op(PCD_TRANSLATIONRANGE1);
		a.Push(65536).Op(PCD_STARTTRANSLATION);
		a.Push(1).Push(2).Push(3).Push(4).Push(5).Push(6).Push(7).Push(8).Op(PCD_TRANSLATIONRANGE2);
		a.Op(PCD_ENDTRANSLATION);
		a.Op(KeepGlobal).Word(0);

		a.Push(1).Op(PCD_STARTTRANSLATION);
		a.Push(10).Push(11).Push(200).Push(201).Op(PCD_TRANSLATIONRANGE1);
		a.Push(-1).Push(5).Push(0).Push(0).Op(PCD_TRANSLATIONRANGE1);
		a.Op(PCD_ENDTRANSLATION);
	});
	EXPECT_EQ(GlobalVariables[0], 77) << "the range p-codes pop without an open translation";
	const FRemapTable* table = GPalette.TranslationToTable(0x40000);
	ASSERT_NE(table, nullptr);
	EXPECT_EQ(table->IndexMap[10], 200);
	EXPECT_EQ(table->IndexMap[11], 201);
	EXPECT_EQ(table->IndexMap[0], 0) << "index -1 changed nothing";
	EXPECT_NE(capture.text.find("Palette index -1 is out of range [0..255]\n"), std::string::npos);
	GPalette.Clear();
}

}
