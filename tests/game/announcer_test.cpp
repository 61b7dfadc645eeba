// The deathmatch announcer: the kill table and its choices by gender and
// case, the telefrag text in any multiplayer game, the spacing of voice
// lines, the level-start greeting, the spree calls, the client-side
// generator that advances with every kill, and the obituary code leaving its
// own message out only when the announcer took the kill.
#include <gtest/gtest.h>
#include "support/sound_table.h"

#include <set>
#include <string>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "game/display/announcer.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "level/level_locals.h"
#include "simulation/actors/damage.h"
#include "support/actor_fixtures.h"
#include "support/print_capture.h"
#include "support/random_streams.h"
#include "utility/string_table.h"

namespace
{

struct KillEntry
{
	const char* key;
	const char* voice;
};

const KillEntry ExpectedKillTable[38] = {
	{ "TXT_SELFOBIT1", "VO7.SFX" }, { "TXT_SELFOBIT2", "VO8.SFX" }, { "TXT_SELFOBIT3", "VO9.SFX" },
	{ "TXT_SELFOBIT5", "VO13.SFX" }, { "TXT_SELFOBIT5", "VO5.SFX" }, { "TXT_SELFOBIT4", "VO12.SFX" },
	{ "TXT_SELFOBIT6", "VO16.SFX" }, { "TXT_OBITUARY1", "BONED.SFX" }, { "TXT_OBITUARY3", "CREAMED.SFX" },
	{ "TXT_OBITUARY4", "DECIMAT.SFX" }, { "TXT_OBITUARY5", "DESTRO.SFX" }, { "TXT_OBITUARY6", "DICED.SFX" },
	{ "TXT_OBITUARY7", "DISEMBO.SFX" }, { "TXT_OBITUARY8", "FLATTE.SFX" }, { "TXT_OBITUARY9", "JUSTICE.SFX" },
	{ "TXT_OBITUARY10", "MADNESS.SFX" }, { "TXT_OBITUARY11", "KILLED.SFX" }, { "TXT_OBITUARY12", "MINCMEAT.SFX" },
	{ "TXT_OBITUARY13", "MASSACR.SFX" }, { "TXT_OBITUARY14", "MUTILA.SFX" }, { "TXT_OBITUARY15", "REAMED.SFX" },
	{ "TXT_OBITUARY16", "RIPPED.SFX" }, { "TXT_OBITUARY17", "SLAUGHT.SFX" }, { "TXT_OBITUARY18", "SMASHED.SFX" },
	{ "TXT_OBITUARY19", "SODOMIZ.SFX" }, { "TXT_OBITUARY20", "SPLATT.SFX" }, { "TXT_OBITUARY21", "SQUASH.SFX" },
	{ "TXT_OBITUARY22", "THROTTL.SFX" }, { "TXT_OBITUARY23", "WASTED.SFX" }, { "TXT_OBITUARY24", "VO10.SFX" },
	{ "TXT_OBITUARY28", "VO25.SFX" }, { "TXT_OBITUARY26", "VO27.SFX" }, { "TXT_OBITUARY25", "VO28.SFX" },
	{ "TXT_OBITUARY29", "VO35.SFX" }, { "TXT_OBITUARY30", "VO36.SFX" }, { "TXT_OBITUARY31", "VO39.SFX" },
	{ "TXT_OBITUARY27", "VO41.SFX" }, { "TXT_OBITUARY2", "CASTRA.SFX" },
};

const char* const ExpectedVoices[13] = { "VO29.SFX", "VO34.SFX", "VO40.SFX", "VO42.SFX", "VO43.SFX", "VO38.SFX",
	"VO14.SFX", "VO17.SFX", "VO18.SFX", "VO37.SFX", "VO22.SFX", "VO23.SFX", "VO44.SFX" };

std::vector<std::string> Spoken;

void HearVoice(AActor* actor, const TVector3<double>* pos, int channel, FSoundID sound, float volume, float attenuation)
{
	EXPECT_EQ(actor, nullptr);
	EXPECT_EQ(pos, nullptr);
	EXPECT_EQ(channel, CHAN_VOICE);
	EXPECT_EQ(volume, 1.f);
	EXPECT_EQ(attenuation, ATTN_NONE);
	Spoken.push_back(GlobalSoundEngine->GetSoundName(sound).GetChars());
}

class Announcer : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		savedLevel = ::Level;
		::Level = &level;
		level.time = 1000;
		consoleplayer = 0;
		multiplayer = true;
		deathmatch = 1;
		// A new level, without a greeting: no voice line yet.
		cl_bbannounce = false;
		AnnounceGameStart();
		cl_bbannounce = true;
		for (const KillEntry& entry : ExpectedKillTable)
		{
			testsupport::DefineSound(entry.voice);
		}
		for (const char* voice : ExpectedVoices)
		{
			testsupport::DefineSound(voice);
		}
		testsupport::DefineSound("VO1.SFX");
		testsupport::DefineSound("VO2.SFX");
		Spoken.clear();
		SoundStarted = HearVoice;
		for (int i = 0; i < 2; i++)
		{
			playeringame[i] = true;
			players[i].userinfo.Reset(i);
			pawns[i] = Spawn();
			players[i].mo = pawns[i];
			pawns[i]->player = &players[i];
		}
		D_ReadUserInfoStrings(0, "\\name\\Alice\\gender\\male", false);
		D_ReadUserInfoStrings(1, "\\name\\Bob\\gender\\female", false);
		// Player 0's own view is shown.
		players[0].camera = pawns[0];
		generator = FRandom::StaticFindRNG("BBAnnounce", true);
		ASSERT_NE(generator, nullptr);
		ASSERT_TRUE(generator->IsClientSide());
	}

	void TearDown() override
	{
		SoundStarted = nullptr;
		for (const char* label : insertedStrings)
		{
			LocalStrings.DeleteString(default_table, label);
		}
		for (int i = 0; i < 2; i++)
		{
			players[i].mo = nullptr;
			players[i].camera = nullptr;
		}
		level.ClearLevelData(true);
		::Level = savedLevel;
		multiplayer = false;
		deathmatch = 0;
		cl_bbannounce = false;
		ActorFixture::TearDown();
	}

	void Text(const char* label, const char* text)
	{
		LocalStrings.InsertString(0, default_table, label, text);
		insertedStrings.push_back(label);
	}

	// The next number the announcer's generator will give, without drawing it.
	int NextNumber() const
	{
		SFMTObj copy = *generator;
		return int(copy.GenRand32() & 255);
	}

	bool DrewOnce(const SFMTObj& before) const
	{
		SFMTObj replay = before;
		replay.GenRand32();
		return testsupport::SameState(replay, *generator);
	}

	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
	AActor* pawns[2] = {};
	FRandom* generator = nullptr;
	std::vector<const char*> insertedStrings;
};

