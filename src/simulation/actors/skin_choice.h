#pragma once
// Choosing a player skin by name for a player class.

// The skin to use for the name and player class: the class's own base skin
// (its index among the first entries, one per class) for "base", an unknown
// name or a skin the class does not accept; 0 when even that is not loaded.
int R_FindSkin(const char* name, int playerClass);
