#pragma once
// Opens a web page in the user's browser. Only https addresses go out, and
// the address reaches the opener as one argument of its own, never through
// a shell, so no text of it can become a command.

#include <string>

// Starts program (the desktop's opener by default) with the address and does
// not wait for it; false when the address is refused or nothing started.
bool OpenHTTPSURL(const std::string& url, const std::string& program = "xdg-open");