TEST_F(Announcer, KillsChooseFromTheTableByCaseAndGender)
{
	struct Case
	{
		const char* what;
		int killer; // -1 none
		int victim;
		int first, count; // entries: first + (R mod count)
		bool speaks;
	};
	const Case cases[] = {
		{ "world kills a gender-0 player", -1, 0, 0, 3, true },
		{ "world kills a female player", -1, 1, 0, 2, false },
		{ "shown player kills herself", 0, 0, 3, 4, true },
		{ "another player kills the shown one", 1, 0, 7, 31, true },
		{ "the shown player kills a female", 0, 1, 7, 30, true },
		{ "unshown players' suicide", 1, 1, 3, 4, false },
	};
	std::set<int> seen;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		for (int round = 0; round < 300; round++)
		{
			level.time += 10;
			const int index = c.first + NextNumber() % c.count;
			Spoken.clear();
			PrintCapture capture;
			ASSERT_TRUE(AnnounceKill(c.killer < 0 ? nullptr : pawns[c.killer], pawns[c.victim]));
			ASSERT_EQ(capture.Take(), std::string(ExpectedKillTable[index].key) + "\n");
			if (c.speaks)
			{
				ASSERT_EQ(Spoken, std::vector<std::string> { ExpectedKillTable[index].voice }) << index;
			}
			else
			{
				ASSERT_TRUE(Spoken.empty());
			}
			seen.insert(index);
		}
	}
	EXPECT_EQ(seen.size(), 38u) << "every entry is reachable, entry 37 only for gender 0";
}

TEST_F(Announcer, MessagesNameBothPlayersAndPrintAtLevelOne)
{
	Text("OB_MPTELEFRAG", "%o was telefragged by %k");
	for (int index = 7; index <= 36; index++)
	{
		Text(ExpectedKillTable[index].key, "%k stopped %o");
	}
	Text(ExpectedKillTable[37].key, "%k ended %o");
	PrintCapture capture;
	ASSERT_TRUE(AnnounceKill(pawns[0], pawns[1]));
	EXPECT_EQ(capture.text, "Alice stopped Bob\n");
	EXPECT_EQ(capture.levels, std::vector<int> { PRINT_MEDIUM });
	capture.Take();
	ASSERT_TRUE(AnnounceTelefrag(pawns[1], pawns[0]));
	EXPECT_EQ(capture.text, "Alice was telefragged by Bob\n");
	EXPECT_EQ(capture.levels, std::vector<int> { PRINT_MEDIUM });

	// A victim whose user info has no gender counts as gender 0.
	players[1].userinfo.Clear();
	EXPECT_EQ(players[1].userinfo.GetGender(), 0);
	int rounds = 0;
	while (NextNumber() % 31 != 30 && rounds++ < 1000)
	{
		AnnounceKill(pawns[0], pawns[1]);
	}
	capture.Take();
	ASSERT_TRUE(AnnounceKill(pawns[0], pawns[1]));
	EXPECT_EQ(capture.text, "Alice ended \n") << "entry 37, with the victim's empty name";
}

