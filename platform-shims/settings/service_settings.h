#pragma once
// Where the outside services live and how to reach them: the game registry,
// the VPN subnet, the VPN configuration download with its credentials, the
// VPN app's page, the multiplayer status document. None of these is built
// into the program; all come from "mirel-services.ini" in the configuration
// folder, a file of "key = value" lines with "#" comment lines. A missing
// file, or a missing key, leaves that service unconfigured (an empty text),
// and its user says so when it is needed.
//
// The credentials count only when the file belongs to the user and no one
// else may read or write it (mode 0600 or stricter); otherwise they are
// ignored and one line names the file and its mode. No value of the file is
// ever written to the output: messages name the file, a line number or a
// key.

#include <string>
#include <vector>

struct ServiceSettings
{
	// registry.base_url: plain HTTP inside the VPN, no trailing slash.
	std::string registryBaseURL;
	// vpn.subnet_prefix: the first three octets and the dot, "10.7.0.".
	std::string vpnSubnetPrefix;
	// vpn.interface_patterns: parts of the names of tunnel interfaces, from a
	// comma-separated list (WireGuard's are wg0... on Linux).
	std::vector<std::string> vpnInterfacePatterns = {"utun", "tun", "wg"};
	// vpnconfig.url, vpnconfig.username, vpnconfig.password.
	std::string vpnConfigURL;
	std::string vpnConfigUsername;
	std::string vpnConfigPassword;
	// vpnapp.url: the page to get the VPN app from (the launcher falls back
	// on WireGuard's install page).
	std::string vpnAppURL;
	// status.url: the multiplayer status document.
	std::string statusURL;
	// tls.ca_file: a certificate authority trusted besides the system's.
	std::string tlsCAFile;
	// device_name: the name this device shows to others; the host name when
	// the file names none.
	std::string deviceName;

	// Reads the file; messages go to standard output.
	static ServiceSettings load(const std::string& path);
	// "mirel-services.ini" beside the user-defaults file.
	static std::string standardPath();
	// The standard file, read once.
	static const ServiceSettings& shared();
};
