// The status screen's background: which picture or script each page of a
// level change gets, the text script's anims and their stepping, the JSON
// animation form with its fall-back, and what the drawing puts on screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../level/mapinfo_support.h"
#include "../objects/objects_support.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "support/print_capture.h"
#include "ui/intermission/interlevel_background.h"

using mapinfotest::Lumps;

namespace
{

class InterlevelBackground : public mapinfotest::MapInfoTest
{
protected:
	void SetUp() override
	{
		MapInfoTest::SetUp();
		objectstest::StartRegistry();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		for (const char* name : {"INTERPIC", "WIMAP0", "WIMAP1", "P1", "P2", "P3", "TRAVEL", "SPLAT", "POINTER"})
		{
			Picture(name, 320, 200);
		}
	}

	void TearDown() override
	{
		drawer2D = savedDrawer;
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		MapInfoTest::TearDown();
	}

	static FTextureID Picture(const char* name, int width, int height)
	{
		FTextureID existing = TexMan.CheckForTexture(name, ETextureType::MiscPatch);
		if (existing.isValid())
		{
			TexMan.GetGameTexture(existing)->SetSize(width, height);
			return existing;
		}
		auto texture = std::make_unique<FGameTexture>(name, ETextureType::MiscPatch);
		texture->SetSize(width, height);
		return TexMan.AddGameTexture(std::move(texture));
	}

	static DInterBackground* Background(const char* from, const char* to)
	{
		DInterBackground* background = Create<DInterBackground>();
		background->current = from;
		background->next = to;
		return background;
	}

	static FTextureID Id(const char* name) { return TexMan.CheckForTexture(name, ETextureType::MiscPatch); }

	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
};

} // namespace

TEST_F(InterlevelBackground, DefaultPagesByGameAndMapNames)
{
	Mount(Lumps{{"IN_EPI1", "Background WIMAP0\n"}, {"IN_EPI2", "Background WIMAP1\n"}});
	struct Case
	{
		bool mapxx;
		const char* from;
		const char* to;
		bool entering;
		const char* picture; // null: no background
	};
	const Case cases[] = {
		{false, "E1M8", "E2M1", false, "WIMAP0"},
		{false, "E1M8", "E2M1", true, "WIMAP1"},
		{false, "E4M1", "E4M2", true, nullptr},
		{false, "E4M1", "E4M2", false, "INTERPIC"},
		{true, "E1M8", "E2M1", false, "INTERPIC"},
		{true, "MAP01", "MAP02", true, "INTERPIC"},
	};
	for (const Case& c : cases)
	{
		gameinfo.flags = c.mapxx ? 1 : 0;
		DInterBackground* background = Background(c.from, c.to);
		EXPECT_FALSE(background->LoadBackground(c.entering));
		const std::string what = std::string(c.from) + " to " + c.to + (c.entering ? " entering" : " leaving");
		if (c.picture == nullptr)
		{
			EXPECT_FALSE(background->background.isValid()) << what;
		}
		else
		{
			EXPECT_EQ(background->background, Id(c.picture)) << what;
			EXPECT_FALSE(background->tile) << what;
		}
	}
}

TEST_F(InterlevelBackground, ExitPictureHidesTheDefaultEnteringPage)
{
	gameinfo.flags = 1;
	ASSERT_EQ(ParseText("map MAP01 \"One\" { exitpic = \"P1\" }\n"), "");
	DInterBackground* background = Background("MAP01", "MAP02");
	background->LoadBackground(false);
	EXPECT_EQ(background->background, Id("P1"));
	background->LoadBackground(true);
	EXPECT_FALSE(background->background.isValid());
}

TEST_F(InterlevelBackground, MissingScriptFallsBackAndSmallPicturesTile)
{
	Picture("SMALL", 64, 64);
	ASSERT_EQ(ParseText("map E1M1 \"One\" { exitpic = \"$NOSCRIPT\" }\n"
						"map E1M2 \"Two\" { enterpic = \"SMALL\" }\n"),
		"");
	PrintCapture prints;
	DInterBackground* background = Background("E1M1", "E1M2");
	background->LoadBackground(false);
	EXPECT_NE(prints.Take().find("Intermission script NOSCRIPT not found!\n"), std::string::npos);
	EXPECT_EQ(background->background, Id("INTERPIC"));
	EXPECT_FALSE(background->tile);

	background->LoadBackground(true);
	EXPECT_EQ(background->background, Id("SMALL"));
	EXPECT_TRUE(background->tile);
	background->drawBackground(1, false, false);
	ASSERT_FALSE(drawer.Commands().empty());
	EXPECT_EQ(drawer.Commands()[0].type, F2DCommand::FlatFill);
}

