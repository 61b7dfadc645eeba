#pragma once
// Opens a tapped link with the desktop's handler: "xdg-open" started
// directly with the address as its one argument, never through a shell,
// and only for http and https addresses; anything else starts nothing.

#include <string>
#include <string_view>

// Whether a program was started for the address.
bool OpenLink(std::string_view target);

// Collects the openers that have finished, so none is left a zombie.
void ReapLinkOpeners();
