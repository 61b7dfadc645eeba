// The natives the conversation menu calls: sending the player's choice and
// asking which replies to hide.

#include "level/conversation_pages.h"
#include "scripting/vm/natives.h"
#include "simulation/specials/dialogues/conversations.h"
#include "world/player.h"

VELMOR_NATIVE(DConversationMenu, SendConversationReply)
{
	const int node = paramCount > 0 ? param[0].i : 0;
	const int reply = paramCount > 1 ? param[1].i : 0;
	SendConversationReply(node, reply);
	return 0;
}

VELMOR_NATIVE(FStrifeDialogueReply, ShouldSkipReply)
{
	VELMOR_NATIVE_SELF(FStrifeDialogueReply);
	player_t* player = paramCount > 1 ? static_cast<player_t*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount, ShouldSkipReply(self, player));
}
