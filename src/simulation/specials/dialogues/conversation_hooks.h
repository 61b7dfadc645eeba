#pragma once
// What the conversation runtime asks of the presentation and the game flow
// above it: the conversation menu (ui/menu/conversation_menu.cpp) and the
// slideshow a reply may start, both filled at start-up by the game
// (game/hook_fills.cpp). An empty entry opens no menu, starts no slideshow.

struct FStrifeDialogueNode;
struct FLevelLocals;
struct player_t;

struct FConversationHooks
{
	// Opens the page's conversation menu for the local player, the reply
	// activeReply preselected; false when no menu could be made, else the
	// menu's vertical position in *verticalPosition.
	bool (*OpenMenu)(FStrifeDialogueNode* page, player_t* player, int activeReply, int* verticalPosition) = nullptr;
	// Closes the current menu when it is a conversation menu.
	void (*CloseMenu)() = nullptr;
	// Starts the level's slideshow (the game action of intermissions).
	void (*StartSlideshow)(FLevelLocals* level) = nullptr;
};
extern FConversationHooks ConversationHooks;