TEST_F(InterlevelBackground, ScriptAnimationRunsOnceThroughItsPictures)
{
	Mount(Lumps{{"IN_EPI1", "background WIMAP0\nsplat SPLAT\npointer POINTER P1\n"
							"spots { E1M1 10 10 E1M2 20 20 }\nscreensize 640 400\nnoautostartmap\n"
							"Animation 10 20 5 once { P1 P2 P3 }\n"}});
	DInterBackground* background = Background("E1M1", "E1M2");
	EXPECT_TRUE(background->LoadBackground(false));
	EXPECT_EQ(background->splat, Id("SPLAT"));
	ASSERT_EQ(background->pointers.Size(), 2u);
	ASSERT_EQ(background->spots.Size(), 2u);
	EXPECT_EQ(background->spots[1].level, "E1M2");
	EXPECT_EQ(background->spots[1].y, 20);
	EXPECT_EQ(background->screen_w, 640);
	ASSERT_EQ(background->layers.Size(), 1u);
	ASSERT_EQ(background->layers[0].anims.Size(), 1u);

	const DInterBackground::in_anim_t& anim = background->layers[0].anims[0];
	EXPECT_EQ(anim.x, 10);
	EXPECT_EQ(anim.y, 20);
	EXPECT_TRUE(anim.once);
	ASSERT_EQ(anim.frames.Size(), 3u);
	EXPECT_EQ(anim.current, -1);
	// The first step comes after a random wait of 1 to 5 tics.
	int tics = 0;
	while (anim.current < 0 && tics < 10)
	{
		background->updateAnimatedBack();
		tics++;
	}
	ASSERT_EQ(anim.current, 0);
	EXPECT_LE(tics, 5);
	const int expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
	for (int step = 0; step < int(std::size(expected)); step++)
	{
		background->updateAnimatedBack();
		EXPECT_EQ(anim.current, expected[step]) << "tic " << step + 1 << " after the first picture";
	}
}

TEST_F(InterlevelBackground, ConditionsChooseWhatIsDrawn)
{
	Mount(Lumps{{"IN_EPI1", "Background WIMAP0\n"
							"IfTravelling E1M1 E1M2 Pic 1 2 TRAVEL\n"
							"IfNotTravelling E1M1 E1M2 Pic 3 4 P1\n"
							"IfEntering E1M2 Pic 5 6 P2\n"}});
	struct Case
	{
		const char* from;
		const char* to;
		int state;
		std::vector<const char*> drawn;
	};
	const Case cases[] = {
		{"E1M1", "E1M2", 0, {"TRAVEL"}},
		{"E1M1", "E1M2", 1, {"TRAVEL", "P2"}},
		{"E1M2", "E1M3", 0, {"P1"}},
		{"e1m1", "e1m2", 0, {"TRAVEL"}},
	};
	for (const Case& c : cases)
	{
		DInterBackground* background = Background(c.from, c.to);
		background->LoadBackground(false);
		background->updateAnimatedBack();
		drawer.Clear();
		background->drawBackground(c.state, false, false);
		std::vector<FTextureID> drawn;
		for (const F2DCommand& command : drawer.Commands())
		{
			if (command.type == F2DCommand::Texture && command.texture != Id("WIMAP0")) drawn.push_back(command.texture);
		}
		ASSERT_EQ(drawn.size(), c.drawn.size()) << c.from << " to " << c.to << " page " << c.state;
		for (size_t i = 0; i < drawn.size(); i++)
		{
			EXPECT_EQ(drawn[i], Id(c.drawn[i])) << c.from << " to " << c.to;
		}
	}
}

TEST_F(InterlevelBackground, ScriptErrorsNameTheToken)
{
	for (const char* text : {"Background WIMAP0\nBogus 1 2\n", "IfVisited E1M1 Background WIMAP0\n"})
	{
		Mount(Lumps{{"IN_EPI1", text}});
		DInterBackground* background = Background("E1M1", "E1M2");
		try
		{
			background->LoadBackground(false);
			ADD_FAILURE() << "no error for " << text;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_NE(std::string(error.what()).find("Unknown token"), std::string::npos) << error.what();
			EXPECT_NE(std::string(error.what()).find("in intermission script"), std::string::npos);
		}
	}
}

TEST_F(InterlevelBackground, JsonFrameTimesRoundToTics)
{
	struct Case
	{
		double seconds;
		int tics;
	};
	for (const Case c : {Case{0.01, 1}, Case{0, 0}, Case{1, 35}, Case{0.5, 18}, Case{2.5, 88}})
	{
		EXPECT_EQ(InterlevelSecondsToTics(c.seconds), c.tics) << c.seconds;
	}
}

