#pragma once
// What the announcer and the browser need of the network's service
// discovery, as two small interfaces: the real ones speak to the Avahi
// daemon (avahi_discovery.h), tests put in fakes. Every report arrives on
// the main thread, from the run loop.

#include <optional>
#include <string>
#include <string_view>

#include "multiplayer/txt_record.h"

// The wire identity of a hosted game: two builds find each other's games
// only if they agree on it.
inline constexpr std::string_view MirelServiceType = "_mirel._tcp";
inline constexpr std::string_view MirelServiceDomain = "local";
// The engine's default network port, which the bridge announces.
inline constexpr int MirelServicePort = 5029;

// What a failed step reports: the discovery service's error number and its
// text.
struct ServiceError
{
	int code = 0;
	std::string text;
};
// The number a resolution that took too long reports (Avahi's own).
inline constexpr int ServiceTimeoutCode = -15;
// The number a search reports where no discovery daemon runs (Avahi's own).
inline constexpr int ServiceNoDaemonCode = -26;
// The textual form for the log: ["code": -26] (Daemon not running).
std::string DescribeServiceError(const ServiceError& error);

struct AnnouncementRequest
{
	std::string name;
	std::string type{MirelServiceType};
	std::string domain{MirelServiceDomain};
	int port = MirelServicePort;
	// None: the announcement carries no TXT record at all.
	std::optional<TXTRecordData> txtRecord;
};

// Makes one announcement at a time.
class ServiceAnnouncer
{
public:
	class Listener
	{
	public:
		// The announcement is live under this name (the network may have
		// renamed it); the host name is empty when unknown.
		virtual void announcementPublished(const std::string& name, const std::string& hostName, int port) = 0;
		virtual void announcementFailed(const ServiceError& error) = 0;

	protected:
		~Listener() = default;
	};

	virtual ~ServiceAnnouncer() = default;
	// Starts announcing; the outcome reaches the listener, now or later.
	// Only one announcement is live: the caller withdraws the earlier one
	// first.
	virtual void announce(const AnnouncementRequest& request, Listener& listener) = 0;
	// Takes the announcement off the network; nothing when there is none.
	virtual void withdraw() = 0;
	virtual bool isAnnouncing() const = 0;
};

// One sighting of a service: the same service is seen once per network
// interface and protocol.
struct ServiceInstance
{
	std::string name;
	std::string type;
	std::string domain;
	int interfaceIndex = -1;
	int protocol = -1;

	bool operator==(const ServiceInstance&) const = default;
};

// What a resolution gives.
struct ResolvedService
{
	std::string hostName;
	std::string address;
	int port = 0;
	TXTRecordData txtRecord;
};

// Searches for services and resolves what it finds. A resolution stays
// running and reports again whenever the service's record changes.
class ServiceBrowseSource
{
public:
	class Listener
	{
	public:
		virtual void serviceFound(const ServiceInstance& instance) = 0;
		virtual void serviceRemoved(const ServiceInstance& instance) = 0;
		virtual void serviceResolved(const ServiceInstance& instance, const ResolvedService& service) = 0;
		virtual void serviceNotResolved(const ServiceInstance& instance, const ServiceError& error) = 0;
		// The search could not start or has ended for good.
		virtual void searchFailed(const ServiceError& error) = 0;

	protected:
		~Listener() = default;
	};

	virtual ~ServiceBrowseSource() = default;
	virtual void search(const std::string& type, const std::string& domain, Listener& listener) = 0;
	// Ends the search and every resolution.
	virtual void stop() = 0;
	virtual void resolve(const ServiceInstance& instance) = 0;
	virtual void stopResolving(const ServiceInstance& instance) = 0;
};
