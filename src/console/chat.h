#pragma once
// The chat line's open flag. The HUD's chat line sets it; the console keeps
// it because it reads it on every key.

// Non-zero while the chat line is open: the console cannot be opened then,
// and the key bindings ignore keys above 255.
extern int ChatInputActive;
