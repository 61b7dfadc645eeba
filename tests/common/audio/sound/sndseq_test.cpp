// SNDSEQ: the compiled words of each command, select sequences, the number
// tables, redefinition, the script errors, the Hexen numbers and the mode
// queries.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sndseq.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

using namespace soundtest;

namespace
{

class SndSeq : public testing::Test
{
protected:
	void SetUp() override
	{
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		S_ParseSndSeq(-1);
		open = fixture.Define("s/open", 1);
		move = fixture.Define("s/move", 2);
		stop = fixture.Define("s/stop", 3);
	}
	void TearDown() override
	{
		S_ClearSndSeq();
	}
	static void Read(const std::string& text)
	{
		FScanner sc;
		sc.OpenString("SNDSEQ", text.c_str());
		S_ReadSndSeq(sc);
	}
	static std::string ErrorOf(const std::string& text)
	{
		try
		{
			Read(text);
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "";
	}
	static std::vector<uint32_t> Steps(const char* name)
	{
		const int index = SN_FindSequence(name);
		if (index < 0) return {};
		const TArray<uint32_t>& words = SoundSequences[index]->Words;
		return std::vector<uint32_t>(words.Data() + SeqFirstStep, words.Data() + words.Size());
	}

	SoundFixture fixture;
	FSoundID open, move, stop;
};

uint32_t Step(int kind, int operand = 0)
{
	return MakeSeqStep(kind, operand);
}

}

TEST_F(SndSeq, CommandsCompileToTheirSteps)
{
	Read(":Seq\n"
		 "  play s/open\n"
		 "  playuntildone s/move\n"
		 "  playtime s/open 12\n"
		 "  playrepeat s/move\n"
		 "  playloop s/move 8\n"
		 "  delay 3\n"
		 "  delayonce 10\n"
		 "  delayrand 5 3\n"
		 "  delayrand 2 6\n"
		 "  volume 50\n"
		 "  volumerel -25\n"
		 "  volumerand 20 70\n"
		 "  attenuation static\n"
		 "  attenuation 0.5\n"
		 "  randomsequence\n"
		 "  play nosuchsound\n"
		 "  restart\n"
		 "  stopsound s/stop\n"
		 "  slot Door\n"
		 "end\n");
	const int o = open.index(), m = move.index();
	const std::vector<uint32_t> expected = { Step(SS_CMD_PLAY, o), Step(SS_CMD_PLAY, m), Step(SS_CMD_WAITUNTILDONE),
		Step(SS_CMD_PLAY, o), Step(SS_CMD_DELAY, 12), Step(SS_CMD_PLAYREPEAT, m), Step(SS_CMD_PLAYLOOP, m), 8,
		Step(SS_CMD_DELAY, 3), Step(SS_CMD_DELAY, 10), Step(SS_CMD_DELAYONCE_DONE), Step(SS_CMD_DELAYRAND, 5), 1,
		Step(SS_CMD_DELAYRAND, 2), 5, Step(SS_CMD_VOLUME, 32768), Step(SS_CMD_VOLUMEREL, -16384),
		Step(SS_CMD_VOLUMERAND, 13107), 128, Step(SS_CMD_ATTENUATION, 3 * 65536),
		Step(SS_CMD_ATTENUATION, 32768), Step(SS_CMD_RANDOMSEQUENCE), Step(SS_CMD_PLAY, 0),
		Step(SS_CMD_RESTART, 23), Step(SS_CMD_STOPSOUND), Step(SS_CMD_END) };
	EXPECT_EQ(Steps("Seq"), expected);
	const FSoundSequence& sequence = *SoundSequences[SN_FindSequence("Seq")];
	EXPECT_EQ(sequence.StopSound(), stop.index());
	EXPECT_EQ(sequence.Slot, FName("Door"));
	EXPECT_EQ(SN_GetSequenceSlot(SN_FindSequence("Seq"), SeqMax), FName("Door"));
	// The restart jumps back to the first step.
	EXPECT_EQ(SeqStepOperand(expected[23]), 23);
}

TEST_F(SndSeq, NumbersSelectsAndRedefinitions)
{
	Read("; tokens outside sequences are ignored\n"
		 "stray words here\n"
		 ":First\n"
		 "  door 1 4097 x 2\n"
		 "  play s/open\n"
		 "  nostopcutoff\n"
		 "end\n"
		 ":Second\n"
		 "  platform 7\n"
		 "  environment 9\n"
		 "  playrepeat s/move\n"
		 "end\n"
		 "[Pick\n"
		 "  door 3\n"
		 "  0 First\n"
		 "  1 Second\n"
		 "  2 Missing\n"
		 "]\n");
	const int first = SN_FindSequence("First"), second = SN_FindSequence("Second"), pick = SN_FindSequence("Pick");
	ASSERT_EQ(first, 0);
	EXPECT_EQ(SoundSequences[first]->StopSound(), -1);
	// 4097 is door 1 again; the "x" on the line is skipped and 2 still counts.
	EXPECT_EQ(SN_ResolveSequence(1, SeqDoor), first);
	EXPECT_EQ(SN_ResolveSequence(2, SeqDoor), first);
	EXPECT_EQ(SN_ResolveSequence(7, SeqPlatform), second);
	EXPECT_EQ(SN_ResolveSequence(9, SeqEnvironment), second);
	EXPECT_EQ(SN_ResolveSequence(3, SeqDoor), pick);
	EXPECT_EQ(SN_ResolveSequence(7, SeqDoor), -1);
	EXPECT_EQ(SN_ResolveSequence(5000, SeqDoor), -1);
	EXPECT_EQ(SN_ResolveSequence(second, SeqMax), second);
	EXPECT_EQ(SN_ResolveSequence(99, SeqMax), -1);

	const std::vector<uint32_t> select = { Step(SS_CMD_SELECT, 3), 0, uint32_t(FName("First").GetIndex()), 1,
		uint32_t(FName("Second").GetIndex()), 2, uint32_t(FName("Missing").GetIndex()), Step(SS_CMD_END) };
	EXPECT_EQ(Steps("Pick"), select);
	EXPECT_EQ(SN_ResolveMode(pick, 0), first);
	EXPECT_EQ(SN_ResolveMode(pick, 1), second);
	EXPECT_EQ(SN_ResolveMode(pick, 2), -1);
	EXPECT_EQ(SN_ResolveMode(pick, 5), pick) << "no pair for the mode: the select falls through";
	EXPECT_TRUE(SN_AreModesSame(3, SeqDoor, 4, 4));
	EXPECT_FALSE(SN_AreModesSame(3, SeqDoor, 0, 1));
	EXPECT_TRUE(SN_AreModesSame(300, SeqDoor, 0, 1)) << "an unknown number";
	EXPECT_TRUE(SN_AreModesSame("First", 0, 1)) << "no select: every mode is the sequence";
	EXPECT_FALSE(SN_AreModesSame("Pick", 0, 1));

	// A later definition of a name takes the earlier's slot; its numbers
	// follow it there.
	Read(":First\n  play s/move\nend\n");
	EXPECT_EQ(SN_FindSequence("First"), first);
	EXPECT_EQ(SoundSequences.Size(), 3u);
	EXPECT_EQ(Steps("First")[0], Step(SS_CMD_PLAY, move.index()));
	EXPECT_EQ(SN_ResolveSequence(1, SeqDoor), first);
}

TEST_F(SndSeq, ScriptErrors)
{
	const struct
	{
		const char* text;
		const char* message;
	} cases[] = {
		{ ":A\n  play s/open\n:B\nend\n", "S_ParseSndSeq: Nested Script Error" },
		{ ":A\n  play s/open\n", "End of file encountered before the final sequence ended." },
		{ ":A\n  jump s/open\nend\n", "Unknown keyword 'jump'" },
		{ "[A\n  0 B\n  ceiling 3\n]\n", "Unknown keyword 'ceiling'" },
		{ ":A\n  delay\n", "" },
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.text);
		const std::string message = ErrorOf(test.text);
		if (test.message[0] == 0)
		{
			EXPECT_FALSE(message.empty()) << "a missing number is an error";
		}
		else
			EXPECT_NE(message.find(test.message), std::string::npos) << message;
		S_ParseSndSeq(-1);
	}
}

