#include "multiplayer/central_registry_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shared/launcher_view_model.h"

namespace
{

void PrintLine(const std::string& line)
{
	std::fputs((line + "\n").c_str(), stdout);
	std::fflush(stdout);
}

}

std::string RegistryFailure(const HttpResponse& response)
{
	if (!response.transferred())
		return response.error;
	if (!response.succeeded())
		return "HTTP " + std::to_string(response.status);
	return {};
}

std::shared_ptr<CentralRegistryClient> CentralRegistryClient::make(Environment environment)
{
	return std::shared_ptr<CentralRegistryClient>(new CentralRegistryClient(std::move(environment)));
}

CentralRegistryClient& CentralRegistryClient::shared()
{
	// Kept for the process's life, so that the exit handler and a late
	// completion always find it.
	static std::shared_ptr<CentralRegistryClient>* client = [] {
		Environment environment;
		environment.settings = ServiceSettings::shared();
		environment.loop = &RunLoop::main();
		environment.http = &HttpClient::shared();
		auto* made = new std::shared_ptr<CentralRegistryClient>(make(std::move(environment)));
		// An ended game must not stay joinable until the registry expires it.
		std::atexit([] { CentralRegistryClient::shared().unregisterBeforeExit(); });
		return made;
	}();
	return **client;
}

CentralRegistryClient::CentralRegistryClient(Environment environment) : environment(std::move(environment))
{
	baseURL = this->environment.settings.registryBaseURL;
	serviceName = this->environment.settings.deviceName;
	if (!this->environment.interfaces)
		this->environment.interfaces = ReadNetworkInterfaces;
}

CentralRegistryClient::~CentralRegistryClient()
{
	if (heartbeatTimer != nullptr)
		heartbeatTimer->invalidate();
}

void CentralRegistryClient::log(const std::string& line) const
{
	if (environment.log)
		environment.log(line);
	else
		PrintLine(line);
}

bool CentralRegistryClient::checkVPNStatus()
{
	const auto interfaces = environment.interfaces();
	if (!interfaces)
		return false;
	const bool connected = FindTunnelAddress(*interfaces, environment.settings.vpnInterfacePatterns,
							   environment.settings.vpnSubnetPrefix)
							   .has_value();
	// The flag belongs to the run loop's thread, whichever thread asked.
	std::weak_ptr<CentralRegistryClient> weak = weak_from_this();
	environment.loop->post([weak, connected]() {
		if (auto client = weak.lock(); client != nullptr && client->isVPNConnected.get() != connected)
			client->isVPNConnected.set(connected);
	});
	return connected;
}

std::optional<std::string> CentralRegistryClient::deviceVPNAddress() const
{
	// There is no made-up address for a device without a tunnel address:
	// the registry would list a game nobody can reach.
	const auto interfaces = environment.interfaces();
	if (!interfaces)
		return std::nullopt;
	return FindTunnelAddress(*interfaces, environment.settings.vpnInterfacePatterns, environment.settings.vpnSubnetPrefix);
}

std::map<std::string, std::string> CentralRegistryClient::publishedMetadata() const
{
	std::map<std::string, std::string> metadata;
	if (launcherVM == nullptr || !launcherVM->selectedIWAD.get())
		return metadata;
	const VelmorFile& iwad = *launcherVM->selectedIWAD.get();
	metadata["iwadFilename"] = std::string(iwad.fileName());
	metadata["iwad"] = iwad.displayName();
	const auto& files = launcherVM->selectedExternalFiles.get();
	if (!files.empty())
	{
		std::string mods;
		for (const VelmorFile& file : files)
		{
			if (!mods.empty())
				mods += ',';
			mods += file.displayName();
		}
		metadata["mods"] = mods;
	}
	return metadata;
}

HttpRequest CentralRegistryClient::registryRequest(const char* method, const char* path, std::string body) const
{
	HttpRequest request;
	request.method = method;
	request.url = baseURL + path;
	// The registry lives inside the VPN and speaks plain HTTP, as the server
	// expects.
	request.scheme = HttpRequest::Scheme::http;
	request.timeout = 60;
	request.body = std::move(body);
	if (request.method == "POST")
		request.headers.push_back("Content-Type: application/json");
	return request;
}

bool CentralRegistryClient::send(const char* method, const char* path, std::string body, HttpClient::Completion completion)
{
	if (baseURL.empty())
	{
		log(NoRegistryLine);
		return false;
	}
	HttpRequest request = registryRequest(method, path, std::move(body));
	if (request.method != "POST")
	{
		environment.http->send(std::move(request), *environment.loop, std::move(completion));
		return true;
	}
	// A registry that is slow to answer must not pile up heartbeats: the
	// same request waiting already says the same when it goes out.
	const bool waiting = std::any_of(writes.begin(), writes.end(), [&request](const Write& write) {
		return write.request.url == request.url && write.request.body == request.body;
	});
	if (!waiting)
		writes.push_back({std::move(request), std::move(completion)});
	if (!writingPath)
		sendNextWrite();
	return true;
}

