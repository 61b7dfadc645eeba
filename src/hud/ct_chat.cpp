#include "ct_chat.h"

int ChatInputActive = 0;
