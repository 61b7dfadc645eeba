#pragma once
// The chat line: typing a message to the other players.

struct event_t;

// 0 off, 1 chatting to all, 2 to the team.
extern int chatmodeon;

// Chat input; true when the chat line used the event.
bool CT_Responder(event_t* event);
