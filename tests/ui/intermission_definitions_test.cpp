// MAPINFO's intermission blocks and end sequences: step kinds and keys,
// times, links, replaced blocks, the recovery after an unknown key, the
// classic end-sequence names and "endgame" blocks, and the finale text page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../level/mapinfo_support.h"
#include "../objects/objects_support.h"
#include "level/level_exits.h"
#include "level/mapinfo/intermission_definitions.h"
#include "objects/class_registry.h"
#include "support/print_capture.h"
#include "ui/intermission.h"
#include "ui/intermission/intermission_screens.h"

using mapinfotest::Lumps;

namespace
{

class IntermissionDefinitions : public mapinfotest::MapInfoTest
{
protected:
	void SetUp() override
	{
		MapInfoTest::SetUp();
		objectstest::StartRegistry();
	}

	void TearDown() override
	{
		DeinitIntermissions();
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		MapInfoTest::TearDown();
	}

	static FIntermissionDescriptor& Sequence(const char* name)
	{
		FIntermissionDescriptor* found = FindIntermission(FName(name));
		EXPECT_NE(found, nullptr) << name;
		static FIntermissionDescriptor none;
		return found != nullptr ? *found : none;
	}

	// The end sequence a map's "endgame" block built. Its name comes from a
	// counter that the whole process shares, so it is read from the map's
	// next level ("enDSeQ" and the name's index), not guessed.
	FIntermissionDescriptor& EndSequenceOf(const char* map)
	{
		const FString& next = Map(map).NextMap;
		EXPECT_TRUE(IsEndSequence(next.GetChars())) << map << ": " << next.GetChars();
		return Sequence(FName(ENamedName(strtoll(next.GetChars() + 6, nullptr, 16))).GetChars());
	}
};

} // namespace

TEST_F(IntermissionDefinitions, StepsKeysAndTimes)
{
	ASSERT_EQ(ParseText(R"(intermission Show
{
	image { Background = "PIC1", 1 Time = 2.5 Music = "D_END", 3 Sound = "bell" Draw = "OVER", 10, 20
		DrawConditional = "Multiplayer", "MP", 1, 2 }
	TextScreen { Text = "A", "B" Text = "C" TextDelay = -20 textspeed = 3 Position = 5, 6 }
	scroller { Background2 = "END" ScrollDirection = Up InitialDelay = 1 ScrollTime = -7 }
	Fader { FadeType = FadeOut Time = -35 }
	Wiper { WipeType = Melt }
	cast { CastName = "$CC_ZOMBIE" CastClass = "ZombieMan" AttackSound = "Missile", 1, "shot" }
	GotoTitle { }
	Link = Next
}
)"),
		"");
	const FIntermissionDescriptor& show = Sequence("Show");
	EXPECT_EQ(show.mNextSequence, FName("Next"));
	ASSERT_EQ(show.mSteps.Size(), 7u);

	const FIntermissionAction& image = *show.mSteps[0];
	EXPECT_EQ(image.mKind, EIntermissionStep::Image);
	EXPECT_EQ(image.mBackdrop, "PIC1");
	EXPECT_TRUE(image.mTiledBackdrop);
	EXPECT_EQ(image.mDurationTics, 87);
	EXPECT_EQ(image.mMusicName, "D_END");
	EXPECT_EQ(image.mMusicSubsong, 3);
	EXPECT_EQ(image.mStartSound, "bell");
	ASSERT_EQ(image.mOverlayPics.Size(), 2u);
	EXPECT_EQ(image.mOverlayPics[0].mShowCondition, NAME_None);
	EXPECT_EQ(image.mOverlayPics[0].y, 20);
	EXPECT_EQ(image.mOverlayPics[1].mShowCondition, FName("Multiplayer"));
	EXPECT_EQ(image.mOverlayPics[1].mPicName, "MP");

	const auto& text = static_cast<const FIntermissionActionTextscreen&>(*show.mSteps[1]);
	EXPECT_EQ(text.mKind, EIntermissionStep::Text);
	EXPECT_EQ(text.mBodyText, "A\nB\nC\n");
	EXPECT_EQ(text.mStartDelay, 20);
	EXPECT_EQ(text.mTicsPerChar, 3);
	EXPECT_EQ(text.mTextLeft, 5);
	EXPECT_EQ(text.mTextTop, 6);

	const auto& scroller = static_cast<const FIntermissionActionScroller&>(*show.mSteps[2]);
	EXPECT_EQ(scroller.mKind, EIntermissionStep::Scroller);
	EXPECT_EQ(scroller.mEndPicture, "END");
	EXPECT_EQ(scroller.mScrollDirection, 2);
	EXPECT_EQ(scroller.mHoldTics, 35);
	EXPECT_EQ(scroller.mScrollTics, 7);

	EXPECT_EQ(static_cast<const FIntermissionActionFader&>(*show.mSteps[3]).mFadeDirection, 1);
	EXPECT_EQ(show.mSteps[3]->mKind, EIntermissionStep::Fader);
	EXPECT_EQ(show.mSteps[3]->mDurationTics, 35);
	EXPECT_EQ(show.mSteps[4]->mKind, EIntermissionStep::Wiper);
	EXPECT_EQ(static_cast<const FIntermissionActionWiper&>(*show.mSteps[4]).mWipeKind, -4);

	const auto& cast = static_cast<const FIntermissionActionCast&>(*show.mSteps[5]);
	EXPECT_EQ(cast.mKind, EIntermissionStep::Cast);
	EXPECT_EQ(cast.mCaption, "$CC_ZOMBIE");
	EXPECT_EQ(cast.mActorClassName, FName("ZombieMan"));
	ASSERT_EQ(cast.mAttackSounds.Size(), 1u);
	EXPECT_EQ(cast.mAttackSounds[0].mAttackKind, 0);
	EXPECT_EQ(cast.mAttackSounds[0].mStateOffset, 1);
	EXPECT_EQ(show.mSteps[6]->mKind, EIntermissionStep::GotoTitle);
}

