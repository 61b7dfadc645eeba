#pragma once
// A game that the registry lists, and the registry's replies and request
// bodies in JSON. A reply comes from the network and is read as hostile:
// its size, its number of games and the length of every text are bounded,
// and deep nesting is parsed without recursion.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RegisteredGame
{
	// Made afresh for every decoded game: only the lists' identity.
	std::string id;
	std::string game_id;
	std::string host_name;
	std::string ip_address;
	int64_t port = 0;
	std::map<std::string, std::string> metadata;
	double last_seen = 0;

	// The description the discovery log line shows.
	std::string description() const;
};

struct DiscoverReply
{
	enum class Kind
	{
		// games holds the decoded list.
		games,
		// Not an object, no "games", or "games" not an array of objects:
		// the list stays and nothing is said.
		ignored,
		// Not JSON, an element that lacks a key or has one of another type,
		// or over a bound: error says why.
		failed,
	};
	Kind kind = Kind::failed;
	std::vector<RegisteredGame> games;
	std::string error;
};

constexpr size_t LargestGameCount = 256;
constexpr size_t LongestText = 4096;

DiscoverReply DecodeDiscoverReply(std::string_view body);

// "[RegisteredGame(...), ...]".
std::string DescribeGames(const std::vector<RegisteredGame>& games);

// Compact JSON bodies of the requests.
std::string RegisterBody(const std::string& gameID, const std::string& hostName, const std::string& address,
	int64_t port, const std::map<std::string, std::string>& metadata);
std::string GameIDBody(const std::string& gameID);

// A new random identifier in upper-case text, 8-4-4-4-12.
std::string NewGameID();
