// The General MIDI soundfont chosen when none is named: looked for in the
// soundfont folder when a song plays, so one installed after the build
// serves.

#include <gtest/gtest.h>

#include "support/tempdir.h"
#include "tonary/src/midi_song.h"

namespace
{

TEST(DefaultSoundFont, TheBestOfTheFolderAtTheTimeItIsAskedFor)
{
	testsupport::TempDir folder;
	const std::string root = folder.path().string();
	EXPECT_EQ(tonary::FindGeneralMidiSoundFont(root), "") << "an empty folder";
	EXPECT_EQ(tonary::FindGeneralMidiSoundFont(root + "/missing"), "") << "no folder";

	// Added one by one, as packages are installed: each better one takes over.
	struct Step
	{
		const char* added;
		const char* chosen;
	};
	for (const Step& step : {Step{"notes.txt", ""}, Step{"zz-other.SF2", "zz-other.SF2"},
			 Step{"aa-other.sf2", "aa-other.sf2"}, Step{"TimGM6mb.sf2", "TimGM6mb.sf2"},
			 Step{"default-GM.sf2", "default-GM.sf2"}, Step{"FluidR3_GM.sf2", "FluidR3_GM.sf2"}})
	{
		SCOPED_TRACE(step.added);
		folder.write(step.added, "sfbk");
		const std::string expected = *step.chosen ? root + "/" + step.chosen : std::string();
		EXPECT_EQ(tonary::FindGeneralMidiSoundFont(root), expected);
	}
}

}
