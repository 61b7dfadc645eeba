#include "launcher/screens/saved_configs_list.h"

#include <algorithm>

#include "launcher/screens/name_keys.h"
#include "shared/diagnostics.h"

const SavedConfigKeys::Keys& SavedConfigKeys::of(const std::string& name)
{
	if (const auto found = keys.find(name); found != keys.end())
		return found->second;
	return keys.emplace(name, Keys{NameSortKey(name), NameSearchKey(name)}).first->second;
}

void SavedConfigKeys::trim(size_t listed)
{
	if (keys.size() > 2 * listed + 256)
		keys.clear();
}

std::vector<LauncherConfig> SortedAndFilteredConfigs(const std::vector<LauncherConfig>& configs,
	LaunchConfigSortOrder order, const std::string& searchText, SavedConfigKeys& keys)
{
	keys.trim(configs.size());
	struct Entry
	{
		const LauncherConfig* config;
		const SavedConfigKeys::Keys* keys;
	};
	std::vector<Entry> sorted;
	sorted.reserve(configs.size());
	if (order == LaunchConfigSortOrder::alphabetical)
	{
		for (const LauncherConfig& config : configs)
			sorted.push_back({&config, &keys.of(config.name)});
		std::stable_sort(sorted.begin(), sorted.end(),
			[](const Entry& a, const Entry& b) { return a.keys->sortKey < b.keys->sortKey; });
	}
	else
	{
		// Run ones, latest first; then the others in reverse.
		for (const LauncherConfig& config : configs)
		{
			if (config.lastRanAt)
				sorted.push_back({&config, &keys.of(config.name)});
		}
		std::stable_sort(sorted.begin(), sorted.end(),
			[](const Entry& a, const Entry& b) { return *b.config->lastRanAt < *a.config->lastRanAt; });
		for (auto config = configs.rbegin(); config != configs.rend(); ++config)
		{
			if (!config->lastRanAt)
				sorted.push_back({&*config, &keys.of(config->name)});
		}
	}
	const std::string wanted = searchText.empty() ? std::string() : NameSearchKey(searchText);
	std::vector<LauncherConfig> shown;
	shown.reserve(sorted.size());
	for (const Entry& entry : sorted)
	{
		if (searchText.empty() || entry.keys->searchKey.find(wanted) != std::string::npos)
			shown.push_back(*entry.config);
	}
	return shown;
}

LauncherConfigsView::LauncherConfigsView(LauncherViewModel& viewModel, Binding<bool> showToast,
	Binding<LaunchConfigSortOrder> sortMode, PresentationChain presentations, HighlightManager& highlight,
	UserDefaults& defaults, RunLoop& loop)
	: viewModel(viewModel), showToast(std::move(showToast)), sortMode(std::move(sortMode)),
	  chain(std::move(presentations)), highlight(highlight), defaults(defaults), loop(loop)
{
	highlightWatch =
		highlight.nameToHighlight.sink([this](const std::optional<std::string>& name) { highlightChanged(name); });
}

LauncherConfigsView::~LauncherConfigsView() = default;

std::vector<LauncherConfig> LauncherConfigsView::shownConfigs() const
{
	return SortedAndFilteredConfigs(viewModel.savedConfigs.get(), sortMode.get(), search, keys);
}

LauncherConfigsView::Content LauncherConfigsView::content() const
{
	Content shown;
	shown.title = {titleText, screen::yellow(), screen::launcherFont()};
	for (const LaunchConfigSortOrder order : AllLaunchConfigSortOrders)
		shown.sortSegments.emplace_back(RawValue(order));
	shown.sortMode = sortMode.get();
	shown.searchButton = {searchSymbol, screen::yellow(), {}};
	if (searchShown)
		shown.searchField = ScreenText{search, screen::cyan(), screen::launcherFont(24)};
	const std::optional<std::string>& lit = highlight.nameToHighlight.get();
	for (LauncherConfig& config : shownConfigs())
	{
		const bool white = highlightOn && lit == config.name;
		shown.rows.push_back({config.name, {config.name, white ? screen::white() : screen::red(), {}}, config});
	}
	if (shown.rows.empty() && search.empty())
	{
		shown.emptyText = ScreenText{emptyText, {}, {}};
		shown.addButton = ScreenText{addLabel, screen::yellow(), screen::launcherFont()};
	}
	shown.sheet = sheet.get();
	if (missingAlert)
		shown.alert = ScreenAlert{CannotLaunchTitle};
	return shown;
}

void LauncherConfigsView::chooseSortOrder(LaunchConfigSortOrder order)
{
	sortMode.set(order);
	defaults.set(LaunchConfigSortOrderKey, PropertyValue(RawValue(order)));
}

void LauncherConfigsView::pressSearch()
{
	searchShown = !searchShown;
	if (!searchShown)
		search.clear();
}

void LauncherConfigsView::tapRow(const LauncherConfig& config)
{
	viewModel.setCurrentConfig(config);
	if (!viewModel.validate())
	{
		missingAlert = true;
		return;
	}
	if (viewModel.launchActionClosure)
		viewModel.launchActionClosure(viewModel.arguments());
	const LauncherPaths& paths = viewModel.paths();
	viewModel.saveConfig(config.name, config.baseIWADFile(paths), config.argumentFiles(paths), Date::now());
}

void LauncherConfigsView::pressTrash(const LauncherConfig& config)
{
	viewModel.deleteConfigs({config});
}

void LauncherConfigsView::pressPencil(const LauncherConfig& config)
{
	sheet.set(ActiveSheet::addLauncherConfig);
	viewModel.setCurrentConfig(config);
	showToast.set(true);
}

void LauncherConfigsView::pressAddConfiguration()
{
	sheet.set(ActiveSheet::addLauncherConfig);
}

void LauncherConfigsView::highlightChanged(const std::optional<std::string>& name)
{
	if (!name)
		return;
	LauncherLog("List recieved nameToHightlight change to: " + *name);
	const std::vector<LauncherConfig> shown = shownConfigs();
	const bool listed =
		std::any_of(shown.begin(), shown.end(), [&name](const LauncherConfig& config) { return config.name == *name; });
	if (!listed)
		return;
	scrollTarget = *name;
	std::weak_ptr<int> alive = lifetime;
	loop.postAfter(highlightDelay, [this, alive]() {
		if (alive.expired())
			return;
		highlightOn = true;
		scheduleSwitchOff();
	});
}

void LauncherConfigsView::rowAppeared(const std::string& name)
{
	if (highlight.nameToHighlight.get() != name)
		return;
	highlightOn = true;
	scheduleSwitchOff();
}

void LauncherConfigsView::scheduleSwitchOff()
{
	std::weak_ptr<int> alive = lifetime;
	HighlightManager& manager = highlight;
	loop.postAfter(highlightLength, [this, alive, &manager]() {
		if (!alive.expired())
			highlightOn = false;
		manager.nameToHighlight.set(std::nullopt);
	});
}

CreateLaunchConfigView* LauncherConfigsView::editorSheet()
{
	if (sheet.get() != ActiveSheet::addLauncherConfig)
	{
		editor.reset();
		return nullptr;
	}
	if (!editor)
	{
		editor = std::make_unique<CreateLaunchConfigView>(viewModel, true,
			chain.extended(PresentationChain::SheetBinding::to(sheet)), [this]() { sheet.set(std::nullopt); },
			defaults, loop);
		editor->appear();
	}
	return editor.get();
}
