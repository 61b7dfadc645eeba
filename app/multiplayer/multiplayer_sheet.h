#pragma once
// The sheet in which the user sets up a network game before launching: the
// link to the instructions, the online section with the registry's games,
// the hosting form and, while not hosting, the games announced on the local
// network with a field for a host name. It talks to the launcher only
// through the view model: it writes multiplayerConfig (and, joining a
// registry game, the selected base game and add-ons) and starts the engine
// through the launch action when hosting or joining a registry game.
//
// While its content is on screen it checks the VPN every 2 s, asks the
// registry for games every 5 s (twice at once on coming on screen), browses
// the local network and fetches the status document once; leaving the
// screen stops all of it.
//
// A form that cannot make a game stores nothing: a player count outside 1
// to 8 while hosting, or a host that is not an IPv4 address or a plain host
// name with an optional ":port" (CheckJoinHost; the field then says why).
// Such a field shows as invalid and "Start Hosting" is off.
//
// The screen's state and actions without its drawing; main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defaults/user_defaults.h"
#include "multiplayer/bonjour_service_browser.h"
#include "multiplayer/central_registry_client.h"
#include "multiplayer/information_views.h"
#include "multiplayer/mod_file_checker.h"
#include "multiplayer/multiplayer_status.h"
#include "multiplayer/online_section.h"
#include "multiplayer/online_section_screen.h"
#include "multiplayer/registry_game_row.h"
#include "runloop/cancellable.h"
#include "runloop/run_loop.h"
#include "shared/colored_text.h"
#include "shared/launcher_view_model.h"
#include "shared/multiplayer_config.h"
#include "shared/screen_text.h"

class MultiplayerSheetView
{
public:
	static constexpr const char* titleText = "Multiplayer Options";
	static constexpr const char* doneText = "Done";
	static constexpr const char* instructionsLinkText = "View Instructions";
	static constexpr const char* hostingHeader = "Hosting";
	static constexpr const char* startAsHostText = "Start as Host";
	static constexpr const char* startHostingText = "Start Hosting";
	static constexpr const char* displayNameText = "Display Name";
	static constexpr const char* numPlayersText = "Number of players";
	static constexpr const char* startMapPlaceholder = "Starting map (optional)";
	static constexpr const char* skillLevelPlaceholder = "Skill level (optional)";
	static constexpr const char* deathmatchText = "Deathmatch";
	static constexpr const char* localHeader = "Local WiFi Network";
	static constexpr const char* localExplanation =
		"Hosts that started a game on Mirel on the same WiFi network will automatically appear here.\n\n"
		"Choose from the list or manually enter a hostname.";
	static constexpr const char* hostnamePlaceholder = "Hostname";
	static constexpr const char* serviceHeader = "Local Network";
	static constexpr const char* searchUnavailableText = "Nearby games cannot be looked for: ";
	static constexpr const char* noHostnameText = "No hostname";
	static constexpr const char* modsUsedText = "Mods used:";
	static constexpr const char* hostDisplayNameKey = "multiplayerHostDisplayName";

	static constexpr TimeInterval connectionCheckInterval = 2.0;
	static constexpr TimeInterval discoverInterval = 5.0;
	static constexpr int64_t largestPlayerCount = 8;

	struct Environment
	{
		RunLoop* loop = nullptr;
		UserDefaults* defaults = nullptr;
		// The process's registry client unless given.
		std::shared_ptr<CentralRegistryClient> registry;
		// A new browser over the Avahi daemon unless given.
		std::unique_ptr<BonjourServiceBrowser> browser;
		// A new status manager over the settings unless given.
		std::shared_ptr<MultiplayerStatusManager> statusManager;
		// Made over the registry client and the status manager unless given;
		// a given section brings both of its own.
		std::shared_ptr<OnlineMultiplayerSection> section;
		// The process's checker unless given.
		ModFileChecker* checker = nullptr;
		// The display name's first value: the settings' device name unless
		// given.
		std::optional<std::string> deviceName;
	};

	struct TextField
	{
		std::string placeholder;
		std::string text;
		bool invalid = false;
	};
	struct LabelledField
	{
		std::string label;
		TextField field;
	};
	struct Toggle
	{
		std::string label;
		bool on = false;
	};
	// The base game and add-ons a hosted game will carry, beside the button.
	struct StartHostingRow
	{
		// The base game's title in red; the title goes in as plain text.
		ColoredText title;
		ScreenText modsHeading;
		std::vector<ScreenText> mods;
		Image symbol;
		ScreenText button;
		Color background;
		bool enabled = false;
	};
	struct HostingSection
	{
		ScreenText header;
		Toggle startAsHost;
		// The rest only while hosting; the row only with a base game.
		std::optional<StartHostingRow> startRow;
		std::optional<LabelledField> displayName;
		std::optional<LabelledField> numPlayers;
		std::optional<TextField> startMap;
		std::optional<TextField> skillLevel;
		std::optional<Toggle> deathmatch;
	};
	struct LocalServiceRow
	{
		std::string id;
		ScreenText sectionHeader;
		ScreenText name;
		ScreenText hostName;
		// Only with a TXT record naming them; outside text goes in plain.
		std::optional<ColoredText> iwad;
		std::optional<ScreenText> modsHeading;
		std::vector<ScreenText> mods;
		bool checkmark = false;
		// Resolved to a host name that may be joined.
		bool choosable = false;
	};
	struct LocalSection
	{
		ScreenText header;
		ScreenText explanation;
		TextField hostname;
		// Why the typed host cannot be joined, while it cannot.
		std::optional<ScreenText> hostnameRefusal;
		// Why no game on the network can be listed, while none can: the
		// list would otherwise stay empty without a word.
		std::optional<ScreenText> searchUnavailable;
		std::vector<LocalServiceRow> services;
	};
	enum class Destination
	{
		instructions,
		privacy,
	};
	struct Content
	{
		ScreenText title;
		ScreenText doneButton;
		ScreenText instructionsLink;
		OnlineSectionContent online;
		HostingSection hosting;
		// Only while not hosting.
		std::optional<LocalSection> local;
		// The text screen pushed over the form, if any.
		std::optional<InformationScreenContent> pushed;
	};

