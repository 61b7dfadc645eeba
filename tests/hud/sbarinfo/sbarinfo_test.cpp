#include <gtest/gtest.h>

#include <string>

#include "console/cvars.h"
#include "hud/status_bar_core.h"
#include "level/level_locals.h"
#include "sbarinfo_world.h"
#include "world/world_state.h"

namespace
{

using sbarinfotest::SBarInfoWorld;

class SBarInfoLoading : public SBarInfoWorld
{
};

TEST_F(SBarInfoLoading, BaseGameFollowsWhatTheLumpsDefine)
{
	ASSERT_EQ(Parse("height 32;"), "") << printed;
	ASSERT_NE(Custom(), nullptr);
	EXPECT_EQ(Custom()->baseGame, GAME_Doom) << "only a setting: the game's own bar is used";
	EXPECT_EQ(Custom()->height, 32);
	FreeSBarInfoScript();

	ASSERT_EQ(Parse("statusbar normal { drawimage \"STBAR\", 0, 168; }"), "") << printed;
	EXPECT_EQ(Custom()->baseGame, 0);
	FreeSBarInfoScript();

	ASSERT_EQ(Parse("base none; statusbar normal { }"), "");
	EXPECT_EQ(Custom()->baseGame, 0);
}

TEST_F(SBarInfoLoading, ALastLumpWithoutBarsDefersToTheDefault)
{
	MountLumps({{"sbarinfo.txt", ""}}, {{"sbarinfo.txt", "statusbar normal { }"}});
	// The engine archive's lump defines a bar; the add-on's, read last,
	// resets the game type.
	ASSERT_EQ(LoadDefinitions(), "");
	EXPECT_EQ(Custom()->baseGame, GAME_Doom);
}

TEST_F(SBarInfoLoading, ErrorsNameWhatWentWrong)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{"#include \"nope\"", "Lump 'nope' not found"},
		{"base Doom;", "Standard Doom status bar not found."},
		{"base Quake;", "Bad game name: Quake"},
		{"createpopup bogus, 1, 1, none;", "Unkown popup: 'bogus'"},
		{"mugshot \"normal\" { STFST00 -1; }", "MugShot frames cannot exceed 5 characters."},
		{"statusbar normal { drawfoo; }", "Unknown command 'drawfoo'.\n"},
		{"statusbar normal { ifhealth 50 { } else { drawfoo; } }", "Unknown command 'drawfoo'.\n"},
		{"statusbar normal { ifhealth 50 }", "Missing command for flow control statement."},
		{"statusbar normal { drawmugshot 10, 0, 0; }", "Expected a number between 1 and 9, got 10 instead."},
		{"statusbar normal { drawshader 0, 1, horizontal, 0, 0; }", "Width must be greater than 1."},
		{"protrusion 0.5, 1, 0.5, 2;", "Protrusion factors must be in ascending order"},
		{"protrusion -0.5, 1;", "Protrusion factors must be in ascending order"},
		{"statusbar normal { ifcvarint nosuch, 1 { } }", "Unknown console variable 'nosuch'."},
		{"statusbar normal { drawinventorybar doom, 7, nosuchfont, 0, 0; }", "Unknown font 'nosuchfont'."},
		{"statusbar normal, bogus { }", "Unkown flag 'bogus'."},
		{"statusbar normal { aspectratio \"3:2\" { } }", "Unkown aspect ratio: 3:2"},
		{"statusbar normal { drawnumber 3, SmallFont, untranslated, globalvar 64, 0, 0; }",
			"Global variable number out of range: 64"},
	};
	for (const Case& c : cases)
	{
		const std::string error = Parse(c.text);
		EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
		FreeSBarInfoScript();
		fileSystem.DeleteAll();
	}
}

TEST_F(SBarInfoLoading, AccceptedForms)
{
	const char* accepted[] = {
		"statusbar normal { drawshader 1, 1, horizontal, 0, 0; }",
		"statusbar normal, forcescaled { }",
		"statusbar normal, fullscreenoffsets | forcescaled, 0.5 { } else { }",
		"statusbar normal, 0.5 { alpha 0.5 { } }",
		"protrusion 0.0, 1, 1.0, 2;",
		"statusbar normal { ifhealth 50 drawimage \"A\", 0, 0; }",
	};
	for (const char* text : accepted)
	{
		EXPECT_EQ(Parse(text), "") << text;
		FreeSBarInfoScript();
		fileSystem.DeleteAll();
	}
}

