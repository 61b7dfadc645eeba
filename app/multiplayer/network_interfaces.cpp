#include "multiplayer/network_interfaces.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>

std::optional<std::vector<InterfaceAddress>> ReadNetworkInterfaces()
{
	ifaddrs* list = nullptr;
	if (getifaddrs(&list) != 0)
		return std::nullopt;
	std::vector<InterfaceAddress> interfaces;
	for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
	{
		if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr)
			continue;
		const int family = entry->ifa_addr->sa_family;
		socklen_t length = 0;
		if (family == AF_INET)
			length = sizeof(sockaddr_in);
		else if (family == AF_INET6)
			length = sizeof(sockaddr_in6);
		else
			continue;
		char host[NI_MAXHOST] = {};
		if (getnameinfo(entry->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
			continue;
		interfaces.push_back({entry->ifa_name, family, host});
	}
	freeifaddrs(list);
	return interfaces;
}

std::optional<std::string> FindTunnelAddress(const std::vector<InterfaceAddress>& interfaces,
	const std::vector<std::string>& namePatterns, const std::string& prefix)
{
	// Without a prefix every address would match; no subnet means no VPN.
	if (prefix.empty())
		return std::nullopt;
	for (const InterfaceAddress& entry : interfaces)
	{
		if (entry.family != AF_INET)
			continue;
		bool tunnel = false;
		for (const std::string& pattern : namePatterns)
			tunnel = tunnel || (!pattern.empty() && entry.name.find(pattern) != std::string::npos);
		if (tunnel && entry.address.compare(0, prefix.size(), prefix) == 0)
			return entry.address;
	}
	return std::nullopt;
}
