#pragma once
// The list of saved launch configurations on the main screen: a tap
// launches one, "trash" deletes it, "pencil" loads it into the editor; two
// sort orders, a search by name, and the row of a configuration just saved
// scrolled to and lit for a second.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "defaults/user_defaults.h"
#include "launcher/screens/launch_config_editor.h"
#include "launcher/screens/screen_parts.h"
#include "launcher/sheet_routing.h"
#include "runloop/binding.h"
#include "runloop/cancellable.h"
#include "runloop/run_loop.h"
#include "shared/launcher_view_model.h"

// The sort and search keys of saved configurations, made once per name.
class SavedConfigKeys
{
public:
	struct Keys
	{
		std::string sortKey;
		std::string searchKey;
	};
	const Keys& of(const std::string& name);
	// Lets go of names no longer listed when there are many more keys than
	// listed configurations.
	void trim(size_t listed);

private:
	std::unordered_map<std::string, Keys> keys;
};

// The configurations in the order's sequence, then those whose name holds
// the search text regardless of case and diacritics (all for an empty
// text). The list itself is left as it is.
std::vector<LauncherConfig> SortedAndFilteredConfigs(const std::vector<LauncherConfig>& configs,
	LaunchConfigSortOrder order, const std::string& searchText, SavedConfigKeys& keys);

class LauncherConfigsView
{
public:
	static constexpr const char* titleText = "Launch Configurations";
	static constexpr const char* pickerLabel = "Launch Config Order";
	static constexpr const char* searchSymbol = "magnifyingglass";
	static constexpr const char* searchPlaceholder = "Search...";
	static constexpr const char* emptyText = "No saved configurations.";
	static constexpr const char* addLabel = "Add a Launch Configuration";
	static constexpr const char* trashSymbol = "trash";
	static constexpr const char* pencilSymbol = "pencil";
	static constexpr TimeInterval highlightDelay = 0.2;
	static constexpr TimeInterval highlightLength = 1.0;

	struct Row
	{
		std::string name;
		// Red, or white while lit.
		ScreenText label;
		// What a tap on the row launches, trash deletes and pencil edits: the
		// row's own, so that label and action never come from two lists.
		LauncherConfig config;
	};
	struct Content
	{
		ScreenText title;
		std::vector<std::string> sortSegments;
		LaunchConfigSortOrder sortMode = LaunchConfigSortOrder::recent;
		ScreenText searchButton;
		// The search field, while shown: the text, cyan at 24 points.
		std::optional<ScreenText> searchField;
		std::vector<Row> rows;
		std::optional<ScreenText> emptyText;
		std::optional<ScreenText> addButton;
		std::optional<ActiveSheet> sheet;
		std::optional<ScreenAlert> alert;
	};

	// showToast and sortMode belong to the main screen; presentations is the
	// chain handed down to this screen (empty below the main screen).
	LauncherConfigsView(LauncherViewModel& viewModel, Binding<bool> showToast, Binding<LaunchConfigSortOrder> sortMode,
		PresentationChain presentations = PresentationKey::defaultValue(),
		HighlightManager& highlight = HighlightManager::shared(), UserDefaults& defaults = UserDefaults::standard(),
		RunLoop& loop = RunLoop::main());
	~LauncherConfigsView();
	LauncherConfigsView(const LauncherConfigsView&) = delete;
	LauncherConfigsView& operator=(const LauncherConfigsView&) = delete;

	// The rows shown now, sorted and filtered anew.
	std::vector<LauncherConfig> shownConfigs() const;
	Content content() const;
	std::optional<ActiveSheet> activeSheet() const { return sheet.get(); }
	bool showMissingAlert() const { return missingAlert; }
	bool showSearch() const { return searchShown; }
	const std::string& searchText() const { return search; }
	bool doHighlight() const { return highlightOn; }
	// The row the list is to centre, once.
	std::optional<std::string> takeScrollTarget() { return std::exchange(scrollTarget, std::nullopt); }

	void chooseSortOrder(LaunchConfigSortOrder order);
	void pressSearch();
	void editSearch(std::string text) { search = std::move(text); }
	// Launches the configuration: selects it, checks it, calls the launch
	// action and saves it again with the time.
	void tapRow(const LauncherConfig& config);
	void pressTrash(const LauncherConfig& config);
	void pressPencil(const LauncherConfig& config);
	void pressAddConfiguration();
	void closeAlert() { missingAlert = false; }
	void dismissSheet() { sheet.set(std::nullopt); }
	// A row came on screen: it lights if it is the one asked for.
	void rowAppeared(const std::string& name);

	// The editor while it is up; made when first asked for.
	CreateLaunchConfigView* editorSheet();

private:
	void highlightChanged(const std::optional<std::string>& name);
	// After the length, the light goes off and the request is done.
	void scheduleSwitchOff();

	LauncherViewModel& viewModel;
	Binding<bool> showToast;
	Binding<LaunchConfigSortOrder> sortMode;
	PresentationChain chain;
	HighlightManager& highlight;
	UserDefaults& defaults;
	RunLoop& loop;
	Observable<std::optional<ActiveSheet>> sheet;
	bool missingAlert = false;
	bool searchShown = false;
	std::string search;
	bool highlightOn = false;
	std::optional<std::string> scrollTarget;
	mutable SavedConfigKeys keys;
	std::unique_ptr<CreateLaunchConfigView> editor;
	std::shared_ptr<int> lifetime = std::make_shared<int>(0);
	Cancellable highlightWatch;
};
