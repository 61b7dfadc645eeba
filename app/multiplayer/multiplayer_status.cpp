#include "multiplayer/multiplayer_status.h"

#include <cstdio>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "settings/service_settings.h"

namespace
{

// The document is two flags; anything larger is not one.
constexpr size_t LargestDocument = 64 * 1024;

}

std::string MultiplayerStatusResponse::description() const
{
	return std::string("MultiplayerStatusResponse(mpAvailable: ") + (mpAvailable ? "true" : "false") +
		", mpAvailableZero: " + (mpAvailableZero ? "true" : "false") + ")";
}

std::string MultiplayerStatusResponse::encoded() const
{
	return std::string("{\"mp_available\":") + (mpAvailable ? "true" : "false") +
		",\"mp_available_zero\":" + (mpAvailableZero ? "true" : "false") + "}";
}

DecodedStatus DecodeMultiplayerStatus(std::string_view body)
{
	DecodedStatus decoded;
	if (body.size() > LargestDocument)
	{
		decoded.error = "the document is larger than 64 KiB";
		return decoded;
	}
	rapidjson::Document document;
	document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
	if (document.HasParseError())
	{
		decoded.error = std::string("the data is not valid JSON: ") +
			rapidjson::GetParseError_En(document.GetParseError()) + " (offset " +
			std::to_string(document.GetErrorOffset()) + ")";
		return decoded;
	}
	if (!document.IsObject())
	{
		decoded.error = "the document is not a JSON object";
		return decoded;
	}
	MultiplayerStatusResponse status;
	for (const auto& [key, field] : {std::pair{"mp_available", &status.mpAvailable},
			 std::pair{"mp_available_zero", &status.mpAvailableZero}})
	{
		const auto member = document.FindMember(key);
		if (member == document.MemberEnd())
		{
			decoded.error = std::string("no value for the key \"") + key + "\"";
			return decoded;
		}
		if (!member->value.IsBool())
		{
			decoded.error = std::string("the value of \"") + key + "\" is not a boolean";
			return decoded;
		}
		*field = member->value.GetBool();
	}
	decoded.status = status;
	return decoded;
}

std::shared_ptr<MultiplayerStatusManager> MultiplayerStatusManager::make(Environment environment)
{
	return std::shared_ptr<MultiplayerStatusManager>(new MultiplayerStatusManager(std::move(environment)));
}

std::shared_ptr<MultiplayerStatusManager> MultiplayerStatusManager::make()
{
	const ServiceSettings& settings = ServiceSettings::shared();
	Environment environment;
	environment.url = settings.statusURL;
	environment.caFile = settings.tlsCAFile;
	environment.loop = &RunLoop::main();
	environment.http = &HttpClient::shared();
	return make(std::move(environment));
}

MultiplayerStatusManager::MultiplayerStatusManager(Environment environment)
	: url(environment.url), environment(std::move(environment))
{
}

void MultiplayerStatusManager::fetchStatus()
{
	isLoading.set(true);
	error.set(std::nullopt);
	HttpRequest request;
	request.url = url;
	request.scheme = HttpRequest::Scheme::https;
	request.timeout = 60;
	request.caFile = environment.caFile;
	// Every fetch goes to the server.
	request.bypassCaches = true;
	std::weak_ptr<MultiplayerStatusManager> weak = weak_from_this();
	environment.http->send(std::move(request), *environment.loop, [weak](HttpResponse response) {
		auto manager = weak.lock();
		if (manager == nullptr)
			return;
		if (!response.transferred())
		{
			manager->error.set("Failed to fetch status: " + response.error);
		}
		else
		{
			// Whatever the status, the body decides: an error page is
			// refused by its content.
			DecodedStatus decoded = DecodeMultiplayerStatus(response.body);
			if (!decoded.status)
			{
				manager->error.set("Failed to fetch status: " + decoded.error);
			}
			else
			{
				const std::string line = "response status: " + decoded.status->description();
				if (manager->environment.log)
					manager->environment.log(line);
				else
				{
					std::fputs((line + "\n").c_str(), stdout);
					std::fflush(stdout);
				}
				manager->status.set(decoded.status);
			}
		}
		manager->isLoading.set(false);
	});
}
