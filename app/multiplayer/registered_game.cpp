#include "multiplayer/registered_game.h"

#include <cstdio>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <uuid/uuid.h>

namespace
{

using Value = rapidjson::Value;

bool TextFits(const Value& value)
{
	return value.GetStringLength() <= LongestText;
}

// The game, or the reason the element cannot be one.
std::optional<std::string> DecodeGame(const Value& element, RegisteredGame& game)
{
	auto text = [&element](const char* key, std::string& out) -> std::optional<std::string> {
		const auto member = element.FindMember(key);
		if (member == element.MemberEnd())
			return std::string("missing key \"") + key + "\"";
		if (!member->value.IsString())
			return std::string("\"") + key + "\" is not a string";
		if (!TextFits(member->value))
			return std::string("\"") + key + "\" is longer than 4096 bytes";
		out.assign(member->value.GetString(), member->value.GetStringLength());
		return std::nullopt;
	};
	if (auto error = text("game_id", game.game_id))
		return error;
	if (auto error = text("host_name", game.host_name))
		return error;
	if (auto error = text("ip_address", game.ip_address))
		return error;
	const auto port = element.FindMember("port");
	if (port == element.MemberEnd())
		return "missing key \"port\"";
	if (!port->value.IsInt64())
		return "\"port\" is not an integer";
	game.port = port->value.GetInt64();
	const auto metadata = element.FindMember("metadata");
	if (metadata == element.MemberEnd())
		return "missing key \"metadata\"";
	if (!metadata->value.IsObject())
		return "\"metadata\" is not an object";
	for (const auto& entry : metadata->value.GetObject())
	{
		if (!entry.value.IsString())
			return "a value of \"metadata\" is not a string";
		if (!TextFits(entry.name) || !TextFits(entry.value))
			return "a text of \"metadata\" is longer than 4096 bytes";
		if (game.metadata.size() >= 64)
			return "\"metadata\" has more than 64 keys";
		game.metadata[std::string(entry.name.GetString(), entry.name.GetStringLength())] =
			std::string(entry.value.GetString(), entry.value.GetStringLength());
	}
	const auto lastSeen = element.FindMember("last_seen");
	if (lastSeen == element.MemberEnd())
		return "missing key \"last_seen\"";
	if (!lastSeen->value.IsNumber())
		return "\"last_seen\" is not a number";
	game.last_seen = lastSeen->value.GetDouble();
	game.id = NewGameID();
	return std::nullopt;
}

void Quote(std::string& out, const std::string& text)
{
	out += '"';
	out += text;
	out += '"';
}

}

DiscoverReply DecodeDiscoverReply(std::string_view body)
{
	DiscoverReply reply;
	if (body.size() > (1 << 20))
	{
		reply.error = "reply larger than 1 MiB";
		return reply;
	}
	rapidjson::Document document;
	// Iterative: a reply of nested brackets costs heap, never stack.
	document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
	if (document.HasParseError())
	{
		reply.error = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " (offset " +
			std::to_string(document.GetErrorOffset()) + ")";
		return reply;
	}
	if (!document.IsObject())
	{
		reply.kind = DiscoverReply::Kind::ignored;
		return reply;
	}
	const auto games = document.FindMember("games");
	if (games == document.MemberEnd() || !games->value.IsArray())
	{
		reply.kind = DiscoverReply::Kind::ignored;
		return reply;
	}
	for (const auto& element : games->value.GetArray())
	{
		if (!element.IsObject())
		{
			reply.kind = DiscoverReply::Kind::ignored;
			return reply;
		}
	}
	if (games->value.Size() > LargestGameCount)
	{
		reply.error = "more than 256 games";
		return reply;
	}
	reply.games.reserve(games->value.Size());
	for (const auto& element : games->value.GetArray())
	{
		RegisteredGame game;
		if (auto error = DecodeGame(element, game))
		{
			reply.error = "game " + std::to_string(reply.games.size()) + ": " + *error;
			reply.games.clear();
			return reply;
		}
		reply.games.push_back(std::move(game));
	}
	reply.kind = DiscoverReply::Kind::games;
	return reply;
}

std::string RegisteredGame::description() const
{
	std::string out = "RegisteredGame(id: " + id + ", game_id: ";
	Quote(out, game_id);
	out += ", host_name: ";
	Quote(out, host_name);
	out += ", ip_address: ";
	Quote(out, ip_address);
	out += ", port: " + std::to_string(port) + ", metadata: [";
	bool first = true;
	for (const auto& [key, value] : metadata)
	{
		if (!first)
			out += ", ";
		first = false;
		Quote(out, key);
		out += ": ";
		Quote(out, value);
	}
	if (metadata.empty())
		out += ':';
	char seen[32];
	snprintf(seen, sizeof seen, "%.17g", last_seen);
	out += std::string("], last_seen: ") + seen + ")";
	return out;
}

std::string DescribeGames(const std::vector<RegisteredGame>& games)
{
	std::string out = "[";
	for (size_t i = 0; i < games.size(); ++i)
	{
		if (i > 0)
			out += ", ";
		out += games[i].description();
	}
	return out + "]";
}

std::string RegisterBody(const std::string& gameID, const std::string& hostName, const std::string& address,
	int64_t port, const std::map<std::string, std::string>& metadata)
{
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
	writer.StartObject();
	writer.Key("game_id");
	writer.String(gameID.c_str(), rapidjson::SizeType(gameID.size()));
	writer.Key("host_name");
	writer.String(hostName.c_str(), rapidjson::SizeType(hostName.size()));
	writer.Key("ip_address");
	writer.String(address.c_str(), rapidjson::SizeType(address.size()));
	writer.Key("port");
	writer.Int64(port);
	writer.Key("metadata");
	writer.StartObject();
	for (const auto& [key, value] : metadata)
	{
		writer.Key(key.c_str(), rapidjson::SizeType(key.size()));
		writer.String(value.c_str(), rapidjson::SizeType(value.size()));
	}
	writer.EndObject();
	writer.EndObject();
	return std::string(buffer.GetString(), buffer.GetSize());
}

std::string GameIDBody(const std::string& gameID)
{
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
	writer.StartObject();
	writer.Key("game_id");
	writer.String(gameID.c_str(), rapidjson::SizeType(gameID.size()));
	writer.EndObject();
	return std::string(buffer.GetString(), buffer.GetSize());
}

std::string NewGameID()
{
	uuid_t uuid;
	uuid_generate_random(uuid);
	char text[37] = {};
	uuid_unparse_upper(uuid, text);
	return text;
}
