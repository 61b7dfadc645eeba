#pragma once
// The action specials by name, as definition lumps write them.

// The special's number (0 for an unknown name) and its argument counts; a
// minimum of -1 marks a special that takes no fixed range.
int P_FindLineSpecial(const char* name, int* minArgs = nullptr, int* maxArgs = nullptr);
