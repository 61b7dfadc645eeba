#pragma once
// Message boxes: a text the player reads and dismisses, or answers yes or
// no to.

// Shows the text; mode 0 waits for any key, 1 asks yes or no. Until the menu
// framework draws boxes, the text goes to the console and the notify lines,
// and a question is taken as answered no.
void M_StartMessage(const char* message, int messageMode);
