#pragma once
// The multiplayer sheet's online section without its drawing: the header's
// connection status, which content and which list area show, the VPN app's
// page and the download of the VPN configuration.
//
// The configuration holds the device's private key. It is fetched over
// HTTPS only, with the server's certificate checked and the credentials
// from the settings file sent only to that server; they are never logged or
// shown. It is saved under a name of the program's making in a folder only
// the user can enter, with a mode only the user can read, and it is never
// run. The saved path goes to the sheet, which offers it to the user.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "multiplayer/central_registry_client.h"
#include "multiplayer/http_client.h"
#include "multiplayer/multiplayer_status.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "settings/service_settings.h"

enum class StatusColor
{
	green,
	red,
};

struct SectionHeader
{
	std::string title = "Online Multiplayer";
	std::string statusText;
	StatusColor color = StatusColor::red;
};

class OnlineMultiplayerSection : public std::enable_shared_from_this<OnlineMultiplayerSection>
{
public:
	struct Environment
	{
		ServiceSettings settings;
		RunLoop* loop = nullptr;
		HttpClient* http = nullptr;
		// Where configurations are saved (made with mode 0700).
		std::string configurationFolder;
		// Today's local date as eight digits, yyyyMMdd.
		std::function<std::string()> dateStamp;
		// Opens the VPN app's page (only https addresses).
		std::function<bool(const std::string&)> openURL;
	};

	static constexpr const char* UnavailableText = "Online Multiplayer is not available at this time.";
	static constexpr const char* ExplanationText =
		"For multiplayer over the internet, use WireGuard's tools or the desktop's network settings to connect to the "
		"Mirel private network.";
	static constexpr const char* ConnectPromptText = "Please connect to our WireGuard VPN network first.";
	static constexpr const char* NoGamesText = "No VPN games found";

	static std::shared_ptr<OnlineMultiplayerSection> make(Environment environment,
		std::shared_ptr<CentralRegistryClient> registry, std::shared_ptr<MultiplayerStatusManager> statusManager);
	// Over the settings file, the main run loop, the shared HTTP client, the
	// data folder's "vpn" and the desktop's opener.
	static std::shared_ptr<OnlineMultiplayerSection> make(std::shared_ptr<CentralRegistryClient> registry,
		std::shared_ptr<MultiplayerStatusManager> statusManager);

	// The download's error text, under the download button.
	Observable<std::optional<std::string>> wireGuardConfigError;
	// The configuration just saved, for the sheet to offer to the user.
	Observable<std::optional<std::string>> sharedConfigurationPath;

	// Only a status document that says so makes online play available.
	bool onlineAvailable() const;
	SectionHeader header() const;

	enum class ListArea
	{
		connectPrompt,
		noGames,
		games,
	};
	ListArea listArea() const;
	// The text of the list area; empty when it shows the games.
	std::string listAreaText() const;

	// Where the VPN app comes from when the settings name no page: WireGuard's
	// own install page, which lists the package of each Linux distribution.
	static constexpr const char* VPNInstallPageURL = "https://www.wireguard.com/install/";

	// The "Get WireGuard" button: opens the settings' VPN app page, or
	// WireGuard's install page; an address that is not https does nothing.
	void openVPNApp();
	// The download button.
	void downloadVPNConfiguration();

	const std::shared_ptr<CentralRegistryClient> registry;
	const std::shared_ptr<MultiplayerStatusManager> statusManager;

private:
	OnlineMultiplayerSection(Environment environment, std::shared_ptr<CentralRegistryClient> registry,
		std::shared_ptr<MultiplayerStatusManager> statusManager);
	void handleVPNConfigurationReply(HttpResponse response);

	Environment environment;
};

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool IsValidUTF8(std::string_view text);

// Writes the text as folder/"Mirel-WireGuard-<date>.conf", mode 0600, by way
// of a fresh temporary file and a rename; the folder is made with mode 0700
// and must be a real folder of this user. Gives the path, or the reason it
// could not be written.
struct SavedConfiguration
{
	std::string path;
	std::string error;
};
SavedConfiguration SaveVPNConfiguration(const std::string& folder, const std::string& date, std::string_view text);

// Today's local date, yyyyMMdd.
std::string LocalDateStamp();