TEST_F(IntermissionDefinitions, TextReferencesAndUnknownNames)
{
	PrintCapture prints;
	ASSERT_EQ(ParseText(R"(intermission X
{
	Bogus
	image { Foo = 1 }
	image { Background = "B" }
	TextScreen { Text = "$ONE" }
	TextScreen { Text = "$ONE", "two" }
}
)"),
		"");
	const std::string printed = prints.Take();
	EXPECT_NE(printed.find("Unknown intermission type 'Bogus'"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Unknown key name 'Foo'\n"), std::string::npos) << printed;
	const FIntermissionDescriptor& x = Sequence("X");
	ASSERT_EQ(x.mSteps.Size(), 3u);
	EXPECT_EQ(x.mSteps[0]->mBackdrop, "B");
	EXPECT_EQ(static_cast<const FIntermissionActionTextscreen&>(*x.mSteps[1]).mBodyText, "$ONE");
	EXPECT_EQ(static_cast<const FIntermissionActionTextscreen&>(*x.mSteps[2]).mBodyText, "$ONE\ntwo\n");
}

TEST_F(IntermissionDefinitions, SecondBlockOfANameReplacesTheFirst)
{
	ASSERT_EQ(ParseText("intermission Twice { image { Background = \"A\" } image { Background = \"B\" } }\n"
						"intermission Twice { image { Background = \"C\" } }\n"),
		"");
	const FIntermissionDescriptor& twice = Sequence("Twice");
	ASSERT_EQ(twice.mSteps.Size(), 1u);
	EXPECT_EQ(twice.mSteps[0]->mBackdrop, "C");
}

TEST_F(IntermissionDefinitions, ClassicEndSequenceNames)
{
	struct Case
	{
		const char* next;
		const char* sequence;
	};
	const Case cases[] = {
		{"EndGame1", "Inter_Pic1"},
		{"EndGame4", "Inter_Pic3"},
		{"EndGamex", "Inter_Pic3"},
		{"EndGamec", "Inter_Pic3"},
		{"EndGameC", "Inter_Cast"},
		{"endgameW", "Inter_Underwater"},
		{"EndBunny", "Inter_Bunny"},
		{"endtitle", "Inter_Titlescreen"},
	};
	for (const Case& c : cases)
	{
		ResetTables();
		ASSERT_EQ(ParseText(std::string("map MAP01 \"One\" { next = \"") + c.next + "\" }\n"), "") << c.next;
		FString expected;
		expected.Format("enDSeQ%04x", FName(c.sequence).GetIndex());
		EXPECT_EQ(Map("MAP01").NextMap, expected) << c.next;
	}

	// "endgame" without a block: the token after it is read again.
	ResetTables();
	ASSERT_EQ(ParseText("map MAP01 \"One\" { next = endgame par = 30 }\n"), "");
	FString pic3;
	pic3.Format("enDSeQ%04x", FName("Inter_Pic3").GetIndex());
	EXPECT_EQ(Map("MAP01").NextMap, pic3);
	EXPECT_EQ(Map("MAP01").partime, 30);
}

TEST_F(IntermissionDefinitions, EndgameBlocksBuildSequences)
{
	ASSERT_EQ(ParseText("map MAP01 \"One\" { next = endgame { hscroll = \"A\", \"B\", 1 music = \"M\", 0 } }\n"
						"map MAP02 \"Two\" { next = endgame { cast } }\n"),
		"");
	const FIntermissionDescriptor& scroll = EndSequenceOf("MAP01");
	EXPECT_EQ(scroll.mNextSequence, FName("TheEnd"));
	ASSERT_EQ(scroll.mSteps.Size(), 1u);
	const auto& scroller = static_cast<const FIntermissionActionScroller&>(*scroll.mSteps[0]);
	EXPECT_EQ(scroller.mBackdrop, "A");
	EXPECT_EQ(scroller.mEndPicture, "B");
	EXPECT_EQ(scroller.mScrollDirection, 0);
	EXPECT_EQ(scroller.mHoldTics, 230);
	EXPECT_EQ(scroller.mScrollTics, 640);
	EXPECT_EQ(scroller.mDurationTics, 1130);
	EXPECT_EQ(scroller.mMusicName, "M");
	EXPECT_FALSE(scroller.mLoopMusic);

	const FIntermissionDescriptor& cast = EndSequenceOf("MAP02");
	EXPECT_EQ(cast.mNextSequence, FName("Doom2Cast"));
	ASSERT_EQ(cast.mSteps.Size(), 1u);
	EXPECT_EQ(cast.mSteps[0]->mBackdrop, "$bgcastcall");
	EXPECT_EQ(cast.mSteps[0]->mDurationTics, 1);

	ResetTables();
	EXPECT_NE(ParseText("map MAP01 \"One\" { next = endgame { music = \"M\" } }\n").find("Endgame type was not defined"),
		std::string::npos);
}

TEST_F(IntermissionDefinitions, EndPicturesAreOneStepSequences)
{
	const FName name = MakeEndPic("CREDIT");
	EXPECT_EQ(name, FName("@EndPic_CREDIT"));
	ASSERT_EQ(Sequence("@EndPic_CREDIT").mSteps.Size(), 1u);
	EXPECT_EQ(Sequence("@EndPic_CREDIT").mSteps[0]->mBackdrop, "CREDIT");
	EXPECT_EQ(MakeEndPic("CREDIT"), name);
	DeinitIntermissions();
	EXPECT_EQ(FindIntermission(name), nullptr);
}

TEST_F(IntermissionDefinitions, FinaleTextPage)
{
	EXPECT_EQ(F_StartFinale("", 0, 0, 0, "FLAT", "", false, false, false, false, NAME_None), nullptr);

	auto* controller = static_cast<DIntermissionController*>(
		F_StartFinale("D_VICTOR", 2, 0, 0, "", "Some text", false, false, false, false, NAME_None));
	ASSERT_NE(controller, nullptr);
	ASSERT_NE(controller->mCurrentSequence, nullptr);
	const auto& page = static_cast<const FIntermissionActionTextscreen&>(*controller->mCurrentSequence->mSteps[0]);
	EXPECT_EQ(page.mBackdrop, "-");
	EXPECT_TRUE(page.mTiledBackdrop);
	EXPECT_EQ(page.mBodyText, "Some text");
	EXPECT_EQ(page.mMusicName, "D_VICTOR");
	EXPECT_EQ(page.mMusicSubsong, 2);
	auto* text = static_cast<DIntermissionScreenText*>(controller->mLivePage);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->mBodyText, "Some text\n");
	controller->Destroy();
}
