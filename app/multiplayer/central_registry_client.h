#pragma once
// The game registry inside the VPN: a hosted game is registered there and
// kept alive by a heartbeat every 15 s; the multiplayer sheet asks it for the
// list of games. The device counts as inside the VPN when a tunnel
// interface holds an address in the VPN's subnet.
//
// Every state change, and every completion, runs on the run loop's thread
// (the main thread); only the transfers run on the HTTP client's worker.
// checkVPNStatus alone may be called from any thread: it only reads the
// interface list and posts its result. What the registry is told of the
// game (register, heartbeat, unregister) goes out one request at a time, in
// the order it was asked for, so that it never hears of a new game before
// the old one has left; the list of games is asked for beside them. Every outcome is one line of the log,
// each beginning "Registry: ". Replies are read as hostile (see
// registered_game.h), and an HTTP status outside 200-299 is a failure.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/http_client.h"
#include "multiplayer/network_interfaces.h"
#include "multiplayer/registered_game.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "settings/service_settings.h"

class LauncherViewModel;

class CentralRegistryClient : public std::enable_shared_from_this<CentralRegistryClient>
{
public:
	using Log = std::function<void(const std::string&)>;

	struct Environment
	{
		ServiceSettings settings;
		RunLoop* loop = nullptr;
		HttpClient* http = nullptr;
		InterfaceList interfaces = ReadNetworkInterfaces;
		// One line, without its line break; standard output when empty.
		Log log;
	};

	static constexpr TimeInterval HeartbeatInterval = 15;
	static constexpr const char* NoRegistryLine = "Registry: no registry address configured";
	// How long a process that ends waits for its game to leave the list.
	static constexpr TimeInterval ExitUnregisterLimit = 2;

	static std::shared_ptr<CentralRegistryClient> make(Environment environment);
	// The process's client, over the settings file, the main run loop and
	// the shared HTTP client. It unregisters its game when the process ends.
	static CentralRegistryClient& shared();

	~CentralRegistryClient();

	// The registry's address: plain HTTP inside the VPN, no trailing slash.
	std::string baseURL;
	// The last list from the registry, in reply order.
	Observable<std::vector<RegisteredGame>> availableGames;
	// From the start of publishing until the game is unregistered.
	Observable<bool> isHosting{false};
	Observable<bool> isVPNConnected{false};
	std::optional<std::string> gameID;
	std::shared_ptr<Timer> heartbeatTimer;
	// The launcher's selection, read when publishing.
	std::shared_ptr<LauncherViewModel> launcherVM;
	// The host_name sent when publishing; the sheet sets the host's
	// display name.
	std::string serviceName;

	// Checks the VPN, registers this device's game (unregistering one
	// registered before) and starts the heartbeat; without a registry it
	// only says so.
	void startPublishingWithPort(int32_t port);
	// Both unregister the game when one is registered.
	void stopPublishing();
	void unregisterGame();
	// Registers with the given name and metadata, without the VPN checks.
	void registerGameWithHostName(const std::string& hostName, int64_t port,
		const std::map<std::string, std::string>& metadata);
	// Replaces availableGames with the registry's list when the reply is
	// good; empties it when there is no registry or the device is outside
	// the VPN, which it says once until a discovery goes out again.
	void discoverGames();
	// Whether a tunnel interface holds a VPN address; isVPNConnected
	// follows on the run loop.
	bool checkVPNStatus();
	// For the moment the process ends: unregisters the game, if any, on the
	// calling thread, waiting at most limit seconds for the request on its
	// way and as long again for its own. A game whose /unregister was asked
	// for already is not unregistered twice: that request is waited for, or,
	// while it has not gone out, sent here in its place.
	void unregisterBeforeExit(TimeInterval limit = ExitUnregisterLimit);

	// The metadata a published game carries: the selected base game's file
	// name and title and the add-ons' titles.
	std::map<std::string, std::string> publishedMetadata() const;

private:
	explicit CentralRegistryClient(Environment environment);

	void startHeartbeat();
	void stopHeartbeat();
	void sendHeartbeat();
	std::optional<std::string> deviceVPNAddress() const;
	void sendRegistration(const std::string& sentID, const std::string& hostName, const std::string& address,
		int64_t port, const std::map<std::string, std::string>& metadata, bool logBody);
	// Sends the request to the registry, or says that there is no registry
	// and returns false. A POST waits behind the POSTs asked for before it.
	bool send(const char* method, const char* path, std::string body, HttpClient::Completion completion);
	HttpRequest registryRequest(const char* method, const char* path, std::string body) const;
	void sendNextWrite();
	void log(const std::string& line) const;

	struct Write
	{
		HttpRequest request;
		HttpClient::Completion completion;
	};
	Environment environment;
	std::deque<Write> writes;
	// The POST on its way, if any, with its path, its body and when the
	// worker was done with it.
	std::optional<std::string> writingPath;
	std::string writingBody;
	HttpClient::Finished writing;
	// Why the last discoveries asked nothing; empty after one that asked.
	std::string lastSkipped;
};

// "HTTP <code>" for a reply outside 200-299, the transfer's error when there
// was none; empty for a success.
std::string RegistryFailure(const HttpResponse& response);
