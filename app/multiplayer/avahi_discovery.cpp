#include "multiplayer/avahi_discovery.h"

#include <algorithm>

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

namespace
{

ServiceError ErrorOf(int code)
{
	return ServiceError{code, avahi_strerror(code)};
}

// Avahi's strings, with nothing for a missing one.
std::string Text(const char* text)
{
	return text == nullptr ? std::string() : std::string(text);
}

}

AvahiServiceAnnouncer::AvahiServiceAnnouncer(RunLoop& loop) : poll(loop) {}

AvahiServiceAnnouncer::~AvahiServiceAnnouncer()
{
	// Freeing the client frees its groups and its watches on the loop.
	if (client != nullptr)
		avahi_client_free(client);
}

void AvahiServiceAnnouncer::announce(const AnnouncementRequest& request, Listener& newListener)
{
	withdraw();
	current = request;
	listener = &newListener;
	// A client whose daemon went away cannot recover; a new one asks again.
	if (client != nullptr && avahi_client_get_state(client) == AVAHI_CLIENT_FAILURE)
	{
		avahi_client_free(client);
		client = nullptr;
	}
	if (client == nullptr)
	{
		int error = 0;
		client = avahi_client_new(poll.api(), AvahiClientFlags(0), ClientChanged, this, &error);
		if (client == nullptr)
		{
			fail(error);
			return;
		}
	}
	if (avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING && group == nullptr)
		addServices(client);
}

void AvahiServiceAnnouncer::withdraw()
{
	if (group != nullptr)
	{
		avahi_entry_group_reset(group);
		avahi_entry_group_free(group);
		group = nullptr;
	}
	current.reset();
	listener = nullptr;
}

void AvahiServiceAnnouncer::fail(int error)
{
	Listener* told = listener;
	// The group may be the one reporting: it is freed by the next withdraw,
	// outside its own callback.
	current.reset();
	listener = nullptr;
	if (told != nullptr)
		told->announcementFailed(ErrorOf(error));
}

void AvahiServiceAnnouncer::addServices(AvahiClient* avahiClient)
{
	if (group == nullptr)
	{
		group = avahi_entry_group_new(avahiClient, GroupChanged, this);
		if (group == nullptr)
		{
			fail(avahi_client_errno(avahiClient));
			return;
		}
	}
	AvahiStringList* txt = nullptr;
	if (current->txtRecord && !current->txtRecord->empty() &&
		avahi_string_list_parse(current->txtRecord->data(), current->txtRecord->size(), &txt) < 0)
		txt = nullptr;
	// The network may hold the name already: the next free one is taken,
	// as "Name #2", "Name #3" ...
	int result = AVAHI_ERR_COLLISION;
	for (int attempt = 0; attempt < 100 && result == AVAHI_ERR_COLLISION; attempt++)
	{
		result = avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
			current->name.c_str(), current->type.c_str(), current->domain.c_str(), nullptr, uint16_t(current->port), txt);
		if (result == AVAHI_ERR_COLLISION)
		{
			char* alternative = avahi_alternative_service_name(current->name.c_str());
			current->name = alternative;
			avahi_free(alternative);
		}
	}
	avahi_string_list_free(txt);
	if (result >= 0)
		result = avahi_entry_group_commit(group);
	if (result < 0)
		fail(result);
}

void AvahiServiceAnnouncer::ClientChanged(AvahiClient* avahiClient, AvahiClientState state, void* self)
{
	auto* announcer = static_cast<AvahiServiceAnnouncer*>(self);
	switch (state)
	{
	case AVAHI_CLIENT_S_RUNNING:
		// Also called from within avahi_client_new, before the client is
		// stored: the argument is the one to use.
		if (announcer->current && announcer->group == nullptr)
			announcer->addServices(avahiClient);
		break;
	case AVAHI_CLIENT_S_COLLISION:
	case AVAHI_CLIENT_S_REGISTERING:
		// The host is being renamed: the records go, and come back once the
		// client runs again.
		if (announcer->group != nullptr)
		{
			avahi_entry_group_free(announcer->group);
			announcer->group = nullptr;
		}
		break;
	case AVAHI_CLIENT_FAILURE:
		if (announcer->current)
			announcer->fail(avahi_client_errno(avahiClient));
		break;
	case AVAHI_CLIENT_CONNECTING:
		break;
	}
}

void AvahiServiceAnnouncer::GroupChanged(AvahiEntryGroup* avahiGroup, AvahiEntryGroupState state, void* self)
{
	auto* announcer = static_cast<AvahiServiceAnnouncer*>(self);
	if (!announcer->current)
		return;
	AvahiClient* avahiClient = avahi_entry_group_get_client(avahiGroup);
	switch (state)
	{
	case AVAHI_ENTRY_GROUP_ESTABLISHED:
		if (announcer->listener != nullptr)
			announcer->listener->announcementPublished(
				announcer->current->name, Text(avahi_client_get_host_name_fqdn(avahiClient)), announcer->current->port);
		break;
	case AVAHI_ENTRY_GROUP_COLLISION:
	{
		char* alternative = avahi_alternative_service_name(announcer->current->name.c_str());
		announcer->current->name = alternative;
		avahi_free(alternative);
		avahi_entry_group_reset(avahiGroup);
		announcer->addServices(avahiClient);
		break;
	}
	case AVAHI_ENTRY_GROUP_FAILURE:
		announcer->fail(avahi_client_errno(avahiClient));
		break;
	case AVAHI_ENTRY_GROUP_UNCOMMITED:
	case AVAHI_ENTRY_GROUP_REGISTERING:
		break;
	}
}