void CentralRegistryClient::sendNextWrite()
{
	if (writes.empty())
		return;
	Write next = std::move(writes.front());
	writes.pop_front();
	writingPath = next.request.url.substr(baseURL.size());
	writingBody = next.request.body;
	std::weak_ptr<CentralRegistryClient> weak = weak_from_this();
	writing = environment.http->send(std::move(next.request), *environment.loop,
		[weak, completion = std::move(next.completion)](HttpResponse response) {
			completion(std::move(response));
			if (auto client = weak.lock())
			{
				client->writingPath.reset();
				client->sendNextWrite();
			}
		});
}

void CentralRegistryClient::startPublishingWithPort(int32_t port)
{
	log("Registry: Starting to publish game on port " + std::to_string(port));
	// Without a registry no VPN was asked for: a game on the local network
	// is all there is.
	if (baseURL.empty())
	{
		log(NoRegistryLine);
		return;
	}
	if (!checkVPNStatus())
	{
		log("Registry: Not connected to VPN, cannot publish game");
		return;
	}
	// A game published before leaves the list first; it would otherwise stay
	// joinable under its old identifier.
	if (gameID)
	{
		stopHeartbeat();
		unregisterGame();
	}
	isHosting.set(true);
	gameID = NewGameID();
	const auto metadata = publishedMetadata();
	const std::string address = deviceVPNAddress().value_or("unknown");
	log("Registry: Device WireGuard IP: " + address);
	if (!gameID || address == "unknown")
	{
		log("Registry: Failed to publish - missing IP or game ID");
		return;
	}
	sendRegistration(*gameID, serviceName, address, port, metadata, true);
}

void CentralRegistryClient::registerGameWithHostName(const std::string& hostName, int64_t port,
	const std::map<std::string, std::string>& metadata)
{
	std::string description = "[";
	for (const auto& [key, value] : metadata)
		description += (description.size() > 1 ? ", \"" : "\"") + key + "\": \"" + value + "\"";
	log("Registry: Registering game with metadata: " + (metadata.empty() ? std::string("[:]") : description + "]"));
	if (gameID)
	{
		stopHeartbeat();
		unregisterGame();
	}
	isHosting.set(true);
	gameID = NewGameID();
	const std::string address = deviceVPNAddress().value_or("unknown");
	log("Registry: Device WireGuard IP: " + address);
	sendRegistration(*gameID, hostName, address, port, metadata, false);
}

void CentralRegistryClient::sendRegistration(const std::string& sentID, const std::string& hostName,
	const std::string& address, int64_t port, const std::map<std::string, std::string>& metadata, bool logBody)
{
	std::string body = RegisterBody(sentID, hostName, address, port, metadata);
	if (logBody)
		log("Register: about to register with data: " + body);
	std::weak_ptr<CentralRegistryClient> weak = weak_from_this();
	send("POST", "/register", std::move(body), [weak, sentID](HttpResponse response) {
		auto client = weak.lock();
		if (client == nullptr)
			return;
		if (const std::string failure = RegistryFailure(response); !failure.empty())
		{
			client->log("Registry: Registration error: " + failure);
			return;
		}
		client->log("Registry: Game registered successfully with ID: " + sentID);
		// A reply to an earlier registration starts no heartbeat for it.
		if (client->gameID == sentID)
			client->startHeartbeat();
	});
}

void CentralRegistryClient::startHeartbeat()
{
	log("Registry: Starting heartbeat timer");
	stopHeartbeat();
	std::weak_ptr<CentralRegistryClient> weak = weak_from_this();
	heartbeatTimer = environment.loop->scheduleTimer(HeartbeatInterval, true, [weak](Timer&) {
		if (auto client = weak.lock())
			client->sendHeartbeat();
	});
	sendHeartbeat();
}

void CentralRegistryClient::stopHeartbeat()
{
	if (heartbeatTimer == nullptr)
		return;
	log(heartbeatTimer->isValid() ? "Registry: Stopping valid heartbeat timer" : "Registry: Stopping invalid heartbeat timer");
	heartbeatTimer->invalidate();
	heartbeatTimer = nullptr;
}

void CentralRegistryClient::sendHeartbeat()
{
	if (!gameID)
		return;
	const std::string sentID = *gameID;
	log("Registry: Sending heartbeat for " + sentID);
	std::weak_ptr<CentralRegistryClient> weak = weak_from_this();
	send("POST", "/heartbeat", GameIDBody(sentID), [weak, sentID](HttpResponse response) {
		auto client = weak.lock();
		if (client == nullptr)
			return;
		if (const std::string failure = RegistryFailure(response); !failure.empty())
			client->log("Registry: Heartbeat error: " + failure);
		else
			client->log("Registry: Heartbeat successful for " + sentID);
	});
}