TEST_F(SBarInfoLoading, IncludesMayNotReachThemselves)
{
	MountLumps({{"sbarinfo.txt", "#include \"loop.txt\""}, {"loop.txt", "height 1; #include \"loop.txt\""}});
	const std::string error = LoadDefinitions();
	EXPECT_NE(error.find("Recursive #include of"), std::string::npos) << error;

	// A chain of 65 distinct lumps is refused as too deep.
	FreeSBarInfoScript();
	fileSystem.DeleteAll();
	sbarinfotest::Lumps chain = {{"sbarinfo.txt", "#include \"level1.txt\""}};
	for (int i = 1; i <= 70; i++)
	{
		chain.push_back({"level" + std::to_string(i) + ".txt", "#include \"level" + std::to_string(i + 1) + ".txt\""});
	}
	chain.push_back({"level71.txt", ""});
	MountLumps(chain);
	const std::string deep = LoadDefinitions();
	EXPECT_NE(deep.find("#include nested too deeply (limit 64)"), std::string::npos) << deep;
}

// Each block level costs the parser, the destructor and every tick and draw
// a few frames: 100,000 nested blocks ran the stack out.
TEST_F(SBarInfoLoading, BlocksNestOnlySoDeep)
{
	auto nested = [](int levels, bool braces) {
		std::string text = "statusbar normal { ";
		for (int i = 0; i < levels; i++) text += braces ? "ifhealth 50 { " : "ifhealth 50 ";
		text += "drawimage \"A\", 0, 0;";
		for (int i = 0; i < levels; i++) text += braces ? " }" : "";
		return text + " }";
	};
	for (bool braces : {true, false})
	{
		EXPECT_EQ(Parse(nested(1000, braces)), "") << "braces " << braces;
		FreeSBarInfoScript();
		fileSystem.DeleteAll();
		const std::string error = Parse(nested(100000, braces));
		EXPECT_NE(error.find("Blocks nested too deeply (limit 1024)"), std::string::npos) << error.substr(0, 200);
		FreeSBarInfoScript();
		fileSystem.DeleteAll();
	}
}

TEST_F(SBarInfoLoading, ImagesShareOneIndexWithoutRegardToCase)
{
	ASSERT_EQ(Parse("height 0;"), "");
	EXPECT_EQ(Custom()->newImage("ARTIBOX"), 0);
	EXPECT_EQ(Custom()->newImage("artibox"), 0);
	EXPECT_EQ(Custom()->newImage("nullimage"), -1);
	EXPECT_EQ(Custom()->newImage(""), -1);
	EXPECT_EQ(Custom()->newImage("OTHER"), 1);
}

TEST_F(SBarInfoLoading, PopupsAndProtrusions)
{
	ASSERT_EQ(Parse("createpopup log, 320, 40, fade, 0.5, 1.0; protrusion 1.0, 10, 2.0, 20;"), "") << printed;
	const Popup& log = Custom()->popups[0];
	EXPECT_EQ(log.transition, Popup::TRANSITION_FADE);
	EXPECT_DOUBLE_EQ(log.fadeInStep, 1 / 17.5);
	EXPECT_DOUBLE_EQ(log.fadeOutStep, 1 / 35.);
	EXPECT_DOUBLE_EQ(log.alpha, 0);
	EXPECT_EQ(log.x, 0);
	EXPECT_EQ(log.y, 0);
	EXPECT_EQ(Custom()->GetProtrusion(1.5), 10);
	EXPECT_EQ(Custom()->GetProtrusion(0.5), 0);
	EXPECT_EQ(Custom()->GetProtrusion(2.0), 20);
}

TEST_F(SBarInfoLoading, MugShotStatesReplaceTheirNamesakes)
{
	ASSERT_EQ(Parse("mugshot \"normal\", health { ST0 -1; }\n"
					"mugshot \"normal\", health2 { {A, B} 10; }"),
		"")
		<< printed;
	ASSERT_EQ(MugShotStateTable.Size(), 1u);
	const FMugShotState& state = MugShotStateTable[0];
	EXPECT_EQ(state.StateFlagBits & ~FMugShotState::FINISHED, FMugShotState::USES_LEVELS | FMugShotState::HEALTH2);
	ASSERT_EQ(state.FrameList.Size(), 1u);
	EXPECT_EQ(state.FrameList[0].GraphicNames.Size(), 2u);
	EXPECT_EQ(state.FrameList[0].FrameTics, 10);
}

// ---------------------------------------------------------------------------

class SBarInfoBar : public SBarInfoWorld
{
protected:
	void SetUp() override
	{
		SBarInfoWorld::SetUp();
		savedAspect = hud_aspectscale;
		hud_aspectscale = false;
	}
	void TearDown() override
	{
		hud_aspectscale = savedAspect;
		SBarInfoWorld::TearDown();
	}

