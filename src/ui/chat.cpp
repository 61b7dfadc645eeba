// The chat line: the line editor that GUI events drive while chatting, the
// sending of messages with their macro substitution, the console commands
// that start or send a message, and the drawing of the line above the bar.

#include "ui/chat.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "console/buttons.h"
#include "console/command_buffer.h"
#include "console/command_line.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "draw2d/video.h"
#include "hud/sbarinfo/commands.h"
#include "hud/score_board.h"
#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "platform/clipboard.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "utility/utf8.h"
#include "world/actor.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

CVAR(String, chatmacro1, "I'm ready to kick butt!", Archived)
CVAR(String, chatmacro2, "I'm OK.", Archived)
CVAR(String, chatmacro3, "I'm not looking too good!", Archived)
CVAR(String, chatmacro4, "Help!", Archived)
CVAR(String, chatmacro5, "You suck!", Archived)
CVAR(String, chatmacro6, "Next time, scumbag...", Archived)
CVAR(String, chatmacro7, "Come here!", Archived)
CVAR(String, chatmacro8, "I'll take care of it.", Archived)
CVAR(String, chatmacro9, "Yes", Archived)
CVAR(String, chatmacro0, "No", Archived)
CVAR(Bool, chat_substitution, false, Archived)

int ChatMode = 0;
TArray<uint8_t> ChatBuffer;

namespace
{

FStringCVarRef* const ChatMacros[10] = {&chatmacro0, &chatmacro1, &chatmacro2, &chatmacro3, &chatmacro4,
	&chatmacro5, &chatmacro6, &chatmacro7, &chatmacro8, &chatmacro9};

// Copy and paste take Ctrl; the system key of platforms that have one
// (GKM_META) counts the same.
constexpr int ClipboardModifiers = GKM_CTRL | GKM_META;

void AppendCodePoint(int codePoint)
{
	uint8_t encoded[4];
	int length = 0;
	if (utf8_encode(codePoint, encoded, &length) != 0)
	{
		return;
	}
	for (int i = 0; i < length; i++)
	{
		ChatBuffer.Push(encoded[i]);
	}
}

// Backs up over UTF-8 continuation bytes to the character's lead byte.
void RemoveLastCharacter()
{
	while (ChatBuffer.Size() > 0)
	{
		const uint8_t last = ChatBuffer.Last();
		ChatBuffer.Pop();
		if ((last & 0xC0) != 0x80)
		{
			return;
		}
	}
}

FString BufferText()
{
	return FString(reinterpret_cast<const char*>(ChatBuffer.Data()), ChatBuffer.Size());
}

void SendAndStop(const char* text)
{
	SendChatText(text, ChatMode - 1);
	ChatMode = 0;
}

void StartChat(int mode)
{
	if (menuactive != MENU_Off)
	{
		return;
	}
	buttonMap.ResetButtonStates();
	ChatMode = mode;
	C_HideConsole();
	ChatBuffer.Clear();
}

bool WordIs(const FString& word, const char* name)
{
	return word.CompareNoCase(name) == 0;
}

// The value a macro word stands for; false for a word that is no macro.
bool MacroValue(const FString& word, player_t& player, FString& value)
{
	AActor* weapon = player.ReadyWeapon;
	if (WordIs(word, "health"))
	{
		value.Format("%d", player.health);
		return true;
	}
	if (WordIs(word, "weapon"))
	{
		value = weapon != nullptr ? weapon->GetClass()->TypeName() : "no weapon";
		return true;
	}
	if (WordIs(word, "armor"))
	{
		AActor* armor = player.mo != nullptr ? player.mo->FindInventory(FName("BasicArmor"), true) : nullptr;
		value.Format("%d", armor != nullptr ? sbarinfo::IntField(armor, "Amount") : 0);
		return true;
	}
	AActor* ammo1 = weapon != nullptr ? sbarinfo::ActorField(weapon, "Ammo1") : nullptr;
	AActor* ammo2 = weapon != nullptr ? sbarinfo::ActorField(weapon, "Ammo2") : nullptr;
	if (WordIs(word, "ammocount"))
	{
		if (weapon == nullptr)
		{
			value = "0";
			return true;
		}
		value.Format("%d", ammo1 != nullptr ? sbarinfo::IntField(ammo1, "Amount") : 0);
		if (ammo2 != nullptr)
		{
			value.AppendFormat("/%d", sbarinfo::IntField(ammo2, "Amount"));
		}
		return true;
	}
	if (WordIs(word, "ammo"))
	{
		if (ammo1 == nullptr)
		{
			value = "no ammo";
			return true;
		}
		value = ammo1->GetClass()->TypeName();
		if (ammo2 != nullptr)
		{
			value.AppendFormat("/%s", ammo2->GetClass()->TypeName());
		}
		return true;
	}
	return false;
}

} // namespace