TEST_F(Announcer, CooperativePlayAnnouncesOnlyTelefrags)
{
	deathmatch = 0;
	PrintCapture capture;
	EXPECT_FALSE(AnnounceKill(pawns[1], pawns[0]));
	EXPECT_FALSE(AnnounceKill(nullptr, pawns[0]));
	EXPECT_EQ(capture.Take(), "");
	EXPECT_TRUE(Spoken.empty());

	const int number = NextNumber();
	EXPECT_TRUE(AnnounceTelefrag(pawns[1], pawns[0]));
	EXPECT_EQ(capture.Take(), "OB_MPTELEFRAG\n");
	EXPECT_EQ(Spoken, std::vector<std::string> { ExpectedVoices[number % 7] });

	// The killer shown: the voice too. Neither shown: the text alone.
	const struct
	{
		int consoleplayer;
		bool speaks;
	} views[] = { { 1, true }, { 2, false } };
	for (const auto& view : views)
	{
		consoleplayer = view.consoleplayer;
		players[1].camera = pawns[1];
		level.time += 10;
		Spoken.clear();
		EXPECT_TRUE(AnnounceTelefrag(pawns[1], pawns[0]));
		EXPECT_EQ(capture.Take(), "OB_MPTELEFRAG\n");
		EXPECT_EQ(Spoken.size(), view.speaks ? 1u : 0u) << view.consoleplayer;
	}
	consoleplayer = 0;
	Spoken.clear();

	// Single player: nothing, and the obituary code prints its own.
	multiplayer = false;
	EXPECT_FALSE(AnnounceTelefrag(pawns[1], pawns[0]));
	EXPECT_EQ(capture.Take(), "");
	// Off: the same.
	multiplayer = true;
	cl_bbannounce = false;
	EXPECT_FALSE(AnnounceTelefrag(pawns[1], pawns[0]));
	EXPECT_EQ(capture.Take(), "");
	EXPECT_TRUE(Spoken.empty());
}

TEST_F(Announcer, ATelefragWithoutKillerStaysSilent)
{
	Text("OB_DEFAULT", "%o died.");
	PrintCapture capture;
	EXPECT_FALSE(AnnounceTelefrag(nullptr, pawns[0]));
	EXPECT_EQ(capture.Take(), "");
	EXPECT_TRUE(Spoken.empty());
	// The obituary code then prints its own message, once.
	ClientObituary(pawns[0], nullptr, nullptr, 0, NAME_Telefrag);
	EXPECT_EQ(capture.Take(), "Alice died.\n");
	// With a killer the announcer's text replaces it.
	ClientObituary(pawns[0], pawns[1], pawns[1], 0, NAME_Telefrag);
	EXPECT_EQ(capture.Take(), "OB_MPTELEFRAG\n");
}

TEST_F(Announcer, VoiceLinesAreFiveTicsApart)
{
	struct Step
	{
		int time;
		bool spoken;
	};
	// The first line at 100; 104 is too early, 105 is not.
	const Step steps[] = { { 100, true }, { 104, false }, { 105, true }, { 106, false }, { 200, true } };
	for (const Step& step : steps)
	{
		level.time = step.time;
		Spoken.clear();
		PrintCapture capture;
		ASSERT_TRUE(AnnounceKill(pawns[1], pawns[0]));
		EXPECT_NE(capture.Take(), "") << step.time << ": the obituary is printed either way";
		EXPECT_EQ(Spoken.size(), step.spoken ? 1u : 0u) << step.time;
	}
	// DoVoiceAnnounce follows the same rule.
	level.time = 201;
	Spoken.clear();
	DoVoiceAnnounce("VO1.SFX");
	EXPECT_TRUE(Spoken.empty());
	level.time = 205;
	DoVoiceAnnounce("VO1.SFX");
	EXPECT_EQ(Spoken, std::vector<std::string> { "VO1.SFX" });

	// A cooperative level starts without the greeting that clears the last
	// line; the line of the level before must not silence the new one.
	level.time = 3;
	Spoken.clear();
	DoVoiceAnnounce("VO2.SFX");
	EXPECT_EQ(Spoken, std::vector<std::string> { "VO2.SFX" });
}

