#include "multiplayer/bonjour_service_browser.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "multiplayer/avahi_discovery.h"
#include "shared/diagnostics.h"

namespace
{

// DNS-SD's limit for an instance name.
constexpr size_t MaxServiceNameSize = 63;
// And for a host name.
constexpr size_t MaxHostNameSize = 255;

std::string NewUUID()
{
	static std::mt19937_64 generator{std::random_device{}()};
	uint64_t high = generator();
	uint64_t low = generator();
	// Version 4, variant 1: a random UUID.
	high = (high & ~uint64_t(0xF000)) | 0x4000;
	low = (low & ~(uint64_t(0xC) << 60)) | (uint64_t(0x8) << 60);
	char text[37];
	snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(high >> 32), unsigned((high >> 16) & 0xFFFF),
		unsigned(high & 0xFFFF), unsigned(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
	return text;
}

std::string WithoutTrailingDot(std::string_view text)
{
	if (text.ends_with('.'))
		text.remove_suffix(1);
	return std::string(text);
}

bool SameService(const DiscoveredService& entry, const ServiceInstance& instance)
{
	return entry.name == instance.name && entry.type == instance.type && entry.domain == instance.domain;
}

}

std::optional<std::string> DiscoveredService::iwad() const
{
	const auto found = txtRecord.find(IWADKey);
	if (found == txtRecord.end())
		return std::nullopt;
	return found->second;
}

std::vector<std::string> DiscoveredService::mods() const
{
	const auto found = txtRecord.find(ModsKey);
	if (found == txtRecord.end())
		return {};
	return SplitModList(found->second);
}

BonjourServiceBrowser::BonjourServiceBrowser()
	: BonjourServiceBrowser(std::make_unique<AvahiServiceBrowseSource>(RunLoop::main()), RunLoop::main())
{
}

BonjourServiceBrowser::BonjourServiceBrowser(std::unique_ptr<ServiceBrowseSource> source, RunLoop& loop)
	: source(std::move(source)), loop(loop)
{
}

BonjourServiceBrowser::~BonjourServiceBrowser()
{
	source->stop();
	forgetSightings();
}

void BonjourServiceBrowser::SearchControl::searchForServices(std::string_view type, std::string_view domain)
{
	owner.source->stop();
	owner.forgetSightings();
	owner.failure.reset();
	owner.source->search(WithoutTrailingDot(type), WithoutTrailingDot(domain), owner);
}

void BonjourServiceBrowser::SearchControl::stop()
{
	owner.source->stop();
	owner.forgetSightings();
}

void BonjourServiceBrowser::forgetSightings()
{
	for (Sighting& sighting : sightings)
	{
		if (sighting.resolveTimer != nullptr)
			sighting.resolveTimer->invalidate();
	}
	sightings.clear();
}

BonjourServiceBrowser::Sighting* BonjourServiceBrowser::sightingOf(const ServiceInstance& instance)
{
	auto found = std::find_if(
		sightings.begin(), sightings.end(), [&](const Sighting& sighting) { return sighting.instance == instance; });
	return found == sightings.end() ? nullptr : &*found;
}

std::optional<size_t> BonjourServiceBrowser::entryOf(const ServiceInstance& instance) const
{
	const std::vector<DiscoveredService>& entries = discoveredServices.get();
	auto found = std::find_if(
		entries.begin(), entries.end(), [&](const DiscoveredService& entry) { return SameService(entry, instance); });
	if (found == entries.end())
		return std::nullopt;
	return size_t(found - entries.begin());
}

void BonjourServiceBrowser::serviceFound(const ServiceInstance& instance)
{
	if (instance.name.empty() || instance.name.size() > MaxServiceNameSize || !IsPrintableUTF8(instance.name))
	{
		LauncherLog("Ignored a found service whose name is not printable UTF-8 text of 1 to 63 bytes");
		return;
	}
	if (sightingOf(instance) != nullptr)
		return;
	sightings.push_back(Sighting{instance, nullptr, false});
	if (!entryOf(instance))
	{
		DiscoveredService entry;
		entry.id = NewUUID();
		entry.name = instance.name;
		entry.type = instance.type;
		entry.domain = instance.domain;
		discoveredServices.modify([&](std::vector<DiscoveredService>& entries) { entries.push_back(std::move(entry)); });
	}
	// An observer may have stopped the search while it was told.
	Sighting* sighting = sightingOf(instance);
	if (sighting == nullptr)
		return;
	// Before the resolution starts: a source may answer at once.
	sighting->resolveTimer = loop.scheduleTimer(resolveTimeout, false, [this, instance](Timer&) {
		Sighting* pending = sightingOf(instance);
		if (pending == nullptr || pending->settled)
			return;
		pending->settled = true;
		LauncherLog("Failed to resolve service: " + DescribeServiceError(ServiceError{ServiceTimeoutCode, "Timeout reached"}));
	});
	source->resolve(instance);
}

void BonjourServiceBrowser::serviceRemoved(const ServiceInstance& instance)
{
	auto found = std::find_if(
		sightings.begin(), sightings.end(), [&](const Sighting& sighting) { return sighting.instance == instance; });
	if (found == sightings.end())
		return;
	source->stopResolving(instance);
	if (found->resolveTimer != nullptr)
		found->resolveTimer->invalidate();
	sightings.erase(found);
	const bool stillSeen = std::any_of(sightings.begin(), sightings.end(), [&](const Sighting& sighting) {
		return sighting.instance.name == instance.name && sighting.instance.type == instance.type &&
			sighting.instance.domain == instance.domain;
	});
	const auto entry = entryOf(instance);
	if (stillSeen || !entry)
		return;
	discoveredServices.modify(
		[&](std::vector<DiscoveredService>& entries) { entries.erase(entries.begin() + ptrdiff_t(*entry)); });
}

void BonjourServiceBrowser::serviceResolved(const ServiceInstance& instance, const ResolvedService& service)
{
	Sighting* sighting = sightingOf(instance);
	const auto position = entryOf(instance);
	if (sighting == nullptr || !position)
		return;
	sighting->settled = true;
	if (sighting->resolveTimer != nullptr)
		sighting->resolveTimer->invalidate();

	const std::span<const uint8_t> received(
		service.txtRecord.data(), std::min(service.txtRecord.size(), MaxTXTRecordSize));
	TXTDictionary dictionary = DecodeTXTRecord(received);
	LauncherLog("TXT Record updated for service " + instance.name + ": " + DescribeTXTDictionary(dictionary));
	for (const std::string_view key : {IWADKey, ModsKey})
	{
		const auto value = dictionary.find(key);
		if (value != dictionary.end() && !IsPrintableUTF8(value->second))
		{
			LauncherLog("Ignored the TXT entry \"" + std::string(key) + "\" of service " + instance.name +
				": not printable UTF-8 text");
			dictionary.erase(value);
		}
	}

	DiscoveredService entry = discoveredServices.get()[*position];
	entry.id = NewUUID();
	const bool goodHost = service.hostName.size() <= MaxHostNameSize && IsPrintableUTF8(service.hostName);
	entry.hostName = goodHost ? service.hostName : std::string();
	entry.address = service.address;
	entry.port = service.port;
	entry.txtRecordData.assign(received.begin(), received.end());
	entry.txtRecord = std::move(dictionary);
	discoveredServices.modify(
		[&](std::vector<DiscoveredService>& entries) { entries[*position] = std::move(entry); });
}

void BonjourServiceBrowser::serviceNotResolved(const ServiceInstance& instance, const ServiceError& error)
{
	Sighting* sighting = sightingOf(instance);
	if (sighting == nullptr || sighting->settled)
		return;
	sighting->settled = true;
	if (sighting->resolveTimer != nullptr)
		sighting->resolveTimer->invalidate();
	LauncherLog("Failed to resolve service: " + DescribeServiceError(error));
}

void BonjourServiceBrowser::searchFailed(const ServiceError& error)
{
	LauncherLog("Failed to search for services: " + DescribeServiceError(error));
	failure = error;
}
