#pragma once
// The launcher's diagnostics: single plain lines on standard output, a fixed
// text followed by the detail. They never reach the user; what the user
// must see is shown by the screens. Every line goes through one sink, which
// tests replace to read what was said. Control characters in a line are
// shown as "?", so that outside text cannot break it in two.

#include <functional>
#include <string_view>

using DiagnosticSink = std::function<void(std::string_view line)>;

void LauncherLog(std::string_view line);

// Sends the lines to the sink from now on (an empty sink: standard output
// again) and gives back the one it replaces. Main thread only.
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);