FString SubstituteChatMacros(const char* text)
{
	if (strchr(text, '$') == nullptr)
	{
		return text;
	}
	player_t& player = players[ST_ConsolePlayer()];
	FString result;
	const char* cursor = text;
	while (*cursor != 0)
	{
		if (*cursor != '$')
		{
			result += *cursor++;
			continue;
		}
		cursor++;
		const char* wordStart = cursor;
		while (isalpha(uint8_t(*cursor)))
		{
			cursor++;
		}
		if (cursor == wordStart)
		{
			result += '$';
			if (*cursor == '$')
			{
				cursor++;
			}
			continue;
		}
		const FString word(wordStart, size_t(cursor - wordStart));
		FString value;
		if (MacroValue(word, player, value))
		{
			result += value;
		}
		else
		{
			result += '$';
			result += word;
		}
	}
	return result;
}

void SendChatText(const char* text, int who)
{
	if (text == nullptr || *text == 0)
	{
		return;
	}
	if (text[0] == '/' && (text[1] == 'm' || text[1] == 'M') && (text[2] == 'e' || text[2] == 'E'))
	{
		who += 2;
		text += 3;
	}
	FString message = chat_substitution ? SubstituteChatMacros(text) : FString(text);
	message = MakeUTF8(message.GetChars());
	// The text goes out as it is typed; a colour escape cut off at its end
	// would colour whatever the receiver prints next.
	std::vector<char> cleansed(message.GetChars(), message.GetChars() + message.Len() + 1);
	CleanseString(cleansed.data());
	Net_WriteInt8(NETCMD_SAYTEXT);
	Net_WriteInt8(uint8_t(who));
	Net_WriteString(cleansed.data());
}

void CT_Init()
{
	ChatBuffer.Clear();
	ChatMode = 0;
}

void CT_Stop()
{
	ChatMode = 0;
}

void CT_PasteChat(const char* text)
{
	if (text == nullptr)
	{
		return;
	}
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
	for (;;)
	{
		const int codePoint = GetCharFromString(cursor);
		if (codePoint == 0 || codePoint == '\b' || codePoint == '\n' || codePoint == '\r')
		{
			return;
		}
		if (ChatBuffer.Size() <= MaxChatBytes)
		{
			AppendCodePoint(codePoint);
		}
	}
}

bool CT_Responder(event_t* event)
{
	if (ChatMode == 0 || event == nullptr || event->type != EV_GUI_Event)
	{
		return false;
	}
	if (event->subtype == EV_GUI_KeyDown || event->subtype == EV_GUI_KeyRepeat)
	{
		switch (event->data1)
		{
		case GK_BACKSPACE:
			RemoveLastCharacter();
			return true;
		case GK_RETURN:
			SendAndStop(BufferText().GetChars());
			return true;
		case GK_ESCAPE:
			ChatMode = 0;
			return true;
		case 'C':
			if ((event->data3 & ClipboardModifiers) == 0)
			{
				return false;
			}
			I_PutInClipboard(BufferText().GetChars());
			return true;
		case 'V':
			if ((event->data3 & ClipboardModifiers) != 0)
			{
				CT_PasteChat(I_GetFromClipboard(false).GetChars());
			}
			// The paste key also reaches the responders after the chat line.
			return false;
		default:
			return false;
		}
	}
	if (event->subtype == EV_GUI_Char)
	{
		if (event->data2 != 0 && event->data1 >= '0' && event->data1 <= '9')
		{
			SendAndStop(**ChatMacros[event->data1 - '0']);
		}
		else if (ChatBuffer.Size() <= MaxChatBytes)
		{
			AppendCodePoint(event->data1);
		}
		return true;
	}
	return false;
}

