#pragma once
// The games that other devices announce on the local network, as the
// multiplayer sheet lists them: one entry per service (name, type and
// domain), however many interfaces and protocols report it, in order of
// discovery. Each entry is resolved, and its resolver keeps following the
// service, so that a changed TXT record replaces the entry in place under a
// new id and the sheet redraws its row.
//
// Everything a service reports is outside input: a name that is not
// printable UTF-8 of at most 63 bytes leaves the service out, and an "iwad"
// or "mods" value that is not printable UTF-8 is dropped from its entry,
// each with one line. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/service_discovery.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"

struct DiscoveredService
{
	// A fresh random UUID each time the entry is made or replaced.
	std::string id;
	std::string name;
	std::string type;
	std::string domain;
	// Empty until resolved.
	std::string hostName;
	std::string address;
	int port = 0;
	// The latest record as received, and what it says once checked.
	TXTRecordData txtRecordData;
	TXTDictionary txtRecord;

	// The announced base game, when the record names one.
	std::optional<std::string> iwad() const;
	// The announced add-ons, in load order.
	std::vector<std::string> mods() const;
};

class BonjourServiceBrowser final : private ServiceBrowseSource::Listener
{
public:
	// Over the Avahi daemon on the main run loop.
	BonjourServiceBrowser();
	BonjourServiceBrowser(std::unique_ptr<ServiceBrowseSource> source, RunLoop& loop);
	~BonjourServiceBrowser();
	BonjourServiceBrowser(const BonjourServiceBrowser&) = delete;
	BonjourServiceBrowser& operator=(const BonjourServiceBrowser&) = delete;

	// A found service that has not resolved by then is reported as failed;
	// its entry stays.
	static constexpr TimeInterval resolveTimeout = 5.0;

	// What the sheet starts when it comes on screen and stops when it goes;
	// the browser itself never does either. Stopping keeps the list.
	class SearchControl
	{
	public:
		// "_mirel._tcp." in "local."; the trailing dots are optional.
		void searchForServices(std::string_view type, std::string_view domain);
		void stop();

	private:
		friend class BonjourServiceBrowser;
		explicit SearchControl(BonjourServiceBrowser& owner) : owner(owner) {}
		BonjourServiceBrowser& owner;
	};
	SearchControl serviceBrowser{*this};

	Observable<std::vector<DiscoveredService>> discoveredServices;
	// Why the search cannot look for games (no discovery daemon runs, or it
	// went away), from its failure until a search starts again.
	const std::optional<ServiceError>& searchFailure() const { return failure; }

private:
	struct Sighting
	{
		ServiceInstance instance;
		std::shared_ptr<Timer> resolveTimer;
		// Resolved, or its failure said: the time-out has nothing to add.
		bool settled = false;
	};

	void serviceFound(const ServiceInstance& instance) override;
	void serviceRemoved(const ServiceInstance& instance) override;
	void serviceResolved(const ServiceInstance& instance, const ResolvedService& service) override;
	void serviceNotResolved(const ServiceInstance& instance, const ServiceError& error) override;
	void searchFailed(const ServiceError& error) override;

	void forgetSightings();
	Sighting* sightingOf(const ServiceInstance& instance);
	std::optional<size_t> entryOf(const ServiceInstance& instance) const;

	std::unique_ptr<ServiceBrowseSource> source;
	RunLoop& loop;
	std::vector<Sighting> sightings;
	std::optional<ServiceError> failure;
};
