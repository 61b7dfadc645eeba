// The registry's discovery reply on any bytes: a refusal names its reason, and
// an accepted list keeps within the reader's bounds and writes back as
// registration bodies that read again.

#include <cstdlib>

#include <rapidjson/document.h>

#include "multiplayer/registered_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const DiscoverReply reply = DecodeDiscoverReply(std::string_view(reinterpret_cast<const char*>(data), size));
	if (reply.kind == DiscoverReply::Kind::failed && reply.error.empty())
		abort();
	if (reply.kind != DiscoverReply::Kind::games && !reply.games.empty())
		abort();
	if (reply.games.size() > LargestGameCount)
		abort();
	for (const RegisteredGame& game : reply.games)
	{
		if (game.host_name.size() > LongestText || game.game_id.size() > LongestText || game.ip_address.size() > LongestText)
			abort();
		const std::string body = RegisterBody(game.game_id, game.host_name, game.ip_address, game.port, game.metadata);
		rapidjson::Document document;
		document.Parse(body.c_str(), body.size());
		if (document.HasParseError() || !document.IsObject())
			abort();
	}
	return 0;
}
