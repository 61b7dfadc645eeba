// The level start's sound definitions: a level's own SNDINFO and SNDSEQ are
// loaded when they differ from the last level's, and kept otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/audio/sound/level_sounds.h"
#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sndseq.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "utility/scanner.h"

using namespace soundtest;

namespace
{

TEST(LevelSounds, LocalDefinitionsLoadOnlyWhenTheyChange)
{
	SoundFixture fixture;
	testsupport::TempDir dir;
	testsupport::WadBuilder wad;
	wad.lump("SNDINFO", "game = dsgame\n");
	wad.lump("SNDSEQ", ":Game\n  play game\nend\n");
	wad.lump("LOCALSND", "local = dslocal\n");
	wad.lump("LOCALSEQ", ":Local\n  play local\nend\n");
	std::vector<std::string> files = { dir.write("game.wad", wad.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	S_ParseSndInfo(false);
	S_ParseSndSeq(-1);
	S_ForgetLocalSoundDefinitions();
	// Marks that a reload would wipe.
	auto markDefinitions = [&] {
		fixture.engine.AddSoundLump("mark", -1, 0, -1, 0);
		fixture.engine.HashSounds();
		FScanner sc;
		sc.OpenString("SNDSEQ", ":Mark\nend\n");
		S_ReadSndSeq(sc);
	};
	auto soundKept = [&] { return fixture.engine.FindSound("mark").index() > 0; };
	auto sequencesKept = [] { return SN_FindSequence("Mark") >= 0; };

	struct Step
	{
		const char* what;
		const char* sndinfo;
		const char* sndseq;
		bool record;
		bool soundsKept, sequencesKept, local, localSequence;
	} steps[] = {
		{ "a level like the start's", "", "", true, true, true, false, false },
		{ "its own SNDINFO", "LOCALSND", "", true, false, false, true, false },
		{ "the same again", "localsnd", "", true, true, true, true, false },
		{ "only another SNDSEQ", "LOCALSND", "LOCALSEQ", true, true, false, true, true },
		{ "no MAPINFO record", "LOCALSND", "LOCALSEQ", false, false, false, true, true },
		{ "back to the game's", "", "", true, false, false, false, false },
	};
	for (const Step& step : steps)
	{
		SCOPED_TRACE(step.what);
		markDefinitions();
		fixture.engine.levelSndInfo = step.sndinfo;
		fixture.engine.levelSndSeq = step.sndseq;
		fixture.engine.levelRecord = step.record;
		S_Start();
		EXPECT_EQ(soundKept(), step.soundsKept);
		EXPECT_EQ(sequencesKept(), step.sequencesKept);
		EXPECT_EQ(fixture.engine.FindSound("local").index() > 0, step.local);
		EXPECT_EQ(SN_FindSequence("Local") >= 0, step.localSequence);
		EXPECT_GT(fixture.engine.FindSound("game").index(), 0);
		EXPECT_GE(SN_FindSequence("Game"), 0);
	}
	S_ClearSndSeq();
	S_ClearSoundData();
}

}
