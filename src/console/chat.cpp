#include "console/chat.h"

int ChatInputActive = 0;
