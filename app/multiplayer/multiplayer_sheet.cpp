#include "multiplayer/multiplayer_sheet.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>

#include "settings/service_settings.h"
#include "shared/diagnostics.h"
#include "shared/launch_check.h"

namespace
{

// The engine reaches its host over IPv4 and looks names up through the
// system's resolver, which on many machines knows nothing of ".local" names:
// a game found here is joined at the IPv4 address its announcement resolved
// to, and by its host name only when it resolved to none; either way at the
// port it announced. A game whose host name itself cannot be joined is not
// joined at all.
std::optional<std::string> JoinWordOf(const DiscoveredService& service)
{
	if (service.hostName.empty() || !JoinWordForHost(service.hostName))
		return std::nullopt;
	in_addr parsed;
	const bool resolved = inet_pton(AF_INET, service.address.c_str(), &parsed) == 1;
	return JoinWordForHost(resolved ? service.address : service.hostName, service.port);
}

std::string DigitsOnly(std::string_view text)
{
	std::string digits;
	for (const char character : text)
	{
		if (character >= '0' && character <= '9')
			digits += character;
	}
	return digits;
}

// A whole decimal integer that fits 64 bits.
std::optional<int64_t> ReadInteger(std::string_view text)
{
	int64_t value = 0;
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	if (text.empty() || error != std::errc() || end != text.data() + text.size())
		return std::nullopt;
	return value;
}

std::string Quoted(const std::vector<std::string>& words)
{
	std::string text = "[";
	for (const std::string& word : words)
	{
		if (text.size() > 1)
			text += ", ";
		text += "\"" + word + "\"";
	}
	return text + "]";
}

// The reason a search failed, as the player reads it after "Nearby games
// cannot be looked for: ".
std::string SearchFailureReason(const ServiceError& error)
{
	if (error.code == ServiceNoDaemonCode)
		return "this computer's network discovery service (avahi-daemon) is not running.";
	return error.text + " (discovery error " + std::to_string(error.code) + ").";
}

std::string DescribeFiles(const std::vector<VelmorFile>& files)
{
	std::vector<std::string> paths;
	for (const VelmorFile& file : files)
		paths.push_back(file.fullPath());
	return Quoted(paths);
}

}

std::string FilteredPlayerCount(std::string_view text)
{
	std::string digits = DigitsOnly(text);
	// Zeros around the number neither count nor make it longer: "0005"
	// stays as typed, "123" becomes "12".
	const size_t first = digits.find_first_not_of('0');
	const std::string_view core =
		first == std::string::npos ? std::string_view("0")
								   : std::string_view(digits).substr(first, digits.find_last_not_of('0') - first + 1);
	const std::optional<int64_t> value = ReadInteger(core);
	if (!value || *value < 0)
		return digits;
	const std::string candidate = std::to_string(*value);
	if (candidate.size() >= 3)
		return candidate.substr(0, 2);
	return digits;
}

std::string FilteredSkillLevel(std::string_view text)
{
	std::string digits = DigitsOnly(text);
	if (digits.size() >= 3)
		digits.resize(2);
	return digits;
}

MultiplayerSheetView::Environment MultiplayerSheetView::Complete(Environment environment)
{
	if (environment.loop == nullptr)
		environment.loop = &RunLoop::main();
	if (environment.defaults == nullptr)
		environment.defaults = &UserDefaults::standard();
	if (environment.checker == nullptr)
		environment.checker = &ModFileChecker::shared();
	if (!environment.deviceName)
		environment.deviceName = ServiceSettings::shared().deviceName;
	if (!environment.section)
	{
		if (!environment.registry)
			environment.registry = CentralRegistryClient::shared().shared_from_this();
		if (!environment.statusManager)
			environment.statusManager = MultiplayerStatusManager::make();
		environment.section = OnlineMultiplayerSection::make(environment.registry, environment.statusManager);
	}
	if (!environment.browser)
		environment.browser = std::make_unique<BonjourServiceBrowser>();
	return environment;
}

MultiplayerSheetView::MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss)
	: MultiplayerSheetView(viewModel, std::move(dismiss), Environment())
{
}

MultiplayerSheetView::MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss,
	Environment environment)
	: MultiplayerSheetView(viewModel, std::move(dismiss), Complete(std::move(environment)), Completed{})
{
}