	// The text of the first command of the normal bar, a number, after a
	// tic.
	std::string NumberText(const char* command, int ticks = 1)
	{
		EXPECT_EQ(Parse(std::string("statusbar normal { ") + command + " }"), "") << command << printed;
		DSBarInfo* statusBar = MakeCore();
		auto* number = dynamic_cast<CommandDrawNumber*>(Commands()[0]);
		EXPECT_NE(number, nullptr);
		for (int i = 0; i < ticks; i++)
		{
			number->Tick(Custom()->huds[SBarInfo::STBAR_NORMAL], statusBar, false);
		}
		const std::string text = number->text.GetChars();
		DropBar();
		return text;
	}

	bool savedAspect = true;
};

TEST_F(SBarInfoBar, NumbersAreCappedPaddedOrWrapped)
{
	struct Case
	{
		const char* command;
		const char* expected;
	};
	const Case cases[] = {
		{"drawnumber 3, SmallFont, untranslated, 1234, 0, 0;", "999"},
		{"drawnumber 3, SmallFont, untranslated, -1234, 0, 0;", "-999"},
		{"drawnumber 3, SmallFont, untranslated, -1234, fillzeros, 0, 0;", "-99"},
		{"drawnumber 3, SmallFont, untranslated, 7, fillzeros, 0, 0;", "007"},
		{"drawnumber 3, SmallFont, untranslated, -7, fillzeros, 0, 0;", "-7"},
		{"drawnumber 2, SmallFont, untranslated, 123, dontcap, 0, 0;", "23"},
		{"drawnumber 2, SmallFont, untranslated, 5, dontcap, 0, 0;", "5"},
		{"drawnumber 2, SmallFont, untranslated, 105, dontcap, 0, 0;", "05"},
		{"drawnumber 3, SmallFont, untranslated, 0, whennotzero, 0, 0;", ""},
		{"drawnumber 3, SmallFont, untranslated, 5, prefix(\"x\", \" \"), 0, 0;", "x 5"},
		{"drawnumber 3, SmallFont, untranslated, intcvar(name), 0, 0;", "0"},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(NumberText(c.command), c.expected) << c.command;
	}
}

TEST_F(SBarInfoBar, InterpolatedNumbersStepTowardTheirValue)
{
	ASSERT_EQ(Parse("statusbar normal { drawnumber 3, SmallFont, untranslated, 100, interpolate(8), 0, 0; }"), "");
	DSBarInfo* statusBar = MakeCore();
	auto* number = dynamic_cast<CommandDrawNumber*>(Commands()[0]);
	ASSERT_NE(number, nullptr);
	std::vector<int> steps;
	int last = 0;
	while (number->drawValue != 100 && steps.size() < 100)
	{
		number->Tick(Custom()->huds[SBarInfo::STBAR_NORMAL], statusBar, false);
		steps.push_back(number->drawValue - last);
		last = number->drawValue;
	}
	ASSERT_GE(steps.size(), 10u);
	EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 9), std::vector<int>(9, 8)) << "while the gap is 32 or more";
	EXPECT_EQ(steps[9], 7) << "then a quarter of the gap of 28";
	EXPECT_EQ(steps.back(), 1);
}

TEST_F(SBarInfoBar, ShowPopOpensClosesAndSwitchesThroughClosed)
{
	ASSERT_EQ(Parse("createpopup log, 320, 40, none; createpopup keys, 320, 40, slideinbottom, 8;"), "");
	DSBarInfo* statusBar = MakeCore();
	statusBar->ShowPop(1);
	EXPECT_EQ(statusBar->currentPopup, 1);
	statusBar->ShowPop(1);
	statusBar->Tick();
	EXPECT_EQ(statusBar->currentPopup, 0) << "the same number again closes it";

	statusBar->ShowPop(1);
	statusBar->Tick();
	statusBar->ShowPop(2);
	EXPECT_EQ(statusBar->currentPopup, 1) << "the open one closes first";
	statusBar->Tick();
	EXPECT_EQ(statusBar->currentPopup, 2) << "the next opens in the tic the first finished";
	int tics = 0;
	while (!Custom()->popups[1].isDoneMoving() && tics < 20)
	{
		statusBar->Tick();
		tics++;
	}
	EXPECT_EQ(Custom()->popups[1].y, 0);
	EXPECT_EQ(tics, 5) << "40 units at 8 a tic";

	// Numbers past the three popups are ignored.
	statusBar->ShowPop(7);
	statusBar->ShowPop(-1);
	EXPECT_EQ(statusBar->currentPopup, 2);
	EXPECT_EQ(statusBar->pendingPopup, 2);
}

