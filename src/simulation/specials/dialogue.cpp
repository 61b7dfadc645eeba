#include "simulation/specials/dialogue.h"

#include "level/level_locals.h"

void P_ConversationCommand(int, int, const uint8_t*, size_t)
{
	// Dialogues open once the dialogue loader exists.
}

int FLevelLocals::GetConversation(FName classname)
{
	const int* root = DialogueRoots.CheckKey(classname);
	return root != nullptr ? *root : -1;
}

void LoadStrifeConversations(FLevelLocals*, MapData*, const char*)
{
	// No dialogue is read until the dialogue loader exists.
}

void P_ResumeConversation()
{
	// No dialogue is ever open until the dialogue runtime exists.
}