MultiplayerSheetView::MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss,
	Environment environment, Completed)
	: section(environment.section), centralRegistry(environment.section->registry),
	  statusManager(environment.section->statusManager), viewModel(viewModel), dismiss(std::move(dismiss)),
	  loop(*environment.loop), defaults(*environment.defaults), checker(*environment.checker),
	  serviceBrowser(std::move(environment.browser))
{
	hostDisplayName = defaults.string(hostDisplayNameKey).value_or(*environment.deviceName);
}

MultiplayerSheetView::~MultiplayerSheetView()
{
	if (onScreen)
		disappear();
	*alive = false;
}

void MultiplayerSheetView::appear()
{
	if (onScreen)
		return;
	onScreen = true;
	connectionCheckTimer = loop.scheduleTimer(connectionCheckInterval, true,
		[registry = centralRegistry](Timer&) { registry->checkVPNStatus(); });
	serviceBrowser->serviceBrowser.searchForServices("_mirel._tcp.", "local.");
	restoreForm();
	centralRegistry->discoverGames();
	discoverTimer =
		loop.scheduleTimer(discoverInterval, true, [registry = centralRegistry](Timer&) { registry->discoverGames(); });
	discoverTimer->fire();
	statusManager->fetchStatus();

	// The registry's rows follow what the online section shows.
	watches.push_back(centralRegistry->availableGames.sink([this](const auto&) { scheduleRowRefresh(); }));
	watches.push_back(centralRegistry->isVPNConnected.sink([this](bool) { scheduleRowRefresh(); }));
	watches.push_back(statusManager->status.sink([this](const auto&) { scheduleRowRefresh(); }));
	refreshRows();
}

void MultiplayerSheetView::disappear()
{
	if (!onScreen)
		return;
	onScreen = false;
	serviceBrowser->serviceBrowser.stop();
	if (discoverTimer)
		discoverTimer->invalidate();
	discoverTimer.reset();
	if (connectionCheckTimer)
		connectionCheckTimer->invalidate();
	connectionCheckTimer.reset();
	watches.clear();
	for (const auto& row : rows)
		row->disappear();
	rows.clear();
}

void MultiplayerSheetView::restoreForm()
{
	if (const auto& stored = viewModel.multiplayerConfig.get())
	{
		if (const MultiplayerConfig::Host* host = stored->asHost())
		{
			isHost = true;
			numPlayers = std::to_string(host->numPlayers);
			isDeathmatch = host->isDeathmatch;
			if (host->mapName)
				startMap = *host->mapName;
			if (host->skillLevel)
				skillLevel = *host->skillLevel;
		}
		else if (const MultiplayerConfig::Player* player = stored->asPlayer())
		{
			isHost = false;
			hostname = player->joinIpAddress;
		}
	}
	// Whatever was stored, the field never shows more than digits.
	const std::string digits = DigitsOnly(numPlayers);
	if (digits != numPlayers)
		numPlayers = digits;
}

void MultiplayerSheetView::scheduleRowRefresh()
{
	// Observers hear of a change before it takes effect: the rows are
	// rebuilt once it has.
	if (refreshPosted)
		return;
	refreshPosted = true;
	std::shared_ptr<bool> living = alive;
	loop.post([this, living] {
		if (!*living)
			return;
		refreshPosted = false;
		refreshRows();
	});
}

void MultiplayerSheetView::refreshRows()
{
	std::vector<std::unique_ptr<RegistryGameRow>> kept;
	const bool listed = onScreen && section->onlineAvailable() &&
		section->listArea() == OnlineMultiplayerSection::ListArea::games;
	if (listed)
	{
		for (const RegisteredGame& game : centralRegistry->availableGames.get())
		{
			if (!RegistryGameRow::isShown(game))
				continue;
			auto same = std::find_if(rows.begin(), rows.end(),
				[&game](const auto& row) { return row != nullptr && row->game().id == game.id; });
			if (same != rows.end())
			{
				kept.push_back(std::move(*same));
				continue;
			}
			auto row = std::make_unique<RegistryGameRow>(game,
				[this](const RegisteredGame& joined, const std::vector<std::string>& mods) {
					joinRegisteredGame(joined, mods);
				});
			row->appear(checker);
			kept.push_back(std::move(row));
		}
	}
	for (const auto& row : rows)
	{
		if (row != nullptr)
			row->disappear();
	}
	rows = std::move(kept);
}