TEST_F(SBarInfoBar, APushupPopupMovesTheBarUnlessItUsesFullScreenOffsets)
{
	ASSERT_EQ(Parse("createpopup status, 320, 40, pushup, 10;"
					"statusbar normal { drawimage \"WIDE\", 0, 100; }"),
		"");
	hudtest::AddTexture("WIDE", 20, 10);
	DSBarInfo* statusBar = MakeCore();
	statusBar->ShowPop(3);
	statusBar->Tick();
	EXPECT_EQ(Custom()->popups[2].displacementY, -10);
	statusBar->Tick();
	statusBar->Draw(HUD_StatusBar);
	auto quads = Quads();
	ASSERT_FALSE(quads.empty());
	EXPECT_DOUBLE_EQ(quads[0].top, 100 - 20);
}

TEST_F(SBarInfoBar, ImagesFitTheirBoxAndCentre)
{
	hudtest::AddTexture("BIG", 80, 16);
	hudtest::AddTexture("SMALL", 20, 10);
	ASSERT_EQ(Parse("statusbar normal {"
					" drawimage \"BIG\", 0, 0, none, 40, 20;"
					" drawimage \"SMALL\", 100, 0, none, 40, 20, forcescale;"
					" }"),
		"")
		<< printed;
	DSBarInfo* statusBar = MakeCore();
	statusBar->Tick();
	statusBar->Draw(HUD_StatusBar);
	const auto quads = Quads();
	ASSERT_EQ(quads.size(), 2u);
	EXPECT_DOUBLE_EQ(quads[0].Width(), 40);
	EXPECT_DOUBLE_EQ(quads[0].Height(), 8);
	EXPECT_DOUBLE_EQ(quads[1].Width(), 40);
	EXPECT_DOUBLE_EQ(quads[1].Height(), 20);
}

TEST_F(SBarInfoBar, CentredImagesIgnoreTheirOffsets)
{
	FTextureID id = hudtest::AddTexture("OFFSET", 20, 20);
	TexMan.GetGameTexture(id)->SetOffsets(10, 0);
	ASSERT_EQ(Parse("statusbar normal { drawimage \"OFFSET\", 100, 50, center; }"), "");
	DSBarInfo* statusBar = MakeCore();
	statusBar->Tick();
	statusBar->Draw(HUD_StatusBar);
	const auto quads = Quads();
	ASSERT_EQ(quads.size(), 1u);
	EXPECT_DOUBLE_EQ(quads[0].left, 90);
}

TEST_F(SBarInfoBar, TimeReadsHoursMinutesAndSeconds)
{
	ASSERT_EQ(Parse("statusbar normal { drawstring SmallFont, untranslated, time, 0, 0; }"), "");
	DSBarInfo* statusBar = MakeCore();
	FLevelLocals level;
	FLevelLocals* savedLevel = Level;
	Level = &level;
	auto* text = dynamic_cast<CommandDrawString*>(Commands()[0]);
	ASSERT_NE(text, nullptr);
	for (auto [tics, expected] : {std::pair{126000, "01:00:00"}, std::pair{2135, "00:01:01"}})
	{
		level.time = tics;
		text->Tick(Custom()->huds[SBarInfo::STBAR_NORMAL], statusBar, false);
		EXPECT_STREQ(text->text.GetChars(), expected);
	}
	Level = savedLevel;
}

TEST_F(SBarInfoBar, UnknownFontsOfTextsFallBackToTheSmallFont)
{
	hudtest::FixedFont small("SmallFontStandIn");
	FFont* savedSmall = SmallFont;
	SmallFont = &small;
	ASSERT_EQ(Parse("statusbar normal { drawstring nosuchfont, untranslated, \"x\", 0, 0; }"), "");
	EXPECT_NE(printed.find("Unknown font 'nosuchfont'."), std::string::npos) << printed;
	auto* text = dynamic_cast<CommandDrawString*>(Commands()[0]);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->font, &small);
	SmallFont = savedSmall;
}

}

// ---------------------------------------------------------------------------

namespace
{

class SBarInfoConditions : public sbarinfotest::SBarInfoWorld
{
protected:
	void SetUp() override
	{
		SBarInfoWorld::SetUp();
		savedDeathmatch = deathmatch;
		savedTeamplay = teamplay;
		hudtest::AddTexture("YES", 8, 8);
		hudtest::AddTexture("NO", 8, 8);
	}
	void TearDown() override
	{
		deathmatch = savedDeathmatch;
		teamplay = savedTeamplay;
		SBarInfoWorld::TearDown();
	}

