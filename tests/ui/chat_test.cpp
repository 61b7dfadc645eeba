// The chat line: editing by GUI events, the clipboard keys, sending with
// "/me", macros and substitution, the console commands, the limits on input
// and the drawing of a line too long for the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "draw2d/font.h"
#include "ui/chat.h"
#include "../hud/hud_world.h"
#include "platform/clipboard.h"
#include "support/print_capture.h"
#include "utility/string_table.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

using Bytes = std::vector<uint8_t>;

class Chat : public hudtest::HUDWorld
{
protected:
	void SetUp() override
	{
		HUDWorld::SetUp();
		CT_Init();
		ChatMode = 1;
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
		players[0].health = 100;
		players[0].ReadyWeapon = nullptr;
		players[0].mo = nullptr;
		LocalStrings.InsertString(0, default_table, "TXT_SAY", "Say:");
		LocalStrings.UpdateLanguage(nullptr);
		// Commands typed during start-up wait for the game.
		gamestate = GS_LEVEL;
	}

	void TearDown() override
	{
		gamestate = GS_STARTUP;
		chat_substitution = false;
		CT_Init();
		Net_NewMakeTic();
		HUDWorld::TearDown();
	}

	static bool Key(int code, int modifiers = 0)
	{
		event_t event;
		event.type = EV_GUI_Event;
		event.subtype = EV_GUI_KeyDown;
		event.data1 = int16_t(code);
		event.data3 = int16_t(modifiers);
		return CT_Responder(&event);
	}

	static bool Char(int character, bool alt = false)
	{
		event_t event;
		event.type = EV_GUI_Event;
		event.subtype = EV_GUI_Char;
		event.data1 = int16_t(character);
		event.data2 = alt ? 1 : 0;
		return CT_Responder(&event);
	}

	static void Type(const char* text)
	{
		for (const char* c = text; *c != 0; c++)
		{
			Char(uint8_t(*c));
		}
	}

	static std::string Buffer() { return std::string(ChatBuffer.begin(), ChatBuffer.end()); }

	// What went into the network command stream since the set-up.
	static Bytes Sent()
	{
		const uint8_t* data = TicCommandStream.CurrentData();
		return data != nullptr ? Bytes(data, data + TicCommandStream.Used()) : Bytes();
	}

	std::vector<std::string> DrawnTexts() const
	{
		std::vector<std::string> texts;
		for (const F2DCommand& call : drawer.Commands())
		{
			if (call.type == F2DCommand::Text)
			{
				texts.emplace_back(call.text.begin(), call.text.end());
			}
		}
		return texts;
	}

	static Bytes Message(int who, const std::string& text)
	{
		Bytes bytes = {uint8_t(NETCMD_SAYTEXT), uint8_t(who)};
		bytes.insert(bytes.end(), text.begin(), text.end());
		bytes.push_back(0);
		return bytes;
	}
};

TEST_F(Chat, TheLineIsEditedByGuiEvents)
{
	// An e with an acute accent is two bytes; one backspace takes both.
	EXPECT_TRUE(Char(0xE9));
	EXPECT_EQ(ChatBuffer.Size(), 2u);
	EXPECT_TRUE(Key(GK_BACKSPACE));
	EXPECT_EQ(Buffer(), "");
	EXPECT_TRUE(Key(GK_BACKSPACE)) << "an empty line stays empty";

	CT_PasteChat("a\nb");
	EXPECT_EQ(Buffer(), "a");

	Type("bc");
	EXPECT_TRUE(Key('C', GKM_META)) << "copying is consumed";
	EXPECT_EQ(I_GetFromClipboard(false), FString("abc"));
	EXPECT_FALSE(Key('C')) << "a plain C is left for the character event";
	I_PutInClipboard("de\rf");
	EXPECT_FALSE(Key('V', GKM_META)) << "pasting lets the event go on";
	EXPECT_EQ(Buffer(), "abcde");
	EXPECT_FALSE(Key(GK_F1));

	EXPECT_TRUE(Key(GK_ESCAPE));
	EXPECT_EQ(ChatMode, 0);
	for (bool consumed : {Char('x'), Key(GK_BACKSPACE), Key(GK_RETURN)})
	{
		EXPECT_FALSE(consumed) << "no chat mode, no chat input";
	}
	EXPECT_EQ(Buffer(), "abcde") << "the text stays until chat starts again";
	EXPECT_TRUE(Sent().empty());
}