void MultiplayerSheetView::setIsHost(bool on)
{
	isHost = on;
	if (on && numPlayers.empty())
		numPlayers = "2";
}

void MultiplayerSheetView::editNumPlayers(std::string_view text)
{
	numPlayers = FilteredPlayerCount(text);
}

void MultiplayerSheetView::editSkillLevel(std::string_view text)
{
	skillLevel = FilteredSkillLevel(text);
}

void MultiplayerSheetView::editHostDisplayName(std::string_view text)
{
	hostDisplayName = text;
	defaults.set(hostDisplayNameKey, PropertyValue(hostDisplayName));
	centralRegistry->serviceName = hostDisplayName;
}

void MultiplayerSheetView::chooseService(const std::string& id)
{
	for (const DiscoveredService& service : serviceBrowser->discoveredServices.get())
	{
		if (service.id != id)
			continue;
		const std::optional<std::string> word = JoinWordOf(service);
		if (!word)
			return;
		hostname = *word;
		selectedService = service;
		return;
	}
}

bool MultiplayerSheetView::numPlayersInvalid() const
{
	if (!isHost)
		return false;
	const std::optional<int64_t> count = ReadInteger(numPlayers);
	return !count || *count < 1 || *count > largestPlayerCount;
}

bool MultiplayerSheetView::hostnameInvalid() const
{
	return !isHost && !hostname.empty() && CheckJoinHost(hostname).has_value();
}

std::optional<MultiplayerConfig> MultiplayerSheetView::multiplayerConfigFromForm() const
{
	if (!formIsValid())
		return std::nullopt;
	if (isHost)
	{
		return MultiplayerConfig::host(*ReadInteger(numPlayers), isDeathmatch,
			startMap.empty() ? std::nullopt : std::optional(startMap),
			skillLevel.empty() ? std::nullopt : std::optional(skillLevel));
	}
	if (hostname.empty())
		return std::nullopt;
	return MultiplayerConfig::player(*JoinWordForHost(hostname));
}

bool MultiplayerSheetView::commitMultiplayerConfig()
{
	if (!formIsValid())
		return false;
	viewModel.multiplayerConfig.set(multiplayerConfigFromForm());
	return true;
}

void MultiplayerSheetView::pressDone()
{
	commitMultiplayerConfig();
	if (dismiss)
		dismiss();
}

void MultiplayerSheetView::pressStartHosting()
{
	if (!isHost || !viewModel.selectedIWAD.get() || numPlayersInvalid())
		return;
	if (!commitMultiplayerConfig())
		return;
	if (viewModel.launchActionClosure)
		viewModel.launchActionClosure(viewModel.arguments());
	if (dismiss)
		dismiss();
}

std::vector<VelmorFile> MultiplayerSheetView::documentFiles(const std::vector<std::string>& names) const
{
	std::vector<VelmorFile> files;
	for (const std::string& name : names)
	{
		if (IsCheckableFileName(name))
			files.emplace_back(viewModel.paths().inDocuments(name));
	}
	return files;
}

void MultiplayerSheetView::joinRegisteredGame(const RegisteredGame& game, const std::vector<std::string>& mods)
{
	const std::optional<std::string> address = JoinWordForHost(game.ip_address, game.port);
	const std::optional<std::string> baseGame = checker.gameIWADStatus(game.game_id);
	if (!address)
		LauncherLog("Registry game not joined: " + RegistryJoinRefusal(game).value_or(""));
	if (!address || !baseGame || mods.size() > ModFileChecker::LargestModCount)
		return;
	hostname = *address;
	viewModel.multiplayerConfig.set(MultiplayerConfig::player(*address));
	viewModel.selectedIWAD.set(VelmorFile(*baseGame));
	if (!mods.empty())
		viewModel.selectedExternalFiles.set(documentFiles(mods));
	LauncherLog("joining mp game with mods - args: " + Quoted(viewModel.arguments()) +
		", selected mods=" + DescribeFiles(viewModel.selectedExternalFiles.get()));
	if (viewModel.launchActionClosure)
		viewModel.launchActionClosure(viewModel.arguments());
}

