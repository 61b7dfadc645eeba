// The intermission controller and its pages: the walk through steps, links
// and markers, keys during a page's first tics and keys bound to console and
// menu, the background a page keeps, overlay conditions, the text page's
// rows and typing, the fader and the scroller's end picture.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../level/mapinfo_support.h"
#include "../objects/objects_support.h"
#include "console/bindings.h"
#include "console/events.h"
#include "console/game_state.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "draw2d/wipes.h"
#include "level/mapinfo/intermission_definitions.h"
#include "ui/intermission.h"
#include "ui/intermission/intermission_screens.h"
#include "ui/menu/menu.h"
#include "world/world_state.h"

namespace
{

class IntermissionController : public mapinfotest::MapInfoTest
{
protected:
	void SetUp() override
	{
		MapInfoTest::SetUp();
		objectstest::StartRegistry();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		savedWipeState = wipegamestate;
		wipegamestate = 0;
		for (const char* name : {"PIC1", "PIC2", "END"})
		{
			if (!TexMan.CheckForTexture(name, ETextureType::MiscPatch).isValid())
			{
				auto texture = std::make_unique<FGameTexture>(name, ETextureType::MiscPatch);
				texture->SetSize(320, 200);
				TexMan.AddGameTexture(std::move(texture));
			}
		}
		multiplayer = false;
	}

	void TearDown() override
	{
		Bindings.UnbindAll();
		menuactive = MENU_Off;
		multiplayer = false;
		gamestate = GS_STARTUP;
		wipegamestate = savedWipeState;
		drawer2D = savedDrawer;
		DeinitIntermissions();
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		MapInfoTest::TearDown();
	}

	static FInputEvent Key(int key)
	{
		event_t event;
		event.type = EV_KeyDown;
		event.data1 = int16_t(key);
		return FInputEvent(&event);
	}

	void Load(const std::string& text)
	{
		ASSERT_EQ(ParseText(text), "");
	}

	static FTextureID Id(const char* name) { return TexMan.CheckForTexture(name, ETextureType::MiscPatch); }

	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
	int savedWipeState = 0;
};

} // namespace

TEST_F(IntermissionController, WalksStepsThroughWipersAndLinks)
{
	Load(R"(intermission First { image { Background = "PIC1", 1 Time = -3 } Wiper { WipeType = Burn }
		image { Time = -2 } Link = Second }
		intermission Second { image { Background = "PIC2" Time = -1 } })");
	DIntermissionController* controller = F_StartIntermission(FindIntermission("First"), 0, false, false);
	ASSERT_NE(controller, nullptr);
	EXPECT_EQ(gamestate, GS_FINALE);
	ASSERT_NE(controller->mLivePage, nullptr);
	EXPECT_TRUE(controller->mLivePage->mIsFirstPage);
	EXPECT_EQ(controller->mLivePage->mBackdrop, Id("PIC1"));

	// Three tics on the first page, then the wiper sets the wipe and the
	// next page keeps the picture and its tiling.
	EXPECT_TRUE(controller->Ticker());
	EXPECT_TRUE(controller->Ticker());
	EXPECT_TRUE(controller->Ticker());
	EXPECT_EQ(wipegamestate, -3);
	EXPECT_FALSE(controller->mLivePage->mIsFirstPage);
	EXPECT_EQ(controller->mLivePage->mBackdrop, Id("PIC1"));
	EXPECT_TRUE(controller->mLivePage->mTiledBackdrop);

	EXPECT_TRUE(controller->Ticker());
	EXPECT_TRUE(controller->Ticker());
	EXPECT_EQ(controller->mLivePage->mBackdrop, Id("PIC2"));
	EXPECT_FALSE(controller->mLivePage->mTiledBackdrop);
	EXPECT_FALSE(controller->Ticker());
	controller->Destroy();
}

TEST_F(IntermissionController, SequencesThatCannotStart)
{
	Load(R"(intermission Title { GotoTitle { } image { Background = "PIC1" } }
		intermission OnlyWipes { Wiper { } }
		intermission Empty { })");
	for (const char* name : {"Title", "OnlyWipes", "Empty", "Missing"})
	{
		EXPECT_EQ(F_StartIntermission(FName(name), 0), nullptr) << name;
	}
	EXPECT_EQ(F_StartIntermission(FindIntermission("OnlyWipes"), 0, false, false), nullptr);
}

TEST_F(IntermissionController, KeysAndBindings)
{
	Load(R"(intermission Keys { image { Background = "PIC1" } image { Background = "PIC2" } })");
	Bindings.SetBind(10, "toggleconsole");
	Bindings.SetBind(11, "menu_main");
	auto* controller = static_cast<DIntermissionController*>(F_StartIntermission(FName("Keys"), 0));
	ASSERT_NE(controller, nullptr);

	FInputEvent plain = Key(20);
	EXPECT_FALSE(controller->Responder(&plain)) << "the page's first tic";
	controller->Ticker();
	EXPECT_FALSE(controller->Responder(&plain)) << "the page's second tic";
	controller->Ticker();
	FInputEvent console = Key(10);
	EXPECT_FALSE(controller->Responder(&console));
	FInputEvent menu = Key(11);
	// Without a MENUDEF the main menu cannot be built; the key is eaten all
	// the same and the page stays.
	EXPECT_TRUE(controller->Responder(&menu));
	EXPECT_EQ(controller->mLivePage->mBackdrop, Id("PIC1"));

	EXPECT_TRUE(controller->Responder(&plain));
	EXPECT_TRUE(controller->Ticker());
	EXPECT_EQ(controller->mLivePage->mBackdrop, Id("PIC2"));
	controller->Destroy();
}