TEST_F(Announcer, LevelStartClearsTheLastLineAndGreetsInDeathmatch)
{
	level.time = 50;
	AnnounceKill(pawns[1], pawns[0]);
	ASSERT_EQ(Spoken.size(), 1u);
	level.time = 52;
	for (int round = 0; round < 8; round++)
	{
		Spoken.clear();
		const int number = NextNumber();
		AnnounceGameStart();
		EXPECT_EQ(Spoken, std::vector<std::string> { (number & 1) ? "VO1.SFX" : "VO2.SFX" });
		level.time += 5;
	}
	level.time -= 5;

	// No greeting outside deathmatch or with the announcer off, and no draw;
	// the last line is still forgotten.
	const struct
	{
		int deathmatch;
		bool announce;
	} quiet[] = { { 0, true }, { 1, false } };
	for (const auto& c : quiet)
	{
		deathmatch = c.deathmatch;
		cl_bbannounce = c.announce;
		Spoken.clear();
		const SFMTObj before = *generator;
		AnnounceGameStart();
		EXPECT_TRUE(Spoken.empty());
		EXPECT_TRUE(testsupport::SameState(before, *generator));
	}
	cl_bbannounce = true;
	deathmatch = 1;
	DoVoiceAnnounce("VO2.SFX");
	EXPECT_EQ(Spoken, std::vector<std::string> { "VO2.SFX" }) << "the greeting at this tic was forgotten";
}

TEST_F(Announcer, SpreeCalls)
{
	PrintCapture capture;
	const SFMTObj before = *generator;
	const SFMTObj clientBefore = ClientRandom;
	EXPECT_FALSE(AnnounceSpree(pawns[0]));
	EXPECT_EQ(capture.Take(), "");
	EXPECT_TRUE(Spoken.empty());
	EXPECT_TRUE(testsupport::SameState(before, *generator));
	EXPECT_TRUE(testsupport::SameState(clientBefore, ClientRandom));

	struct Case
	{
		bool (*call)(AActor*);
		int first;
	};
	const Case cases[] = { { AnnounceSpreeLoss, 7 }, { AnnounceMultikill, 10 } };
	for (const Case& c : cases)
	{
		for (int round = 0; round < 20; round++)
		{
			level.time += 10;
			Spoken.clear();
			SFMTObj copy = ClientRandom;
			const int index = c.first + int(copy.GenRand32() & 255) % 3;
			EXPECT_FALSE(c.call(pawns[0]));
			EXPECT_EQ(Spoken, std::vector<std::string> { ExpectedVoices[index] });
		}
		// Another player's spree is not the shown view's business.
		level.time += 10;
		Spoken.clear();
		EXPECT_FALSE(c.call(pawns[1]));
		EXPECT_TRUE(Spoken.empty());
		cl_bbannounce = false;
		EXPECT_FALSE(c.call(pawns[0]));
		EXPECT_TRUE(Spoken.empty());
		cl_bbannounce = true;
	}
	EXPECT_EQ(capture.Take(), "");
	const SFMTObj gameSide = *FRandom::StaticFindRNG("", false);
	level.time += 10;
	AnnounceMultikill(pawns[0]);
	EXPECT_TRUE(testsupport::SameState(gameSide, *FRandom::StaticFindRNG("", false)))
		<< "a choice made for one node's view leaves the shared generators alone";
}

TEST_F(Announcer, TheNumberIsDrawnEvenWhenOff)
{
	struct Case
	{
		const char* what;
		bool announce;
		int deathmatch;
		bool multiplayer;
	};
	const Case cases[] = {
		{ "off", false, 1, true },
		{ "cooperative", true, 0, true },
		{ "single player", true, 0, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		cl_bbannounce = c.announce;
		deathmatch = c.deathmatch;
		multiplayer = c.multiplayer;
		SFMTObj before = *generator;
		EXPECT_FALSE(AnnounceKill(pawns[1], pawns[0]));
		EXPECT_TRUE(DrewOnce(before));
		before = *generator;
		AnnounceTelefrag(pawns[1], pawns[0]);
		EXPECT_TRUE(DrewOnce(before));
		before = *generator;
		AnnounceTelefrag(nullptr, pawns[0]);
		EXPECT_TRUE(DrewOnce(before));
	}
}

}