	// dismiss closes the sheet it is shown in.
	MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss);
	MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss, Environment environment);
	~MultiplayerSheetView();
	MultiplayerSheetView(const MultiplayerSheetView&) = delete;
	MultiplayerSheetView& operator=(const MultiplayerSheetView&) = delete;

	// Each time the content comes on screen, and each time it leaves.
	void appear();
	void disappear();
	bool isOnScreen() const { return onScreen; }

	Content content() const;

	// The form.
	void setIsHost(bool on);
	void editNumPlayers(std::string_view text);
	void editSkillLevel(std::string_view text);
	void editStartMap(std::string_view text) { startMap = text; }
	void setDeathmatch(bool on) { isDeathmatch = on; }
	void editHostDisplayName(std::string_view text);
	// Typing keeps the checkmark; committing (return) clears it.
	void editHostname(std::string_view text) { hostname = text; }
	void commitHostname() { selectedService.reset(); }
	// A resolved local game whose host name may be joined: the hostname
	// field takes its IPv4 address, or its host name when it resolved to
	// none, with the port it announced.
	void chooseService(const std::string& id);

	void pressDone();
	void pressStartHosting();

	void openInstructions() { destination = Destination::instructions; }
	void openPrivacy() { destination = Destination::privacy; }
	void goBack() { destination.reset(); }

	// The online section's buttons and the registry rows' Join.
	void pressAppStore() { section->openVPNApp(); }
	void pressDownload() { section->downloadVPNConfiguration(); }
	const std::vector<std::unique_ptr<RegistryGameRow>>& registryRows() const { return rows; }

	// The value the form describes: nothing for no network game or for a
	// form that cannot make one (see formIsValid).
	std::optional<MultiplayerConfig> multiplayerConfigFromForm() const;
	bool formIsValid() const { return !numPlayersInvalid() && !hostnameInvalid(); }
	bool numPlayersInvalid() const;
	bool hostnameInvalid() const;
	// Stores the form's value, clearing a stored one for none; a form that
	// is not valid stores nothing. Whether it stored.
	bool commitMultiplayerConfig();
	// The add-ons of a registry game: plain file names only, in the
	// Documents folder.
	std::vector<VelmorFile> documentFiles(const std::vector<std::string>& names) const;
	// Takes the game's address and port, base game and add-ons and starts
	// the engine; an address or port that cannot be joined (logged with the
	// reason, which the game's row shows), a game whose base game was not
	// found, or one with too many add-ons changes and launches nothing.
	void joinRegisteredGame(const RegisteredGame& game, const std::vector<std::string>& mods);

	bool isHost = false;
	std::string numPlayers;
	bool isDeathmatch = false;
	std::string hostname;
	std::string startMap;
	std::string skillLevel;
	std::optional<DiscoveredService> selectedService;
	std::string hostDisplayName;
	std::optional<Destination> destination;
	std::shared_ptr<Timer> discoverTimer;
	std::shared_ptr<Timer> connectionCheckTimer;

	const std::shared_ptr<OnlineMultiplayerSection> section;
	const std::shared_ptr<CentralRegistryClient> centralRegistry;
	const std::shared_ptr<MultiplayerStatusManager> statusManager;
	BonjourServiceBrowser& browser() { return *serviceBrowser; }

private:
	struct Completed
	{
	};
	MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss, Environment environment,
		Completed);
	// The environment with the process's parts where the caller gave none.
	static Environment Complete(Environment environment);

	void restoreForm();
	void scheduleRowRefresh();
	void refreshRows();
	StartHostingRow startHostingRow() const;
	LocalServiceRow serviceRow(const DiscoveredService& service) const;

	LauncherViewModel& viewModel;
	std::function<void()> dismiss;
	RunLoop& loop;
	UserDefaults& defaults;
	ModFileChecker& checker;
	std::unique_ptr<BonjourServiceBrowser> serviceBrowser;
	std::vector<std::unique_ptr<RegistryGameRow>> rows;
	std::vector<Cancellable> watches;
	bool onScreen = false;
	bool refreshPosted = false;
	// Posted work does nothing once the sheet is gone.
	std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The player count as typed, with every character but a digit taken out,
// and cut to two digits when it reads as a number of three or more.
std::string FilteredPlayerCount(std::string_view text);
// The skill level as typed, digits only, at most two.
std::string FilteredSkillLevel(std::string_view text);
