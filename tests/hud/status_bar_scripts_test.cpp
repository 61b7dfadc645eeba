// The status bar with script classes: the creation chain from GAMEINFO to
// the game's default class, the order of the engine's calls, and script
// overrides of the tick.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../scripting/frontend/actor_loading_fixture.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "hud/sbarinfo/status_bar_creation.h"
#include "level/gamedefs/game_info.h"
#include "support/print_capture.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "world/player.h"

namespace
{

std::string StatusBarClasses()
{
	std::ifstream file(std::string(VELMOR_SOURCE_DIR) + "/tests/data/hud/status_bar_classes.fs");
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

class StatusBarScripts : public loadtest::ActorLoading
{
protected:
	void SetUp() override
	{
		ActorLoading::SetUp();
		savedInfo = {gameinfo.statusbarclass, gameinfo.statusbarclassfile, gameinfo.statusbarfile, gameinfo.gametype,
			gameinfo.althudclass};
		ASSERT_EQ(Load({"// nothing of its own\n"}, StatusBarClasses()), "") << printed;
		gameinfo.gametype = GAME_Doom;
		gameinfo.statusbarfile = -1;
	}

	void TearDown() override
	{
		ST_Clear();
		gameinfo.statusbarclass = savedInfo.statusbarclass;
		gameinfo.statusbarclassfile = savedInfo.statusbarclassfile;
		gameinfo.statusbarfile = savedInfo.statusbarfile;
		gameinfo.gametype = savedInfo.gametype;
		gameinfo.althudclass = savedInfo.althudclass;
		hud_althud_forceinternal = false;
		ActorLoading::TearDown();
	}

	// The GAMEINFO class, named by the add-on.
	void NameClass(const char* name)
	{
		gameinfo.statusbarclass = FName(name);
		gameinfo.statusbarclassfile = 1;
	}

	static int ScriptInt(DObject* object, const char* field)
	{
		const int* value = static_cast<int*>(object->ScriptVar(FName(field), nullptr));
		EXPECT_NE(value, nullptr) << field;
		return value != nullptr ? *value : -1;
	}

	struct
	{
		FName statusbarclass;
		int statusbarclassfile, statusbarfile, gametype;
		FName althudclass;
	} savedInfo{};
};

TEST_F(StatusBarScripts, TheGameInfoClassIsCreatedAndCalledInOrder)
{
	NameClass("OrderedBar");
	PrintCapture capture;
	ST_CreateStatusBar(false);
	ASSERT_NE(StatusBar, nullptr);
	EXPECT_STREQ(StatusBar->GetClass()->TypeName(), "OrderedBar");
	EXPECT_EQ(ScriptInt(StatusBar, "order"), 123) << "Init, AttachToPlayer, NewGame";
	EXPECT_EQ(StatusBar->CPlayer, &players[0]);
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(StatusBarScripts, UnsuitableClassesAreReportedOnceAndTheGamesDefaultIsMade)
{
	struct Case
	{
		const char* name;
		const char* message;
	};
	const Case cases[] = {
		{"NotABar", "\x1cGStatus bar class \"NotABar\" is not derived from BaseStatusBar\n"},
		{"NoSuchBar", "\x1cGUnknown status bar class \"NoSuchBar\"\n"},
	};
	for (const Case& c : cases)
	{
		NameClass(c.name);
		PrintCapture capture;
		ST_CreateStatusBar(false);
		ASSERT_NE(StatusBar, nullptr);
		EXPECT_STREQ(StatusBar->GetClass()->TypeName(), "DoomStatusBar") << c.name;
		EXPECT_EQ(capture.Take(), c.message);
		EXPECT_EQ(StatusBar->RelTop, 32) << "its Init ran";
	}
}

TEST_F(StatusBarScripts, TitleLevelsAndUnknownGamesGetThePlainBar)
{
	NameClass("OrderedBar");
	ST_CreateStatusBar(true);
	ASSERT_NE(StatusBar, nullptr);
	EXPECT_EQ(StatusBar->GetClass(), RUNTIME_CLASS(DBaseStatusBar));

	gameinfo.statusbarclass = NAME_None;
	gameinfo.gametype = GAME_Strife;
	ST_CreateStatusBar(false);
	EXPECT_EQ(StatusBar->GetClass(), RUNTIME_CLASS(DBaseStatusBar)) << "no StrifeStatusBar class";
	EXPECT_EQ(StatusBar->HorizontalResolution, 320);
	EXPECT_EQ(StatusBar->VerticalResolution, 200);
}

TEST_F(StatusBarScripts, ScriptTicksAndScriptMessagesAreCalled)
{
	NameClass("OrderedBar");
	ST_CreateStatusBar(false);
	PClass* shortMessage = PClass::FindClass("ShortMessage");
	ASSERT_NE(shortMessage, nullptr);
	auto* message = static_cast<DHUDMessageBase*>(shortMessage->CreateNew());
	StatusBar->AttachMessage(message, 9, 0);
	StatusBar->CallTick();
	StatusBar->CallTick();
	EXPECT_EQ(ScriptInt(StatusBar, "ticks"), 2);
	EXPECT_EQ(ScriptInt(message, "ticked"), 2);
	EXPECT_FALSE(message->Flags & FlagDestroyed);
	StatusBar->CallTick();
	EXPECT_TRUE(message->Flags & FlagDestroyed) << "its own Tick said it was done";
	EXPECT_EQ(StatusBar->MessageLayer(0), nullptr);

	StatusBar->CallDraw(HUD_StatusBar, 0);
	EXPECT_EQ(ScriptInt(StatusBar, "draws"), 1);
}

TEST_F(StatusBarScripts, TheAlternativeHudIsTheGamesOwnOrTheEngines)
{
	NameClass("OrderedBar");
	struct Case
	{
		const char* gameClass;
		bool forceInternal;
		const char* made;
		const char* message;
	};
	const Case cases[] = {
		{"GameAltHud", false, "GameAltHud", ""},
		{"GameAltHud", true, "AltHud", ""},
		{"Foo", false, "AltHud", "\x1cGUnknown alternative HUD class \"Foo\"\n"},
		{"NotABar", false, "AltHud", "\x1cGAlternative HUD class \"NotABar\" is not derived from AltHud\n"},
	};
	for (const Case& c : cases)
	{
		gameinfo.althudclass = FName(c.gameClass);
		hud_althud_forceinternal = c.forceInternal;
		PrintCapture capture;
		ST_CreateStatusBar(false);
		ASSERT_NE(StatusBar, nullptr);
		DObject* hud = StatusBar->AltHudObject;
		ASSERT_NE(hud, nullptr) << c.gameClass;
		EXPECT_STREQ(hud->GetClass()->TypeName(), c.made) << c.gameClass << c.forceInternal;
		EXPECT_EQ(ScriptInt(hud, "inits"), 1);
		EXPECT_EQ(capture.Take(), c.message);
	}
}

TEST_F(StatusBarScripts, TheAlternativeHudIsDrawnAtTheHudSize)
{
	NameClass("OrderedBar");
	ST_CreateStatusBar(false);
	ASSERT_NE(StatusBar, nullptr);
	DObject* hud = StatusBar->AltHudObject;
	ASSERT_NE(hud, nullptr);
	F2DDrawer drawer(1280, 800);
	F2DDrawer* const saved = drawer2D;
	drawer2D = &drawer;
	players[0].inventorytics = 20;
	StatusBar->DrawAltHUD();
	drawer2D = saved;
	EXPECT_EQ(ScriptInt(hud, "draws"), 1);
	// The automatic interface scale of 1280x800 is 2.
	EXPECT_EQ(ScriptInt(hud, "width"), 640);
	EXPECT_EQ(ScriptInt(hud, "height"), 400);
	EXPECT_EQ(players[0].inventorytics, 0) << "the inventory bar's timer stops";
}

}