AvahiServiceBrowseSource::AvahiServiceBrowseSource(RunLoop& loop) : poll(loop) {}

AvahiServiceBrowseSource::~AvahiServiceBrowseSource()
{
	stop();
	if (client != nullptr)
		avahi_client_free(client);
}

bool AvahiServiceBrowseSource::connect()
{
	if (client != nullptr && avahi_client_get_state(client) == AVAHI_CLIENT_FAILURE)
	{
		avahi_client_free(client);
		client = nullptr;
	}
	if (client != nullptr)
		return true;
	int error = 0;
	client = avahi_client_new(poll.api(), AvahiClientFlags(0), ClientChanged, this, &error);
	if (client == nullptr && listener != nullptr)
		listener->searchFailed(ErrorOf(error));
	return client != nullptr;
}

void AvahiServiceBrowseSource::search(const std::string& type, const std::string& domain, Listener& newListener)
{
	stop();
	listener = &newListener;
	if (!connect())
		return;
	// The engine reaches its host over IPv4 only. A game is also seen over
	// IPv6, where its host's IPv4 address is not announced: that sighting
	// would resolve to an address the engine cannot reach, or not at all,
	// and the list's entry holds whichever resolution came last.
	browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, type.c_str(), domain.c_str(),
		AvahiLookupFlags(0), BrowserChanged, this);
	if (browser == nullptr)
		listener->searchFailed(ErrorOf(avahi_client_errno(client)));
}

void AvahiServiceBrowseSource::stop()
{
	for (const Resolution& resolution : resolutions)
		avahi_service_resolver_free(resolution.resolver);
	resolutions.clear();
	if (browser != nullptr)
		avahi_service_browser_free(browser);
	browser = nullptr;
}

void AvahiServiceBrowseSource::resolve(const ServiceInstance& instance)
{
	if (client == nullptr)
		return;
	stopResolving(instance);
	// An IPv4 address, as the search (see there).
	AvahiServiceResolver* resolver = avahi_service_resolver_new(client, instance.interfaceIndex, instance.protocol,
		instance.name.c_str(), instance.type.c_str(), instance.domain.c_str(), AVAHI_PROTO_INET, AvahiLookupFlags(0),
		ResolverChanged, this);
	if (resolver == nullptr)
	{
		if (listener != nullptr)
			listener->serviceNotResolved(instance, ErrorOf(avahi_client_errno(client)));
		return;
	}
	resolutions.push_back(Resolution{instance, resolver});
}

void AvahiServiceBrowseSource::stopResolving(const ServiceInstance& instance)
{
	auto found = std::find_if(resolutions.begin(), resolutions.end(),
		[&](const Resolution& resolution) { return resolution.instance == instance; });
	if (found == resolutions.end())
		return;
	avahi_service_resolver_free(found->resolver);
	resolutions.erase(found);
}

void AvahiServiceBrowseSource::ClientChanged(AvahiClient* avahiClient, AvahiClientState state, void* self)
{
	auto* source = static_cast<AvahiServiceBrowseSource*>(self);
	// The daemon went away: the search is over until the next one.
	if (state == AVAHI_CLIENT_FAILURE && source->browser != nullptr && source->listener != nullptr)
		source->listener->searchFailed(ErrorOf(avahi_client_errno(avahiClient)));
}

void AvahiServiceBrowseSource::BrowserChanged(AvahiServiceBrowser* avahiBrowser, AvahiIfIndex interfaceIndex,
	AvahiProtocol protocol, AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
	AvahiLookupResultFlags, void* self)
{
	auto* source = static_cast<AvahiServiceBrowseSource*>(self);
	if (source->listener == nullptr)
		return;
	const ServiceInstance instance{Text(name), Text(type), Text(domain), interfaceIndex, protocol};
	switch (event)
	{
	case AVAHI_BROWSER_NEW:
		source->listener->serviceFound(instance);
		break;
	case AVAHI_BROWSER_REMOVE:
		source->listener->serviceRemoved(instance);
		break;
	case AVAHI_BROWSER_FAILURE:
		source->listener->searchFailed(
			ErrorOf(avahi_client_errno(avahi_service_browser_get_client(avahiBrowser))));
		break;
	case AVAHI_BROWSER_ALL_FOR_NOW:
	case AVAHI_BROWSER_CACHE_EXHAUSTED:
		break;
	}
}

void AvahiServiceBrowseSource::ResolverChanged(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
	AvahiResolverEvent event, const char*, const char*, const char*, const char* hostName, const AvahiAddress* address,
	uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* self)
{
	auto* source = static_cast<AvahiServiceBrowseSource*>(self);
	auto found = std::find_if(source->resolutions.begin(), source->resolutions.end(),
		[&](const Resolution& resolution) { return resolution.resolver == resolver; });
	if (found == source->resolutions.end() || source->listener == nullptr)
		return;
	const ServiceInstance instance = found->instance;
	if (event == AVAHI_RESOLVER_FAILURE)
	{
		source->listener->serviceNotResolved(
			instance, ErrorOf(avahi_client_errno(avahi_service_resolver_get_client(resolver))));
		return;
	}
	ResolvedService service;
	service.hostName = Text(hostName);
	if (address != nullptr)
	{
		char text[AVAHI_ADDRESS_STR_MAX] = {};
		avahi_address_snprint(text, sizeof text, address);
		service.address = text;
	}
	service.port = port;
	// The wire form, read by the same reader as every other record; no
	// record holds more than 65,535 bytes.
	service.txtRecord.resize(MaxTXTRecordSize);
	service.txtRecord.resize(avahi_string_list_serialize(txt, service.txtRecord.data(), service.txtRecord.size()));
	source->listener->serviceResolved(instance, service);
}
