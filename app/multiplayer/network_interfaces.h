#pragma once
// The device's network interfaces and their addresses, as the VPN check reads
// them. The check takes the list through a function, so that a test can hand
// it any set of interfaces or a failure.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct InterfaceAddress
{
	std::string name;
	// AF_INET, AF_INET6, ...
	int family = 0;
	// The numeric host text ("10.7.0.5", "fe80::1").
	std::string address;
};

// The list, or nothing when it cannot be read.
using InterfaceList = std::function<std::optional<std::vector<InterfaceAddress>>()>;

// The system's list (getifaddrs); entries without a name or an address are
// left out.
std::optional<std::vector<InterfaceAddress>> ReadNetworkInterfaces();

// The numeric address of the first IPv4 entry whose name contains one of the
// patterns and whose address begins with the prefix; nothing when none does.
std::optional<std::string> FindTunnelAddress(const std::vector<InterfaceAddress>& interfaces,
	const std::vector<std::string>& namePatterns, const std::string& prefix);
