#pragma once
// The one check that every launch passes before its words reach the engine:
// outside text (stored configuration names, names and settings from the
// network sheet) must never become an option, a "+" console command or a
// response file, nor name a file outside the launcher's folders. The view
// model's validate runs it, and the hand-off to the engine runs it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/launcher_paths.h"
#include "shared/multiplayer_config.h"
#include "shared/velmor_file.h"

// Each gives why the value is refused, or nothing when it may be used.
//
// A host name, an IPv4 address or a bracketed IPv6 address, with an optional
// ":port".
std::optional<std::string> CheckJoinAddress(std::string_view address);
// Why a host given by the network or typed by the user cannot be joined:
// an IPv4 address or a host name of letters, digits and inner hyphens, with
// an optional ":port", may be. The engine's network games run over IPv4, so
// an IPv6 address, bare or in brackets, is refused with a reason of its
// own, as is text holding a NUL byte.
std::optional<std::string> CheckJoinHost(std::string_view host);
// An announced port that cannot be joined (outside 1 to 65535); nothing for
// none or a good one.
std::optional<std::string> CheckJoinPort(std::optional<int64_t> port);
// The "-join" word for such a host: the host as given, with ":port" added
// when it names no port of its own and one was announced; nothing when
// either check refuses.
std::optional<std::string> JoinWordForHost(std::string_view host, std::optional<int64_t> port = std::nullopt);
// Empty, or 1 to 8 printable ASCII characters without blank, ";" or '"',
// not starting with "+", "-" or "@".
std::optional<std::string> CheckMapName(std::string_view map);
// Empty, or 1 or 2 digits.
std::optional<std::string> CheckSkillLevel(std::string_view skill);
std::optional<std::string> CheckNetworkGame(const MultiplayerConfig& config);
// A Documents path of a plain file name, a bundle file's bare plain name,
// or the path of a plain file name in one of the engine's base-game folders.
std::optional<std::string> CheckFilePath(const LauncherPaths& paths, std::string_view fullPath);

std::optional<std::string> CheckLaunch(const LauncherPaths& paths, const VelmorFile& base,
	const std::vector<VelmorFile>& addOns, const std::optional<MultiplayerConfig>& multiplayer);

// A whole engine command line as the launcher makes it, checked word by
// word before it reaches the engine: only the launcher's own options
// ("-iwad", "-file", "+use_joystick", "+logfile" and the network game's)
// may begin with "-" or "+"; every other word is a value of the option
// before it and must pass that option's check (a file's path, the log file
// in Documents, an address, a map, a skill, a player count), and no value
// may begin with "-", "+" or "@". An empty list passes.
std::optional<std::string> CheckLaunchWords(const LauncherPaths& paths, const std::vector<std::string>& words);

// A path as one engine word: one that would read as an option, a console
// command or a response file ("-", "+", "@") is named through "./".
std::string PathWord(std::string_view path);