MultiplayerSheetView::StartHostingRow MultiplayerSheetView::startHostingRow() const
{
	StartHostingRow row;
	row.title = ColoredText::make("^[%@](colored: 'red')\n", {viewModel.selectedIWAD.get()->displayName()});
	row.title.font = statusviews::dosFont(20);
	row.modsHeading = {"External Mods:", ColorFor(ColoredAttribute::Value::cyan), statusviews::dosFont(16)};
	for (const VelmorFile& file : viewModel.selectedExternalFiles.get())
		row.mods.push_back({file.displayName(), ColorFor(ColoredAttribute::Value::orange), statusviews::dosFont(16)});
	row.symbol = Image::systemSymbol("person.3.fill");
	row.button = {startHostingText, Color::white(), std::nullopt};
	row.background = ColorFor(ColoredAttribute::Value::blue);
	row.enabled = !numPlayersInvalid();
	return row;
}

MultiplayerSheetView::LocalServiceRow MultiplayerSheetView::serviceRow(const DiscoveredService& service) const
{
	LocalServiceRow row;
	row.id = service.id;
	row.sectionHeader = {serviceHeader, std::nullopt, std::nullopt};
	row.name = {service.name, std::nullopt, std::nullopt};
	row.hostName = {service.hostName.empty() ? noHostnameText : service.hostName, ColorFor(ColoredAttribute::Value::gray),
		statusviews::dosFont(16)};
	if (const auto iwad = service.iwad())
	{
		row.iwad = ColoredText::make("^[%@](colored: 'red')", {*iwad});
		row.iwad->font = statusviews::dosFont(20);
	}
	if (service.txtRecord.count(ModsKey) != 0)
	{
		row.modsHeading = ScreenText{modsUsedText, ColorFor(ColoredAttribute::Value::yellow), std::nullopt};
		for (const std::string& mod : service.mods())
		{
			if (!mod.empty())
				row.mods.push_back({mod, ColorFor(ColoredAttribute::Value::cyan), statusviews::dosFont(16)});
		}
	}
	row.checkmark = selectedService && selectedService->id == service.id;
	row.choosable = JoinWordOf(service).has_value();
	return row;
}

MultiplayerSheetView::Content MultiplayerSheetView::content() const
{
	Content shown;
	shown.title = {titleText, std::nullopt, std::nullopt};
	shown.doneButton = {doneText, std::nullopt, std::nullopt};
	shown.instructionsLink = {instructionsLinkText, std::nullopt, std::nullopt};
	shown.online = DescribeOnlineSection(*section, rows);

	HostingSection& hosting = shown.hosting;
	hosting.header = {hostingHeader, std::nullopt, std::nullopt};
	hosting.startAsHost = {startAsHostText, isHost};
	if (isHost)
	{
		if (viewModel.selectedIWAD.get())
			hosting.startRow = startHostingRow();
		hosting.displayName = LabelledField{displayNameText, {displayNameText, hostDisplayName, false}};
		hosting.numPlayers = LabelledField{numPlayersText, {numPlayersText, numPlayers, numPlayersInvalid()}};
		hosting.startMap = TextField{startMapPlaceholder, startMap, false};
		hosting.skillLevel = TextField{skillLevelPlaceholder, skillLevel, false};
		hosting.deathmatch = Toggle{deathmatchText, isDeathmatch};
	}
	else
	{
		LocalSection local;
		local.header = {localHeader, std::nullopt, std::nullopt};
		local.explanation = {localExplanation, ColorFor(ColoredAttribute::Value::orange), statusviews::dosFont(16)};
		local.hostname = {hostnamePlaceholder, hostname, hostnameInvalid()};
		if (local.hostname.invalid)
			local.hostnameRefusal = ScreenText{
				*CheckJoinHost(hostname), ColorFor(ColoredAttribute::Value::red), statusviews::dosFont(16)};
		if (const std::optional<ServiceError>& failure = serviceBrowser->searchFailure())
			local.searchUnavailable = ScreenText{searchUnavailableText + SearchFailureReason(*failure),
				ColorFor(ColoredAttribute::Value::red), statusviews::dosFont(16)};
		for (const DiscoveredService& service : serviceBrowser->discoveredServices.get())
			local.services.push_back(serviceRow(service));
		shown.local = std::move(local);
	}

	if (destination == Destination::instructions)
		shown.pushed = MultiplayerInstructionsView::content();
	else if (destination == Destination::privacy)
		shown.pushed = OnlineMultiplayerPrivacyView::content();
	return shown;
}