void CentralRegistryClient::stopPublishing()
{
	unregisterGame();
}

void CentralRegistryClient::unregisterGame()
{
	if (!gameID)
		return;
	const std::string sentID = *gameID;
	log("Registry: Unregistering game with ID: " + sentID);
	auto self = shared_from_this();
	send("POST", "/unregister", GameIDBody(sentID), [self, sentID](HttpResponse response) {
		if (const std::string failure = RegistryFailure(response); !failure.empty())
		{
			self->log("Registry: Unregistration error: " + failure);
			return;
		}
		self->log("Registry: Game unregistered successfully");
		// A game published again meanwhile keeps its heartbeat and state.
		if (self->gameID != sentID)
			return;
		self->stopHeartbeat();
		self->isHosting.set(false);
		self->gameID.reset();
	});
}

void CentralRegistryClient::unregisterBeforeExit(TimeInterval limit)
{
	if (!gameID)
		return;
	const std::string sentID = *gameID;
	if (heartbeatTimer != nullptr)
		heartbeatTimer->invalidate();
	heartbeatTimer = nullptr;
	const auto waitFor = [limit](const HttpClient::Finished& finished) -> std::optional<HttpResponse> {
		if (!finished.valid() ||
			finished.wait_for(std::chrono::duration<double>(limit)) != std::future_status::ready)
			return std::nullopt;
		try
		{
			return finished.get();
		}
		catch (const std::future_error&)
		{
			// The worker stopped before the transfer ended.
			return std::nullopt;
		}
	};
	// What is on its way reaches the registry before this, in order.
	std::optional<HttpResponse> response;
	const std::string body = GameIDBody(sentID);
	const bool unregisteringNow = writingPath == "/unregister" && writingBody == body;
	if (writingPath)
	{
		response = waitFor(writing);
		if (!response)
			log("Registry: " + *writingPath + " did not finish within " + std::to_string(int(limit)) + " s");
	}
	if (!unregisteringNow)
	{
		// The /unregister asked for and not yet sent goes out here instead.
		std::erase_if(writes, [this, &body](const Write& write) {
			return write.request.url == baseURL + "/unregister" && write.request.body == body;
		});
		log("Registry: Unregistering game with ID: " + sentID);
		if (baseURL.empty())
		{
			log(NoRegistryLine);
			return;
		}
		HttpRequest request = registryRequest("POST", "/unregister", body);
		request.timeout = limit;
		response = HttpClient::perform(request);
	}
	if (!response)
		return;
	if (const std::string failure = RegistryFailure(*response); !failure.empty())
	{
		log("Registry: Unregistration error: " + failure);
		return;
	}
	log("Registry: Game unregistered successfully");
	// No observer is told: nothing that watches the client outlives the
	// process's end.
	gameID.reset();
}

void CentralRegistryClient::discoverGames()
{
	const bool connected = checkVPNStatus();
	// Without a registry no VPN was asked for, and outside the VPN nothing
	// can be asked. The sheet asks every few seconds: why nothing was asked
	// is said when it is first so, not at every turn.
	const char* skipped = nullptr;
	if (baseURL.empty())
		skipped = NoRegistryLine;
	else if (!connected)
		skipped = "Registry: Not connected to VPN, skipping discovery";
	if (skipped != nullptr)
	{
		if (lastSkipped != skipped)
		{
			log("Registry: Discovering games...");
			log(skipped);
			lastSkipped = skipped;
		}
		std::weak_ptr<CentralRegistryClient> weak = weak_from_this();
		environment.loop->post([weak]() {
			if (auto client = weak.lock())
				client->availableGames.set({});
		});
		return;
	}
	lastSkipped.clear();
	log("Registry: Discovering games...");
	auto self = shared_from_this();
	send("GET", "/discover", {}, [self](HttpResponse response) {
		if (response.tooLarge)
		{
			self->log("Registry: JSON parsing error: " + response.error);
			return;
		}
		if (const std::string failure = RegistryFailure(response); !failure.empty())
		{
			self->log("Registry: Discovery error: " + failure);
			return;
		}
		if (response.body.empty())
		{
			self->log("Registry: No data returned from discovery");
			return;
		}
		DiscoverReply reply = DecodeDiscoverReply(response.body);
		if (reply.kind == DiscoverReply::Kind::failed)
		{
			self->log("Registry: JSON parsing error: " + reply.error);
			return;
		}
		if (reply.kind == DiscoverReply::Kind::ignored)
			return;
		self->log("Registry: Discovered " + std::to_string(reply.games.size()) + " games");
		self->log("Games: " + DescribeGames(reply.games));
		self->availableGames.set(std::move(reply.games));
	});
}