TEST_F(Chat, MessagesAreSentAsNetworkCommands)
{
	Type("/me waves");
	EXPECT_TRUE(Key(GK_RETURN));
	EXPECT_EQ(ChatMode, 0);
	EXPECT_EQ(Sent(), Message(2, " waves"));

	Net_NewMakeTic();
	ChatMode = 2;
	EXPECT_TRUE(Char('3', true));
	EXPECT_EQ(ChatMode, 0);
	EXPECT_EQ(Sent(), Message(1, "I'm not looking too good!"));

	// A dangling colour escape at the end would colour what the receivers
	// print next.
	Net_NewMakeTic();
	SendChatText("red\x1c", 0);
	EXPECT_EQ(Sent(), Message(0, "red"));

	Net_NewMakeTic();
	PrintCapture capture;
	C_DoCommand("say_team");
	C_DoCommand("say");
	EXPECT_EQ(capture.Take(), "Usage: say_team <message>\nUsage: say <message>\n");
	EXPECT_TRUE(Sent().empty());
	C_DoCommand("say_team \"on my way\"");
	EXPECT_EQ(Sent(), Message(1, "on my way"));
	// The whole line is the message, quoted or not.
	Net_NewMakeTic();
	C_DoCommand("say hello from bob");
	EXPECT_EQ(Sent(), Message(0, "hello from bob"));
	Net_NewMakeTic();
	C_DoCommand("say_team \"cover me\" at the door");
	EXPECT_EQ(Sent(), Message(1, "cover me at the door"));
}

TEST_F(Chat, DollarMacrosTakeThePlayersValues)
{
	struct Case
	{
		const char* typed;
		const char* sent;
	};
	const Case cases[] = {
		{"$health left", "100 left"},
		{"$HEALTH", "100"},
		{"$weapon", "no weapon"},
		{"$ammo", "no ammo"},
		{"$ammocount", "0"},
		{"$armor", "0"},
		{"$armr and $abc", "$armr and $abc"},
		{"$$5", "$5"},
		{"cost: $ 5", "cost: $ 5"},
	};
	chat_substitution = true;
	for (const Case& c : cases)
	{
		Net_NewMakeTic();
		SendChatText(c.typed, 0);
		EXPECT_EQ(Sent(), Message(0, c.sent)) << c.typed;
	}
	chat_substitution = false;
	Net_NewMakeTic();
	SendChatText("$health", 0);
	EXPECT_EQ(Sent(), Message(0, "$health"));
}

TEST_F(Chat, InputStopsAtTheBufferLimit)
{
	for (int i = 0; i < 300; i++)
	{
		Char('a' + i % 26);
	}
	EXPECT_EQ(ChatBuffer.Size(), MaxChatBytes + 1);

	CT_Init();
	CT_PasteChat(std::string(300, 'b').c_str());
	EXPECT_EQ(ChatBuffer.Size(), MaxChatBytes + 1);

	// A character of several bytes may cross the limit whole.
	CT_Init();
	CT_PasteChat((std::string(MaxChatBytes, 'c') + "\xE2\x82\xAC\xE2\x82\xAC").c_str());
	EXPECT_EQ(ChatBuffer.Size(), MaxChatBytes + 3);
}

TEST_F(Chat, ALineTooLongForTheScreenKeepsItsEnd)
{
	hudtest::FixedFont font;
	FFont* const savedFont = ConFont;
	ConFont = &font;
	Type("0123456789abcdefghij");
	CT_Drawer();
	// 640 units: the prompt, the text and the cursor all fit.
	std::vector<std::string> texts = DrawnTexts();
	ASSERT_EQ(texts.size(), 2u);
	const std::string cursor(1, char(font.GetCursor()));
	EXPECT_EQ(texts[1], "0123456789abcdefghij" + cursor);

	// 100 units: the prompt (40), two cursors (16) and 5 characters (40)
	// must stay below the width; the front of the text gives way.
	Resize(100, 400);
	CT_Drawer();
	texts = DrawnTexts();
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[1], "fghij" + cursor);

	// Narrower than the prompt and the cursors: no text is left to remove,
	// and only the prompt and the cursor are drawn.
	Resize(40, 400);
	CT_Drawer();
	texts = DrawnTexts();
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[1], cursor);
	ConFont = savedFont;
}

} // namespace