TEST_F(InterlevelBackground, JsonAnimationLoadsAndStepsItsFrames)
{
	const char* definition = R"({"type": "interlevel", "data": {"music": "D_INTER", "backgroundimage": "WIMAP0",
		"layers": [{"conditions": [{"condition": 7, "param": 0}],
			"anims": [{"x": 4, "y": 8, "frames": [{"image": "P1", "duration": 0.01, "type": 2},
				{"image": "P2", "duration": 0.1, "type": 2}, {"image": "P3", "type": 1}]}]}]}})";
	Mount(Lumps{{"ANIMDEF", definition}, {"D_INTER", "music"}});
	ASSERT_EQ(ParseText("map E1M1 \"One\" { }\nmap E1M2 \"Two\" { enteranim = \"ANIMDEF\" }\n"), "");
	// ParseText mounted only the MAPINFO; read the definition's archive with it.
	Mount(std::vector<Lumps>{Lumps{{"MAPINFO", ""}}, Lumps{{"ANIMDEF", definition}, {"D_INTER", "music"}}});

	DInterBackground* background = Background("E1M1", "E1M2");
	EXPECT_FALSE(background->LoadBackground(true));
	EXPECT_EQ(background->background, Id("WIMAP0"));
	EXPECT_TRUE(background->IsUsingMusic());
	ASSERT_EQ(background->layers.Size(), 1u);
	ASSERT_EQ(background->layers[0].conditions.Size(), 1u);
	const DInterBackground::in_anim_t& anim = background->layers[0].anims[0];
	ASSERT_EQ(anim.frames.Size(), 3u);
	EXPECT_EQ(anim.frames[0].duration, 1);
	EXPECT_EQ(anim.frames[1].duration, 4);
	EXPECT_EQ(anim.current, 0);
	EXPECT_EQ(anim.next_tic, 2);

	// P1 lasts its one tic, P2 four, and P3 stops the anim.
	const int expected[] = {0, 1, 1, 1, 1, 2, 2, 2};
	for (int step = 0; step < int(std::size(expected)); step++)
	{
		background->updateAnimatedBack();
		EXPECT_EQ(anim.current, expected[step]) << "tic " << step + 1;
	}
	EXPECT_EQ(anim.type & ANIM_TYPE, ANIM_STOPPED);

	// Layer condition 7 holds on the entering page only.
	drawer.Clear();
	background->drawBackground(0, false, false);
	size_t leavingDraws = drawer.Commands().size();
	drawer.Clear();
	background->drawBackground(1, false, false);
	EXPECT_EQ(drawer.Commands().size(), leavingDraws + 1);
}

TEST_F(InterlevelBackground, BrokenJsonDefinitionFallsBackToThePictures)
{
	struct Case
	{
		const char* definition;
		const char* message;
	};
	const Case cases[] = {
		{R"({"type": "Interlevel", "data": {}})", "Interlevel lump ANIMDEF is not interlevel!"},
		{R"({"type": "interlevel", "data": {"music": "", "backgroundimage": "WIMAP0"}})",
			"No music lump specified for intermission animation ANIMDEF!"},
		{R"({"type": "interlevel", "data": {"music": "D_INTER", "backgroundimage": "NOPIC"}})",
			"Texture NOPIC not found!"},
		{R"({"type": "interlevel", "data": {"music": "D_INTER", "backgroundimage": "WIMAP0", "layers": []}})",
			"Zero-length 'layers' array in ANIMDEF"},
		{R"({"type": "interlevel", "data": {"music": "D_INTER", "backgroundimage": "WIMAP0",
			"layers": [{"anims": [{"frames": []}]}]}})",
			"No frames defined for anim 1, layer 1 in lump ANIMDEF"},
	};
	for (const Case& c : cases)
	{
		MapInfoTest::ResetTables();
		Mount(std::vector<Lumps>{Lumps{{"MAPINFO", "map E1M1 \"One\" { exitanim = \"ANIMDEF\" exitpic = \"P2\" }\n"}},
			Lumps{{"ANIMDEF", c.definition}, {"D_INTER", "music"}}});
		ASSERT_EQ(Parse("MAPINFO"), "");
		PrintCapture prints;
		DInterBackground* background = Background("E1M1", "E1M2");
		background->LoadBackground(false);
		const std::string printed = prints.Take();
		EXPECT_NE(printed.find(std::string("\x1cGFailed to parse intermission anim definition ANIMDEF: ") + c.message +
					  ".\nFalling back to non-anim definitions.\n"),
			std::string::npos)
			<< printed;
		EXPECT_EQ(background->background, Id("P2")) << c.message;
		EXPECT_TRUE(Map("E1M1").ExitAnim.IsEmpty());
	}
}