	// The image a branch of the normal bar draws when the bar first shows:
	// "YES" from its main list, "NO" from the one after "else".
	std::string Branch(const std::string& condition)
	{
		EXPECT_EQ(Parse("statusbar normal { " + condition +
						  " { drawimage \"YES\", 0, 0; } else { drawimage \"NO\", 0, 0; } }"),
			"")
			<< condition << printed;
		const size_t before = Quads().size();
		DSBarInfo* statusBar = MakeCore();
		statusBar->Draw(HUD_StatusBar);
		const auto quads = Quads();
		std::string drawn = quads.size() == before + 1 ? quads.back().texture->GetName().GetChars() : "(none)";
		DropBar();
		return drawn;
	}

	int savedDeathmatch = 0;
	bool savedTeamplay = false;
};

TEST_F(SBarInfoConditions, BranchesFollowTheGameAndTheConsole)
{
	struct Case
	{
		const char* condition;
		int deathmatch;
		bool teamplay;
		const char* expected;
	};
	const Case cases[] = {
		{"gamemode teamgame", 1, true, "YES"},
		{"gamemode teamgame", 0, true, "YES"},
		{"gamemode teamgame", 1, false, "NO"},
		{"gamemode deathmatch", 1, false, "YES"},
		{"gamemode singleplayer", 0, false, "YES"},
		{"gamemode cooperative", 0, false, "NO"},
		{"ifcvarint deathmatch, 1, equal", 2, false, "NO"},
		{"ifcvarint deathmatch, 1", 2, false, "YES"},
		{"ifcvarint deathmatch, 2, equal", 2, false, "YES"},
		{"ifcvarint deathmatch, 3", 2, false, "NO"},
		{"ifcvarint not deathmatch, 1", 2, false, "NO"},
		{"ifcvarint not deathmatch, 3", 2, false, "YES"},
	};
	for (const Case& c : cases)
	{
		deathmatch = c.deathmatch;
		teamplay = c.teamplay;
		EXPECT_EQ(Branch(c.condition), c.expected)
			<< c.condition << " with deathmatch " << c.deathmatch << ", teamplay " << c.teamplay;
	}
}

}

// ---------------------------------------------------------------------------

namespace
{

// A player whose pawn carries items made from the fixture classes.
class SBarInfoItems : public sbarinfotest::SBarInfoWorld
{
protected:
	void SetUp() override
	{
		SBarInfoWorld::SetUp();
		// Unstretched, so that positions are the definition's own.
		savedAspect = hud_aspectscale;
		hud_aspectscale = false;
	}

	void TearDown() override
	{
		hud_aspectscale = savedAspect;
		if (core != nullptr)
		{
			delete core;
			core = nullptr;
		}
		for (AActor* actor : actors)
		{
			actor->Destroy();
		}
		SBarInfoWorld::TearDown();
	}

	AActor* Make(const char* className)
	{
		PClass* cls = PClass::FindClass(className);
		EXPECT_NE(cls, nullptr) << className;
		auto* actor = static_cast<AActor*>(cls->CreateNew());
		actors.push_back(actor);
		return actor;
	}

	// Puts the items in the pawn's inventory chain, in this order.
	void Carry(const std::vector<AActor*>& items)
	{
		AActor* last = player.mo;
		for (AActor* item : items)
		{
			last->Inv = item;
			last = item;
		}
		last->Inv = nullptr;
	}

	// The names and alphas of what one tic and draw of the normal bar show.
	std::vector<std::pair<std::string, int>> Drawn()
	{
		drawer.Clear();
		drawer.Begin();
		core->Tick();
		core->Draw(HUD_StatusBar);
		std::vector<std::pair<std::string, int>> drawn;
		for (const hudtest::DrawnQuad& quad : Quads())
		{
			drawn.push_back({quad.texture->GetName().GetChars(), int(quad.color.a)});
		}
		return drawn;
	}

	player_t player;
	std::vector<AActor*> actors;
	bool savedAspect = true;
};

TEST_F(SBarInfoItems, HexenArmorPiecesShowTheirShareOfAFullSlot)
{
	hudtest::AddTexture("HELM", 8, 8);
	ASSERT_EQ(Parse("statusbar normal { drawimage hexenarmor helm, \"HELM\", 0, 0; }"), "") << printed;
	player.mo = Make("Actor");
	AActor* armor = Make("HexenArmor");
	auto* slots = static_cast<double*>(armor->ScriptVar(FName("Slots"), nullptr));
	auto* increments = static_cast<double*>(armor->ScriptVar(FName("SlotsIncrement"), nullptr));
	ASSERT_NE(slots, nullptr);
	ASSERT_NE(increments, nullptr);
	slots[2] = 10;
	increments[2] = 20;
	Carry({armor});
	MakeCore(&player);
	auto drawn = Drawn();
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn[0].first, "HELM");
	EXPECT_NEAR(drawn[0].second, 128, 1) << "half alpha";

