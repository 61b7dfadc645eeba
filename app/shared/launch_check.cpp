#include "shared/launch_check.h"

#include <arpa/inet.h>

#include <algorithm>
#include <utility>

namespace
{

bool IsDigit(char character)
{
	return character >= '0' && character <= '9';
}

bool IsLetterOrDigit(char character)
{
	return IsDigit(character) || (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

std::string Quoted(std::string_view text)
{
	return "\"" + std::string(text) + "\"";
}

bool IsPort(std::string_view port)
{
	if (port.empty() || port.size() > 5)
		return false;
	unsigned value = 0;
	for (char character : port)
	{
		if (!IsDigit(character))
			return false;
		value = value * 10 + unsigned(character - '0');
	}
	return value >= 1 && value <= 65535;
}

bool IsHostName(std::string_view host)
{
	if (host.empty() || host.size() > 253)
		return false;
	size_t start = 0;
	while (start <= host.size())
	{
		size_t end = host.find('.', start);
		if (end == std::string_view::npos)
			end = host.size();
		const std::string_view label = host.substr(start, end - start);
		if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
			return false;
		for (char character : label)
		{
			if (!IsLetterOrDigit(character) && character != '-')
				return false;
		}
		start = end + 1;
	}
	return true;
}

bool IsAddress(int family, std::string_view text)
{
	// inet_pton reads up to the first NUL: "::1\0-x" would pass as "::1".
	if (text.find('\0') != std::string_view::npos)
		return false;
	unsigned char parsed[16];
	return inet_pton(family, std::string(text).c_str(), parsed) == 1;
}

bool IsHost(std::string_view host)
{
	bool numeric = !host.empty();
	for (char character : host)
		numeric = numeric && (IsDigit(character) || character == '.');
	// All digits and dots is meant as an IPv4 address, never as a name.
	return numeric ? IsAddress(AF_INET, host) : IsHostName(host);
}

}

std::optional<std::string> CheckJoinAddress(std::string_view address)
{
	const std::string refused =
		"the join address " + Quoted(address) + " is not a host name, an IPv4 address or a bracketed IPv6 address "
		"with an optional port";
	if (address.empty() || address.front() == '-' || address.front() == '+')
		return refused;
	for (char character : address)
	{
		if (!IsLetterOrDigit(character) && character != '.' && character != '-' && character != ':' &&
			character != '[' && character != ']')
			return refused;
	}
	std::string_view host = address;
	std::string_view port;
	bool hasPort = false;
	if (address.front() == '[')
	{
		const size_t close = address.find(']');
		if (close == std::string_view::npos || !IsAddress(AF_INET6, address.substr(1, close - 1)))
			return refused;
		const std::string_view rest = address.substr(close + 1);
		if (!rest.empty())
		{
			if (rest.front() != ':')
				return refused;
			hasPort = true;
			port = rest.substr(1);
		}
		return hasPort && !IsPort(port) ? std::optional(refused) : std::nullopt;
	}
	const size_t colon = address.find(':');
	if (colon != std::string_view::npos)
	{
		host = address.substr(0, colon);
		port = address.substr(colon + 1);
		hasPort = true;
	}
	if (!IsHost(host) || (hasPort && !IsPort(port)))
		return refused;
	return std::nullopt;
}

std::optional<std::string> CheckJoinHost(std::string_view host)
{
	if (host.find('\0') != std::string_view::npos)
		return std::string("the address holds a NUL byte");
	if (host.empty())
		return std::string("no host is given");
	const bool bracketed = host.front() == '[';
	const size_t close = host.find(']');
	if ((bracketed && close != std::string_view::npos && IsAddress(AF_INET6, host.substr(1, close - 1))) ||
		IsAddress(AF_INET6, host))
		return std::string("IPv6 addresses cannot be joined: network games run over IPv4");
	const size_t colon = host.find(':');
	const std::string_view name = host.substr(0, colon);
	if (colon != std::string_view::npos && !IsPort(host.substr(colon + 1)))
		return "the port " + Quoted(host.substr(colon + 1)) + " is not a number from 1 to 65535";
	if (!IsHost(name))
		return Quoted(name) + " is not an IPv4 address or a host name";
	return std::nullopt;
}

std::optional<std::string> JoinWordForHost(std::string_view host, std::optional<int64_t> port)
{
	if (CheckJoinHost(host) || CheckJoinPort(port))
		return std::nullopt;
	std::string word(host);
	if (port && word.find(':') == std::string::npos)
		word += ":" + std::to_string(*port);
	return word;
}

std::optional<std::string> CheckJoinPort(std::optional<int64_t> port)
{
	if (!port || (*port >= 1 && *port <= 65535))
		return std::nullopt;
	return "the announced port " + std::to_string(*port) + " is not a number from 1 to 65535";
}

std::optional<std::string> CheckMapName(std::string_view map)
{
	if (map.empty())
		return std::nullopt;
	bool plain = map.size() <= 8 && map.front() != '+' && map.front() != '-' && map.front() != '@';
	for (char character : map)
		plain = plain && character > ' ' && character < 0x7F && character != ';' && character != '"';
	if (plain)
		return std::nullopt;
	return "the map name " + Quoted(map) + " is not 1 to 8 printable characters without blanks, \";\" or '\"', "
		"starting with none of \"+\", \"-\", \"@\"";
}

std::optional<std::string> CheckSkillLevel(std::string_view skill)
{
	if (skill.size() <= 2 && (skill.empty() || (IsDigit(skill.front()) && IsDigit(skill.back()))))
		return std::nullopt;
	return "the skill " + Quoted(skill) + " is not 1 or 2 digits";
}

std::optional<std::string> CheckNetworkGame(const MultiplayerConfig& config)
{
	if (const auto* joining = config.asPlayer())
		return CheckJoinAddress(joining->joinIpAddress);
	const MultiplayerConfig::Host& hosting = *config.asHost();
	if (hosting.numPlayers < 1 || hosting.numPlayers > 8)
		return "a network game of " + std::to_string(hosting.numPlayers) + " players (1 to 8 may play)";
	if (hosting.mapName)
	{
		if (auto refused = CheckMapName(*hosting.mapName))
			return refused;
	}
	if (hosting.skillLevel)
		return CheckSkillLevel(*hosting.skillLevel);
	return std::nullopt;
}

std::optional<std::string> CheckFilePath(const LauncherPaths& paths, std::string_view fullPath)
{
	std::string_view name = fullPath;
	const std::string folder = paths.documents + "/";
	if (fullPath.starts_with(folder))
		name = fullPath.substr(folder.size());
	if (IsPlainFileName(name) || paths.searchFolderOf(fullPath) != nullptr)
		return std::nullopt;
	return "the file " + Quoted(fullPath) +
		" is not a plain file name in the Documents folder, the bundle or the engine's base-game folders";
}

std::optional<std::string> CheckLaunch(const LauncherPaths& paths, const VelmorFile& base,
	const std::vector<VelmorFile>& addOns, const std::optional<MultiplayerConfig>& multiplayer)
{
	if (auto refused = CheckFilePath(paths, base.fullPath()))
		return refused;
	for (const VelmorFile& addOn : addOns)
	{
		if (auto refused = CheckFilePath(paths, addOn.fullPath()))
			return refused;
	}
	if (multiplayer)
		return CheckNetworkGame(*multiplayer);
	return std::nullopt;
}

std::string PathWord(std::string_view path)
{
	if (!path.empty() && (path.front() == '-' || path.front() == '+' || path.front() == '@'))
		return "./" + std::string(path);
	return std::string(path);
}

namespace
{

// What follows each of the launcher's own options.
enum class WordValues
{
	none,
	oneFile,
	files,
	logFile,
	playerCount,
	joinAddress,
	mapName,
	skillLevel,
	joystickFlag,
};

std::optional<WordValues> OptionValues(std::string_view word)
{
	static constexpr std::pair<std::string_view, WordValues> options[] = {
		{"-iwad", WordValues::oneFile},
		{"-file", WordValues::files},
		{"+logfile", WordValues::logFile},
		{"+use_joystick", WordValues::joystickFlag},
		{"-host", WordValues::playerCount},
		{"-join", WordValues::joinAddress},
		{"+map", WordValues::mapName},
		{"-skill", WordValues::skillLevel},
		{"-deathmatch", WordValues::none},
		{"-extratic", WordValues::none},
	};
	for (const auto& [option, values] : options)
	{
		if (word == option)
			return values;
	}
	return std::nullopt;
}

// The path a file word names: PathWord's "./" taken off again.
std::string_view WordPath(std::string_view word)
{
	if (word.size() > 2 && word.starts_with("./") &&
		(word[2] == '-' || word[2] == '+' || word[2] == '@'))
		return word.substr(2);
	return word;
}

std::optional<std::string> CheckValue(const LauncherPaths& paths, WordValues kind, std::string_view word)
{
	switch (kind)
	{
	case WordValues::oneFile:
	case WordValues::files:
		return CheckFilePath(paths, WordPath(word));
	case WordValues::logFile:
		if (word == PathWord(paths.inDocuments("logfile.txt")))
			return std::nullopt;
		return "the log file " + Quoted(word) + " is not the one in the Documents folder";
	case WordValues::joystickFlag:
		if (word == "0" || word == "1")
			return std::nullopt;
		return "the joystick setting " + Quoted(word);
	case WordValues::playerCount:
	{
		const bool digits = !word.empty() && word.size() <= 2 &&
			std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
		const int count = digits ? std::stoi(std::string(word)) : 0;
		if (count >= 1 && count <= 8)
			return std::nullopt;
		return "a network game of " + Quoted(word) + " players (1 to 8 may play)";
	}
	case WordValues::joinAddress:
		return CheckJoinAddress(word);
	case WordValues::mapName:
		return CheckMapName(word);
	case WordValues::skillLevel:
		return CheckSkillLevel(word);
	case WordValues::none:
		break;
	}
	return "the word " + Quoted(word) + " where no value belongs";
}

}

std::optional<std::string> CheckLaunchWords(const LauncherPaths& paths, const std::vector<std::string>& words)
{
	std::optional<WordValues> current;
	size_t valuesTaken = 0;
	for (const std::string& word : words)
	{
		if (const auto values = OptionValues(word))
		{
			current = values;
			valuesTaken = 0;
			continue;
		}
		if (!word.empty() && (word.front() == '-' || word.front() == '+' || word.front() == '@'))
			return "the word " + Quoted(word) + " is not one of the launcher's options";
		if (!current)
			return "the word " + Quoted(word) + " follows no option";
		// Only "-file" takes more than one value.
		if (valuesTaken > 0 && *current != WordValues::files)
			return "the word " + Quoted(word) + " where no value belongs";
		if (auto refused = CheckValue(paths, *current, word))
			return refused;
		valuesTaken++;
	}
	return std::nullopt;
}
