#pragma once
// Conversations with non-player characters: the lookups of the conversation
// loaders and the runtime that opens a character's pages for a player and
// applies the replies every machine receives as net commands.

#include <cstddef>
#include <cstdint>

#include "console/cvars.h"

class AActor;
class PClass;
using PClassActor = PClass;
struct FStrifeDialogueReply;
struct player_t;

// The actor class of a conversation ID (the game definitions' table); null
// when none has it.
PClassActor* GetStrifeType(int typenum);

// Opens the character's current page for the player whose pawn is pc: the
// two stop (and face each other with facetalker), the item checks may lead
// on to a later page, and the local player gets the conversation menu.
// saveangle keeps the character's angle for when the talk ends.
void P_StartConversation(AActor* npc, AActor* pc, bool facetalker, bool saveangle);

// Reopens every conversation that was closed without being forgotten.
void P_ResumeConversation();

// A reply (payload: page number, big-endian int16, and reply number), the
// closing (60) or the ending (61) of the player's conversation, as every
// machine applies it.
void P_ConversationCommand(int code, int player, const uint8_t* payload, size_t length);

// Forgets the last page shown and closes an open conversation menu.
void P_FreeStrifeConversations();

// The conversation menu's choice as the local player's net command: page -1
// ends the talk and forgets it, -2 closes it, any other page takes the
// reply of that number. The reply is preselected when the page opens again.
void SendConversationReply(int node, int reply);

// Whether the menu hides the reply from the player: it has no text, the
// player lacks what it requires, or holds what it excludes.
bool ShouldSkipReply(FStrifeDialogueReply* reply, player_t* player);

EXTERN_CVAR(Float, dlg_musicvolume)