	slots[2] = 0;
	EXPECT_TRUE(Drawn().empty()) << "no piece, no image";
}

TEST_F(SBarInfoItems, SwitchableImagesPickOneOfFourByTwoItems)
{
	for (const char* name : {"NONE", "BLUE", "RED", "BOTH"})
	{
		hudtest::AddTexture(name, 8, 8);
	}
	ASSERT_EQ(Parse("statusbar normal { drawswitchableimage BlueCard && RedCard, \"NONE\", \"BLUE\", \"RED\", "
					"\"BOTH\", 0, 0; }"),
		"")
		<< printed;
	player.mo = Make("Actor");
	AActor* blue = Make("BlueCard");
	AActor* red = Make("RedCard");
	for (AActor* key : {blue, red})
	{
		*static_cast<int*>(key->ScriptVar(FName("Amount"), nullptr)) = 1;
	}
	MakeCore(&player);
	struct Case
	{
		std::vector<AActor*> carried;
		const char* expected;
	};
	const Case cases[] = {
		{{blue, red}, "BOTH"},
		{{blue}, "BLUE"},
		{{red}, "RED"},
		{{}, "NONE"},
	};
	for (const Case& c : cases)
	{
		Carry(c.carried);
		auto drawn = Drawn();
		ASSERT_EQ(drawn.size(), 1u) << c.expected;
		EXPECT_EQ(drawn[0].first, c.expected);
	}
}

}

namespace
{

class SBarInfoItemConditions : public SBarInfoItems
{
};

TEST_F(SBarInfoItemConditions, BranchesFollowWhatThePlayerCarries)
{
	hudtest::AddTexture("YES", 8, 8);
	hudtest::AddTexture("NO", 8, 8);
	struct Case
	{
		const char* condition;
		int amount;      // of the blue card, none when 0
		int pieceMask;   // of the weapon holder
		int health;      // of the pawn, whose maximum is 200
		const char* expected;
	};
	const Case cases[] = {
		{"ininventory BlueCard", 1, 0, 100, "YES"},
		{"ininventory BlueCard, 0", 7, 0, 100, "YES"},
		{"ininventory BlueCard, 50", 49, 0, 100, "NO"},
		{"ininventory BlueCard, 50", 50, 0, 100, "YES"},
		{"ininventory BlueCard", 0, 0, 100, "NO"},
		{"ininventory not BlueCard, 50", 49, 0, 100, "YES"},
		{"hasweaponpiece Quietus, 33", 0, 0x1, 100, "YES"},
		{"hasweaponpiece Quietus, 33", 0, 0x2, 100, "NO"},
		{"hasweaponpiece Quietus, 2", 0, 0x2, 100, "YES"},
		{"ifhealth 50%", 0, 0, 60, "NO"},
		{"ifhealth 50%", 0, 0, 100, "YES"},
		{"ifhealth 50", 0, 0, 60, "YES"},
	};
	for (const Case& c : cases)
	{
		ASSERT_EQ(Parse(std::string("statusbar normal { ") + c.condition +
						  " { drawimage \"YES\", 0, 0; } else { drawimage \"NO\", 0, 0; } }"),
			"")
			<< c.condition << printed;
		player.mo = Make("StrongPawn");
		player.mo->health = c.health;
		std::vector<AActor*> carried;
		if (c.amount > 0)
		{
			AActor* card = Make("BlueCard");
			*static_cast<int*>(card->ScriptVar(FName("Amount"), nullptr)) = c.amount;
			carried.push_back(card);
		}
		AActor* holder = Make("WeaponHolder");
		*static_cast<int*>(holder->ScriptVar(FName("PieceMask"), nullptr)) = c.pieceMask;
		*static_cast<PClass**>(holder->ScriptVar(FName("PieceWeapon"), nullptr)) = PClass::FindClass("Quietus");
		carried.push_back(holder);
		Carry(carried);
		MakeCore(&player);
		const auto drawn = Drawn();
		ASSERT_EQ(drawn.size(), 1u) << c.condition;
		EXPECT_EQ(drawn[0].first, c.expected) << c.condition << " (amount " << c.amount << ", pieces " << c.pieceMask
											  << ", health " << c.health << ")";
		DropBar();
	}
}

}

