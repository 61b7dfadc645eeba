#pragma once
// Dialogue replies chosen by a player.

#include <cstddef>
#include <cstdint>

// A reply (with its payload bytes) or the closing of the player's dialogue,
// by net command code.
void P_ConversationCommand(int code, int player, const uint8_t* payload, size_t length);

class AActor;
struct FLevelLocals;
class MapData;

// Opens the character's dialogue for the player whose pawn is pc: the two
// stop, face each other (with facetalker) and the character stays in
// conversation until the player closes it. saveangle keeps the
// character's angle for when the talk ends.
void P_StartConversation(AActor* npc, AActor* pc, bool facetalker, bool saveangle);

// Reads the level's conversation scripts (the map's DIALOGUE lump, or the
// SCRIPTxx lump of its number).
void LoadStrifeConversations(FLevelLocals* level, MapData* map, const char* mapname);

// Reopens the console player's dialogue where a savegame or a menu left it.
void P_ResumeConversation();
