#include "simulation/specials/dialogue.h"

void P_ConversationCommand(int, int, const uint8_t*, size_t)
{
	// Dialogues open once the dialogue loader exists.
}
