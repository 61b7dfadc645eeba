#pragma once
// Opens a tapped link, or the game folder, with the desktop's handler:
// "xdg-open" started directly with the address or path as its one argument,
// never through a shell; links only for http and https addresses, folders
// only by an absolute path to one. Anything else starts nothing.

#include <string>
#include <string_view>

// Whether a program was started for the address.
bool OpenLink(std::string_view target);
// Whether a program was started to show the folder in the file manager.
bool OpenFolder(const std::string& path);

// Collects the openers that have finished, so none is left a zombie.
void ReapLinkOpeners();
