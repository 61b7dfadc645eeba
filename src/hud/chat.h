#pragma once
// The HUD's chat line.

// Non-zero while the chat line is open: the console cannot be opened then,
// and the key bindings ignore keys above 255.
extern int ChatInputActive;