TEST_F(SndSeq, PrecacheMarksThePlayedAndStopSounds)
{
	Read(":Door\n  playuntildone s/open\n  stopsound s/stop\nend\n"
		 ":Grind\n  playloop s/move 4\nend\n");
	SN_MarkPrecacheSounds(SN_FindSequence("Door"), SeqMax);
	EXPECT_TRUE(fixture.engine.GetSfx(open)->MarkedUsed);
	EXPECT_TRUE(fixture.engine.GetSfx(stop)->MarkedUsed);
	EXPECT_FALSE(fixture.engine.GetSfx(move)->MarkedUsed);
	SN_MarkPrecacheSounds(SN_FindSequence("Grind"), SeqMax);
	EXPECT_TRUE(fixture.engine.GetSfx(move)->MarkedUsed);
	SN_MarkPrecacheSounds(77, SeqDoor);
}

TEST_F(SndSeq, LumpsLoadInOrderWithHexenNumbers)
{
	testsupport::TempDir dir;
	testsupport::WadBuilder first, second;
	first.lump("SNDSEQ", ":DoorCreak\n  play s/open\nend\n:Wind\n  play s/move\nend\n");
	second.lump("SNDSEQ", ":DoorCreak\n  play s/move\nend\n");
	std::vector<std::string> files = { dir.write("first.wad", first.build()).string(),
		dir.write("second.wad", second.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	fixture.engine.gameFamily = 4; // Hexen
	S_ParseSndSeq(-1);
	const int creak = SN_FindSequence("DoorCreak");
	ASSERT_EQ(creak, 0) << "the second lump's definition took the first one's slot";
	EXPECT_EQ(SoundSequences[creak]->Words[SeqFirstStep], Step(SS_CMD_PLAY, move.index()));
	EXPECT_EQ(SN_ResolveSequence(3, SeqDoor), creak);
	EXPECT_EQ(SN_ResolveSequence(10, SeqEnvironment), SN_FindSequence("Wind"));
	EXPECT_EQ(SN_ResolveSequence(0, SeqDoor), -1) << "no DoorNormal";
}

TEST(SndSeqArchive, TheDoomSequencesCompile)
{
	SoundFixture fixture;
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	auto readText = [](const char* path) {
		std::ifstream file(std::string(VELMOR_SOURCE_DIR) + path);
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	};
	const std::string sndinfo = readText("/data/velmor/filter/game-Doom/sndinfo.txt");
	const std::string sndseq = readText("/data/velmor/filter/game-Doom/sndseq.txt");
	ASSERT_FALSE(sndinfo.empty());
	ASSERT_FALSE(sndseq.empty());
	FScanner info;
	info.OpenString("SNDINFO", sndinfo.c_str());
	S_ReadSndInfo(info);
	fixture.engine.HashSounds();
	S_ParseSndSeq(-1);
	FScanner sc;
	sc.OpenString("SNDSEQ", sndseq.c_str());
	S_ReadSndSeq(sc);

	const int door = SN_FindSequence("DoorNormal");
	ASSERT_GE(door, 0);
	EXPECT_EQ(SN_ResolveSequence(0, SeqDoor), door);
	const char* modes[] = { "DoorOpenNormal", "DoorCloseNormal", "DoorOpenBlazing", "DoorCloseBlazing" };
	for (int mode = 0; mode < 4; mode++)
	{
		EXPECT_EQ(SN_ResolveMode(door, mode), SN_FindSequence(modes[mode])) << modes[mode];
		const std::vector<uint32_t> steps(SoundSequences[SN_FindSequence(modes[mode])]->Words.Data() + SeqFirstStep,
			SoundSequences[SN_FindSequence(modes[mode])]->Words.Data() + SoundSequences[SN_FindSequence(modes[mode])]->Words.Size());
		ASSERT_GE(steps.size(), 1u);
		EXPECT_GT(SeqStepOperand(steps[0]), 0) << "a known sound";
	}
	for (const char* name : { "Floor", "Platform", "CeilingNormal", "CeilingSemiSilent", "Silence" })
		EXPECT_GE(SN_FindSequence(name), 0) << name;
	EXPECT_EQ(SoundSequences[SN_FindSequence("Platform")]->StopSound(), fixture.engine.FindSound("plats/pt1_stop").index());
	S_ClearSndSeq();
}
