#pragma once
// The network-game choice: host a game, or join one at an address, with the
// engine command-line words each adds. Kept only in memory, on the view
// model; the multiplayer sheet writes it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "defaults/property_value.h"
#include "shared/decoding_error.h"

struct MultiplayerConfig
{
	struct Host
	{
		int64_t numPlayers = 2;
		bool isDeathmatch = false;
		std::optional<std::string> mapName;
		std::optional<std::string> skillLevel;

		bool operator==(const Host&) const = default;
	};
	struct Player
	{
		std::string joinIpAddress;

		bool operator==(const Player&) const = default;
	};

	std::variant<Host, Player> choice;

	static MultiplayerConfig host(int64_t numPlayers, bool isDeathmatch, std::optional<std::string> mapName = {},
		std::optional<std::string> skillLevel = {})
	{
		return {Host{numPlayers, isDeathmatch, std::move(mapName), std::move(skillLevel)}};
	}
	static MultiplayerConfig player(std::string joinIpAddress) { return {Player{std::move(joinIpAddress)}}; }

	const Host* asHost() const { return std::get_if<Host>(&choice); }
	const Player* asPlayer() const { return std::get_if<Player>(&choice); }

	// "-host", the count, ["-deathmatch"], ["+map", map], ["-skill", skill],
	// "-extratic"; or "-join", the address, "-extratic". Only an absent map or
	// skill leaves its pair out. The words are passed on as they are: the
	// launch check decides whether they may reach the engine.
	std::vector<std::string> engineArguments() const;

	// One key naming the case, "host" or "player", holding the fields;
	// absent optional fields are left out.
	PropertyValue encoded() const;
	// Of the object's keys only "host" and "player" count, and exactly one of
	// them must be there.
	static std::optional<MultiplayerConfig> decode(const PropertyValue& value, DecodingError* error = nullptr);

	bool operator==(const MultiplayerConfig&) const = default;
};
