#pragma once
// What the map listings share with the rest of the game's commands.

// The default string-table text of text (of the text after a leading "$"),
// or text itself when the table has none.
const char* testlocalised(const char* text);
