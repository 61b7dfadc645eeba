#pragma once
// The chat line: typing a message to the other players, sending it as a
// network command with the dollar-sign macros filled in, and drawing the
// line being typed (and the score board) over the game.

#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

struct event_t;

// 0 off, 1 chatting to all, 2 to the team.
extern int ChatMode;
// The UTF-8 text being typed, without a terminator.
extern TArray<uint8_t> ChatBuffer;

// Typed and pasted input stops once the buffer holds more than this many
// bytes; the character that crosses the line is still taken.
constexpr unsigned MaxChatBytes = 125;

// Level start and game end: an empty line and chat mode off.
void CT_Init();
void CT_Stop();
// GUI events while chatting; true when the chat line used the event.
bool CT_Responder(event_t* event);
// Appends clipboard text up to its first line break.
void CT_PasteChat(const char* text);
// Once a frame: the score board when it is wanted, then the chat line.
void CT_Drawer();
// Sends a text as a chat message: who 0 to all, 1 to the team; "/me" makes
// it an action (who + 2).
void SendChatText(const char* text, int who);
// The text with the console player's values for "$health", "$weapon",
// "$armor", "$ammocount" and "$ammo", and "$$" as one dollar sign.
FString SubstituteChatMacros(const char* text);

EXTERN_CVAR(Bool, chat_substitution)