namespace
{

class SBarInfoBars : public SBarInfoItems
{
protected:
	// The left and right edges of the last quad drawn of the foreground.
	std::pair<double, double> ForegroundSpan(const char* flags, int health)
	{
		EXPECT_EQ(Parse(std::string("statusbar normal { drawbar \"BARFG\", \"BARBG\", health, horizontal, ") + flags +
						  "0, 0; }"),
			"")
			<< flags << printed;
		player.mo = Make("Actor");
		player.mo->health = health;
		Carry({});
		MakeCore(&player);
		drawer.Clear();
		drawer.Begin();
		core->Tick();
		core->Draw(HUD_StatusBar);
		// The bar is cut by the command's scissor, not by its vertices.
		std::pair<double, double> span{-1, -1};
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.kind != RenderCommand::Draw || command.texture == nullptr ||
				command.texture->GetName().Compare("BARFG") != 0)
			{
				continue;
			}
			double left = 1e30, right = -1e30;
			for (int i = command.firstVertex; i < command.firstVertex + command.vertexCount; i++)
			{
				left = std::min(left, double(drawer.vertices[unsigned(i)].x));
				right = std::max(right, double(drawer.vertices[unsigned(i)].x));
			}
			if ((command.flags & RenderCommand::Flag_Scissor) != 0)
			{
				left = std::max(left, double(command.scissor[0]));
				right = std::min(right, double(command.scissor[2]));
			}
			span = {left, right};
		}
		DropBar();
		return span;
	}
};

TEST_F(SBarInfoBars, AHorizontalBarShowsItsShareFromTheStartOrTheEnd)
{
	hudtest::AddTexture("BARFG", 100, 10);
	hudtest::AddTexture("BARBG", 100, 10);
	EXPECT_EQ(ForegroundSpan("", 50), std::make_pair(0.0, 50.0));
	EXPECT_EQ(ForegroundSpan("reverse, ", 50), std::make_pair(50.0, 100.0));
	EXPECT_EQ(ForegroundSpan("", 100), std::make_pair(0.0, 100.0));
	EXPECT_EQ(ForegroundSpan("", 200), std::make_pair(0.0, 100.0)) << "never past the full bar";
}

}

namespace
{

class SBarInfoGems : public SBarInfoItems
{
protected:
	// The left edges of the chain and of the gem after one tic and draw.
	std::pair<double, double> ChainAndGem(int chainSize, int health)
	{
		EXPECT_EQ(Parse("statusbar normal { drawgem \"CHAIN\", \"GEM\", 0, 0, " + std::to_string(chainSize) +
						  ", 0, 0; }"),
			"")
			<< printed;
		player.mo = Make("Actor");
		player.mo->health = health;
		Carry({});
		MakeCore(&player);
		std::pair<double, double> edges{-1, -1};
		drawer.Clear();
		drawer.Begin();
		core->Tick();
		core->Draw(HUD_StatusBar);
		for (const hudtest::DrawnQuad& quad : Quads())
		{
			(quad.texture->GetName().Compare("CHAIN") == 0 ? edges.first : edges.second) = quad.left;
		}
		DropBar();
		return edges;
	}
};

TEST_F(SBarInfoGems, TheGemStopsAtTheFullChainAndTheChainStepsByItsSize)
{
	hudtest::AddTexture("CHAIN", 100, 8);
	hudtest::AddTexture("GEM", 8, 8);
	struct Case
	{
		int chainSize;
		int health;
		std::pair<double, double> expected;
	};
	const Case cases[] = {
		{0, 200, {0, 100}}, // a size of 0 steps by 1: the chain stays put
		{0, 100, {0, 100}},
		{0, 50, {0, 50}},
		{8, 50, {50 % 9, 50}},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(ChainAndGem(c.chainSize, c.health), c.expected) << "chain size " << c.chainSize << ", health "
																	 << c.health;
	}
}

}

namespace
{

class SBarInfoKeys : public SBarInfoItems
{
};

TEST_F(SBarInfoKeys, AKeyBarWrapsItsRows)
{
	const FTextureID icon = hudtest::AddTexture("KEYICON", 8, 8);
	ASSERT_EQ(Parse("statusbar normal { drawkeybar 3, horizontal, auto, 0, 0, 0, 2, auto; }"), "") << printed;
	player.mo = Make("Actor");
	std::vector<AActor*> keys;
	for (const char* name : {"BlueCard", "RedCard", "BlueCard"})
	{
		AActor* key = Make(name);
		*static_cast<int*>(key->ScriptVar(FName("Icon"), nullptr)) = icon.GetIndex();
		keys.push_back(key);
	}
	Carry(keys);
	MakeCore(&player);
	drawer.Clear();
	drawer.Begin();
	core->Draw(HUD_StatusBar);
	const auto quads = Quads();
	ASSERT_EQ(quads.size(), 3u);
	// Icons 8 wide and high, two pixels apart.
	EXPECT_EQ(std::make_pair(quads[0].left, quads[0].top), std::make_pair(0.0, 0.0));
	EXPECT_EQ(std::make_pair(quads[1].left, quads[1].top), std::make_pair(10.0, 0.0));
	EXPECT_EQ(std::make_pair(quads[2].left, quads[2].top), std::make_pair(0.0, 10.0)) << "the second row's start";
}

}

