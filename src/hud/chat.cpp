#include "hud/chat.h"

int ChatInputActive = 0;