void CT_Drawer()
{
	const player_t& console = players[ST_ConsolePlayer()];
	const AActor* camera = console.camera;
	if (camera != nullptr && (camera->Flags & FlagDestroyed) == 0)
	{
		const FButtonStatus* showScores = buttonMap.FindButton("showscores");
		if ((showScores != nullptr && showScores->IsDown) || camera->health <= 0 || ScoreBoardForced)
		{
			HU_DrawScores(&players[ST_ConsolePlayer()]);
		}
	}
	if (ChatMode == 0)
	{
		return;
	}
	const FString typed = BufferText();
	if (StatusBar != nullptr && StatusBar->DrawChat(typed))
	{
		return;
	}
	F2DDrawer* drawer = drawer2D;
	FFont* font = ConFont != nullptr ? ConFont : SmallFont;
	if (drawer == nullptr || font == nullptr)
	{
		return;
	}
	const FString prompt = FStringf("%s ", LocalStrings.GetString("TXT_SAY"));
	const int scale = GetConScale(drawer, con_scale);
	const int virtualWidth = drawer->GetWidth() / scale;
	const int virtualHeight = drawer->GetHeight() / scale;
	const bool inLevel = gamestate == GS_LEVEL;
	int base = StatusBar != nullptr ? StatusBar->BarTop / scale : virtualHeight;
	if ((ViewHeight == drawer->GetHeight() && viewactive) || !inLevel)
	{
		base = virtualHeight;
	}
	const int y = base - (viewactive || !inLevel ? 2 : 22) - font->GetHeight();

	// The line keeps its end in view: characters leave at the front while
	// the prompt, the text and room for two cursors do not fit. A prompt too
	// wide on its own leaves no text at all.
	const int cursor = font->GetCursor();
	const int promptWidth = font->StringWidth(prompt.GetChars());
	const int cursorWidth = font->GetCharWidth(cursor);
	const uint8_t* shown = reinterpret_cast<const uint8_t*>(typed.GetChars());
	while (*shown != 0 && promptWidth + 2 * cursorWidth + font->StringWidth(shown) >= virtualWidth)
	{
		GetCharFromString(shown);
	}
	FString line = reinterpret_cast<const char*>(shown);
	line += char(cursor);
	DrawText(drawer, font, CR_GREEN, 0, y, prompt.GetChars(), DrawTag_VirtualWidth, virtualWidth,
		DrawTag_VirtualHeight, virtualHeight, DrawTag_PreserveAspect, true, DrawTag_End);
	DrawText(drawer, font, CR_GRAY, promptWidth, y, line.GetChars(), DrawTag_VirtualWidth, virtualWidth,
		DrawTag_VirtualHeight, virtualHeight, DrawTag_PreserveAspect, true, DrawTag_End);
}

CCMD(messagemode)
{
	StartChat(1);
}

CCMD(messagemode2)
{
	StartChat(2);
}

namespace
{

// The message of say and say_team: every word after the command, as the line
// splits them, joined by one blank; "say hello from bob" sends all three.
FString ChatMessage(FCommandLine& argv)
{
	FString message;
	for (int i = 1; i < argv.argc(); i++)
	{
		message.AppendFormat("%s%s", i > 1 ? " " : "", argv[i]);
	}
	return message;
}

}

CCMD(say)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: say <message>\n");
		return;
	}
	SendChatText(ChatMessage(argv).GetChars(), 0);
}

CCMD(say_team)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: say_team <message>\n");
		return;
	}
	SendChatText(ChatMessage(argv).GetChars(), 1);
}