namespace
{

class SBarInfoInventoryBar : public SBarInfoItems
{
protected:
	struct Shown
	{
		std::string name;
		bool dimmed;
	};

	// What one draw of the normal bar shows, quad by quad, with whether the
	// quad was darkened (a dim overlay lowers the vertex colour).
	std::vector<Shown> DrawnWithDimming()
	{
		drawer.Clear();
		drawer.Begin();
		core->Tick();
		core->Draw(HUD_StatusBar);
		std::vector<Shown> shown;
		for (const hudtest::DrawnQuad& quad : Quads())
		{
			shown.push_back({quad.texture->GetName().GetChars(), quad.color.r < 255});
		}
		return shown;
	}
};

TEST_F(SBarInfoInventoryBar, ThreeItemsFillThreeOfSevenSlotsAndAnEmptyOneIsDimmed)
{
	for (const char* name : {"ARTIBOX", "SELECTBO", "INVGEML1", "INVGEMR1", "ICON"})
	{
		hudtest::AddTexture(name, 31, 31);
	}
	const FTextureID icon = TexMan.CheckForTexture("ICON", ETextureType::Any);
	hudtest::FixedFont counterFont("BARFONT");
	ASSERT_EQ(Parse("statusbar normal { drawinventorybar doom, 7, BARFONT, 0, 0; }"), "") << printed;
	player.mo = Make("BarPawn");
	std::vector<AActor*> items;
	for (int amount : {1, 0, 3})
	{
		AActor* item = Make("BlueCard");
		*static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) = amount;
		*static_cast<int*>(item->ScriptVar(FName("Icon"), nullptr)) = icon.GetIndex();
		items.push_back(item);
	}
	Carry(items);
	*static_cast<AActor**>(player.mo->ScriptVar(FName("InvFirst"), nullptr)) = items[0];
	*static_cast<AActor**>(player.mo->ScriptVar(FName("InvSel"), nullptr)) = items[2];
	MakeCore(&player);

	int boxes = 0, icons = 0, dimmedIcons = 0, selections = 0, arrows = 0;
	for (const Shown& quad : DrawnWithDimming())
	{
		boxes += quad.name == "ARTIBOX";
		icons += quad.name == "ICON";
		dimmedIcons += quad.name == "ICON" && quad.dimmed;
		selections += quad.name == "SELECTBO";
		arrows += quad.name == "INVGEML1" || quad.name == "INVGEMR1";
		EXPECT_TRUE(quad.name == "ICON" || !quad.dimmed) << quad.name << " is dimmed";
	}
	EXPECT_EQ(boxes, 7) << "three filled slots and four empty ones";
	EXPECT_EQ(icons, 3);
	EXPECT_EQ(dimmedIcons, 1) << "only the item with Amount 0";
	EXPECT_EQ(selections, 1);
	EXPECT_EQ(arrows, 0) << "nothing before the first item, nothing after the last";
}

TEST_F(SBarInfoInventoryBar, AFullBarWithMoreItemsShowsTheRightArrow)
{
	for (const char* name : {"ARTIBOX", "SELECTBO", "INVGEML1", "INVGEMR1"})
	{
		hudtest::AddTexture(name, 31, 31);
	}
	hudtest::FixedFont counterFont("BARFONT");
	ASSERT_EQ(Parse("statusbar normal { drawinventorybar doom, 2, BARFONT, 0, 0; }"), "") << printed;
	player.mo = Make("BarPawn");
	std::vector<AActor*> items;
	for (int i = 0; i < 3; i++)
	{
		AActor* item = Make("RedCard");
		*static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) = 1;
		items.push_back(item);
	}
	Carry(items);
	*static_cast<AActor**>(player.mo->ScriptVar(FName("InvFirst"), nullptr)) = items[0];
	MakeCore(&player);
	int rightArrows = 0, leftArrows = 0;
	for (const Shown& quad : DrawnWithDimming())
	{
		rightArrows += quad.name == "INVGEMR1";
		leftArrows += quad.name == "INVGEML1";
	}
	EXPECT_EQ(rightArrows, 1) << "a third item follows the two slots";
	EXPECT_EQ(leftArrows, 0);
}

}