TEST_F(IntermissionController, EndingKeepsItsLastPage)
{
	Load(R"(intermission Last { image { Background = "PIC1" Time = -1 } })");
	DIntermissionController* controller = F_StartIntermission(FindIntermission("Last"), 0, false, true);
	ASSERT_NE(controller, nullptr);
	EXPECT_TRUE(controller->Ticker());
	EXPECT_TRUE(controller->Ticker());
	EXPECT_NE(controller->mLivePage, nullptr);
	controller->Destroy();
}

TEST_F(IntermissionController, ACastOfNoActorClassEndsOnItsFirstTic)
{
	Load(R"(intermission Nobody { cast { Background = "PIC1" CastClass = "NoSuchClass" CastName = "Who?" }
		image { Background = "PIC2" } })");
	auto* controller = static_cast<DIntermissionController*>(F_StartIntermission(FName("Nobody"), 0));
	ASSERT_NE(controller, nullptr);
	auto* cast = dynamic_cast<DIntermissionScreenCast*>(controller->mLivePage);
	ASSERT_NE(cast, nullptr);
	EXPECT_EQ(cast->mActorClass, nullptr);
	EXPECT_EQ(cast->mCurrentState, nullptr);
	drawer.Clear();
	drawer.Begin();
	controller->Drawer();
	EXPECT_TRUE(controller->Ticker());
	EXPECT_EQ(controller->mLivePage->mBackdrop, Id("PIC2"));
	controller->Destroy();
}

TEST_F(IntermissionController, OverlayConditions)
{
	Load(R"(intermission Over { image { Background = "PIC1" Draw = "PIC2", 0, 0
		DrawConditional = "Multiplayer", "END", 1, 1 DrawConditional = "NoSuchClass", "END", 2, 2 } })");
	auto* controller = static_cast<DIntermissionController*>(F_StartIntermission(FName("Over"), 0));
	ASSERT_NE(controller, nullptr);
	DIntermissionScreen* page = controller->mLivePage;
	EXPECT_TRUE(page->CheckOverlay(0));
	EXPECT_FALSE(page->CheckOverlay(1));
	EXPECT_FALSE(page->CheckOverlay(2));
	multiplayer = true;
	EXPECT_TRUE(page->CheckOverlay(1));
	EXPECT_FALSE(page->CheckOverlay(2));
	controller->Destroy();
}

TEST_F(IntermissionController, TextPageRowsAndTyping)
{
	Load("intermission Words { TextScreen { Background = \"PIC1\" Text = \"A\", \"B\" textspeed = 2 "
		 "TextDelay = -10 Time = -30 } }");
	auto* controller = static_cast<DIntermissionController*>(F_StartIntermission(FName("Words"), 0));
	ASSERT_NE(controller, nullptr);
	auto* text = static_cast<DIntermissionScreenText*>(controller->mLivePage);
	// "A\nB\n" is three rows: A, B and an empty one.
	EXPECT_EQ(text->mBodyText, "A\nB\n\n");
	EXPECT_EQ(text->mCharCount, 5);
	EXPECT_EQ(text->mDurationTics, 30 + 10 + 5 * 2);

	for (int tic = 0; tic < 5; tic++) controller->Ticker();
	FInputEvent key = Key(20);
	EXPECT_TRUE(controller->Responder(&key));
	EXPECT_EQ(text->mPageTics, 20) << "a key shows the whole text";
	EXPECT_TRUE(controller->Ticker());
	EXPECT_TRUE(controller->Responder(&key));
	EXPECT_FALSE(controller->Ticker()) << "a second key ends the page";
	controller->Destroy();
}

TEST_F(IntermissionController, FaderAlphaAndEnd)
{
	Load(R"(intermission Fade { Fader { Background = "PIC1" Time = -35 FadeType = FadeIn } })");
	auto* controller = static_cast<DIntermissionController*>(F_StartIntermission(FName("Fade"), 0));
	ASSERT_NE(controller, nullptr);
	const auto overlayAlpha = [&] {
		drawer.Clear();
		controller->mLivePage->Drawer();
		for (const F2DCommand& command : drawer.Commands())
		{
			if (command.type == F2DCommand::Texture) return int(command.parms.overlayColor.a);
		}
		return -1;
	};
	EXPECT_EQ(overlayAlpha(), 255);
	for (int tic = 0; tic < 34; tic++) EXPECT_TRUE(controller->Ticker());
	EXPECT_EQ(overlayAlpha(), 7);
	EXPECT_FALSE(controller->Ticker());
	controller->Destroy();
}

TEST_F(IntermissionController, ScrollerEndsOnItsSecondPicture)
{
	for (const char* time : {"640", "0"})
	{
		Load(std::string("intermission Scroll { scroller { Background = \"PIC1\" Background2 = \"END\" "
						 "ScrollDirection = Left ScrollTime = -") +
			time + " } image { Time = -1 } }");
		auto* controller = static_cast<DIntermissionController*>(F_StartIntermission(FName("Scroll"), 0));
		ASSERT_NE(controller, nullptr);
		controller->Drawer();
		EXPECT_EQ(controller->mLivePage->mBackdrop, Id("END")) << time;
		for (int tic = 0; tic < 2; tic++) controller->Ticker();
		FInputEvent key = Key(20);
		EXPECT_TRUE(controller->Responder(&key));
		EXPECT_TRUE(controller->Ticker());
		EXPECT_EQ(controller->mLivePage->mBackdrop, Id("END")) << "the next page keeps the end picture";
		controller->Destroy();
		ResetTables();
	}
}
