#include "shared/multiplayer_config.h"

namespace
{

const PropertyValue* Required(const PropertyDictionary& object, const std::string& path, const char* key,
	DecodingError* error)
{
	const PropertyValue* value = object.find(key);
	if (value == nullptr)
		DecodingError::fail(error, DecodingError::Kind::KeyNotFound, path, std::string("No value for the key \"") + key + "\".");
	return value;
}

void Mismatch(DecodingError* error, const std::string& path, const char* expected)
{
	DecodingError::fail(error, DecodingError::Kind::TypeMismatch, path, std::string("Expected ") + expected + ".");
}

}

std::vector<std::string> MultiplayerConfig::engineArguments() const
{
	std::vector<std::string> words;
	if (const Player* joining = asPlayer())
	{
		words = {"-join", joining->joinIpAddress};
	}
	else if (const Host* hosting = asHost())
	{
		words = {"-host", std::to_string(hosting->numPlayers)};
		if (hosting->isDeathmatch)
			words.push_back("-deathmatch");
		if (hosting->mapName)
		{
			words.push_back("+map");
			words.push_back(*hosting->mapName);
		}
		if (hosting->skillLevel)
		{
			words.push_back("-skill");
			words.push_back(*hosting->skillLevel);
		}
	}
	words.push_back("-extratic");
	return words;
}

PropertyValue MultiplayerConfig::encoded() const
{
	if (const Player* joining = asPlayer())
		return PropertyDictionary{{"player", PropertyDictionary{{"joinIpAddress", joining->joinIpAddress}}}};
	const Host& hosting = std::get<Host>(choice);
	PropertyDictionary fields{{"numPlayers", hosting.numPlayers}, {"isDeathmatch", hosting.isDeathmatch}};
	if (hosting.mapName)
		fields.set("mapName", *hosting.mapName);
	if (hosting.skillLevel)
		fields.set("skillLevel", *hosting.skillLevel);
	return PropertyDictionary{{"host", fields}};
}

std::optional<MultiplayerConfig> MultiplayerConfig::decode(const PropertyValue& value, DecodingError* error)
{
	const PropertyDictionary* object = value.asDictionary();
	if (object == nullptr)
	{
		Mismatch(error, "", "an object");
		return std::nullopt;
	}
	const PropertyValue* host = object->find("host");
	const PropertyValue* player = object->find("player");
	if ((host != nullptr) == (player != nullptr))
	{
		DecodingError::fail(error, DecodingError::Kind::TypeMismatch, "", "Invalid number of keys found, expected one.");
		return std::nullopt;
	}
	if (player != nullptr)
	{
		const PropertyDictionary* fields = player->asDictionary();
		if (fields == nullptr)
		{
			Mismatch(error, "player", "an object");
			return std::nullopt;
		}
		const PropertyValue* address = Required(*fields, "player", "joinIpAddress", error);
		if (address == nullptr)
			return std::nullopt;
		if (address->asString() == nullptr)
		{
			Mismatch(error, "player.joinIpAddress", "a string");
			return std::nullopt;
		}
		return MultiplayerConfig::player(*address->asString());
	}
	const PropertyDictionary* fields = host->asDictionary();
	if (fields == nullptr)
	{
		Mismatch(error, "host", "an object");
		return std::nullopt;
	}
	const PropertyValue* count = Required(*fields, "host", "numPlayers", error);
	if (count == nullptr)
		return std::nullopt;
	if (count->asInteger() == nullptr)
	{
		Mismatch(error, "host.numPlayers", "an integer");
		return std::nullopt;
	}
	const PropertyValue* deathmatch = Required(*fields, "host", "isDeathmatch", error);
	if (deathmatch == nullptr)
		return std::nullopt;
	if (deathmatch->asBoolean() == nullptr)
	{
		Mismatch(error, "host.isDeathmatch", "a boolean");
		return std::nullopt;
	}
	Host decoded{*count->asInteger(), *deathmatch->asBoolean(), std::nullopt, std::nullopt};
	for (auto [key, field] : {std::pair{"mapName", &decoded.mapName}, std::pair{"skillLevel", &decoded.skillLevel}})
	{
		const PropertyValue* text = fields->find(key);
		if (text == nullptr)
			continue;
		if (text->asString() == nullptr)
		{
			Mismatch(error, std::string("host.") + key, "a string");
			return std::nullopt;
		}
		*field = *text->asString();
	}
	return MultiplayerConfig{decoded};
}
