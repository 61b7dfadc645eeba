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
#include "level/gamedefs/game_info.h"
#include "support/print_capture.h"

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
		savedInfo = {gameinfo.statusbarclass, gameinfo.statusbarclassfile, gameinfo.statusbarfile, gameinfo.gametype};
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

}
