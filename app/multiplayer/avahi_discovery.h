#pragma once
// The announcer and the browse source over the Avahi daemon, reached
// through D-Bus. Without a running daemon (or without D-Bus) a start reports
// Avahi's error once to its listener and nothing else happens: no retry, no
// polling; the next start tries again.

#include <memory>
#include <optional>
#include <vector>

#include "multiplayer/avahi_poll.h"
#include "multiplayer/service_discovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>

class AvahiServiceAnnouncer final : public ServiceAnnouncer
{
public:
	explicit AvahiServiceAnnouncer(RunLoop& loop);
	~AvahiServiceAnnouncer() override;

	void announce(const AnnouncementRequest& request, Listener& listener) override;
	void withdraw() override;
	bool isAnnouncing() const override { return current.has_value(); }

private:
	static void ClientChanged(AvahiClient* client, AvahiClientState state, void* self);
	static void GroupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);
	void addServices(AvahiClient* client);
	void fail(int error);

	RunLoopAvahiPoll poll;
	AvahiClient* client = nullptr;
	AvahiEntryGroup* group = nullptr;
	std::optional<AnnouncementRequest> current;
	Listener* listener = nullptr;
};

// Searches and resolves over IPv4, the only protocol over which the engine
// reaches a host: games are seen, and resolve to addresses, over IPv4 alone.
class AvahiServiceBrowseSource final : public ServiceBrowseSource
{
public:
	explicit AvahiServiceBrowseSource(RunLoop& loop);
	~AvahiServiceBrowseSource() override;

	void search(const std::string& type, const std::string& domain, Listener& listener) override;
	void stop() override;
	void resolve(const ServiceInstance& instance) override;
	void stopResolving(const ServiceInstance& instance) override;

private:
	static void ClientChanged(AvahiClient* client, AvahiClientState state, void* self);
	static void BrowserChanged(AvahiServiceBrowser* browser, AvahiIfIndex interfaceIndex, AvahiProtocol protocol,
		AvahiBrowserEvent event, const char* name, const char* type, const char* domain, AvahiLookupResultFlags flags,
		void* self);
	static void ResolverChanged(AvahiServiceResolver* resolver, AvahiIfIndex interfaceIndex, AvahiProtocol protocol,
		AvahiResolverEvent event, const char* name, const char* type, const char* domain, const char* hostName,
		const AvahiAddress* address, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags flags, void* self);
	bool connect();

	struct Resolution
	{
		ServiceInstance instance;
		AvahiServiceResolver* resolver;
	};

	RunLoopAvahiPoll poll;
	AvahiClient* client = nullptr;
	AvahiServiceBrowser* browser = nullptr;
	std::vector<Resolution> resolutions;
	Listener* listener = nullptr;
};
