#pragma once
// The conversation menu: the script class that shows a character's page and
// lets the local player choose a reply.

struct FStrifeDialogueNode;
struct player_t;

// Opens the page's menu over the running game: the page's own class, else
// the game's default, else "ConversationMenu" (a class that is no
// conversation menu counts as none). Its "Init" gets the page, the player
// and the reply to preselect and answers the menu's vertical position,
// written to *verticalPosition. False when the engine archive has no
// conversation menu.
bool M_OpenConversationMenu(FStrifeDialogueNode* page, player_t* player, int activeReply, int* verticalPosition);

// Closes the current menu when it is a conversation menu.
void M_CloseConversationMenu();
