#pragma once
// Opens a tapped link, or the game folder, with the desktop's handler:
// "xdg-open" started directly with the address or path as its one argument,
// never through a shell; links only for http and https addresses, folders
// only by an absolute path to one. Anything else starts nothing.

#include <functional>
#include <string>
#include <string_view>

// Whether a program was started for the address.
bool OpenLink(std::string_view target);
// Why a folder was not shown, in a few words for the player: "xdg-open is
// not installed", ...
using FolderNotOpened = std::function<void(const std::string& reason)>;
// Whether a program was started to show the folder in the file manager.
// notOpened hears why the folder was not shown: at once when no opener
// could be started, or, from ReapLinkOpeners, when the opener ended in
// failure.
bool OpenFolder(const std::string& path, FolderNotOpened notOpened = {});

// Collects the openers that have finished, so none is left a zombie, and
// tells of the folders they failed to show.
void ReapLinkOpeners();
