#pragma once
// Dialogue replies chosen by a player.

#include <cstddef>
#include <cstdint>

// A reply (with its payload bytes) or the closing of the player's dialogue,
// by net command code.
void P_ConversationCommand(int code, int player, const uint8_t* payload, size_t length);
